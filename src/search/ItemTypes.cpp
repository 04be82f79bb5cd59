/*
 * Groups items by size in one pass over the decreasing order, where equal sizes are neighbours,
 * and later turns counts per size back into item numbers. Sizes {5, 3, 5} become sizes {5, 3},
 * counts {2, 1} and items {{0, 2}, {1}}.
 */
#include "ItemTypes.h"

namespace tarvex::fewest {

ItemTypes ItemTypes::Of(const std::vector<int64_t>& sizes) {
    ItemTypes types;
    for (const int item : GreedyPacking::DecreasingOrder(sizes)) {
        if (types.size.empty() || types.size.back() != sizes[item]) {
            types.size.push_back(sizes[item]);
            types.count.push_back(0);
            types.items.emplace_back();
        }
        ++types.count.back();
        types.items.back().push_back(item);
    }
    return types;
}

Bins ItemTypes::ToBins(const std::vector<std::vector<int>>& countsPerBin) const {
    // These cursors run on across all bins, so the counts for a type must not add up to more than
    // its items.
    std::vector<size_t> next(size.size(), 0);
    Bins bins;
    bins.reserve(countsPerBin.size());
    for (const auto& counts : countsPerBin) {
        auto& bin = bins.emplace_back();
        for (size_t t = 0; t < counts.size(); ++t) {
            for (int k = 0; k < counts[t]; ++k) {
                bin.push_back(items[t][next[t]++]);
            }
        }
    }
    return bins;
}

}  // namespace tarvex::fewest
