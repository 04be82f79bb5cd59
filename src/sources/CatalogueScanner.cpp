#include "sources/CatalogueScanner.h"

#include <QByteArray>
#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/SystemFiles.h"
#include "model/clsEntities.h"
#include "sources/DirectoryReader.h"
#include "sources/ExcludePatterns.h"
#include "sources/FileNames.h"
#include "sources/ScanCollector.h"

namespace tarvex {

namespace {

using Kind = TreeSink::Kind;

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }

private:
    int fd_;
};

// What one directory holds, each kind in byte order of the names, the names in one block.
struct Listing {
    struct Name {
        uint32_t offset;
        uint32_t length;
    };
    struct File {
        Name name;
        int64_t size;
    };
    struct Skipped {
        Name name;
        LeftOutReason reason;
        int error;
        bool isDirectory;
    };

    // Each name is kept with a NUL byte after it, so that it can be handed to the system as it is.
    Name Keep(std::string_view name) {
        const Name kept{static_cast<uint32_t>(names.size()), static_cast<uint32_t>(name.size())};
        names.append(name);
        names.push_back('\0');
        return kept;
    }
    std::string_view operator[](Name n) const { return {names.data() + n.offset, n.length}; }

    void Sort() {
        const auto byName = [this](const auto& a, const auto& b) {
            return (*this)[NameOf(a)] < (*this)[NameOf(b)];
        };
        std::sort(files.begin(), files.end(), byName);
        std::sort(subdirs.begin(), subdirs.end(), byName);
        std::sort(skipped.begin(), skipped.end(), byName);
    }

    static Name NameOf(Name n) { return n; }
    static Name NameOf(const File& f) { return f.name; }
    static Name NameOf(const Skipped& s) { return s.name; }

    std::string names;
    std::vector<File> files;
    std::vector<Name> subdirs;
    std::vector<Skipped> skipped;
    std::vector<std::pair<Name, QByteArray>> outside;  // followed links, their targets
    // Per entry read, 1 when it is an entry of the tree: kept by a listing made off the scan's
    // thread, whose progress the scan's thread counts when it takes the listing.
    std::vector<unsigned char> found;
    int readError = 0;  // errno when reading the directory failed midway
    int excluded = 0;   // entries that the options excluded
};

// An entry as read, before it is classified.
struct ReadEntry {
    Listing::Name name;
    unsigned char type;
    bool dots;  // "." or "..", which only count as read
};

constexpr int kBlockEntries = CatalogueScanner::kBlockEntries;
constexpr int kParallelEntries = CatalogueScanner::kParallelEntries;
constexpr size_t kAheadDirectories = CatalogueScanner::kAheadDirectories;

// How one directory entry goes into the tree.
struct Found {
    enum { File, Directory, Skipped } what = Skipped;
    int64_t size = 0;
    LeftOutReason reason = LeftOutReason::Unreadable;
    int error = 0;
};

Found LeftOut(LeftOutReason reason, int error = 0) {
    return {Found::Skipped, 0, reason, error};
}

unsigned char TypeOf(mode_t mode) {
    return S_ISDIR(mode) ? DT_DIR : S_ISLNK(mode) ? DT_LNK : S_ISREG(mode) ? DT_REG : DT_FIFO;
}

// A file that cannot be read is no file of the tree, when the options ask for readable ones.
Found Readable(int fd, const char* name, Found file) {
    if (faccessat(fd, name, R_OK, AT_EACCESS) != 0) {
        return LeftOut(LeftOutReason::Unreadable, errno);
    }
    return file;
}

// A followed link: sized by its target when that is a regular file.
Found FollowedLink(int fd, const char* name) {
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
    return {Found::File, static_cast<int64_t>(target.st_size)};
}

