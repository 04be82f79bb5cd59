#include "engine/CatalogueScanner.h"

#include <QByteArray>
#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tarvex {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

struct Listing {
    struct File {
        std::string name;
        int64_t size;
    };
    std::vector<File> files;
    std::vector<std::string> subdirs;
    bool readable = true;
};

// One pass over a directory with the POSIX calls: d_type spares a stat for most entries, and a
// stat relative to the open directory spares resolving the whole path again.
Listing ListDirectory(const QByteArray& path) {
    Listing listing;
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.constData()));
    if (!dir) {
        listing.readable = false;
        return listing;
    }
    const int fd = dirfd(dir.get());
    while (const dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        unsigned char type = e->d_type;
        struct stat own {};
        if (type == DT_UNKNOWN) {
            if (fstatat(fd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            type = S_ISDIR(own.st_mode)   ? DT_DIR
                   : S_ISLNK(own.st_mode) ? DT_LNK
                   : S_ISREG(own.st_mode) ? DT_REG
                                          : DT_FIFO;
        }
        if (type == DT_DIR) {
            if (name[0] != '.') {
                listing.subdirs.push_back(name);
            }
            continue;
        }
        if (type != DT_REG && type != DT_LNK) {
            continue;  // devices, FIFOs and sockets
        }
        struct stat target {};
        if (fstatat(fd, e->d_name, &target, 0) != 0 || !S_ISREG(target.st_mode)) {
            continue;  // broken links and links to anything but a file
        }
        listing.files.push_back({name, static_cast<int64_t>(target.st_size)});
    }
    std::sort(listing.files.begin(), listing.files.end(),
              [](const Listing::File& a, const Listing::File& b) { return a.name < b.name; });
    std::sort(listing.subdirs.begin(), listing.subdirs.end());
    return listing;
}

class LevelScan {
public:
    LevelScan(const QString& start, const QStringList& takenNames,
              const CatalogueScanner::Progress& progress)
        : progress_(progress) {
        for (const QString& n : takenNames) {
            keys_.insert(n.toCaseFolded());
        }
        dirs_.push_back({start, QFile::encodeName(start)});
        Add({start, true, 0, QString()});
    }

    ScanOutcome Run() {
        size_t levelStart = 0;
        bool found = true;
        while (found && !outcome_.cancelled) {
            const size_t last = dirs_.size() - 1;
            std::vector<Listing> listings;
            for (size_t i = levelStart; i <= last && !outcome_.cancelled; ++i) {
                listings.push_back(ListDirectory(dirs_[i].raw));
                AddFiles(dirs_[i], listings.back());
            }
            found = false;
            for (size_t i = levelStart; i <= last && !outcome_.cancelled; ++i) {
                found = AddSubdirs(dirs_[i], listings[i - levelStart]) || found;
            }
            levelStart = last + 1;
        }
        return std::move(outcome_);
    }

private:
    struct Dir {
        QString name;
        QByteArray raw;
    };

    void AddFiles(const Dir& d, const Listing& listing) {
        if (!listing.readable) {
            LeaveOut(d.name);
        }
        for (const Listing::File& f : listing.files) {
            const QString name = Decoded(d, f.name);
            if (!name.isNull()) {
                Add({name, false, f.size, d.name});
            }
        }
    }

    // Takes the directory by value: adding to dirs_ may move the element it came from.
    bool AddSubdirs(const Dir d, const Listing& listing) {
        bool any = false;
        for (const std::string& s : listing.subdirs) {
            QString name = Decoded(d, s);
            if (name.isNull()) {
                continue;
            }
            name += u'/';
            if (Add({name, true, 0, d.name})) {
                dirs_.push_back({name, d.raw + QByteArray::fromStdString(s) + '/'});
                any = true;
            }
        }
        return any;
    }

    // The entry's full name, or a null text (and the entry left out) when the system's encoding
    // cannot carry its bytes: such a name would not lead back to the file.
    QString Decoded(const Dir& d, const std::string& raw) {
        const QByteArray bytes = QByteArray::fromStdString(raw);
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes) {
            LeaveOut(d.name + name);
            return {};
        }
        return d.name + name;
    }

    bool Add(ScanEntry entry) {
        const QString key = entry.name.toCaseFolded();
        if (keys_.contains(key)) {
            LeaveOut(entry.name);
            return false;
        }
        keys_.insert(key);
        outcome_.entries.push_back(std::move(entry));
        if (progress_ && outcome_.entries.size() % 256 == 0 &&
            !progress_(static_cast<int>(outcome_.entries.size()))) {
            outcome_.cancelled = true;
        }
        return true;
    }

    void LeaveOut(const QString& name) {
        ++outcome_.leftOut;
        if (outcome_.leftOutExamples.size() < CatalogueScanner::kLeftOutExamples) {
            outcome_.leftOutExamples << name;
        }
    }

    const CatalogueScanner::Progress& progress_;
    QSet<QString> keys_;
    std::vector<Dir> dirs_;
    ScanOutcome outcome_;
};

}  // namespace

QString CatalogueScanner::Normalized(const QString& startDir) {
    return startDir.endsWith(u'/') ? startDir : startDir + u'/';
}

bool CatalogueScanner::IsDirectory(const QString& startDir) {
    struct stat st {};
    return !startDir.isEmpty() && stat(QFile::encodeName(startDir).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

ScanOutcome CatalogueScanner::Scan(const QString& startDir, const QStringList& takenNames,
                                   const Progress& progress) {
    ScanOutcome outcome = LevelScan(Normalized(startDir), takenNames, progress).Run();
    if (outcome.cancelled) {
        outcome.entries.clear();
    }
    return outcome;
}

}  // namespace tarvex
