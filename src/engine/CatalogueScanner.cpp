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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/StringNumbers.h"
#include "base/SystemFiles.h"
#include "model/clsEntities.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

// What one directory holds, each kind in byte order of the names.
struct Listing {
    struct File {
        std::string name;
        int64_t size;
    };
    struct Skipped {
        std::string name;
        LeftOutReason reason;
        int error;
        bool isDirectory;
    };
    std::vector<File> files;
    std::vector<std::string> subdirs;
    std::vector<Skipped> skipped;
    std::vector<std::pair<std::string, QByteArray>> outside;  // followed links, their targets
    int readError = 0;  // errno when reading the directory failed midway
    int excluded = 0;   // entries that the options excluded
};

// How one directory entry goes into the tree.
struct Kind {
    enum { File, Directory, Skipped } what = Skipped;
    int64_t size = 0;
    LeftOutReason reason = LeftOutReason::Unreadable;
    int error = 0;
};

Kind LeftOut(LeftOutReason reason, int error = 0) {
    return {Kind::Skipped, 0, reason, error};
}

unsigned char TypeOf(mode_t mode) {
    return S_ISDIR(mode) ? DT_DIR : S_ISLNK(mode) ? DT_LNK : S_ISREG(mode) ? DT_REG : DT_FIFO;
}

// A file that cannot be read is no file of the tree, when the options ask for readable ones.
Kind Readable(int fd, const char* name, Kind file) {
    if (faccessat(fd, name, R_OK, AT_EACCESS) != 0) {
        return LeftOut(LeftOutReason::Unreadable, errno);
    }
    return file;
}

// A followed link: sized by its target when that is a regular file.
Kind FollowedLink(int fd, const char* name) {
    struct stat target {};
    if (fstatat(fd, name, &target, 0) != 0) {
        const int error = errno;
        const bool broken = error == ENOENT || error == ENOTDIR || error == ELOOP;
        return LeftOut(broken ? LeftOutReason::BrokenLink : LeftOutReason::Unreadable, error);
    }
    if (S_ISDIR(target.st_mode)) {
        return LeftOut(LeftOutReason::DirectoryLink);
    }
    if (!S_ISREG(target.st_mode)) {
        return LeftOut(LeftOutReason::SpecialFile);
    }
    return {Kind::File, static_cast<int64_t>(target.st_size)};
}