// The entry's type spares a stat for directories, and a stat relative to the open directory
// spares resolving the whole path again.
Found Classify(int fd, const char* name, unsigned char type, const ScanOptions& options) {
    const bool followLinks = options.followLinks;
    struct stat own {};
    const bool needsOwn = type == DT_UNKNOWN || type == DT_REG || (type == DT_LNK && !followLinks);
    if (needsOwn) {
        if (fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
            return LeftOut(LeftOutReason::Unreadable, errno);
        }
        type = TypeOf(own.st_mode);
    }
    switch (type) {
        case DT_DIR:
            return name[0] == '.' && !options.hiddenDirectories
                       ? LeftOut(LeftOutReason::HiddenDirectory)
                       : Found{Found::Directory};
        case DT_REG:
            if (options.readableFiles) {
                return Readable(fd, name, {Found::File, static_cast<int64_t>(own.st_size)});
            }
            return {Found::File, static_cast<int64_t>(own.st_size)};
        case DT_LNK:
            if (followLinks) {
                const Found target = FollowedLink(fd, name);
                return options.readableFiles && target.what == Found::File
                           ? Readable(fd, name, target)
                           : target;
            }
            if (!needsOwn && fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
                return LeftOut(LeftOutReason::Unreadable, errno);
            }
            return {Found::File, static_cast<int64_t>(own.st_size)};
        default:
            return LeftOut(LeftOutReason::SpecialFile);
    }
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

class LevelScan {
public:
    LevelScan(TreeSink& sink, const QStringList& takenNames, const ScanOptions& options,
              const CatalogueScanner::Progress& progress)
        : sink_(sink), takenNames_(takenNames), options_(options), progress_(progress) {}

    // False when cancelled.
    bool Run(const QString& start) {
        const QByteArray raw = QFile::encodeName(start);
        startRaw_ = raw.toStdString();
        startReal_ = SystemFiles::RealPath(raw).value_or(raw) + '/';
        if (Enter(start)) {
            Levels();
        }
        if (cancelled_) {
            return false;
        }
        sink_.End(excluded_);
        return true;
    }

private:
    struct Dir {
        std::string raw;   // its path in the file system's bytes, with a trailing "/"
        size_t nameStart;  // where its own name begins in raw
        Listing listing;   // read when the directory was found, so that one that cannot be read
                           // never becomes a group
        int parent;        // index in dirs_, -1 for the start directory
        int folder;        // the sink's number
        bool complete = true;
    };

    QString Key(const QString& name) const {
        return options_.exactNames ? name : clsEntities::FoldKey(name);
    }

    // The start directory, whose name is its whole path.
    bool Enter(const QString& start) {
        const std::string_view name(startRaw_.data(), startRaw_.size() - 1);
        const QString key = Key(start);
        for (const QString& taken : takenNames_) {
            const QString takenKey = Key(taken);
            if (takenKey == key) {
                sink_.LeaveOut(TreeSink::kNoFolder, name, Kind::Folder, LeftOutReason::CaseTwin, 0);
                return false;
            }
            if (takenKey.size() > key.size() && takenKey.startsWith(key)) {
                takenBelow_.insert(takenKey);
            }
        }
        Descriptor dir(open(startRaw_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.Get() < 0) {
            sink_.LeaveOut(TreeSink::kNoFolder, name, Kind::Folder, LeftOutReason::Unreadable,
                           errno);
            return false;
        }
        Listing listing = List(dir.Get(), startRaw_, reader_, true);
        const int folder = sink_.Add(TreeSink::kNoFolder, name, Kind::Folder, 0);
        dirs_.push_back({startRaw_, 0, std::move(listing), -1, folder});
        start_ = std::move(dir);
        Report(0);
        return true;
    }

    // A sub-directory of dirs_[index], which `holder` (when it could be opened, else with the
    // errno value `error`) holds open.
    bool Enter(size_t index, int holder, int error, std::string_view name) {
        Descriptor dir(holder >= 0 ? openat(holder, name.data(),
                                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW)
                                   : -1);
        if (dir.Get() < 0) {
            LeaveOutIn(index, name, Kind::Folder, LeftOutReason::Unreadable,
                       holder >= 0 ? errno : error);
            return false;
        }
        std::string raw = PathBelow(index, name);
        Listing listing = List(dir.Get(), raw, reader_, true);
        Entered(index, name, std::move(raw), std::move(listing));
        return true;
    }

    // A sub-directory that a thread ahead listed: its entries count towards the progress now,
    // as they would have while it was read.
    void EnterListed(size_t index, std::string_view name, Listing listing) {
        for (const unsigned char kept : listing.found) {
            if (!Tick()) {
                break;
            }
            found_ += kept;
        }
        Tick();
        listing.found = {};
        Entered(index, name, PathBelow(index, name), std::move(listing));
    }

    void Entered(size_t index, std::string_view name, std::string raw, Listing listing) {
        const int folder = sink_.Add(dirs_[index].folder, name, Kind::Folder, 0);
        const size_t nameStart = dirs_[index].raw.size();
        dirs_.push_back(
            {std::move(raw), nameStart, std::move(listing), static_cast<int>(index), folder});
        Report(dirs_.size() - 1);
    }

    std::string PathBelow(size_t index, std::string_view name) const {
        std::string raw = dirs_[index].raw;
        raw.append(name);
        raw.push_back('/');
        return raw;
    }

    // Lists the sub-directories of one level's directories in threads beside the scan's, in the
    // order the scan enters them, while the scan hands the level's files to the sink. The scan
    // takes each listing when it enters the directory, so that the sink sees the same calls in
    // the same order as without it; one that no thread has begun the scan makes itself rather
    // than wait. A directory that could not be opened so the scan enters the way it enters every
    // directory without threads, for the same reason and error.
    class Ahead {
    public:
        Ahead(LevelScan& scan, size_t first, size_t last)
            : scan_(scan), reader_(std::make_unique<DirectoryReader>()) {
            for (size_t i = first; i <= last; ++i) {
                starts_.push_back(jobs_.size());
                const Dir& d = scan.dirs_[i];
                for (const Listing::Name& s : d.listing.subdirs) {
                    jobs_.emplace_back(scan.PathBelow(i, d.listing[s]));
                }
            }
            starts_.push_back(jobs_.size());
            const size_t threads =
                std::min(static_cast<size_t>(scan.options_.workers), jobs_.size());
            for (size_t t = 0; t < threads; ++t) {
                threads_.emplace_back([this] { Work(); });
            }
        }
        ~Ahead() {
            stop_.store(true, std::memory_order_relaxed);
            for (std::thread& t : threads_) {
                t.join();
            }
        }
        Ahead(const Ahead&) = delete;
        Ahead& operator=(const Ahead&) = delete;

        // Worth it when the level holds several sub-directories.
        static bool Worth(const LevelScan& scan, size_t first, size_t last) {
            if (scan.options_.workers <= 0) {
                return false;
            }
            size_t count = 0;
            for (size_t i = first; i <= last && count < kAheadDirectories; ++i) {
                count += scan.dirs_[i].listing.subdirs.size();
            }
            return count >= kAheadDirectories;
        }

        // The listing of the `ordinal`th sub-directory of the level's `dir`th directory; nothing
        // when it could not be made so.
        std::optional<Listing> Take(size_t dir, size_t ordinal) {
            Job& job = jobs_[starts_[dir] + ordinal];
            int state = kFree;
            if (job.state.compare_exchange_strong(state, kClaimed, std::memory_order_acquire)) {
                List(job, *reader_);
                state = kDone;
            }
            while (state != kDone) {
                job.state.wait(kClaimed, std::memory_order_acquire);
                state = job.state.load(std::memory_order_acquire);
            }
            if (!job.listed) {
                return std::nullopt;
            }
            job.listed = false;
            return std::move(job.listing);
        }

    private:
        static constexpr int kFree = 0;
        static constexpr int kClaimed = 1;
        static constexpr int kDone = 2;

        struct Job {
            explicit Job(std::string path) : raw(std::move(path)) {}
            std::string raw;
            Listing listing;
            bool listed = false;
            std::atomic<int> state{kFree};
        };

        void Work() {
            DirectoryReader reader;
            for (size_t j = next_.fetch_add(1); j < jobs_.size() && !stop_.load();
                 j = next_.fetch_add(1)) {
                Job& job = jobs_[j];
                int state = kFree;
                if (!job.state.compare_exchange_strong(state, kClaimed,
                                                       std::memory_order_acquire)) {
                    continue;
                }
                List(job, reader);
                job.state.store(kDone, std::memory_order_release);
                job.state.notify_all();
            }
        }

        void List(Job& job, DirectoryReader& reader) {
            const std::string_view below = std::string_view(job.raw).substr(
                scan_.startRaw_.size(), job.raw.size() - 1 - scan_.startRaw_.size());
            const Descriptor dir(openat(scan_.start_.Get(), std::string(below).c_str(),
                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
            if (dir.Get() < 0) {
                return;
            }
            try {
                job.listing = scan_.List(dir.Get(), job.raw, reader, false, &stop_);
                job.listed = true;
            } catch (...) {
                // The scan enters it itself and meets the failure there.
                job.listing = {};
            }
        }

        LevelScan& scan_;
        std::unique_ptr<DirectoryReader> reader_;  // the scan's, for what it lists itself
        std::deque<Job> jobs_;
        std::vector<size_t> starts_;  // per directory of the level, its first job
        std::atomic<size_t> next_{0};
        std::atomic<bool> stop_{false};
        std::vector<std::thread> threads_;
    };

    void Levels() {
        size_t levelStart = 0;
        bool found = true;
        while (found && !cancelled_) {
            const size_t last = dirs_.size() - 1;
            std::optional<Ahead> ahead;
            if (Ahead::Worth(*this, levelStart, last)) {
                ahead.emplace(*this, levelStart, last);
            }
            for (size_t i = levelStart; i <= last; ++i) {
                AddFiles(i);
            }
            found = false;
            for (size_t i = levelStart; i <= last && !cancelled_; ++i) {
                found = AddSubdirs(i, ahead ? &*ahead : nullptr, i - levelStart) || found;
            }
            levelStart = last + 1;
        }
        MarkComplete();
    }

    // What the listing of a directory just entered left out, makes it incomplete.
    void Report(size_t index) {
        Dir& d = dirs_[index];
        Listing& listing = d.listing;
        if (listing.excluded > 0) {
            excluded_ += listing.excluded;
            d.complete = false;
        }
        for (const Listing::Skipped& s : listing.skipped) {
            LeaveOutIn(index, listing[s.name], s.isDirectory ? Kind::Folder : Kind::File, s.reason,
                       s.error);
        }
        if (listing.readError != 0) {
            const int parent =
                d.parent < 0 ? TreeSink::kNoFolder : dirs_[static_cast<size_t>(d.parent)].folder;
            const std::string_view own(d.raw.data() + d.nameStart, d.raw.size() - 1 - d.nameStart);
            sink_.LeaveOut(parent, own, Kind::Folder, LeftOutReason::ListingIncomplete,
                           listing.readError);
            d.complete = false;
        }
        for (const auto& [link, target] : listing.outside) {
            sink_.LinkOutside(d.folder, listing[link],
                              std::string_view(target.constData(), target.size()));
        }
        listing.skipped = {};
        listing.outside = {};
    }

    // Lists a directory. The entries are read a block at a time and the block's entries are
    // classified (their stat calls, the most of a scan's time) by several threads when there are
    // many; they are then kept in the order read. With `live` (the scan's own thread) every entry
    // counts at once towards the progress, as the next one is read; otherwise `stop` ends the
    // listing early and the listing keeps what it found for the scan's thread to count (Count).
    Listing List(int fd, const std::string& raw, DirectoryReader& reader, bool live,
                 const std::atomic<bool>* stop = nullptr) {
        Listing listing;
        reader.Start(fd);
        std::vector<ReadEntry> block;
        std::vector<Found> found;
        bool more = true;
        while (more) {
            block.clear();
            while (std::ssize(block) < kBlockEntries) {
                const std::optional<DirectoryReader::Entry> e = reader.Next();
                if (!e) {
                    listing.readError = reader.Error();
                    more = false;
                    break;
                }
                const bool dots = IsDotOrDotDot(e->name);
                block.push_back({dots ? Listing::Name{} : listing.Keep(e->name), e->type, dots});
            }
            ClassifyAll(fd, listing, block, found);
            for (size_t i = 0; i < block.size(); ++i) {
                if (live && !Tick()) {
                    listing.Sort();
                    return listing;
                }
                const bool kept = !block[i].dots && Place(fd, raw, listing, block[i], found[i]);
                if (live) {
                    found_ += kept ? 1 : 0;
                } else {
                    listing.found.push_back(kept ? 1 : 0);
                }
            }
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                break;
            }
        }
        // The read that found the end counts as well.
        if (live) {
            Tick();
        }
        listing.Sort();
        return listing;
    }

    // The stat calls of a block, in several threads when it is large: each entry is classified
    // relative to the open directory alone, and the answers go where the entries were read.
    void ClassifyAll(int fd, const Listing& listing, const std::vector<ReadEntry>& block,
                     std::vector<Found>& found) const {
        found.assign(block.size(), Found{});
        const auto classify = [&](int dir, size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                if (!block[i].dots) {
                    found[i] = Classify(dir, listing.names.data() + block[i].name.offset,
                                        block[i].type, options_);
                }
            }
        };
        const size_t threads =
            std::ssize(block) >= kParallelEntries ? static_cast<size_t>(options_.workers) + 1 : 1;
        if (threads == 1) {
            classify(fd, 0, block.size());
            return;
        }
        // Small shares taken in turn, so that a thread the system holds back delays few entries.
        constexpr size_t kShare = 128;
        std::atomic<size_t> next{0};
        const auto share = [&](int dir) {
            for (size_t from = next.fetch_add(kShare); from < block.size();
                 from = next.fetch_add(kShare)) {
                classify(dir, from, std::min(block.size(), from + kShare));
            }
        };
        std::vector<std::thread> helpers;
        for (size_t t = 1; t < threads; ++t) {
            helpers.emplace_back([&] {
                // A descriptor of its own: threads that share one contend for its count in
                // every call.
                const Descriptor own(openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                share(own.Get() >= 0 ? own.Get() : fd);
            });
        }
        share(fd);
        for (std::thread& h : helpers) {
            h.join();
        }
    }

    // Puts a classified entry where it belongs; true when it is an entry of the tree.
    bool Place(int fd, const std::string& raw, Listing& listing, const ReadEntry& read,
               const Found& found) const {
        const std::string_view name = listing[read.name];
        if (IsExcluded(raw, name, found)) {
            ++listing.excluded;
            return false;
        }
        switch (found.what) {
            case Found::File:
                listing.files.push_back({read.name, found.size});
                if (options_.followLinks && read.type != DT_REG) {
                    NoteOutside(fd, raw, read.name, listing);
                }
                return true;
            case Found::Directory:
                listing.subdirs.push_back(read.name);
                return true;
            case Found::Skipped:
                listing.skipped.push_back({read.name, found.reason, found.error,
                                           found.reason == LeftOutReason::HiddenDirectory});
                return false;
        }
        return false;
    }

    bool IsExcluded(const std::string& dirRaw, std::string_view name, const Found& found) const {
        if (options_.excludes == nullptr || options_.excludes->IsEmpty()) {
            return false;
        }
        const bool directory =
            found.what == Found::Directory ||
            (found.what == Found::Skipped && (found.reason == LeftOutReason::HiddenDirectory ||
                                              found.reason == LeftOutReason::DirectoryLink));
        const std::string_view below = std::string_view(dirRaw).substr(startRaw_.size());
        return options_.excludes->Matches(
            QFile::decodeName(FileNames::Bytes(below) + FileNames::Bytes(name)), directory);
    }

    // A followed link whose target lies outside the start directory: a copy made through the
    // link takes a file that the start directory does not hold.
    void NoteOutside(int fd, const std::string& dirRaw, Listing::Name link,
                     Listing& listing) const {
        struct stat own {};
        const char* name = listing.names.data() + link.offset;
        if (fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(own.st_mode)) {
            return;
        }
        const std::optional<QByteArray> target =
            SystemFiles::RealPath(FileNames::Bytes(dirRaw) + FileNames::Bytes(listing[link]));
        if (target && !target->startsWith(startReal_)) {
            listing.outside.emplace_back(link, *target);
        }
    }

    void AddFiles(size_t index) {
        Dir& d = dirs_[index];
        QSet<QString> siblings;
        for (const Listing::File& f : d.listing.files) {
            const std::string_view name = d.listing[f.name];
            if (!FileNames::IsUtf8(name)) {
                LeaveOutIn(index, name, Kind::File, LeftOutReason::NameNotUtf8);
                continue;
            }
            const QString key = SiblingKey(name);
            if (Collides(d, name, Kind::File, key, siblings)) {
                LeaveOutIn(index, name, Kind::File, LeftOutReason::CaseTwin);
                continue;
            }
            sink_.Add(d.folder, name, Kind::File, f.size);
            Take(key, siblings);
        }
        d.listing.files = {};
    }

    // The directory is opened again for its sub-directories: holding every directory open from
    // its listing until its level is reached would take as many descriptors as a level has
    // directories.
    bool AddSubdirs(size_t index, Ahead* ahead, size_t inLevel) {
        const Listing listing = std::exchange(dirs_[index].listing, {});
        if (listing.subdirs.empty()) {
            return false;
        }
        Descriptor reopened;
        int holder = -1;
        int error = 0;
        bool held = false;
        // Opened only when a sub-directory is entered here and not taken from a thread ahead.
        const auto hold = [&] {
            if (held) {
                return;
            }
            held = true;
            holder = start_.Get();
            if (index > 0) {
                const std::string& raw = dirs_[index].raw;
                const std::string below =
                    raw.substr(startRaw_.size(), raw.size() - 1 - startRaw_.size());
                reopened = Descriptor(openat(start_.Get(), below.c_str(),
                                             O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
                holder = reopened.Get();
                error = holder < 0 ? errno : 0;
            }
        };
        QSet<QString> siblings;
        bool any = false;
        for (size_t ordinal = 0; ordinal < listing.subdirs.size(); ++ordinal) {
            const std::string_view name = listing[listing.subdirs[ordinal]];
            if (!FileNames::IsUtf8(name)) {
                LeaveOutIn(index, name, Kind::Folder, LeftOutReason::NameNotUtf8);
                continue;
            }
            const QString key = SiblingKey(name);
            if (Collides(dirs_[index], name, Kind::Folder, key, siblings)) {
                LeaveOutIn(index, name, Kind::Folder, LeftOutReason::CaseTwin);
                continue;
            }
            std::optional<Listing> listed;
            if (ahead != nullptr && !cancelled_) {
                listed = ahead->Take(inLevel, ordinal);
            }
            bool entered = true;
            if (listed) {
                EnterListed(index, name, std::move(*listed));
            } else {
                hold();
                entered = Enter(index, holder, error, name);
            }
            if (entered) {
                Take(key, siblings);
                any = true;
            }
        }
        return any;
    }

    // Names that differ only in letter case are keys of the tree in the same folder, since a
    // key is the folder's key followed by the name's: the names of one folder need comparing
    // with one another alone, and with the taken names that lie below the start directory.
    QString SiblingKey(std::string_view name) const {
        return options_.exactNames
                   ? QString()
                   : Key(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }

    bool Collides(const Dir& d, std::string_view name, Kind kind, const QString& key,
                  const QSet<QString>& siblings) const {
        if (!options_.exactNames && siblings.contains(key)) {
            return true;
        }
        if (takenBelow_.isEmpty()) {
            return false;
        }
        QByteArray path = FileNames::Bytes(d.raw) + FileNames::Bytes(name);
        if (kind == Kind::Folder) {
            path += '/';
        }
        return takenBelow_.contains(Key(QFile::decodeName(path)));
    }

    void Take(const QString& key, QSet<QString>& siblings) const {
        if (!options_.exactNames) {
            siblings.insert(key);
        }
    }

    // An entry of dirs_[index] left out; the directory is then incomplete.
    void LeaveOutIn(size_t index, std::string_view name, Kind kind, LeftOutReason reason,
                    int error = 0) {
        sink_.LeaveOut(dirs_[index].folder, name, kind, reason, error);
        dirs_[index].complete = false;
    }

    // A directory is complete when it and every directory below it are; directories come after
    // the one they were found in, so one walk from the back carries the marks up.
    void MarkComplete() {
        for (size_t i = dirs_.size(); i-- > 0;) {
            const Dir& d = dirs_[i];
            if (d.complete) {
                continue;
            }
            if (d.parent >= 0) {
                dirs_[static_cast<size_t>(d.parent)].complete = false;
            }
            sink_.Incomplete(d.folder);
        }
    }

    // Counts a directory entry read; false once the scan is cancelled.
    bool Tick() {
        if (cancelled_) {
            return false;
        }
        if (++ticks_ % CatalogueScanner::kEntriesPerProgress == 0 && progress_ &&
            !progress_(found_)) {
            cancelled_ = true;
        }
        return !cancelled_;
    }

    TreeSink& sink_;
    const QStringList& takenNames_;
    const ScanOptions& options_;
    const CatalogueScanner::Progress& progress_;
    std::string startRaw_;      // the start directory as given, with a trailing "/"
    QByteArray startReal_;      // the canonical start directory with a trailing "/"
    Descriptor start_;          // the start directory, open for the whole scan
    QSet<QString> takenBelow_;  // keys of taken names that lie below the start directory
    DirectoryReader reader_;
    std::vector<Dir> dirs_;
    uint64_t ticks_ = 0;
    int found_ = 1;  // the start directory
    int excluded_ = 0;
    bool cancelled_ = false;
};

}  // namespace

CatalogueScanner::CatalogueScanner(const QString& startDir, const QStringList& takenNames,
                                   const ScanOptions& options, Progress progress)
    : startDir_(Normalized(startDir)),
      takenNames_(takenNames),
      options_(options),
      progress_(std::move(progress)) {}

bool CatalogueScanner::Read(TreeSink& sink) {
    return LevelScan(sink, takenNames_, options_, progress_).Run(startDir_);
}

QString CatalogueScanner::Normalized(const QString& startDir) {
    return startDir.endsWith(u'/') ? startDir : startDir + u'/';
}

bool CatalogueScanner::IsDirectory(const QString& startDir) {
    struct stat st {};
    return !startDir.isEmpty() && stat(QFile::encodeName(startDir).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

int CatalogueScanner::Workers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::min(3U, cores > 1 ? cores - 1 : 0U));
}

ScanOutcome CatalogueScanner::Scan(const QString& startDir, const QStringList& takenNames,
                                   const ScanOptions& options, const Progress& progress) {
    ScanCollector rows;
    ScanOutcome& outcome = rows.Outcome();
    if (!CatalogueScanner(startDir, takenNames, options, progress).Read(rows)) {
        outcome.cancelled = true;
        outcome.entries.clear();
    }
    return std::move(outcome);
}

}  // namespace tarvex
