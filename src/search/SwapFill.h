#pragma once

#include <cstdint>
#include <vector>

#include "GreedyPacking.h"
#include "SearchBudget.h"

namespace tarvex::fewest {

// The improvement stage for long lists: bins made one at a time as full as single swaps can get
// them. A bin first takes the largest items that fit, as first fit would; then, while it has room,
// each item in it is swapped for the largest item left over that is larger but still fits in its
// place and the room, or, where none is larger, for two that together are. With thousands of items
// of byte-exact sizes the room of every bin shrinks to a few bytes, where first-fit decreasing
// leaves up to the smallest item free in each; on lists whose total leaves the bins almost no room
// this saves the last bin. O(n log n) per pass.
class SwapFill {
public:
    // Empty when the budget was cancelled.
    static Bins Pack(const std::vector<int64_t>& sizes, int64_t capacity, SearchBudget& budget);
};

}  // namespace tarvex::fewest