// d_type spares a stat for directories, and a stat relative to the open directory spares
// resolving the whole path again.
Kind Classify(int fd, const dirent& e, const ScanOptions& options) {
    const bool followLinks = options.followLinks;
    unsigned char type = e.d_type;
    struct stat own {};
    const bool needsOwn = type == DT_UNKNOWN || type == DT_REG || (type == DT_LNK && !followLinks);
    if (needsOwn) {
        if (fstatat(fd, e.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
            return LeftOut(LeftOutReason::Unreadable, errno);
        }
        type = TypeOf(own.st_mode);
    }
    switch (type) {
        case DT_DIR:
            return e.d_name[0] == '.' && !options.hiddenDirectories
                       ? LeftOut(LeftOutReason::HiddenDirectory)
                       : Kind{Kind::Directory};
        case DT_REG:
            if (options.readableFiles) {
                return Readable(fd, e.d_name, {Kind::File, static_cast<int64_t>(own.st_size)});
            }
            return {Kind::File, static_cast<int64_t>(own.st_size)};
        case DT_LNK:
            if (followLinks) {
                const Kind target = FollowedLink(fd, e.d_name);
                return options.readableFiles && target.what == Kind::File
                           ? Readable(fd, e.d_name, target)
                           : target;
            }
            if (!needsOwn && fstatat(fd, e.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
                return LeftOut(LeftOutReason::Unreadable, errno);
            }
            return {Kind::File, static_cast<int64_t>(own.st_size)};
        default:
            return LeftOut(LeftOutReason::SpecialFile);
    }
}

class LevelScan {
public:
    LevelScan(const QStringList& takenNames, const ScanOptions& options,
              const CatalogueScanner::Progress& progress)
        : options_(options), progress_(progress) {
        for (const QString& n : takenNames) {
            keys_.insert(Key(n));
        }
    }

    ScanOutcome Run(const QString& start) {
        const QByteArray raw = QFile::encodeName(start);
        startRaw_ = raw;
        startReal_ = SystemFiles::RealPath(raw).value_or(raw) + '/';
        if (!Enter(start, Key(start), raw, QString(), -1)) {
            return std::move(outcome_);
        }
        size_t levelStart = 0;
        bool found = true;
        while (found && !outcome_.cancelled) {
            const size_t last = dirs_.size() - 1;
            for (size_t i = levelStart; i <= last; ++i) {
                AddFiles(i);
            }
            found = false;
            for (size_t i = levelStart; i <= last && !outcome_.cancelled; ++i) {
                found = AddSubdirs(i) || found;
            }
            levelStart = last + 1;
        }
        MarkComplete();
        return std::move(outcome_);
    }

private:
    struct Dir {
        QString name;
        QString key;  // the key of the name, the start of every key below it
        QByteArray raw;
        Listing listing;  // read when the directory was found, so that one that cannot be read
                          // never becomes a group
        int parent;       // index in dirs_, -1 for the start directory
        size_t entry;     // index of its group in the outcome's entries
        bool complete = true;
    };

    QString Key(const QString& name) const {
        return options_.exactNames ? name : clsEntities::FoldKey(name);
    }

    // Lists a directory and, when it can be read, adds its group. What is left out on the way
    // makes the directory, or the one it was found in, incomplete.
    bool Enter(const QString& name, const QString& key, const QByteArray& raw,
               const QString& parent, int parentIndex) {
        if (Collides(name, key, raw)) {
            return false;
        }
        std::unique_ptr<DIR, SystemFiles::DirCloser> dir(opendir(raw.constData()));
        if (!dir) {
            LeaveOut(name, raw, LeftOutReason::Unreadable, errno);
            return false;
        }
        Listing listing = List(dir.get(), raw);
        Add({name, true, 0, parent, true}, key);
        dirs_.push_back({name, key, raw, {}, parentIndex, outcome_.entries.size() - 1});
        const int self = static_cast<int>(dirs_.size()) - 1;
        if (listing.excluded > 0) {
            outcome_.excluded += listing.excluded;
            dirs_.back().complete = false;
        }
        for (const Listing::Skipped& s : listing.skipped) {
            const QByteArray bytes = QByteArray::fromStdString(s.name) + (s.isDirectory ? "/" : "");
            LeaveOut(name + QFile::decodeName(bytes), raw + bytes, s.reason, s.error, self);
        }
        if (listing.readError != 0) {
            LeaveOut(name, raw, LeftOutReason::ListingIncomplete, listing.readError, self);
        }
        for (const auto& [link, target] : listing.outside) {
            outcome_.linksOutside.push_back(
                {name + QFile::decodeName(QByteArray::fromStdString(link)),
                 QFile::decodeName(target)});
        }
        dirs_.back().listing = std::move(listing);
        return true;
    }

    Listing List(DIR* dir, const QByteArray& raw) {
        Listing listing;
        const int fd = dirfd(dir);
        while (Tick()) {
            errno = 0;
            const dirent* e = readdir(dir);
            if (e == nullptr) {
                listing.readError = errno;
                break;
            }
            const std::string name = e->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            const Kind kind = Classify(fd, *e, options_);
            if (IsExcluded(raw, name, kind)) {
                ++listing.excluded;
                continue;
            }
            switch (kind.what) {
                case Kind::File:
                    listing.files.push_back({name, kind.size});
                    ++found_;
                    if (options_.followLinks && e->d_type != DT_REG) {
                        NoteOutside(raw, name, listing);
                    }
                    break;
                case Kind::Directory:
                    listing.subdirs.push_back(name);
                    ++found_;
                    break;
                case Kind::Skipped:
                    listing.skipped.push_back({name, kind.reason, kind.error,
                                               kind.reason == LeftOutReason::HiddenDirectory});
                    break;
            }
        }
        std::sort(listing.files.begin(), listing.files.end(),
                  [](const Listing::File& a, const Listing::File& b) { return a.name < b.name; });
        std::sort(listing.subdirs.begin(), listing.subdirs.end());
        std::sort(
            listing.skipped.begin(), listing.skipped.end(),
            [](const Listing::Skipped& a, const Listing::Skipped& b) { return a.name < b.name; });
        return listing;
    }

    bool IsExcluded(const QByteArray& dirRaw, const std::string& name, const Kind& kind) const {
        if (!options_.excluded) {
            return false;
        }
        const bool directory =
            kind.what == Kind::Directory ||
            (kind.what == Kind::Skipped && (kind.reason == LeftOutReason::HiddenDirectory ||
                                            kind.reason == LeftOutReason::DirectoryLink));
        return options_.excluded(
            QFile::decodeName(dirRaw.mid(startRaw_.size()) + QByteArray::fromStdString(name)),
            directory);
    }

    // A followed link whose target lies outside the start directory: a copy made through the
    // link takes a file that the start directory does not hold.
    void NoteOutside(const QByteArray& dirRaw, const std::string& name, Listing& listing) const {
        const QByteArray path = dirRaw + QByteArray::fromStdString(name);
        struct stat own {};
        if (lstat(path.constData(), &own) != 0 || !S_ISLNK(own.st_mode)) {
            return;
        }
        const std::optional<QByteArray> target = SystemFiles::RealPath(path);
        if (target && !target->startsWith(startReal_)) {
            listing.outside.emplace_back(name, *target);
        }
    }

    void AddFiles(size_t index) {
        const Dir& d = dirs_[index];
        for (const Listing::File& f : d.listing.files) {
            const QString name = Decoded(index, f.name);
            if (name.isNull()) {
                continue;
            }
            const QString key = KeyBelow(d, name);
            if (!Collides(name, key, d.raw + QByteArray::fromStdString(f.name), int(index))) {
                Add({name, false, f.size, d.name, true}, key);
            }
        }
    }

    bool AddSubdirs(size_t index) {
        // Entering a sub-directory appends to dirs_, which may move the one at hand.
        const QString dirName = dirs_[index].name;
        const QString dirKey = dirs_[index].key;
        const QByteArray dirRaw = dirs_[index].raw;
        const std::vector<std::string> subdirs = std::move(dirs_[index].listing.subdirs);
        dirs_[index].listing = {};
        bool any = false;
        for (const std::string& s : subdirs) {
            QString sub = Decoded(index, s, "/");
            if (sub.isNull()) {
                continue;
            }
            sub += u'/';
            const QString key = dirKey + Key(sub.mid(dirName.size()));
            const QByteArray raw = dirRaw + QByteArray::fromStdString(s) + '/';
            const size_t before = outcome_.leftOut.size();
            if (Enter(sub, key, raw, dirName, static_cast<int>(index))) {
                any = true;
            } else if (outcome_.leftOut.size() > before) {
                dirs_[index].complete = false;
            }
        }
        return any;
    }

    // The entry's full name, or a null text (and the entry left out) when its bytes are no
    // valid UTF-8: such a name would not lead back to the file.
    QString Decoded(size_t dirIndex, const std::string& raw, const char* suffix = "") {
        const Dir& d = dirs_[dirIndex];
        const QByteArray bytes = QByteArray::fromStdString(raw);
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) != bytes) {
            LeaveOut(d.name + name + QString::fromLatin1(suffix), d.raw + bytes + suffix,
                     LeftOutReason::NameNotUtf8, 0, static_cast<int>(dirIndex));
            return {};
        }
        return d.name + name;
    }

    // The key of an entry of d: only the entry's own part needs making into a key, since
    // letter case is folded character by character.
    QString KeyBelow(const Dir& d, const QString& name) const {
        return d.key + Key(name.mid(d.name.size()));
    }

    // A name that is a key of the tree already is left out.
    bool Collides(const QString& name, const QString& key, const QByteArray& raw,
                  int dirIndex = -1) {
        if (keys_.contains(key)) {
            LeaveOut(name, raw, LeftOutReason::CaseTwin, 0, dirIndex);
            return true;
        }
        return false;
    }

    void Add(ScanEntry entry, const QString& key) {
        keys_.insert(key);
        outcome_.entries.push_back(std::move(entry));
    }

    // dirIndex: the directory that holds the entry, which is then incomplete.
    void LeaveOut(const QString& name, const QByteArray& raw, LeftOutReason reason, int error,
                  int dirIndex = -1) {
        outcome_.leftOut.push_back(
            {name, raw, reason, error != 0 ? SystemFiles::Reason(error) : QString()});
        if (dirIndex >= 0) {
            dirs_[static_cast<size_t>(dirIndex)].complete = false;
        }
    }

    // A directory is complete when it and every directory below it are; directories come after
    // the one they were found in, so one walk from the back carries the marks up.
    void MarkComplete() {
        for (size_t i = dirs_.size(); i-- > 0;) {
            const Dir& d = dirs_[i];
            if (!d.complete && d.parent >= 0) {
                dirs_[static_cast<size_t>(d.parent)].complete = false;
            }
            outcome_.entries[d.entry].complete = d.complete;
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

    const ScanOptions options_;
    const CatalogueScanner::Progress& progress_;
    QByteArray startRaw_;   // the start directory as given, with a trailing "/"
    QByteArray startReal_;  // the canonical start directory with a trailing "/"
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
                                   const ScanOptions& options, const Progress& progress) {
    ScanOutcome outcome = LevelScan(takenNames, options, progress).Run(Normalized(startDir));
    if (outcome.cancelled) {
        outcome.entries.clear();
    }
    return outcome;
}

bool ScanOutcome::IsFault(LeftOutReason reason) {
    switch (reason) {
        case LeftOutReason::Unreadable:
        case LeftOutReason::ListingIncomplete:
        case LeftOutReason::NameNotUtf8:
        case LeftOutReason::CaseTwin:
        case LeftOutReason::TooLarge:
            return true;
        case LeftOutReason::TrailingBackslash:
        case LeftOutReason::HiddenDirectory:
        case LeftOutReason::SpecialFile:
        case LeftOutReason::DirectoryLink:
        case LeftOutReason::BrokenLink:
            return false;
    }
    return true;
}

int ScanOutcome::Faults() const {
    return static_cast<int>(std::count_if(leftOut.begin(), leftOut.end(),
                                          [](const LeftOutEntry& e) { return IsFault(e.reason); }));
}

TarvexError ScanOutcome::LeftOutMessage() const {
    QStringList names;
    for (const LeftOutEntry& e : leftOut) {
        if (IsFault(e.reason) && names.size() < CatalogueScanner::kLeftOutExamples) {
            names << u'"' + e.name + u'"';
        }
    }
    const int faults = Faults();
    if (faults > names.size()) {
        names << QStringLiteral("...");
    }
    return TarvexError(str::ScanLeftOut,
                       {NumberText::Format(faults), names.join(QStringLiteral(", "))});
}

}  // namespace tarvex
