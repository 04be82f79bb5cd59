#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace tarvex {

// Reads the entries of open directories straight from the system (getdents64), a large block at
// a time, into one buffer that every directory of a scan shares: no stream object and no copy per
// entry. An entry's name stays valid until the next call of Next.
class DirectoryReader {
public:
    struct Entry {
        const char* name;    // ends with a NUL byte
        unsigned char type;  // DT_REG, DT_DIR, ..., or DT_UNKNOWN where the file system keeps none
    };

    DirectoryReader();
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // Starts on a directory opened for reading; the reader does not close it.
    void Start(int fd);
    // The next entry, "." and ".." among them; nothing at the end of the directory, or when
    // reading it failed (then Error() gives the errno value).
    std::optional<Entry> Next();
    int Error() const { return error_; }

    // Large enough that most directories are read in one call.
    static constexpr size_t kBufferBytes = 256 * 1024;

private:
    std::unique_ptr<char[]> buffer_;
    int fd_ = -1;
    size_t used_ = 0;  // bytes the last call filled
    size_t next_ = 0;
    int error_ = 0;
    bool ended_ = false;
};

}  // namespace tarvex
