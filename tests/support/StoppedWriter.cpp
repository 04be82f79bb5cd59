/*
 * Forks a child for the write and waits until it stops or ends; a stopped child is later reaped by
 * Kill, Continue or the destructor.
 */
#include "support/StoppedWriter.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "base/FileSetWriter.h"

namespace tarvex::test {

StoppedWriter::StoppedWriter(int rename, const std::function<bool()>& write) {
    pid_ = fork();
    if (pid_ == 0) {
        setenv(FileSetWriter::kStopVariable, std::to_string(rename).c_str(), 1);
        // _exit skips the exit handlers and stream flushing inherited from the parent.
        _exit(write() ? 0 : 1);
    }
    int status = 0;
    stopped_ = pid_ > 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    // A failed fork also counts as exited, so the destructor does not call kill with -1, which
    // addresses a whole set of processes.
    exited_ = !stopped_;
}

StoppedWriter::~StoppedWriter() {
    if (!exited_) {
        Kill();
    }
}

void StoppedWriter::Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
}

int StoppedWriter::Continue() {
    kill(pid_, SIGCONT);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tarvex::test
