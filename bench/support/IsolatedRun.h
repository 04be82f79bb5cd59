#pragma once

#include <functional>
#include <string>

namespace tarvex::bench {

// What one measured run came to.
struct RunReport {
    enum class Outcome {
        Finished,
        OverLimit,  // cancelled through the progress callback once the time limit had passed
        Refused,    // the program refused the instance with a message
        Failed,     // an unexpected exception
        Killed,     // still running at the deadline, so killed
        Crashed,    // the child process ended without a report
    };
    Outcome outcome = Outcome::Failed;
    double seconds = 0.0;   // the measured work alone
    double silence = -1.0;  // the longest stretch without a progress call; -1: not measured
    double treeMB = 0.0;    // resident memory before the measured work
    double peakMB = 0.0;    // peak resident memory of the child process
    int candidates = 0;
    std::string message;
    std::string where;  // how far the run had come when it stopped, when known

    // How the run ended, for the benchmark's messages; stop names what ends a run past its
    // limit ("SIGINT" for a child command, "the cancel" for a run in this process).
    std::string Describe(double limit, const std::string& stop) const;
};

// value with the given number of decimals.
std::string Fixed(double value, int decimals);

// Runs one measured piece of work in a forked child process: a run that neither ends nor looks at
// its cancel cannot hang the benchmarks, a crash or an exhausted memory limit ends the child
// only, and the peak memory is the run's own rather than that of everything the benchmark
// process did before. The parent must be single-threaded when it forks.
class IsolatedRun {
public:
    // `work` runs in the child, which is killed when it has not reported within
    // `deadlineSeconds`; the child's peak memory is filled in here.
    static RunReport Run(const std::function<RunReport()>& work, double deadlineSeconds);
};

}  // namespace tarvex::bench
