/*
 * Runs a piece of work in a forked child and brings its report back through a pipe as one
 * fixed-size Wire, while the parent waits against a deadline. A complete Wire becomes the result
 * through FromWire; a pipe that closes early leads to Ended, which makes a report from the exit
 * status; a missed deadline leads to SIGKILL. On each of these paths the parent closes its read
 * end and reaps the child before returning.
 */
#include "IsolatedRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "ProcessMemory.h"

namespace tarvex::bench {

namespace {

// The report as it crosses the pipe.
struct Wire {
    int outcome;
    double seconds;
    double silence;
    double treeMB;
    double peakMB;
    int candidates;
    // Fixed arrays, because a std::string would send a pointer into the child's memory. ToWire
    // cuts longer text to 1023 characters here and 127 in where, and keeps the terminating zero
    // that FromWire relies on.
    char message[1024];
    char where[128];
};

Wire ToWire(const RunReport& report) {
    Wire wire{};
    wire.outcome = static_cast<int>(report.outcome);
    wire.seconds = report.seconds;
    wire.silence = report.silence;
    wire.treeMB = report.treeMB;
    wire.peakMB = report.peakMB;
    wire.candidates = report.candidates;
    std::snprintf(wire.message, sizeof wire.message, "%s", report.message.c_str());
    std::snprintf(wire.where, sizeof wire.where, "%s", report.where.c_str());
    return wire;
}

RunReport FromWire(const Wire& wire) {
    RunReport report;
    report.outcome = static_cast<RunReport::Outcome>(wire.outcome);
    report.seconds = wire.seconds;
    report.silence = wire.silence;
    report.treeMB = wire.treeMB;
    report.peakMB = wire.peakMB;
    report.candidates = wire.candidates;
    report.message = wire.message;
    report.where = wire.where;
    return report;
}

[[noreturn]] void RunChild(const std::function<RunReport()>& work, int out) {
    ProcessMemory::ResetPeak();
    RunReport report;
    try {
        report = work();
    } catch (const std::exception& e) {
        report.outcome = RunReport::Outcome::Failed;
        report.message = e.what();
    }
    // Read after the try block, so that a run that threw a std::exception still reports its peak;
    // its other figures keep their defaults.
    report.peakMB = ProcessMemory::Peak();
    const Wire wire = ToWire(report);
    const char* bytes = reinterpret_cast<const char*>(&wire);
    size_t done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from done; an interrupted call
    // adds nothing and is repeated.
    while (done < sizeof wire) {
        const ssize_t n = write(out, bytes + done, sizeof wire - done);
        if (n <= 0 && errno != EINTR) {
            _exit(1);
        }
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    // No destructors and no atexit handlers: they belong to the parent's state.
    _exit(0);
}

// Blocks until the child has ended and reaps it, so it may be called once per child. A child
// killed by signal 9 gives "ended by signal 9" and the signal's name.
RunReport Ended(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    RunReport report;
    report.outcome = RunReport::Outcome::Crashed;
    report.message = WIFSIGNALED(status)
                         ? "ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                               strsignal(WTERMSIG(status)) + ")"
                         : "ended with status " + std::to_string(WEXITSTATUS(status));
    return report;
}

}  // namespace

RunReport IsolatedRun::Run(const std::function<RunReport()>& work, double deadlineSeconds) {
    int fds[2];
    // Close-on-exec keeps the pipe out of programs the work may start; one that outlived the child
    // with the write end open would hold back the end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return {RunReport::Outcome::Failed, 0, -1, 0, 0, 0, "no pipe", {}};
    }
    // What the parent has buffered must not be written a second time by the child.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {RunReport::Outcome::Failed, 0, -1, 0, 0, 0, "no child process", {}};
    }
    if (pid == 0) {
        close(fds[0]);
        RunChild(work, fds[1]);
    }
    // The parent's copy of the write end must go, or read would not see the end of file when the
    // child dies, and a crash would look like a missed deadline.
    close(fds[1]);

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(deadlineSeconds);
    Wire wire{};
    size_t got = 0;
    char* bytes = reinterpret_cast<char*>(&wire);
    while (got < sizeof wire) {
        // Worked out anew each round, so interruptions and partial reads do not extend the
        // deadline. The clamp to 0 matters because poll takes a negative timeout as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (ready == 0) {
            RunReport report;
            report.outcome = RunReport::Outcome::Killed;
            report.seconds = deadlineSeconds;
            // Must come before the kill: a dead process no longer shows its memory figures in
            // /proc. The report from Ended is dropped here, since the call just reaps the child.
            report.peakMB = ProcessMemory::Peak(pid);
            kill(pid, SIGKILL);
            Ended(pid);
            close(fds[0]);
            return report;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        const ssize_t n = read(fds[0], bytes + got, sizeof wire - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    if (got < sizeof wire) {
        return Ended(pid);
    }
    // The report is complete, so the exit status is ignored; waiting merely keeps the child from
    // staying a zombie.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return FromWire(wire);
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string RunReport::Describe(double limit, const std::string& stop) const {
    switch (outcome) {
        case Outcome::Finished:
            return "finished";
        // The time past the limit is shown apart: limit 60, seconds 60.25 and stop "SIGINT" with
        // an empty where give "> 60 s (stopped 0.250 s after SIGINT)".
        case Outcome::OverLimit:
            return "> " + Fixed(limit, 0) + " s" + (where.empty() ? "" : " " + where) +
                   " (stopped " + Fixed(seconds - limit, 3) + " s after " + stop + ")";
        case Outcome::Refused:
            return "refused after " + Fixed(seconds, 3) + " s: " + message;
        case Outcome::Failed:
            return "failed: " + message;
        case Outcome::Killed:
            return "> " + Fixed(limit, 0) + " s, did not stop on " + stop + "; killed after " +
                   Fixed(seconds, 0) + " s";
        case Outcome::Crashed:
            return "crashed after " + Fixed(seconds, 3) + " s: " + message;
    }
    return {};
}

}  // namespace tarvex::bench
