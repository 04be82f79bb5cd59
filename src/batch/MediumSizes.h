#pragma once

#include "engine/CatalogueScanner.h"
#include "model/clsEntities.h"

namespace tarvex {

// Sizes as a medium stores them rather than bare lengths: a file takes whole blocks (its length
// rounded up to the block size) plus the overhead of its directory entry, and a folder adds that
// overhead once to what it holds. With a block of 1 and no overhead every size stays the length.
class MediumSizes {
public:
    MediumSizes(double blockSize, double entryOverhead)
        : block_(blockSize), overhead_(entryOverhead) {}

    // The size of a file of that length.
    double Of(int64_t length) const;
    // Sizes the files of a scan or a list.
    void SizeFiles(ScanOutcome& outcome) const;
    // Sizes the groups of a tree made from such an outcome, whose groups come before what they
    // hold: each is the overhead plus the sizes of its children.
    void SizeGroups(clsEntities& tree) const;

private:
    double block_;
    double overhead_;
};

}  // namespace tarvex
