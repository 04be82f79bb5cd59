#pragma once

#include <cstdint>
#include <vector>

#include "SearchBudget.h"

namespace tarvex::fewest {

// A packing of items 0..n-1 into bins: each bin lists the items it holds.
using Bins = std::vector<std::vector<int>>;

// The classic fast packings, items taken largest first: first-fit decreasing puts each into the
// first bin it fits in, best-fit decreasing into the fullest one it fits in. Both O(n log n), for
// a million items too. Every size must be at most the capacity. Both give up, returning no bins,
// once the budget is cancelled.
class GreedyPacking {
public:
    static Bins FirstFitDecreasing(const std::vector<int64_t>& sizes, int64_t capacity,
                                   SearchBudget* budget = nullptr);
    static Bins BestFitDecreasing(const std::vector<int64_t>& sizes, int64_t capacity,
                                  SearchBudget* budget = nullptr);

    // The items in decreasing order of size, ties by index.
    static std::vector<int> DecreasingOrder(const std::vector<int64_t>& sizes);
    static std::vector<int64_t> Fills(const Bins& bins, const std::vector<int64_t>& sizes);
};

}  // namespace tarvex::fewest
