#include "engine/CatalogueScanner.h"

#include <QByteArray>
#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "base/StringNumbers.h"
#include "model/clsEntities.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// What one directory holds, each kind in byte order of the names.
struct Listing {
    struct File {
        std::string name;
        int64_t size;
    };
    std::vector<File> files;
    std::vector<std::string> subdirs;
    std::vector<std::string> unreadable;  // entries whose kind or length could not be read
    bool complete = true;                 // false when reading the directory failed midway
};

enum class Kind { File, Directory, PassedOver, Unreadable };

// A link whose target is missing, or whose path runs into a file or a loop, is broken.
bool IsBrokenLink(unsigned char type, int error) {
    return type == DT_LNK && (error == ENOENT || error == ENOTDIR || error == ELOOP);
}

// d_type spares a stat for most entries, and a stat relative to the open directory spares
// resolving the whole path again.
Kind Classify(int fd, const dirent& e, int64_t& size) {
    unsigned char type = e.d_type;
    if (type == DT_UNKNOWN) {
        struct stat own {};
        if (fstatat(fd, e.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
            return Kind::Unreadable;
        }
        type = S_ISDIR(own.st_mode)   ? DT_DIR
               : S_ISLNK(own.st_mode) ? DT_LNK
               : S_ISREG(own.st_mode) ? DT_REG
                                      : DT_FIFO;
    }
    if (type == DT_DIR) {
        return e.d_name[0] == '.' ? Kind::PassedOver : Kind::Directory;
    }
    if (type != DT_REG && type != DT_LNK) {
        return Kind::PassedOver;  // devices, FIFOs and sockets
    }
    struct stat target {};
    if (fstatat(fd, e.d_name, &target, 0) != 0) {
        return IsBrokenLink(type, errno) ? Kind::PassedOver : Kind::Unreadable;
    }
    if (!S_ISREG(target.st_mode)) {
        return Kind::PassedOver;  // links to directories and to special files
    }
    size = static_cast<int64_t>(target.st_size);
    return Kind::File;
}

class LevelScan {
public:
    LevelScan(const QStringList& takenNames, const CatalogueScanner::Progress& progress)
        : progress_(progress) {
        for (const QString& n : takenNames) {
            keys_.insert(clsEntities::FoldKey(n));
        }
    }

    ScanOutcome Run(const QString& start) {
        if (!Enter(start, clsEntities::FoldKey(start), QFile::encodeName(start), QString())) {
            return std::move(outcome_);
        }
        size_t levelStart = 0;
        bool found = true;
        while (found && !outcome_.cancelled) {
            const size_t last = dirs_.size() - 1;
            for (size_t i = levelStart; i <= last; ++i) {
                AddFiles(dirs_[i]);
            }
            found = false;
            for (size_t i = levelStart; i <= last && !outcome_.cancelled; ++i) {
                found = AddSubdirs(i) || found;
            }
            levelStart = last + 1;
        }
        return std::move(outcome_);
    }

private:
    struct Dir {
        QString name;
        QString key;  // the name case-folded, the start of every key below it
        QByteArray raw;
        Listing listing;  // read when the directory was found, so that one that cannot be read
                          // never becomes a group
    };

    // Lists a directory and, when it can be read, adds its group.
    bool Enter(const QString& name, const QString& key, const QByteArray& raw,
               const QString& parent) {
        if (Collides(name, key)) {
            return false;
        }
        std::optional<Listing> listing = List(raw);
        if (!listing) {
            LeaveOut(name);
            return false;
        }
        for (const std::string& entry : listing->unreadable) {
            LeaveOut(name + QFile::decodeName(QByteArray::fromStdString(entry)));
        }
        if (!listing->complete) {
            LeaveOut(name);
        }
        Add({name, true, 0, parent}, key);
        dirs_.push_back({name, key, raw, std::move(*listing)});
        return true;
    }

    std::optional<Listing> List(const QByteArray& path) {
        std::unique_ptr<DIR, DirCloser> dir(opendir(path.constData()));
        if (!dir) {
            return std::nullopt;
        }
        Listing listing;
        const int fd = dirfd(dir.get());
        while (Tick()) {
            errno = 0;
            const dirent* e = readdir(dir.get());
            if (e == nullptr) {
                listing.complete = errno == 0;
                break;
            }
            const std::string name = e->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            int64_t size = 0;
            switch (Classify(fd, *e, size)) {
                case Kind::File:
                    listing.files.push_back({name, size});
                    ++found_;
                    break;
                case Kind::Directory:
                    listing.subdirs.push_back(name);
                    ++found_;
                    break;
                case Kind::Unreadable:
                    listing.unreadable.push_back(name);
                    break;
                case Kind::PassedOver:
                    break;
            }
        }
        std::sort(listing.files.begin(), listing.files.end(),
                  [](const Listing::File& a, const Listing::File& b) { return a.name < b.name; });
        std::sort(listing.subdirs.begin(), listing.subdirs.end());
        return listing;
    }

    void AddFiles(const Dir& d) {
        for (const Listing::File& f : d.listing.files) {
            const QString name = Decoded(d.name, f.name);
            if (name.isNull()) {
                continue;
            }
            const QString key = KeyBelow(d, name);
            if (!Collides(name, key)) {
                Add({name, false, f.size, d.name}, key);
            }
        }
    }

    bool AddSubdirs(size_t index) {
        // Entering a sub-directory appends to dirs_, which may move the one at hand.
        const Dir d{dirs_[index].name, dirs_[index].key, dirs_[index].raw,
                    std::move(dirs_[index].listing)};
        bool any = false;
        for (const std::string& s : d.listing.subdirs) {
            QString sub = Decoded(d.name, s);
            if (sub.isNull()) {
                continue;
            }
            sub += u'/';
            if (Enter(sub, KeyBelow(d, sub), d.raw + QByteArray::fromStdString(s) + '/', d.name)) {
                any = true;
            }
        }
        return any;
    }

    // The entry's full name, or a null text (and the entry left out) when the system's encoding
    // cannot carry its bytes: such a name would not lead back to the file.
    QString Decoded(const QString& dirName, const std::string& raw) {
        const QByteArray bytes = QByteArray::fromStdString(raw);
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes) {
            LeaveOut(dirName + name);
            return {};
        }
        return dirName + name;
    }

    // The key of an entry of d. Letter case is folded character by character, so the folded
    // directory name can be reused; only the entry's own part is folded.
    static QString KeyBelow(const Dir& d, const QString& name) {
        return d.key + clsEntities::FoldKey(name.mid(d.name.size()));
    }

    // A name that is a key of the tree already, letter case aside, is left out.
    bool Collides(const QString& name, const QString& key) {
        if (keys_.contains(key)) {
            LeaveOut(name);
            return true;
        }
        return false;
    }

    void Add(ScanEntry entry, const QString& key) {
        keys_.insert(key);
        outcome_.entries.push_back(std::move(entry));
    }

    void LeaveOut(const QString& name) {
        ++outcome_.leftOut;
        if (outcome_.leftOutExamples.size() < CatalogueScanner::kLeftOutExamples) {
            outcome_.leftOutExamples << name;
        }
    }

    // Counts a directory entry read; false once the scan is cancelled.
    bool Tick() {
        if (outcome_.cancelled) {
            return false;
        }
        if (++ticks_ % CatalogueScanner::kEntriesPerProgress == 0 && progress_ &&
            !progress_(found_)) {
            outcome_.cancelled = true;
        }
        return !outcome_.cancelled;
    }

    const CatalogueScanner::Progress& progress_;
    QSet<QString> keys_;
    std::vector<Dir> dirs_;
    ScanOutcome outcome_;
    uint64_t ticks_ = 0;
    int found_ = 1;  // the start directory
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
    ScanOutcome outcome = LevelScan(takenNames, progress).Run(Normalized(startDir));
    if (outcome.cancelled) {
        outcome.entries.clear();
    }
    return outcome;
}

TarvexError ScanOutcome::LeftOutMessage() const {
    QStringList names;
    for (const QString& name : leftOutExamples) {
        names << u'"' + name + u'"';
    }
    if (leftOut > names.size()) {
        names << QStringLiteral("...");
    }
    return TarvexError(str::ScanLeftOut,
                       {NumberText::Format(leftOut), names.join(QStringLiteral(", "))});
}

}  // namespace tarvex
