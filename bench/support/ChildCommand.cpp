/*
 * Runs a program in a forked child and turns the way it ends into a RunReport. The child replaces
 * itself in Exec while the parent waits in two stages: up to the limit, then, after SIGINT, up to
 * the deadline that brings SIGKILL. The waiting leaves the child unreaped, so that the single
 * wait4 in Run collects its exit status together with its resource usage for Judge. Parent and
 * child share a temporary file for standard error, which the parent reads back once the child has
 * ended.
 */
#include "ChildCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "BenchLimits.h"

namespace tarvex::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The last lines the child wrote to its error stream, at most about 600 bytes.
std::string Tail(std::FILE* err) {
    std::string text;
    // The child's standard error is a duplicate of this descriptor and moves the same file offset,
    // which therefore stands behind the child's last output.
    std::rewind(err);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, err)) > 0) {
        text.append(buffer, n);
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (text.size() > 600) {
        text = "..." + text.substr(text.size() - 600);
    }
    // Line ends become semicolons to keep the message on one line.
    for (char& c : text) {
        c = c == '\n' ? ';' : c;
    }
    return text;
}

[[noreturn]] void Exec(const std::vector<std::string>& argv, const std::string& outputPath,
                       int errFd) {
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(in, STDIN_FILENO) < 0 ||
        dup2(errFd, STDERR_FILENO) < 0) {
        // _exit leaves out the exit handlers and stdio buffers inherited from the parent.
        _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. Descriptor 2 is already the parent's temporary file, so this
    // text ends up in the report's message.
    std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(errno));
    _exit(127);
}

Clock::time_point After(Clock::time_point start, double seconds) {
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Waits until the child ends or `until` comes; true when it ended. A pidfd tells the end at
// once; without one (an old kernel) the child is looked at every millisecond.
bool WaitUntil(pid_t pid, int pidfd, Clock::time_point until) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            // The milliseconds are cut to whole ones, so one is added: with 0.4 ms left, poll
            // waits 1 ms instead of spinning with a timeout of 0. An interrupted poll goes round
            // again with the time left worked out anew.
            const int ready = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left) + 1));
            if (ready > 0) {
                return true;
            }
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        } else {
            siginfo_t info{};
            // WNOWAIT keeps the child waitable, as Run still needs its status and usage. With
            // WNOHANG the call also returns 0 while the child is running, and si_pid then stays 0.
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (Clock::now() >= until) {
            return false;
        }
    }
}

RunReport Judge(int status, bool interrupted, bool killed) {
    RunReport report;
    // Comes first, because a child ended by SIGKILL would otherwise count as crashed.
    if (killed) {
        report.outcome = RunReport::Outcome::Killed;
    } else if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        // The codes 0, 3 and 1 keep their meaning even after SIGINT, so a child that finishes just
        // past the limit still counts as finished. Another code, such as 130, is over the limit
        // after SIGINT and a failure without it.
        report.outcome = code == 0 || code == 3 ? RunReport::Outcome::Finished
                         : code == 1            ? RunReport::Outcome::Refused
                         : interrupted          ? RunReport::Outcome::OverLimit
                                                : RunReport::Outcome::Failed;
        if (report.outcome == RunReport::Outcome::Failed) {
            report.message = "exit status " + std::to_string(code);
        }
    } else if (WIFSIGNALED(status) && interrupted && WTERMSIG(status) == SIGINT) {
        report.outcome = RunReport::Outcome::OverLimit;
    } else {
        report.outcome = RunReport::Outcome::Crashed;
        const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        report.message =
            "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return report;
}

}  // namespace

RunReport ChildCommand::Run(const std::vector<std::string>& argv, const std::string& outputPath,
                            double limit) {
    std::FILE* err = std::tmpfile();
    if (err == nullptr || argv.empty()) {
        return {RunReport::Outcome::Failed, 0, -1, 0, 0, 0, "no file for standard error", {}};
    }
    // Pending output is written before the fork, so the child starts without a copy of it.
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::fclose(err);
        return {RunReport::Outcome::Failed, 0, -1, 0, 0, 0, "no child process", {}};
    }
    if (pid == 0) {
        Exec(argv, outputPath, fileno(err));
    }
    // Gives -1 where the kernel has no such call, which makes WaitUntil look at the child at
    // intervals.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool interrupted = false;
    bool killed = false;
    if (!WaitUntil(pid, pidfd, After(start, limit))) {
        interrupted = true;
        kill(pid, SIGINT);
        const double deadline = BenchLimits::DeadlineSeconds(limit, 0.0);
        // Both times count from the fork: a limit of 120 s has its deadline at 190 s, which leaves
        // 70 s after SIGINT.
        if (!WaitUntil(pid, pidfd, After(start, deadline))) {
            killed = true;
            kill(pid, SIGKILL);
        }
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (pidfd >= 0) {
        close(pidfd);
    }
    RunReport report = Judge(status, interrupted, killed);
    report.seconds = seconds;
    report.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // counted in kB
    if (report.outcome != RunReport::Outcome::Finished) {
        const std::string tail = Tail(err);
        if (!tail.empty()) {
            report.message += (report.message.empty() ? "" : ": ") + tail;
        }
    }
    std::fclose(err);
    return report;
}

}  // namespace tarvex::bench
