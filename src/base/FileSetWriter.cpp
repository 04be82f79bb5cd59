/*
 * Writes a set of files, trees, removals and streams, and takes its renames back when a later step
 * fails. The Add methods only queue items; Write hands them to a Run, whose Go passes them through
 * a chain of phases that stops at the first false. New contents are staged beside their targets, a
 * journal is written where one is needed, the renames follow, and devices and streams are written
 * last. The phases share the items themselves, into which Plan and Stage put descriptors, inodes
 * and numbers, and the list of staging folders. A phase that fails has already undone the set when
 * it returns.
 */
#include "base/FileSetWriter.h"

#include <QFile>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "base/FileSetJournal.h"
#include "base/FileSetRecovery.h"
#include "base/FolderLocks.h"
#include "base/StagingFolder.h"
#include "base/StringNumbers.h"
#include "base/SystemFiles.h"

namespace tarvex {

namespace {

// Gives the directory to lock and stage in: "out/a.txt" gives "out", "a.txt" gives "." and
// "/a.txt" gives "/".
QByteArray DirectoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
}

// Writes every byte to fd. A signal lets the write go on (the reader is there, only slow); a
// descriptor left non-blocking by whoever opened it is waited for. Returns 0 or the errno.
int WriteAll(int fd, QByteArrayView bytes, bool& signalled) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // write may take fewer bytes than it was offered, so the loop goes on from where it
        // stopped.
        if (n >= 0) {
            done += n;
            continue;
        }
        if (errno == EINTR) {
            // Only noted here; WriteInPlace reads it to decide whether to ask about an interrupt.
            signalled = true;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Without this wait the loop would spin on a full pipe. The result of poll is not
            // needed, since the write is tried again either way.
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        return errno;
    }
    return 0;
}

// The bytes that a producer makes, gathered into blocks so that its many small pieces (a line
// each) cost few system calls. After the first failure the rest is made but not written, and
// that failure is the answer.
class BlockWriter {
public:
    explicit BlockWriter(int fd) : fd_(fd) {}

    void Add(QByteArrayView bytes) {
        if (error_ != 0) {
            return;
        }
        // kBlock is 1,048,576 bytes. With 1,048,000 gathered, a piece of 1,000 would pass it, so
        // the block goes out first and the piece starts the next one. A piece as large as a block
        // is not copied but written directly, after the flush, which keeps the bytes in order.
        if (block_.size() + bytes.size() > kBlock) {
            Flush();
            if (bytes.size() >= kBlock) {
                error_ = WriteAll(fd_, bytes, signalled_);
                return;
            }
        }
        block_.append(bytes);
    }

    // Must be called after the last Add: until then the last block, up to 1 MiB, is only in
    // memory.
    int Finish() {
        Flush();
        return error_;
    }

    bool Signalled() const { return signalled_; }

private:
    static constexpr qsizetype kBlock = qsizetype{1} << 20;

    void Flush() {
        if (error_ == 0 && !block_.isEmpty()) {
            error_ = WriteAll(fd_, block_, signalled_);
        }
        block_.resize(0);  // keeps its room for the next block
    }

    int fd_;
    QByteArray block_;
    int error_ = 0;
    bool signalled_ = false;
};

// The contents, or what the producer makes of them, into fd. A producer's exception goes on to
// the caller, with fd still open.
int WriteContents(int fd, const QByteArray& contents, const FileSetWriter::Producer& produce,
                  bool& signalled) {
    if (!produce) {
        return WriteAll(fd, contents, signalled);
    }
    BlockWriter writer(fd);
    // A piece need only last for the length of its call, since Add either copies it into the block
    // or writes it at once.
    produce([&writer](QByteArrayView bytes) { writer.Add(bytes); });
    const int error = writer.Finish();
    signalled = signalled || writer.Signalled();
    return error;
}

