/*
 * Frees a reader stuck on a FIFO by briefly opening its write end, so that the reader meets end of
 * file. EndsWithoutAWriter moves the work to another thread, while FifoWatchdog moves the opener
 * there.
 */
#include "support/BlockingCall.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace tarvex::test {

bool EndsWithoutAWriter(const QString& fifoPath, const std::function<void()>& work,
                        std::chrono::milliseconds allowed) {
    std::future<void> done = std::async(std::launch::async, work);
    if (done.wait_for(allowed) == std::future_status::ready) {
        // Also rethrows on this thread whatever the work threw.
        done.get();
        return true;
    }
    const QByteArray path = QFile::encodeName(fifoPath);
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // Without a reader, a non-blocking open for writing fails at once instead of waiting,
        // hence the retries.
        const int fd = open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
        }
    }
    done.get();
    return false;
}

FifoWatchdog::FifoWatchdog(const QString& fifoPath, std::chrono::milliseconds allowed) {
    const QByteArray path = QFile::encodeName(fifoPath);
    // The path is captured by value because the thread outlives the constructor.
    thread_ = std::thread([this, path, allowed] {
        const auto deadline = std::chrono::steady_clock::now() + allowed;
        while (!done_) {
            if (std::chrono::steady_clock::now() >= deadline) {
                const int fd = open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    fired_ = true;
                    close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

FifoWatchdog::~FifoWatchdog() {
    done_ = true;
    // Destroying a thread that was not joined would end the program.
    thread_.join();
}

bool MakeFifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

}  // namespace tarvex::test
