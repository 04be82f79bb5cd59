#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "IsolatedRun.h"

namespace tarvex::bench {

// One seed of a scale family: the batch command's whole run and, where it applies, fpart's on
// the same input, each measured as a child process (see ScaleRun).
struct ScaleReport {
    RunReport batch;
    bool withFpart = false;
    RunReport fpart;
    int discs = -1;       // containers that received something; -1: not counted
    int fpartDiscs = -1;  // fpart's partitions
    long long files = 0;  // files of the input, for the memory per file
    // Further counters of the seed, such as a walk's time or a ratio.
    std::vector<std::pair<std::string, double>> extra;
};

// One benchmark over seeds 1, 2, ... of one shape, in the style of SeedFamily: the benchmark's
// time is the worst seed's batch run, and the counters are
//   worst_s, worst_seed, seeds, peak_MB (highest peak of any seed's batch process), target_s
//   and target_MB (where the family has a target), fpart_s and fpart_MB (fpart's slowest
//   seed and highest peak), discs and fpart_discs (of the worst seed), bytes_per_file (peak
//   memory over the files of the input, where counted), and the worst seed's extra counters.
// The family stops at the first seed whose batch run does not finish (over the limit, refused,
// crashed); the benchmark is then marked as an error whose message says what happened, with
// fpart's figures for that seed.
struct ScaleFamily {
    // Called in the benchmark process itself, with the time limit in seconds.
    std::function<ScaleReport(uint64_t seed, double limit)> run;
    int seeds = 1;
    double targetSeconds = 0.0;  // 0: figures only
    double targetMB = 0.0;       // 0: no memory target
    bool perFile = false;        // count bytes_per_file

    void Measure(benchmark::State& state) const;
};

}  // namespace tarvex::bench