// A file written in full and on the disk, so that no rename ever puts a file in place that a
// crash could empty.
int StageFile(int dirFd, const char* name, const QByteArray& contents,
              const FileSetWriter::Producer& produce, std::optional<unsigned> mode,
              unsigned long& inode) {
    // O_EXCL makes an entry that already has this name an error instead of writing into it.
    // Without a mode of its own the file gets 0666 less the umask.
    const int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    bool signalled = false;
    int error = 0;
    try {
        error = WriteContents(fd, contents, produce, signalled);
    } catch (...) {
        close(fd);
        throw;
    }
    // fchmod is not cut by the umask, so a replaced file's bits carry over exactly. It follows the
    // writing because a write can clear the set-user-ID and set-group-ID bits.
    if (error == 0 && mode && fchmod(fd, *mode) != 0) {
        error = errno;
    }
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    struct stat st {};
    if (error == 0 && fstat(fd, &st) != 0) {
        error = errno;
    }
    // The inode becomes part of the item's journal step, as the identity of the new entry. st
    // starts zeroed, so it is 0 after a failure.
    inode = st.st_ino;
    // Some file systems report a failed write only at close; an error found earlier still takes
    // precedence.
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// The whole of a regular file in dirFd, not through a link.
std::optional<QByteArray> ReadRegular(int dirFd, const char* name, int& error) {
    // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the file's place.
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    QByteArray bytes;
    error = SystemFiles::ReadAll(fd, bytes);
    close(fd);
    if (error != 0) {
        return std::nullopt;
    }
    return bytes;
}

// A device, a FIFO or a terminal of this user's or root's: written into, not replaced.
bool OwnerTrusted(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

// What is left is character and block devices, FIFOs and sockets.
bool IsSpecial(mode_t mode) {
    return !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode);
}

// lstat found st at path: whether the output goes into what is there rather than replacing it.
bool WrittenInto(const QByteArray& path, const struct stat& st) {
    if (!OwnerTrusted(st.st_uid)) {
        return false;
    }
    if (IsSpecial(st.st_mode)) {
        return true;
    }
    struct stat target {};
    // A link counts only when both it and what it leads to have an accepted owner, as /dev/stdout
    // does when it leads to this user's terminal. A link to a regular file gives false, and the
    // link itself is then replaced.
    return S_ISLNK(st.st_mode) && stat(path.constData(), &target) == 0 &&
           IsSpecial(target.st_mode) && OwnerTrusted(target.st_uid);
}

// True for a group that has its owner's name and lists no members, the kind that many Linux
// systems make for each user. An owner or group that cannot be looked up gives false.
bool PrivateGroup(gid_t gid, uid_t owner) {
    const passwd* user = getpwuid(owner);
    const std::string userName = user != nullptr ? user->pw_name : std::string();
    const struct group* g = getgrgid(gid);
    return g != nullptr && !userName.empty() && userName == g->gr_name &&
           (g->gr_mem == nullptr || g->gr_mem[0] == nullptr);
}

// Mode 0755 passes, 0775 passes only with a private group, and 0777 fails, also with the sticky
// bit, as in 1777. The owner must be this user or root in every case.
bool StatIsPrivate(const struct stat& st) {
    if (!OwnerTrusted(st.st_uid) || (st.st_mode & S_IWOTH) != 0) {
        return false;
    }
    return (st.st_mode & S_IWGRP) == 0 || PrivateGroup(st.st_gid, st.st_uid);
}

// The time and the process id are mixed in so that ids still differ where random_device repeats
// its values. The id goes into the mark of each staging folder and into the journal, and recovery
// compares the two.
QByteArray NewSetId() {
    std::random_device random;
    const quint64 id = (static_cast<quint64>(random()) << 32) ^ random() ^
                       static_cast<quint64>(std::time(nullptr)) ^
                       (static_cast<quint64>(getpid()) << 16);
    return QByteArray::number(id, 16);
}

// With the variable set to 2 the process stops itself before its second rename, until it is
// continued or killed, so that a half finished set can be looked at. The count starts at 1, so a
// value that is no number, which atoi turns into 0, never matches.
void StopIfAsked(int rename) {
    const char* wanted = std::getenv(FileSetWriter::kStopVariable);
    if (wanted == nullptr || std::atoi(wanted) != rename) {
        return;
    }
    char line[64];
    const int n = std::snprintf(line, sizeof line, "tarvex: stopped before rename %d\n", rename);
    if (n > 0 && write(STDERR_FILENO, line, static_cast<size_t>(n)) < 0) {
        // Nothing to do: the stop comes all the same.
    }
    raise(SIGSTOP);
}

}  // namespace

// Queues an item and returns it, so that each public method can set the few fields it alone needs.
// The kind is provisional: Plan turns New into Replace or InPlace by what it finds at the target.
FileSetWriter::Item& FileSetWriter::Add(Kind kind, const QString& target, QByteArray contents,
                                        Failure failure) {
    Item& item = items_.emplace_back();
    item.kind = kind;
    item.target = target;
    item.contents = std::move(contents);
    item.failure = std::move(failure);
    return item;
}

void FileSetWriter::AddFile(const QString& target, QByteArray contents, Failure failure,
                            bool keepBackup) {
    Add(Kind::New, target, std::move(contents), std::move(failure)).keepBackup = keepBackup;
}

void FileSetWriter::AddProducedFile(const QString& target, Producer produce, Failure failure) {
    Add(Kind::New, target, {}, std::move(failure)).produce = std::move(produce);
}

void FileSetWriter::AddNewFile(const QString& target, QByteArray contents, Failure failure) {
    // Plan then answers an entry at the target with EEXIST, at its first look and again under the
    // lock.
    Add(Kind::New, target, std::move(contents), std::move(failure)).mustBeNew = true;
}

void FileSetWriter::AddStream(int fd, QByteArray contents, Failure failure) {
    // The descriptor stays the caller's: WriteInPlace writes to it but does not close it.
    Add(Kind::Stream, QString(), std::move(contents), std::move(failure)).fd = fd;
}

void FileSetWriter::AddProducedStream(int fd, Producer produce, Failure failure) {
    Item& item = Add(Kind::Stream, QString(), {}, std::move(failure));
    item.fd = fd;
    item.produce = std::move(produce);
}

