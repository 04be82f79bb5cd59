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

// Whole sizes, at least 1, drawn as exp(sigma * z) with z standard normal and scaled by one factor
// so that they add up to `total` (give or take the rounding to whole bytes). The draws are scaled
// before they are rounded: rounding the draws first would put every size within half a byte of a
// multiple of the factor, a lattice that no real tree has and on which most exact sums cannot be
// made at all.
std::vector<double> LogNormalSizes(int count, double sigma, double total, Rng& rng);

// Sizes shaped like a system's C header folder: a tenth are forwarding stubs of 18 to 99 bytes,
// the rest log-normal around 5.4 kB (sigma 1.4, at most 1 MB), which puts about 70 % of the
// files under 10 kB; with `largeFiles`, that many of them are replaced by files of 1 to 5 MB.
std::vector<double> HeaderSizes(int count, int largeFiles, Rng& rng);

// Rounds every size up to a whole number of blocks, as a file system allocates them.
void RoundUpToBlocks(std::vector<double>& sizes, double block);

double Sum(const std::vector<double>& sizes);

}  // namespace tarvex::bench
