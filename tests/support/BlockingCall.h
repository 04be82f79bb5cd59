#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tarvex::test {

// Runs work on a thread of its own and tells whether it ended within the time allowed. A call
// that is still blocked then, in opening the FIFO at fifoPath for reading or in reading it, is
// set free by a writer that opens the FIFO and closes it again at once, so that a test of code
// that must never wait on a FIFO fails instead of hanging.
bool EndsWithoutAWriter(const QString& fifoPath, const std::function<void()>& work,
                        std::chrono::milliseconds allowed = std::chrono::seconds(10));

// For work that must stay on the calling thread (the window's): from `allowed` on, and until it
// is destroyed, the watchdog frees a reader blocked on the FIFO at fifoPath as above, and
// Fired() tells whether it had to.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifoPath,
                          std::chrono::milliseconds allowed = std::chrono::seconds(10));
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool Fired() const { return fired_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// Makes a FIFO at path; false when the system refuses.
bool MakeFifo(const QString& path);

}  // namespace tarvex::test
