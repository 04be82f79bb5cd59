#include "sources/DirectoryReader.h"

#include <dirent.h>

#include <cerrno>

namespace tarvex {

// operator new aligns the buffer for any standard type, dirent64 among them, and the system
// aligns every record in it.
DirectoryReader::DirectoryReader() : buffer_(std::make_unique<char[]>(kBufferBytes)) {}

DirectoryReader::~DirectoryReader() = default;

void DirectoryReader::Start(int fd) {
    fd_ = fd;
    used_ = next_ = 0;
    error_ = 0;
    ended_ = false;
}

std::optional<DirectoryReader::Entry> DirectoryReader::Next() {
    while (next_ == used_) {
        if (ended_) {
            return std::nullopt;
        }
        const ssize_t n = getdents64(fd_, buffer_.get(), kBufferBytes);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error_ = n < 0 ? errno : 0;
            ended_ = true;
            return std::nullopt;
        }
        used_ = static_cast<size_t>(n);
        next_ = 0;
    }
    const auto* e = reinterpret_cast<const dirent64*>(buffer_.get() + next_);
    next_ += e->d_reclen;
    return Entry{e->d_name, e->d_type};
}

}  // namespace tarvex
