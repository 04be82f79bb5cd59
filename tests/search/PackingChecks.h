#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "search/FewestDiscs.h"

// What the fewest-discs tests share: a builder of small forests, a brute force that finds the
// fewest bins, and the check that a result is a valid placement of its forest.
namespace tarvex::fewest::test {

// Builds a forest whose folders are the sum of their children plus an own share.
class ForestBuilder {
public:
    int Folder(int parent, int64_t ownShare = 0);
    int File(int parent, int64_t size);
    // Folder sizes filled in from the bottom up.
    FewestDiscs::Problem Build(int64_t capacity) const;

private:
    std::vector<PackingEntity> entities_;
    std::vector<int64_t> own_;
};

// The fewest bins of `capacity` for the sizes, every size at most the capacity, by trying every
// assignment (each item into a bin used so far or the next one). For a dozen items or so.
int BruteForceBins(std::vector<int64_t> sizes, int64_t capacity);

// The sizes of the entities without children that fit on a disc: every folder opened.
std::vector<int64_t> FileSizes(const FewestDiscs::Problem& problem);
// The sizes of the units that open only the folders larger than a disc.
std::vector<int64_t> WholeFolderSizes(const FewestDiscs::Problem& problem);
// The folders larger than a disc.
std::vector<int> FoldersLargerThanDisc(const FewestDiscs::Problem& problem);

// Every file (and empty folder) is in exactly one unit on one disc, or unplaced because it is
// larger than a disc; no disc is over its capacity, and the fills are right; a folder unit means
// nothing below it is placed separately; the opened folders are exactly those above a unit or an
// unplaced entity; the discs come fullest first; count and proven agree with the discs and the
// bound.
void ExpectValidPlacement(const FewestDiscs::Problem& problem, const FewestDiscs::Result& result);

// A random forest of `files` files in up to `folders` folders, sizes uniform in [low, high].
FewestDiscs::Problem RandomForest(std::mt19937_64& rng, int files, int folders, int64_t low,
                                  int64_t high, int64_t capacity);

}  // namespace tarvex::fewest::test
