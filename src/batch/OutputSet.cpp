#include "batch/OutputSet.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/SystemFiles.h"

namespace tarvex {

namespace {

QByteArray DirectoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
}

// Writes every byte to fd. A signal lets the write go on (the reader is there, only slow); a
// descriptor left non-blocking by whoever opened it is waited for. Returns 0 or the errno.
int WriteAll(int fd, const QByteArray& bytes, bool& signalled) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n >= 0) {
            done += n;
            continue;
        }
        if (errno == EINTR) {
            signalled = true;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        return errno;
    }
    return 0;
}

// A file written in full and on the disk, so that no rename ever puts a file in place that a
// crash could empty.
int StageFile(const QByteArray& path, const QByteArray& contents, std::optional<unsigned> mode) {
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    bool signalled = false;
    int error = WriteAll(fd, contents, signalled);
    if (error == 0 && mode && fchmod(fd, *mode) != 0) {
        error = errno;
    }
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

bool IsStagingName(const char* name) {
    const QByteArray prefix = QFile::encodeName(OutputSet::StagingPrefix());
    if (std::strncmp(name, prefix.constData(), static_cast<size_t>(prefix.size())) != 0) {
        return false;
    }
    const char* rest = name + prefix.size();
    if (std::strlen(rest) != 6) {
        return false;
    }
    for (const char* c = rest; *c != '\0'; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) {
            return false;
        }
    }
    return true;
}

// Removes a directory with everything in it, links as links, never what they lead to.
void RemoveStaging(int parentFd, const char* name) {
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    if (DIR* dir = fdopendir(fd)) {
        std::vector<std::string> subdirectories;
        while (const dirent* e = readdir(dir)) {
            struct stat st {};
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 ||
                fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                subdirectories.emplace_back(e->d_name);
            } else {
                unlinkat(fd, e->d_name, 0);
            }
        }
        for (const std::string& sub : subdirectories) {
            RemoveStaging(fd, sub.c_str());
        }
        closedir(dir);
    } else {
        close(fd);
    }
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

// Staging directories of this user that a crash left in directory more than a day ago.
void RemoveStaleStaging(const QByteArray& directory) {
    std::unique_ptr<DIR, SystemFiles::DirCloser> dir(opendir(directory.constData()));
    if (!dir) {
        return;
    }
    const int fd = dirfd(dir.get());
    const time_t now = std::time(nullptr);
    std::vector<std::string> stale;
    while (const dirent* e = readdir(dir.get())) {
        struct stat st {};
        if (IsStagingName(e->d_name) && fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime > OutputSet::kStaleSeconds) {
            stale.emplace_back(e->d_name);
        }
    }
    for (const std::string& name : stale) {
        RemoveStaging(fd, name.c_str());
    }
}

}  // namespace

OutputSet::Item& OutputSet::Add(Kind kind, const QString& target, QByteArray contents,
                                Failure failure) {
    Item& item = items_.emplace_back();
    item.kind = kind;
    item.target = target;
    item.contents = std::move(contents);
    item.failure = std::move(failure);
    return item;
}

void OutputSet::AddFile(const QString& target, QByteArray contents, Failure failure) {
    Add(Kind::New, target, std::move(contents), std::move(failure));
}

void OutputSet::AddStream(int fd, QByteArray contents, Failure failure) {
    Add(Kind::Stream, QString(), std::move(contents), std::move(failure)).fd = fd;
}

void OutputSet::AddDirectory(const QString& path, Failure failure) {
    directories_.push_back({path, std::move(failure)});
}

void OutputSet::AddRemoval(const QString& target, Failure failure) {
    Add(Kind::Removal, target, {}, std::move(failure));
}

void OutputSet::AddTree(const QString& target, std::function<int(const QByteArray& path)> build,
                        Failure failure) {
    Item& item = Add(Kind::New, target, {}, std::move(failure));
    item.tree = true;
    item.build = std::move(build);
}

void OutputSet::AddTreeRemoval(const QString& target, Failure failure) {
    Add(Kind::Removal, target, {}, std::move(failure)).tree = true;
}

// One attempt at writing the set; its steps each return false after recording the outcome.
class OutputSet::Run {
public:
    Run(OutputSet& set, const std::function<bool()>& interrupted)
        : set_(set), interrupted_(interrupted) {}

