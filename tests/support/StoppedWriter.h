#pragma once

#include <sys/types.h>

#include <functional>

namespace tarvex::test {

// A write in a child process that stops itself just before its n-th rename (as a test asks
// through FileSetWriter::kStopVariable), holding its locks, so that a test can look at it, race
// it or kill it there; nothing of its work is timed.
class StoppedWriter {
public:
    // write runs in the child; its result is the child's exit status (0 for true).
    StoppedWriter(int rename, const std::function<bool()>& write);
    ~StoppedWriter();
    StoppedWriter(const StoppedWriter&) = delete;
    StoppedWriter& operator=(const StoppedWriter&) = delete;

    // Whether the child stopped at the rename (false when it ended before).
    bool Stopped() const { return stopped_; }
    // kill -9, as a crash or a power cut would end it.
    void Kill();
    // Lets it go on; its exit status.
    int Continue();

private:
    pid_t pid_ = -1;
    bool stopped_ = false;
    bool exited_ = false;
};

}  // namespace tarvex::test