void FileSetWriter::AddDirectory(const QString& path, Failure failure, int notPrivateMessage) {
    // A notPrivateMessage of 0 accepts any permissions; another value is the message used when the
    // locked directory fails StatIsPrivate.
    directories_.push_back({path, std::move(failure), notPrivateMessage});
}

void FileSetWriter::AddRemoval(const QString& target, Failure failure) {
    // A target that is missing or is no regular file is no failure: PlanItem marks it absent and
    // later phases pass over it.
    Add(Kind::Removal, target, {}, std::move(failure));
}

void FileSetWriter::AddTree(const QString& target, TreeBuilder build, Failure failure) {
    Item& item = Add(Kind::New, target, {}, std::move(failure));
    item.tree = true;
    // build gets the descriptor of the staging folder and the name to make in it, and returns 0 or
    // an errno.
    item.build = std::move(build);
}

void FileSetWriter::AddTreeRemoval(const QString& target, Failure failure) {
    Add(Kind::Removal, target, {}, std::move(failure)).tree = true;
}

void FileSetWriter::AddPreparation(Preparation prepare) {
    // Runs within Write, when the directories are locked and recovery is done but nothing is
    // planned, so it can still add items to the set. An error that it returns fails the write.
    preparations_.push_back(std::move(prepare));
}

QString FileSetWriter::StagingPrefix() {
    return QString::fromLatin1(StagingFolder::Prefix());
}

// stat follows links, because what counts is the directory that is reached. False when it cannot
// be examined.
bool FileSetWriter::IsPrivate(const QString& directory) {
    struct stat st {};
    return stat(QFile::encodeName(directory).constData(), &st) == 0 && StatIsPrivate(st);
}

