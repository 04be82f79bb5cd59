/*
 * Keeps one open, flock-held descriptor per directory, keyed by device and inode, so that
 * different paths to one directory share an entry. Lock opens the path first and identifies it by
 * fstat on that descriptor, then reuses the entry or polls for the lock.
 */
#include "base/FolderLocks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tarvex {

// Closing a descriptor releases its lock, so those handed out by Lock and Find are unusable
// afterwards.
FolderLocks::~FolderLocks() {
    for (const auto& [id, fd] : locked_) {
        close(fd);
    }
}

int FolderLocks::Find(int fd) const {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return -1;
    }
    const auto it = locked_.find({st.st_dev, st.st_ino});
    return it == locked_.end() ? -1 : it->second;
}

FolderLocks::Result FolderLocks::Lock(const QByteArray& path, int waitSeconds,
                                      const std::function<bool()>& interrupted, int& fd,
                                      int& error) {
    const int opened = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        error = errno;
        return Result::Failed;
    }
    struct stat st {};
    if (fstat(opened, &st) != 0) {
        error = errno;
        close(opened);
        return Result::Failed;
    }
    if (const auto it = locked_.find({st.st_dev, st.st_ino}); it != locked_.end()) {
        close(opened);
        fd = it->second;
        return Result::Locked;
    }
    constexpr long kStepNs = 50L * 1000 * 1000;
    // Twenty pauses a second: a wait of 2 gives 40 pauses and 41 tries, and 0 gives a single try.
    const long steps = static_cast<long>(waitSeconds) * 1000 * 1000 * 1000 / kStepNs;
    for (long step = 0;; ++step) {
        if (flock(opened, LOCK_EX | LOCK_NB) == 0) {
            break;
        }
        const int why = errno;
        // A file system that has no locks (some network ones) cannot keep two writers apart;
        // the write goes on as it did before locks were taken.
        if (why != EWOULDBLOCK && why != EINTR) {
            break;
        }
        if (interrupted && interrupted()) {
            close(opened);
            return Result::Cancelled;
        }
        if (step >= steps) {
            close(opened);
            return Result::Busy;
        }
        // A signal cuts the pause short, so interrupted is asked again soon.
        const timespec pause{0, kStepNs};
        nanosleep(&pause, nullptr);
    }
    // Also reached without a lock when flock is unsupported; the caller still gets Locked.
    locked_.emplace(std::pair{st.st_dev, st.st_ino}, opened);
    fd = opened;
    return Result::Locked;
}

}  // namespace tarvex
