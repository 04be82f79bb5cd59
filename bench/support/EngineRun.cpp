/*
 * Makes an instance, runs the distribution on it in this process and reports the time taken and
 * how the run ended. The progress callback serves both as stop switch and as probe: it returns
 * false once the limit has passed, and it records the latest position and the longest gap between
 * calls. A run that comes back without a result is reported as over the limit, with that last
 * position.
 */
#include "EngineRun.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "ProcessMemory.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/DistributionRun.h"

namespace tarvex::bench {

RunReport EngineRun::Measure(const std::function<Instance()>& make, SortMethod method,
                             double limitSeconds) {
    using Clock = std::chrono::steady_clock;
    const Instance inst = make();
    RunReport report;
    report.candidates = inst.tree.Count() - 1;
    // Read between making and running, so the figure includes the instance but nothing the run
    // allocates.
    report.treeMB = ProcessMemory::Current();
    const auto limit = std::chrono::duration<double>(limitSeconds);
    const auto start = Clock::now();
    auto lastCall = start;
    Clock::duration silence{};
    RunProgress last;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    // Also notes the longest stretch without a call, and where the run was.
    const auto progress = [&](const RunProgress& now) {
        const auto at = Clock::now();
        silence = std::max(silence, at - lastCall);
        lastCall = at;
        last = now;
        return at - start < limit;
    };
    try {
        const auto result = DistributionRun::Run(inst.containers, inst.tree, method, "Root",
                                                 progress, DistributionRun::kNoLimit);
        const auto end = Clock::now();
        report.seconds = seconds(end - start);
        // The stretch after the last call counts as well: calls at 1 s and 2 s and an end at 5 s
        // give a silence of 3 s.
        report.silence = seconds(std::max(silence, end - lastCall));
        report.outcome = result ? RunReport::Outcome::Finished : RunReport::Outcome::OverLimit;
        if (!result) {
            report.where = "in container " + std::to_string(last.container) + " of " +
                           std::to_string(last.containerCount);
        }
    } catch (const TarvexError& error) {
        report.seconds = seconds(Clock::now() - start);
        // Refusals (too many candidates, for one) are answers; a failed run is not.
        report.outcome = error.StringNumber() == str::RunFailed ? RunReport::Outcome::Failed
                                                                : RunReport::Outcome::Refused;
        report.message = error.what();
    }
    return report;
}

}  // namespace tarvex::bench