std::optional<QByteArray> FileSetWriter::ReplacedContents(const QString& target) {
    const QByteArray path = QFile::encodeName(target);
    struct stat st {};
    // No entry, a link, a device and an unreadable file all give nullopt, while an empty file
    // gives an empty array.
    if (lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    int error = 0;
    return ReadRegular(AT_FDCWD, path.constData(), error);
}

// One attempt at writing the set; its steps each return false after recording the outcome.
class FileSetWriter::Run {
public:
    Run(FileSetWriter& set, const std::function<bool()>& interrupted)
        : set_(set), interrupted_(interrupted) {}

    // A producer's TarvexError fails the write like any other failure; another exception puts
    // everything back as well before it goes on.
    Outcome Go() {
        try {
            // The order is part of the guarantee. Recover may change entries, so it precedes Plan,
            // which records them; the journal must exist before the first rename; and what is
            // written in place comes last, because bytes sent to a terminal or pipe cannot be
            // taken back.
            if (MakeDirectories() && LockDirectories() && Recover() && Prepare() && Plan() &&
                Stage() && !Cancelled() && WriteJournal() && PutInPlace() && WriteInPlace()) {
                Finish();
                // The set is complete at this point, so an interrupt is reported but undoes
                // nothing.
                outcome_.lateInterrupt = outcome_.lateInterrupt || interrupted_();
            }
        } catch (const TarvexError& error) {
            FailWith(error);
        } catch (...) {
            Undo();
            throw;
        }
        return std::move(outcome_);
    }

private:
    // The staging for one locked directory. It lies in that directory, since a rename cannot cross
    // from one file system to another.
    struct Staging {
        int parentFd = -1;
        QByteArray parentPath;
        std::optional<StagingFolder> folder;
    };

    bool Fail(const Failure& failure, int error) {
        return FailWith(TarvexError(failure.number, {failure.label, SystemFiles::Reason(error)}));
    }

    // The undo happens here, so a phase has only to return the false it gets and must not use the
    // staging afterwards.
    bool FailWith(TarvexError error) {
        outcome_.state = Outcome::State::Failed;
        outcome_.error = std::move(error);
        Undo();
        return false;
    }

    // True means that the undo has already run and the caller must stop.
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
            if (errno != ENOENT) {
                return Fail(d.failure, errno);
            }
            // Makes one level only: a nested path needs its parent to exist or to come earlier in
            // directories_. A directory that appears between the stat and here gives EEXIST; it is
            // used, but not marked as created, so Undo leaves it alone.
            if (mkdir(path.constData(), 0755) == 0) {
                d.created = true;
            } else if (errno != EEXIST) {
                return Fail(d.failure, errno);
            }
        }
        return true;
    }

    // Whether a target is written into at first sight, so that its directory needs no lock.
    static bool SeemsInPlace(const Item& item) {
        if (item.tree || item.kind == Kind::Removal) {
            return false;
        }
        const QByteArray path = QFile::encodeName(item.target);
        struct stat st {};
        // Only a first guess without a lock; Plan looks again and decides.
        return lstat(path.constData(), &st) == 0 && WrittenInto(path, st);
    }

    // Locks every directory that receives an entry, in the order of their identities, so that
    // two writers never wait for each other.
    bool LockDirectories() {
        struct Wanted {
            std::pair<dev_t, ino_t> id;
            QByteArray path;
            const Failure* failure;
        };
        std::vector<Wanted> wanted;
        const auto want = [&wanted](const QByteArray& path, const Failure& failure) {
            struct stat st {};
            // A directory that cannot be examined is left out here and is left to the Lock call in
            // Plan.
            if (stat(path.constData(), &st) == 0) {
                // The pointer leads into directories_ or items_, so neither may change before the
                // loops below are done; preparations, which may add items, run later.
                wanted.push_back({{st.st_dev, st.st_ino}, path, &failure});
            }
        };
        for (const Directory& d : set_.directories_) {
            want(QFile::encodeName(d.path), d.failure);
        }
        for (const Item& item : set_.items_) {
            if (item.kind != Kind::Stream && !SeemsInPlace(item)) {
                want(DirectoryOf(QFile::encodeName(item.target)), item.failure);
            }
        }
        // The device is compared first, then the inode. If one writer names directories a and b
        // and another names b and a, both still lock the one with the lower identity first,
        // whereas in the order given each could hold one and wait for the other.
        std::sort(wanted.begin(), wanted.end(),
                  [](const Wanted& a, const Wanted& b) { return a.id < b.id; });
        for (const Wanted& w : wanted) {
            int fd = -1;
            if (!Lock(w.path, *w.failure, fd)) {
                return false;
            }
        }
        for (const Directory& d : set_.directories_) {
            if (d.notPrivateMessage == 0) {
                continue;
            }
            int fd = -1;
            if (!Lock(QFile::encodeName(d.path), d.failure, fd)) {
                return false;
            }
            // The descriptor is examined rather than the path, so that the directory checked is
            // the one that is locked.
            struct stat st {};
            if (fstat(fd, &st) != 0) {
                return Fail(d.failure, errno);
            }
            if (!StatIsPrivate(st)) {
                return FailWith(TarvexError(d.notPrivateMessage, {d.path}));
            }
        }
        return true;
    }

    bool Lock(const QByteArray& path, const Failure& failure, int& fd) {
        int error = 0;
        switch (locks_.Lock(path, set_.lockWait_, interrupted_, fd, error)) {
            case FolderLocks::Result::Locked:
                // Several items can share a directory; its descriptor is recorded once, with the
                // path it was first locked under, so that Recover and Finish visit it once.
                if (std::find(lockedFds_.begin(), lockedFds_.end(), fd) == lockedFds_.end()) {
                    lockedFds_.push_back(fd);
                    lockedNames_.emplace(fd, path);
                }
                return true;
            case FolderLocks::Result::Busy:
                return FailWith(TarvexError(str::OutputsLocked, {QFile::decodeName(path),
                                                                 QString::number(set_.lockWait_)}));
            case FolderLocks::Result::Cancelled:
                outcome_.state = Outcome::State::Cancelled;
                Undo();
                return false;
            case FolderLocks::Result::Failed:
                return Fail(failure, error);
        }
        return false;
    }

    // Sets that a run left half done in the directories are put right before anything else.
    bool Recover() {
        for (const int fd : std::vector<int>(lockedFds_)) {
            const FileSetRecovery::Result r = FileSetRecovery::InDirectory(
                locks_, fd, lockedNames_[fd], set_.lockWait_, interrupted_);
            // Noted before the tests below, so that a restored directory is reported even if this
            // write then fails.
            if (r.restored) {
                outcome_.recovered << QFile::decodeName(lockedNames_[fd]);
            }
            if (r.cancelled) {
                outcome_.state = Outcome::State::Cancelled;
                Undo();
                return false;
            }
            if (r.busy) {
                return FailWith(TarvexError(str::OutputsLocked, {QFile::decodeName(*r.busy),
                                                                 QString::number(set_.lockWait_)}));
            }
        }
        return true;
    }

    bool Prepare() {
        for (const Preparation& prepare : set_.preparations_) {
            if (std::optional<TarvexError> error = prepare(set_)) {
                return FailWith(std::move(*error));
            }
        }
        return true;
    }

    // Decides for every target how it is written, and refuses one that cannot be, before
    // anything is staged.
    bool Plan() {
        std::vector<Item> backups;
        for (Item& item : set_.items_) {
            if (item.kind == Kind::Stream) {
                continue;
            }
            const QByteArray target = QFile::encodeName(item.target);
            item.parentPath = DirectoryOf(target);
            item.name = target.mid(target.lastIndexOf('/') + 1);
            // An empty name comes from a trailing slash; it, "." and ".." name no entry that a
            // rename could put in place.
            if (item.name.isEmpty() || item.name == "." || item.name == "..") {
                return Fail(item.failure, EINVAL);
            }
            struct stat st {};
            // This look goes by path and without a lock, to pick out what is written in place. The
            // plan for a rename rests on the second look, made through the locked directory's
            // descriptor.
            const bool there = lstat(target.constData(), &st) == 0;
            if (there && item.mustBeNew) {
                return Fail(item.failure, EEXIST);
            }
            if (there && !item.tree && item.kind != Kind::Removal && WrittenInto(target, st)) {
                item.kind = Kind::InPlace;
                continue;
            }
            if (!Lock(item.parentPath, item.failure, item.parentFd)) {
                return false;
            }
            const bool exists =
                fstatat(item.parentFd, item.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
            // Another error must not pass for a missing entry, or an existing one would be planned
            // as New.
            if (!exists && errno != ENOENT) {
                return Fail(item.failure, errno);
            }
            if (!PlanItem(item, exists, st, backups)) {
                return false;
            }
        }
        // Added only now because the loop above walks items_. They were planned by PlanBackup
        // already, and come after the files they are copies of in staging and renaming.
        for (Item& backup : backups) {
            set_.items_.push_back(std::move(backup));
        }
        return true;
    }

    bool PlanItem(Item& item, bool exists, const struct stat& st, std::vector<Item>& backups) {
        // PutItem compares this inode with what it finds later, to see whether the entry is still
        // the one planned for.
        item.oldInode = exists ? st.st_ino : 0;
        if (item.kind == Kind::Removal) {
            // Absent covers a missing entry and one of the wrong sort, such as a directory where a
            // file was to be removed. The item then gets no staging number, no journal step and no
            // rename.
            item.absent = !exists || !(item.tree ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
            return true;
        }
        if (!exists) {
            item.kind = Kind::New;
            return true;
        }
        if (item.mustBeNew) {
            return Fail(item.failure, EEXIST);  // it came since the first look
        }
        if (item.tree) {
            // A link is accepted because the rename replaces the link itself and not what it leads
            // to.
            if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
                return Fail(item.failure, ENOTDIR);
            }
            item.kind = Kind::Replace;
            return true;
        }
        if (S_ISDIR(st.st_mode)) {
            return Fail(item.failure, EISDIR);
        }
        item.kind = Kind::Replace;
        if (!S_ISREG(st.st_mode)) {
            return true;  // a link, or another user's FIFO: replaced as what it is
        }
        // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes
        // 0644. StageFile gives these bits to the new file.
        item.mode = st.st_mode & 07777;
        if (item.keepBackup) {
            int error = 0;
            std::optional<QByteArray> old =
                ReadRegular(item.parentFd, item.name.constData(), error);
            if (!old) {
                return Fail(item.failure, error);
            }
            // The backup is an item of the same set, so it is journaled with the others and taken
            // back if the set fails.
            Item backup;
            backup.kind = Kind::New;
            backup.target = BackupName(item.target);
            backup.contents = std::move(*old);
            backup.failure = {item.failure.number, backup.target};
            backup.mode = item.mode;
            if (!PlanBackup(backup)) {
                return false;
            }
            backups.push_back(std::move(backup));
        }
        return true;
    }

    // Does for a backup what Plan and PlanItem do for a target, but without the in-place case: a
    // link or device under the backup's name is replaced.
    bool PlanBackup(Item& backup) {
        const QByteArray target = QFile::encodeName(backup.target);
        backup.parentPath = DirectoryOf(target);
        backup.name = target.mid(target.lastIndexOf('/') + 1);
        if (!Lock(backup.parentPath, backup.failure, backup.parentFd)) {
            return false;
        }
        struct stat st {};
        if (fstatat(backup.parentFd, backup.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // ENOENT is the plain case and leaves the kind at New; for other errors Fail gives the
            // false.
            return errno == ENOENT || Fail(backup.failure, errno);
        }
        if (S_ISDIR(st.st_mode)) {
            return Fail(backup.failure, EISDIR);
        }
        backup.kind = Kind::Replace;
        backup.oldInode = st.st_ino;
        return true;
    }

    // The staging folder of a directory, made on first use; the first one made keeps the journal.
    const Staging* StagingOf(Item& item) {
        for (size_t i = 0; i < staging_.size(); ++i) {
            if (staging_[i].parentFd == item.parentFd) {
                item.folder = static_cast<int>(i);
                return &staging_[i];
            }
        }
        if (setId_.isEmpty()) {
            setId_ = NewSetId();
        }
        // The first folder gets an empty primary path and the later ones get the path of the
        // first. That is how recovery gets from any folder of the set to the one with the journal.
        const StagingFolder::Mark mark{
            setId_, staging_.empty() ? QByteArray() : staging_.front().folder->Path()};
        int error = 0;
        std::optional<StagingFolder> folder =
            StagingFolder::Create(item.parentFd, item.parentPath, mark, error);
        if (!folder) {
            // Fail has undone the set, so on nullptr Stage only returns.
            Fail(item.failure, error);
            return nullptr;
        }
        staging_.push_back({item.parentFd, item.parentPath, std::move(folder)});
        item.folder = static_cast<int>(staging_.size()) - 1;
        // Valid until the next folder is added, which can move the vector's elements, so Stage
        // asks again for each item.
        return &staging_.back();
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
            const Staging* staging = StagingOf(item);
            if (staging == nullptr) {
                return false;
            }
            // Numbers run through the whole set, not per folder. A file, a stream and a removal
            // get 0, none and 1; the removal needs its number because its old entry will be kept
            // in the staging folder under a name made from it.
            item.number = counter++;
            if (!staged) {
                continue;
            }
            const int fd = staging->folder->Fd();
            const QByteArray name = FileSetJournal::StagedName(item.number);
            int error = 0;
            if (item.tree) {
                error = item.build(fd, name.constData());
                // The builder returns only an errno, so the inode is looked up by name. One that
                // reports success without having made the entry is answered with ENOENT.
                const std::optional<ino_t> inode = FileSetJournal::InodeAt(fd, name.constData());
                if (error == 0 && !inode) {
                    error = ENOENT;
                }
                item.newInode = inode.value_or(0);
            } else {
                error = StageFile(fd, name.constData(), item.contents, item.produce, item.mode,
                                  item.newInode);
            }
            if (error != 0) {
                return Fail(item.failure, error);
            }
        }
        for (const Staging& s : staging_) {
            // Syncing a file does not sync its name, which belongs to the folder, so the folders
            // are synced before the journal refers to what they hold.
            fsync(s.folder->Fd());
        }
        return true;
    }

    // WriteJournal and PutInPlace share this test, so that the journal names just the items that
    // are renamed.
    static bool Renamed(const Item& item) {
        return item.kind == Kind::New || item.kind == Kind::Replace ||
               (item.kind == Kind::Removal && !item.absent);
    }

    // Serves both the journal and this run's own Undo, so that the two work from the same values.
    // The item must have been through Plan and Stage, which set them.
    static FileSetJournal::Step StepOf(const Item& item) {
        FileSetJournal::Step step;
        step.kind = item.kind == Kind::New       ? FileSetJournal::Kind::New
                    : item.kind == Kind::Replace ? FileSetJournal::Kind::Replace
                                                 : FileSetJournal::Kind::Remove;
        step.folder = item.folder;
        step.number = item.number;
        step.oldInode = static_cast<ino_t>(item.oldInode);
        step.newInode = static_cast<ino_t>(item.newInode);
        step.name = item.name;
        return step;
    }

    // One rename alone needs no journal, when nothing written in place after it could fail and
    // call for an undo: a run that ends before it leaves the old entry, one that ends after it
    // the new one, and either leaves a staging folder without a journal, which the next run
    // removes. A single file (AtomicFileWriter) so saves three waits for the disk.
    bool NeedsJournal() const {
        // Two files give 2 and a journal; one file and a stream give 1 with inPlace set, and a
        // journal as well; one file alone, or streams alone, give none.
        const auto renamed = std::count_if(set_.items_.begin(), set_.items_.end(), Renamed);
        const bool inPlace = std::any_of(set_.items_.begin(), set_.items_.end(), [](const Item& i) {
            return i.kind == Kind::InPlace || i.kind == Kind::Stream;
        });
        return renamed > 1 || (renamed == 1 && inPlace);
    }

    bool WriteJournal() {
        // There is no staging when the set holds only streams, in-place targets and absent
        // removals.
        if (staging_.empty() || !NeedsJournal()) {
            return true;
        }
        FileSetJournal journal;
        journal.set = setId_;
        // A step's folder number is an index into this list, so it must have the order of
        // staging_.
        for (const Staging& s : staging_) {
            journal.folders.push_back(s.folder->Path());
        }
        for (const Item& item : set_.items_) {
            if (Renamed(item)) {
                journal.steps.push_back(StepOf(item));
            }
        }
        // The first rename must wait for this to succeed, since a run that ends among several
        // renames is undone from what is written here.
        if (const int error = journal.Write(staging_.front().folder->Fd()); error != 0) {
            return Fail(set_.items_.front().failure, error);
        }
        journaled_ = true;
        return true;
    }

    bool PutInPlace() {
        int renames = 0;
        for (Item& item : set_.items_) {
            if (!Renamed(item)) {
                continue;
            }
            // Counts items rather than system calls: a replacement done in two renames is one.
            StopIfAsked(++renames);
            if (const int error = PutItem(item); error != 0) {
                return Fail(item.failure, error);
            }
            // Between renames an interrupt is only noted. The next place that can still cancel the
            // set is OpenInPlace.
            outcome_.lateInterrupt = outcome_.lateInterrupt || interrupted_();
        }
        return true;
    }

    // One rename, or, where the file system cannot exchange two entries, two.
    int PutItem(Item& item) {
        const int stagingFd = staging_[static_cast<size_t>(item.folder)].folder->Fd();
        const QByteArray staged = FileSetJournal::StagedName(item.number);
        const QByteArray kept = FileSetJournal::KeptName(item.number);
        const char* name = item.name.constData();
        const std::optional<ino_t> now = FileSetJournal::InodeAt(item.parentFd, name);
        // Set before the rename and not after it, so that Undo also looks at an item that failed
        // half way, as ReplaceInTwo can.
        item.begun = true;
        switch (item.kind) {
            case Kind::New:
                if (now) {
                    return EEXIST;
                }
                if (renameat2(stagingFd, staged.constData(), item.parentFd, name,
                              RENAME_NOREPLACE) == 0) {
                    return 0;
                }
                // These two errors mean that the kernel or the file system lacks the flag. The
                // plain rename would overwrite an entry, so there the test of now above has to
                // stand in for RENAME_NOREPLACE.
                if (errno != EINVAL && errno != ENOSYS) {
                    return errno;
                }
                return renameat(stagingFd, staged.constData(), item.parentFd, name) == 0 ? 0
                                                                                         : errno;
            case Kind::Replace:
                // An empty optional equals no inode, so a missing entry lands here too and gives
                // ENOENT. If 41 was planned and 57 is found, someone has replaced the entry and
                // the answer is ESTALE.
                if (now != static_cast<ino_t>(item.oldInode)) {
                    return now ? ESTALE : ENOENT;
                }
                // The exchange leaves the old entry in the staging folder under the staged name,
                // whereas ReplaceInTwo leaves it under the kept name.
                if (renameat2(stagingFd, staged.constData(), item.parentFd, name,
                              RENAME_EXCHANGE) == 0) {
                    return 0;
                }
                if (errno != EINVAL && errno != ENOSYS) {
                    return errno;
                }
                return ReplaceInTwo(item, stagingFd, staged, kept);
            case Kind::Removal:
                if (now != static_cast<ino_t>(item.oldInode)) {
                    return 0;  // gone already, or another entry that is not ours to take
                }
                // The entry is moved into the staging folder, not deleted, so that it can be
                // brought back until RemoveStaging runs.
                return renameat(item.parentFd, name, stagingFd, kept.constData()) == 0 ? 0 : errno;
            case Kind::InPlace:
            case Kind::Stream:
                break;
        }
        return 0;
    }

    // The old file stays as a second link, so that the rename puts the new one in its place at
    // once; a tree, or a file system without links, moves the old entry aside first.
    static int ReplaceInTwo(const Item& item, int stagingFd, const QByteArray& staged,
                            const QByteArray& kept) {
        const char* name = item.name.constData();
        // A directory cannot have a second hard link, so a tree goes straight to the move. The
        // target's name is then missing between the two renames.
        if (item.tree || linkat(item.parentFd, name, stagingFd, kept.constData(), 0) != 0) {
            if (renameat(item.parentFd, name, stagingFd, kept.constData()) != 0) {
                return errno;
            }
        }
        return renameat(stagingFd, staged.constData(), item.parentFd, name) == 0 ? 0 : errno;
    }

    // Opening a FIFO waits for a reader, and a signal ends the wait, and the run. A blocking open
    // would never see a signal that came just before it, so the open is tried without waiting,
    // every few milliseconds, until a reader is there; the descriptor then blocks as usual.
    // -1 when cancelled or failed.
    int OpenInPlace(const Item& item) {
        // 20 * 1000 * 1000 nanoseconds are 20 ms, so at most about 50 tries a second.
        constexpr timespec kRetry{0, 20 * 1000 * 1000};
        const QByteArray path = QFile::encodeName(item.target);
        while (!Cancelled()) {
            // A FIFO without a reader fails with ENXIO instead of blocking, and O_NOCTTY keeps a
            // terminal from becoming the controlling one. Without O_CREAT a device that has
            // vanished is an error and no regular file is made in its place.
            const int fd = open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            if (fd >= 0) {
                struct stat st {};
                const int flags = fcntl(fd, F_GETFL);
                // A regular file that took the place of the device meanwhile would be written
                // over only in part.
                const int error = fstat(fd, &st) != 0   ? errno
                                  : S_ISREG(st.st_mode) ? ESTALE
                                  : flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? errno
                                                                                             : 0;
                if (error != 0) {
                    close(fd);
                    Fail(item.failure, error);
                    return -1;
                }
                return fd;
            }
            const int error = errno;
            struct stat st = {};
            // A device can give ENXIO as well, so the loop waits only for what is a FIFO. EINTR
            // goes round again without a pause.
            if (error == ENXIO && set_.waitForReaders_ && stat(path.constData(), &st) == 0 &&
                S_ISFIFO(st.st_mode)) {
                nanosleep(&kRetry, nullptr);  // no reader yet
            } else if (error != EINTR) {
                Fail(item.failure, error);
                return -1;
            }
        }
        return -1;
    }

    bool WriteInPlace() {
        // A failure here still takes the renames back, but bytes that a device or stream has
        // received stay written.
        for (Item& item : set_.items_) {
            if (item.kind != Kind::InPlace && item.kind != Kind::Stream) {
                continue;
            }
            int fd = item.fd;
            // An in-place target is opened only now, when the renames are done; a stream came with
            // its descriptor open.
            if (item.kind == Kind::InPlace && (fd = OpenInPlace(item)) < 0) {
                return false;
            }
            bool signalled = false;
            int error = 0;
            try {
                error = WriteContents(fd, item.contents, item.produce, signalled);
            } catch (...) {
                if (item.kind == Kind::InPlace) {
                    close(fd);
                }
                throw;
            }
            const int closed = item.kind == Kind::InPlace && close(fd) != 0 ? errno : 0;
            outcome_.lateInterrupt = outcome_.lateInterrupt || (signalled && interrupted_());
            // On Linux the descriptor is released even when close gives EINTR, so that is no
            // failure. An error from the writing is reported before one from close.
            if (error != 0 || (closed != 0 && closed != EINTR)) {
                return Fail(item.failure, error != 0 ? error : closed);
            }
        }
        return true;
    }

    // Puts back what was put in place, newest first, and clears the staging, unless it keeps an
    // old entry that could not be put back: the next run then tries again from the journal.
    void Undo() {
        bool keep = false;
        for (auto it = set_.items_.rbegin(); it != set_.items_.rend(); ++it) {
            Item& item = *it;
            if (!item.begun) {
                continue;
            }
            // Cleared at once, as created is below, so that a further call finds nothing left to
            // undo.
            item.begun = false;
            const int stagingFd = staging_[static_cast<size_t>(item.folder)].folder->Fd();
            const FileSetJournal::Step step = StepOf(item);
            if (FileSetJournal::Undo(step, item.parentFd, stagingFd) ==
                FileSetJournal::Undone::Failed) {
                outcome_.notRestored << item.target;
                keep = keep || (journaled_ && FileSetJournal::KeepsOld(step, stagingFd));
            }
        }
        if (keep) {
            outcome_.keptIn = QFile::decodeName(staging_.front().folder->Path());
            // Forgets the folders without calling StagingFolder::Remove on them; keptIn names the
            // first, which has the journal.
            staging_.clear();
        } else {
            RemoveStaging();
        }
        // Follows the clearing of the staging, which may lie in these directories. Reverse order
        // takes a nested one before its parent, and rmdir fails on one that has entries, so what
        // others have put there is not lost.
        for (auto it = set_.directories_.rbegin(); it != set_.directories_.rend(); ++it) {
            if (it->created) {
                rmdir(QFile::encodeName(it->path).constData());
                it->created = false;
            }
        }
    }

    void Finish() {
        if (journaled_) {
            // Once this mark is there, recovery skips the undo for this set and only clears its
            // staging.
            FileSetJournal::MarkDone(staging_.front().folder->Fd());
        }
        for (const int fd : lockedFds_) {
            // A rename changes the directory and not the file, so the directory has to be synced
            // for the new names to survive a power cut.
            fsync(fd);
        }
        RemoveStaging();
    }

    // The first folder last: while it is there, the others can be found from it.
    void RemoveStaging() {
        for (size_t i = staging_.size(); i-- > 0;) {
            // Name and parent are copied out first because reset ends the object that holds the
            // name, and Remove works by name within the parent.
            const QByteArray name = staging_[i].folder->Name();
            const int parent = staging_[i].parentFd;
            staging_[i].folder.reset();
            StagingFolder::Remove(parent, name.constData());
        }
        staging_.clear();
    }

    FileSetWriter& set_;
    const std::function<bool()>& interrupted_;
    // Lives as long as the Run, so the locks cover Undo and Finish too.
    FolderLocks locks_;
    // Each directory once, in locking order; Run does not close these itself.
    std::vector<int> lockedFds_;
    std::map<int, QByteArray> lockedNames_;
    // Item::folder is an index into this list, so folders are only appended until the whole list
    // is cleared.
    std::vector<Staging> staging_;
    // Empty until the first staging folder is made; one id then serves the whole set.
    QByteArray setId_;
    // Set once the journal is written. Undo keeps staging only with it, and Finish marks the set
    // done only with it.
    bool journaled_ = false;
    Outcome outcome_;
};

