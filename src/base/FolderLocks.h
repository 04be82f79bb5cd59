#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <map>
#include <utility>

namespace tarvex {

// Exclusive locks on directories, one writer at a time in each: a lock is taken on an open
// descriptor of the directory itself (flock), so that no lock file is left behind, and the system
// drops it when the process ends, however it ends (kill -9 included). A directory is locked once
// per set, however many of its paths lead to it: the descriptors of one process would otherwise
// lock each other out. Every lock is released when the set is destroyed.
class FolderLocks {
public:
    enum class Result { Locked, Busy, Cancelled, Failed };

    FolderLocks() = default;
    ~FolderLocks();
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;

    // Opens and locks the directory at path, waiting up to waitSeconds for another holder to let
    // go (asking interrupted every few milliseconds); fd is then its descriptor, owned by the set.
    // error holds the errno when Failed.
    Result Lock(const QByteArray& path, int waitSeconds, const std::function<bool()>& interrupted,
                int& fd, int& error);

    // The descriptor of a locked directory that is the same as the one open as fd, or -1.
    int Find(int fd) const;

private:
    std::map<std::pair<dev_t, ino_t>, int> locked_;
};

}  // namespace tarvex
