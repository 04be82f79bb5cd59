/*
 * Fills vectors with file sizes drawn from the caller's random generator. Each law advances that
 * generator, so the order of calls decides what a later law draws from it. Sum gives
 * LogNormalSizes its scale, and RoundUpToBlocks changes existing sizes in place.
 */
#include "SizeLaws.h"

#include <algorithm>
#include <cmath>

namespace tarvex::bench {

std::vector<double> UniformSizes(int count, double low, double high, Rng& rng) {
    // Integers up to 2^53 are exact in a double, and the draw is made on integers so that the
    // sizes are whole bytes.
    std::uniform_int_distribution<int64_t> draw(static_cast<int64_t>(low),
                                                static_cast<int64_t>(high));
    std::vector<double> sizes(static_cast<size_t>(count));
    for (double& s : sizes) {
        s = static_cast<double>(draw(rng));
    }
    return sizes;
}

std::vector<double> LogNormalSizes(int count, double sigma, double total, Rng& rng) {
    std::normal_distribution<double> normal;
    std::vector<double> sizes(static_cast<size_t>(count));
    for (double& s : sizes) {
        s = std::exp(sigma * normal(rng));
    }
    // Draws that add up to 50 with a total of 1000 give the factor 20; a draw of 0.01 then becomes
    // 0.2, rounds to 0 and is raised to 1.
    const double factor = total / Sum(sizes);
    for (double& s : sizes) {
        s = std::max(1.0, std::round(s * factor));
    }
    return sizes;
}

std::vector<double> HeaderSizes(int count, int largeFiles, Rng& rng) {
    std::uniform_real_distribution<double> unit;
    std::uniform_int_distribution<int> stub(18, 99);
    std::normal_distribution<double> normal;
    std::vector<double> sizes(static_cast<size_t>(count));
    for (double& s : sizes) {
        // Where z is 0 the second branch gives 5400; where z is -3 it gives about 81, which the
        // clamp lifts to 100, just above the largest stub.
        s = unit(rng) < 0.1
                ? stub(rng)
                : std::clamp(std::round(5400.0 * std::exp(1.4 * normal(rng))), 100.0, 1e6);
    }
    std::uniform_int_distribution<int64_t> large(1000000, 5000000);
    std::uniform_int_distribution<size_t> which(0, sizes.size() - 1);
    // Places are drawn with replacement, so a later draw may overwrite an earlier one. For an
    // empty vector the loop never draws from `which`, whose range would be meaningless.
    for (int i = 0; i < largeFiles && !sizes.empty(); ++i) {
        sizes[which(rng)] = static_cast<double>(large(rng));
    }
    return sizes;
}

void RoundUpToBlocks(std::vector<double>& sizes, double block) {
    for (double& s : sizes) {
        // With blocks of 4096, a size of 4097 becomes 8192, while 4096 and 0 stay; `block` must be
        // above 0.
        s = std::ceil(s / block) * block;
    }
}

double Sum(const std::vector<double>& sizes) {
    double total = 0.0;
    for (double s : sizes) {
        total += s;
    }
    return total;
}

}  // namespace tarvex::bench