// Plan and Stage record their findings in the items, and Plan appends backups; nothing here resets
// them for a second call.
FileSetWriter::Outcome FileSetWriter::Write(const std::function<bool()>& interrupted) {
    return Run(*this, interrupted).Go();
}

FileSetWriter::Outcome FileSetWriter::Recover(const QString& directory, int waitSeconds,
                                              const Failure& failure) {
    Outcome outcome;
    const QByteArray path = QFile::encodeName(directory);
    const std::function<bool()> never = [] { return false; };
    // Lives until the return, so that the directory stays locked during the recovery.
    FolderLocks locks;
    int fd = -1;
    int error = 0;
    switch (locks.Lock(path, waitSeconds, never, fd, error)) {
        case FolderLocks::Result::Locked:
            break;
        case FolderLocks::Result::Busy:
            outcome.state = Outcome::State::Failed;
            outcome.error =
                TarvexError(str::OutputsLocked, {directory, QString::number(waitSeconds)});
            return outcome;
        // The callback never asks for a stop, so Cancelled is not expected; it shares the answer
        // for Failed.
        case FolderLocks::Result::Cancelled:
        case FolderLocks::Result::Failed:
            outcome.state = Outcome::State::Failed;
            outcome.error =
                TarvexError(failure.number, {failure.label, SystemFiles::Reason(error)});
            return outcome;
    }
    const FileSetRecovery::Result r =
        FileSetRecovery::InDirectory(locks, fd, path, waitSeconds, never);
    if (r.restored) {
        outcome.recovered << directory;
    }
    if (!r.kept.isEmpty()) {
        // Only the first kept folder is reported, even when several sets left one.
        outcome.keptIn = r.kept.front();
    }
    // Sets handled before the busy one may already be restored, so a failed outcome can still
    // carry recovered and keptIn.
    if (r.busy) {
        outcome.state = Outcome::State::Failed;
        outcome.error = TarvexError(str::OutputsLocked,
                                    {QFile::decodeName(*r.busy), QString::number(waitSeconds)});
    }
    return outcome;
}

}  // namespace tarvex