    Outcome Go() {
        if (MakeDirectories() && Plan() && Stage() && !Cancelled() && PutInPlace() &&
            WriteInPlace()) {
            Finish();
            outcome_.lateInterrupt = outcome_.lateInterrupt || interrupted_();
        }
        return std::move(outcome_);
    }

private:
    // Opening a FIFO waits for a reader, and a signal ends the wait, and the run. A blocking open
    // would never see a signal that came just before it, so the open is tried without waiting,
    // every few milliseconds, until a reader is there; the descriptor then blocks as usual.
    // -1 when cancelled or failed.
    int OpenInPlace(const Item& item) {
        constexpr timespec kRetry{0, 20 * 1000 * 1000};
        while (!Cancelled()) {
            const int fd =
                open(item.placement.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            if (fd >= 0) {
                const int flags = fcntl(fd, F_GETFL);
                if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
                    const int error = errno;
                    close(fd);
                    Fail(item.failure, error);
                    return -1;
                }
                return fd;
            }
            const int error = errno;
            struct stat st = {};
            if (error == ENXIO && stat(item.placement.constData(), &st) == 0 &&
                S_ISFIFO(st.st_mode)) {
                nanosleep(&kRetry, nullptr);  // no reader yet
            } else if (error != EINTR) {
                Fail(item.failure, error);
                return -1;
            }
        }
        return -1;
    }

    bool Fail(const Failure& failure, int error) {
        outcome_.state = Outcome::State::Failed;
        outcome_.error = TarvexError(failure.number, {failure.label, SystemFiles::Reason(error)});
        Undo();
        return false;
    }

    bool Cancelled() {
        if (!interrupted_()) {
            return false;
        }
        outcome_.state = Outcome::State::Cancelled;
        Undo();
        return true;
    }

