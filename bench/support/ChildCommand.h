#pragma once

#include <string>
#include <vector>

#include "IsolatedRun.h"

namespace tarvex::bench {

// Runs another program as a child process and measures its whole life: the wall time from the
// fork to its end and its peak resident memory as the kernel counts it for the child alone
// (wait4). Once `limit` seconds have passed the child gets SIGINT, which the batch command
// takes as Ctrl+C; one that is still running at BenchLimits::DeadlineSeconds is killed.
//
// The kernel carries the peak of the forking process into the child's count at exec, so the
// calling process must stay small: make large instances in an IsolatedRun child, never in the
// process that calls this.
class ChildCommand {
public:
    // `argv[0]` is looked up in PATH when it holds no "/". Standard output goes to
    // `outputPath`, standard error is kept and its end becomes the message of a run that did
    // not finish. Exit status 0 and 3 (done, with entries left out) count as finished; 1 as
    // refused; 130, or SIGINT, after the limit as over the limit.
    static RunReport Run(const std::vector<std::string>& argv, const std::string& outputPath,
                         double limit);
};

}  // namespace tarvex::bench
