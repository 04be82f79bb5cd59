#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "IsolatedRun.h"

namespace tarvex::bench {

// One benchmark over a family of instances (seeds 1, 2, ...), each measured in a child process
// of its own. The benchmark's time is the worst instance's; the counters say which one that was
// and what it took:
//   worst_s, worst_seed, seeds (instances measured), peak_MB (the highest peak of any instance),
//   tree_MB (resident memory before the run, the instance included), silence_s (the longest
//   stretch without a progress call, where measured), candidates (of the worst instance), and
//   the family's target_s and target_MB for the reader to compare.
// The family stops at the first instance that does not finish (over the time limit, refused,
// failed): the worst case is then known to be at least that bad, and the benchmark is marked
// skipped with a message that says what happened.
struct SeedFamily {
    // Called in the child process, with the time limit in seconds.
    std::function<RunReport(uint64_t seed, double limit)> run;
    int seeds = 1;  // instances by default (see BenchLimits)
    double targetSeconds = 0.0;
    double targetMB = 0.0;        // 0: no memory target
    double makingSeconds = 30.0;  // allowed for making one instance

    void Measure(benchmark::State& state) const;
};

}  // namespace tarvex::bench
