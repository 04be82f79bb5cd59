/*
 * Turns environment variables into the bounds of a benchmark run, looked up afresh on each call.
 */
#include "BenchLimits.h"

#include <algorithm>
#include <cstdlib>

namespace tarvex::bench {

double BenchLimits::LimitSeconds(double targetSeconds) {
    const char* text = std::getenv("TARVEX_BENCH_LIMIT_SECONDS");
    const double limit = text != nullptr ? std::atof(text) : 0.0;
    // Text that is no number reads as 0 and gets the default too.
    return limit > 0 ? limit : std::max(120.0, 2 * targetSeconds);
}

double BenchLimits::DeadlineSeconds(double limit, double makingSeconds) {
    // Room for a cancel that comes late.
    return 1.5 * limit + 10.0 + makingSeconds;
}

int BenchLimits::Seeds(int familyDefault) {
    const char* text = std::getenv("TARVEX_BENCH_SEEDS");
    if (familyDefault <= 1 || text == nullptr || std::atoi(text) <= 0) {
        return familyDefault;
    }
    return std::atoi(text);
}

bool BenchLimits::Verbose() {
    return std::getenv("TARVEX_BENCH_VERBOSE") != nullptr;
}

}  // namespace tarvex::bench
