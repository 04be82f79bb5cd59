#pragma once

#include <cstdint>
#include <vector>

#include "GreedyPacking.h"

namespace tarvex::fewest {

// The items of a packing problem grouped by size: equal items are interchangeable, so the bounds
// and searches work on sizes with counts, and only the final packing names the items.
struct ItemTypes {
    std::vector<int64_t> size;            // distinct, largest first
    std::vector<int> count;               // items of each size
    std::vector<std::vector<int>> items;  // the items of each size

    static ItemTypes Of(const std::vector<int64_t>& sizes);
    int Types() const { return static_cast<int>(size.size()); }

    // Bins given as counts per type, turned into item lists; each type's items are dealt out in
    // order, so every item is used once when the counts add up to the type counts.
    Bins ToBins(const std::vector<std::vector<int>>& countsPerBin) const;
};

}  // namespace tarvex::fewest
