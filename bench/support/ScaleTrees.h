#pragma once

#include <cstdint>
#include <vector>

#include "FolderTree.h"

// The trees of the scale benchmarks, before they go to disk or into a list (see TreeCache).
// Every generator is deterministic in its arguments, the seed included; sizes are whole bytes.
namespace tarvex::bench {

// `files` files of log-normal sizes (spread sigma, scaled to `total`) in `folders` folders at
// most `depth` levels deep, as FolderTree::Random places them. `family` keeps the draws of two
// families apart when their other arguments agree.
FolderTree RandomTree(int files, int folders, int depth, double sigma, double total,
                      uint64_t family, uint64_t seed);

// One folder (the start directory) holding `files` files of whole sizes uniform in [low, high].
FolderTree OneFolder(int files, double low, double high, uint64_t seed);

// A music library of `tracks` tracks: artists of 1 to 12 albums, albums of 8 to 16 tracks of 3
// to 12 MB and one cover image of 50 to 300 kB, as artist/album/track folders.
FolderTree MusicLibrary(int tracks, uint64_t seed);

// Files right under the start directory, one per size.
FolderTree FlatFiles(const std::vector<double>& sizes);

// `n` sizes k * 1,000,003 + 1 with k uniform in [1, 31]: their residues modulo the prime all
// agree, so that a sum hits a capacity only with the right number of them, and 300 of them just
// pass one DVD.
std::vector<double> ResidueSizes(int n, uint64_t seed);

// `n` sizes uniform in [low, high] for a seed, each made odd when `odd` is set.
std::vector<double> FlatSizes(int n, double low, double high, bool odd, uint64_t family,
                              uint64_t seed);

}  // namespace tarvex::bench
