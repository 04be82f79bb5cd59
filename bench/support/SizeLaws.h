#pragma once

#include <random>
#include <vector>

// The laws that the generated instances draw their sizes from. Every size is a whole number of
// bytes (a double, as entities carry it), so that the instances are exact whatever the engine
// does with sums.
namespace tarvex::bench {

using Rng = std::mt19937_64;

// Whole sizes uniform in [low, high].
std::vector<double> UniformSizes(int count, double low, double high, Rng& rng);

// Whole sizes median * exp(sigma * z) with z standard normal, at least 1.
std::vector<double> LogNormalSizes(int count, double median, double sigma, Rng& rng);

// Sizes shaped like a system's C header folder: a tenth are forwarding stubs of 18 to 99 bytes,
// the rest log-normal around 5.4 kB (sigma 1.4, at most 1 MB), which puts about 70 % of the
// files under 10 kB; with `largeFiles`, that many of them are replaced by files of 1 to 5 MB.
std::vector<double> HeaderSizes(int count, int largeFiles, Rng& rng);

// Multiplies every size by one factor so that they add up to `total` (give or take the rounding
// to whole bytes); the spread of the law stays, its median moves.
void ScaleToTotal(std::vector<double>& sizes, double total);

// Rounds every size up to a whole number of blocks, as a file system allocates them.
void RoundUpToBlocks(std::vector<double>& sizes, double block);

double Sum(const std::vector<double>& sizes);

}  // namespace tarvex::bench