    bool MakeDirectories() {
        for (Directory& d : set_.directories_) {
            const QByteArray path = QFile::encodeName(d.path);
            struct stat st {};
            if (stat(path.constData(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) {
                    return Fail(d.failure, ENOTDIR);
                }
                continue;
            }
            if (errno != ENOENT || mkdir(path.constData(), 0777) != 0) {
                return Fail(d.failure, errno);
            }
            d.created = true;
        }
        return true;
    }

    // Decides for every target how it is written, and refuses one that cannot be, before
    // anything is staged.
    bool Plan() {
        for (Item& item : set_.items_) {
            if (item.kind == Kind::Stream) {
                continue;
            }
            const QByteArray target = QFile::encodeName(item.target);
            struct stat st {};
            if (item.kind == Kind::Removal) {
                item.placement = target;
                item.directory = DirectoryOf(target);
                item.absent = lstat(target.constData(), &st) != 0 ||
                              !(item.tree ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
                continue;
            }
            if (item.tree) {
                if (!PlanTree(item, target)) {
                    return false;
                }
                continue;
            }
            if (stat(target.constData(), &st) != 0) {
                if (errno != ENOENT) {
                    return Fail(item.failure, errno);
                }
                item.kind = Kind::New;
                item.placement = target;
                item.directory = DirectoryOf(target);
                if (stat(item.directory.constData(), &st) != 0) {
                    return Fail(item.failure, errno);
                }
                if (!S_ISDIR(st.st_mode)) {
                    return Fail(item.failure, ENOTDIR);
                }
            } else if (S_ISDIR(st.st_mode)) {
                return Fail(item.failure, EISDIR);
            } else if (S_ISREG(st.st_mode)) {
                item.kind = Kind::Replace;
                item.placement = SystemFiles::RealPath(target).value_or(target);
                item.directory = DirectoryOf(item.placement);
                item.mode = st.st_mode & 07777;
            } else {
                item.kind = Kind::InPlace;
                item.placement = target;
            }
        }
        return true;
    }

    // A tree replaces a directory itself, never one that a link leads to, and nothing else.
    bool PlanTree(Item& item, const QByteArray& target) {
        struct stat st {};
        item.placement = target;
        item.directory = DirectoryOf(target);
        if (lstat(target.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                return Fail(item.failure, ENOTDIR);
            }
            item.kind = Kind::Replace;
            return true;
        }
        if (errno != ENOENT) {
            return Fail(item.failure, errno);
        }
        item.kind = Kind::New;
        return true;
    }

    // The staging directory of a directory, made on first use.
    const QByteArray* StagingOf(Item& item) {
        auto it = staging_.find(item.directory);
        if (it != staging_.end()) {
            return &it->second;
        }
        RemoveStaleStaging(item.directory);
        QByteArray path = item.directory + '/' + QFile::encodeName(StagingPrefix()) + "XXXXXX";
        if (mkdtemp(path.data()) == nullptr) {
            Fail(item.failure, errno);
            return nullptr;
        }
        return &staging_.emplace(item.directory, std::move(path)).first->second;
    }

    bool Stage() {
        int counter = 0;
        for (Item& item : set_.items_) {
            const bool staged = item.kind == Kind::New || item.kind == Kind::Replace;
            const bool removed = item.kind == Kind::Removal && !item.absent;
            if (!staged && !removed) {
                continue;
            }
            if (Cancelled()) {
                return false;
            }
            const QByteArray* staging = StagingOf(item);
            if (staging == nullptr) {
                return false;
            }
            const QByteArray number = QByteArray::number(counter++);
            item.keptOld = *staging + "/old-" + number;
            if (!staged) {
                continue;
            }
            item.staged = *staging + "/new-" + number;
            if (item.tree) {
                if (const int error = item.build(item.staged); error != 0) {
                    return Fail(item.failure, error);
                }
                continue;
            }
            const std::optional<unsigned> mode =
                item.kind == Kind::Replace ? std::optional<unsigned>(item.mode) : std::nullopt;
            if (const int error = StageFile(item.staged, item.contents, mode); error != 0) {
                return Fail(item.failure, error);
            }
        }
        return true;
    }

    bool PutInPlace() {
        for (Item& item : set_.items_) {
            int error = 0;
            switch (item.kind) {
                case Kind::Replace:
                    error = Replace(item);
                    break;
                case Kind::New:
                    error = rename(item.staged.constData(), item.placement.constData()) == 0
                                ? 0
                                : errno;
                    item.placed = error == 0;
                    break;
                case Kind::Removal:
                    if (!item.keptOld.isEmpty()) {
                        error = rename(item.placement.constData(), item.keptOld.constData()) == 0
                                    ? 0
                                    : errno;
                        item.placed = error == 0;
                        item.oldMovedAside = item.placed;
                    }
                    break;
                case Kind::InPlace:
                case Kind::Stream:
                    break;
            }
            if (error != 0) {
                return Fail(item.failure, error);
            }
            outcome_.lateInterrupt = outcome_.lateInterrupt || interrupted_();
        }
        return true;
    }

    // The old file stays in the staging directory as a second link, so that the rename puts the
    // new one in its place at once; where links cannot be made, it is moved aside first.
    static int Replace(Item& item) {
        if (link(item.placement.constData(), item.keptOld.constData()) != 0) {
            if (rename(item.placement.constData(), item.keptOld.constData()) != 0) {
                return errno;
            }
            item.oldMovedAside = true;
        }
        if (rename(item.staged.constData(), item.placement.constData()) != 0) {
            const int error = errno;
            if (item.oldMovedAside) {
                rename(item.keptOld.constData(), item.placement.constData());
            }
            item.oldMovedAside = false;
            return error;
        }
        item.placed = true;
        return 0;
    }

    bool WriteInPlace() {
        for (Item& item : set_.items_) {
            if (item.kind != Kind::InPlace && item.kind != Kind::Stream) {
                continue;
            }
            int fd = item.fd;
            if (item.kind == Kind::InPlace && (fd = OpenInPlace(item)) < 0) {
                return false;
            }
            bool signalled = false;
            const int error = WriteAll(fd, item.contents, signalled);
            const int closed = item.kind == Kind::InPlace && close(fd) != 0 ? errno : 0;
            outcome_.lateInterrupt = outcome_.lateInterrupt || (signalled && interrupted_());
            if (error != 0 || (closed != 0 && closed != EINTR)) {
                return Fail(item.failure, error != 0 ? error : closed);
            }
        }
        return true;
    }

    // Puts back what was put in place, newest first, and clears the staging.
    void Undo() {
        for (auto it = set_.items_.rbegin(); it != set_.items_.rend(); ++it) {
            Item& item = *it;
            if (!item.placed) {
                continue;
            }
            bool restored = false;
            // A directory cannot be renamed over a tree that is there: the new one goes back into
            // the staging first.
            const bool treeOut = !item.tree || item.kind == Kind::Removal ||
                                 rename(item.placement.constData(), item.staged.constData()) == 0;
            switch (item.kind) {
                case Kind::Replace:
                case Kind::Removal:
                    restored = treeOut &&
                               rename(item.keptOld.constData(), item.placement.constData()) == 0;
                    break;
                case Kind::New:
                    restored = item.tree ? treeOut : unlink(item.placement.constData()) == 0;
                    break;
                case Kind::InPlace:
                case Kind::Stream:
                    restored = true;
                    break;
            }
            item.placed = false;
            if (!restored) {
                outcome_.notRestored << item.target;
            }
        }
        Finish();
        for (auto it = set_.directories_.rbegin(); it != set_.directories_.rend(); ++it) {
            if (it->created) {
                rmdir(QFile::encodeName(it->path).constData());
            }
        }
    }

    void Finish() {
        for (const auto& [directory, staging] : staging_) {
            const int fd = open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                RemoveStaging(fd, staging.mid(staging.lastIndexOf('/') + 1).constData());
                close(fd);
            }
        }
        staging_.clear();
    }

    OutputSet& set_;
    const std::function<bool()>& interrupted_;
    std::map<QByteArray, QByteArray> staging_;  // directory -> its staging directory
    Outcome outcome_;
};

OutputSet::Outcome OutputSet::Write(const std::function<bool()>& interrupted) {
    return Run(*this, interrupted).Go();
}

}  // namespace tarvex
