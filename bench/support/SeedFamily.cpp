/*
 * Runs the instances of a family one after another and folds their reports into the counters of a
 * single benchmark. The slowest finished instance is kept whole, while memory and silence are
 * maxima taken over the instances separately, so they may come from another seed. An instance that
 * does not finish ends the seed loop, and the benchmark then carries a message in place of the
 * counters.
 */
#include "SeedFamily.h"

#include <cstdio>
#include <string>

#include "BenchLimits.h"

namespace tarvex::bench {

namespace {

void Tell(uint64_t seed, const RunReport& report, double limit) {
    std::fprintf(stderr,
                 "  seed %llu: %s s, peak %s MB, tree %s MB, silence %s s, %d candidates; %s\n",
                 static_cast<unsigned long long>(seed), Fixed(report.seconds, 4).c_str(),
                 Fixed(report.peakMB, 0).c_str(), Fixed(report.treeMB, 0).c_str(),
                 Fixed(report.silence, 3).c_str(), report.candidates,
                 report.Describe(limit, "the cancel").c_str());
}

}  // namespace

void SeedFamily::Measure(benchmark::State& state) const {
    const double limit = BenchLimits::LimitSeconds(targetSeconds);
    // `limit` is handed to the run itself; this deadline is for the whole child process, which
    // also has to make the instance.
    const double deadline = BenchLimits::DeadlineSeconds(limit, makingSeconds);
    const int count = BenchLimits::Seeds(seeds);
    RunReport worst;
    uint64_t worstSeed = 0;
    double peak = 0.0;
    double tree = 0.0;
    // Stays at -1 while no report brings a silence of 0 or more, and the counter is then left out.
    double silence = -1.0;
    int measured = 0;
    std::string stopped;
    for (auto _ : state) {
        for (uint64_t seed = 1; seed <= static_cast<uint64_t>(count); ++seed) {
            const RunReport report = IsolatedRun::Run([&] { return run(seed, limit); }, deadline);
            if (BenchLimits::Verbose()) {
                Tell(seed, report, limit);
            }
            peak = std::max(peak, report.peakMB);
            tree = std::max(tree, report.treeMB);
            silence = std::max(silence, report.silence);
            if (report.outcome != RunReport::Outcome::Finished) {
                stopped = "seed " + std::to_string(seed) + ": " +
                          report.Describe(limit, "the cancel") + "; peak " +
                          Fixed(report.peakMB, 0) + " MB";
                // Leaves only the seed loop; `stopped` carries the message to SkipWithError after
                // the iterations.
                break;
            }
            ++measured;
            // Seeds start at 1, so worstSeed 0 means that none has finished yet, and the first is
            // taken whatever its time. Times of 2, 5 and 5 s give worst seed 2: a tie keeps the
            // earlier one.
            if (worstSeed == 0 || report.seconds > worst.seconds) {
                worst = report;
                worstSeed = seed;
            }
        }
        // Google Benchmark uses this time only when the benchmark is registered with
        // UseManualTime.
        state.SetIterationTime(worst.seconds);
    }
    if (!stopped.empty()) {
        if (measured > 0) {
            stopped += "; before it " + std::to_string(measured) + " seeds, worst " +
                       Fixed(worst.seconds, 3) + " s (seed " + std::to_string(worstSeed) + ")";
        }
        state.SkipWithError(stopped.c_str());
        return;
    }
    state.counters["worst_s"] = worst.seconds;
    state.counters["worst_seed"] = static_cast<double>(worstSeed);
    state.counters["seeds"] = measured;
    state.counters["peak_MB"] = peak;
    state.counters["tree_MB"] = tree;
    if (silence >= 0) {
        state.counters["silence_s"] = silence;
    }
    state.counters["candidates"] = worst.candidates;
    state.counters["target_s"] = targetSeconds;
    if (targetMB > 0) {
        state.counters["target_MB"] = targetMB;
    }
}

}  // namespace tarvex::bench
