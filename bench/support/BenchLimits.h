#pragma once

namespace tarvex::bench {

// The environment variables that bound a benchmark run:
// - TARVEX_BENCH_LIMIT_SECONDS (default 120, or twice a family's time target where that is
//   more): a run still going after that long is cancelled through its progress callback (or
//   Ctrl+C for the batch command) and its family reported as over the limit; a run that does not
//   stop is killed at DeadlineSeconds.
// - TARVEX_BENCH_SEEDS: the number of instances of every family that has more than one, instead
//   of the family's own number (1 gives a quick run).
// - TARVEX_BENCH_VERBOSE: when set, one line per instance on standard error.
class BenchLimits {
public:
    static double LimitSeconds(double targetSeconds);
    // When a child that should have stopped at `limit` is killed; `makingSeconds` is the time
    // allowed for making its instance.
    static double DeadlineSeconds(double limit, double makingSeconds);
    static int Seeds(int familyDefault);
    static bool Verbose();
};

}  // namespace tarvex::bench
