#pragma once

#include <cstdint>
#include <vector>

namespace tarvex::fewest {

// Lower bounds on the number of bins of one capacity that hold a multiset of sizes, each at most
// the capacity. Both are valid for every packing: no packing of these sizes uses fewer bins.
class PackingBounds {
public:
    // ceil(total / capacity), and 1 when there are items but they weigh nothing.
    static int64_t Continuous(const std::vector<int64_t>& sizes, int64_t capacity);

    // Martello and Toth's L2: for every threshold K up to half the capacity, the items larger than
    // capacity - K each need a bin of their own, those above half the capacity too, and the items
    // of K up to half the capacity fill what the latter leave free before they need bins of their
    // own. The best threshold over all sizes; never below Continuous. O(n log n).
    static int64_t MartelloToth(std::vector<int64_t> sizes, int64_t capacity);
};

}  // namespace tarvex::fewest
