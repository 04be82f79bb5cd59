/*
 * Lowers the soft file-size limit with SIGXFSZ ignored, and restores both on destruction.
 */
#include "support/FileSizeCap.h"

#include <csignal>

namespace tarvex::test {

FileSizeCap::FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = old_;
    // The hard limit stays, so the destructor can raise this one again.
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
}

FileSizeCap::~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace tarvex::test
