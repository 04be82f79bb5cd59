#pragma once

#include <sys/resource.h>

namespace tarvex::test {

// Caps the size of the files this process may write, for the lifetime of the object, so that a
// write fails as on a full disk, even for root. Writing past the cap gives an error instead of
// the signal that would end the process.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit old_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace tarvex::test
