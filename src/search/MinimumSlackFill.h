#pragma once

#include <cstdint>
#include <vector>

#include "ItemTypes.h"
#include "SearchBudget.h"

namespace tarvex::fewest {

// The improvement stage after the greedy packings: Fleszar and Hindi's minimal bin slack with the
// largest item fixed. Bins are made one at a time, each from the largest item left and the set of
// further items that leaves the least free space, found by a search over the sizes that stops at
// a full bin or after a fixed number of steps. Where first-fit decreasing strands small items
// after filling the early bins loosely, this fills every bin as tight as it can; on lists with
// exact fits (the triplet sets) it often finds the perfect packing outright.
class MinimumSlackFill {
public:
    // Counts per bin over `types`; empty when the budget was cancelled.
    static std::vector<std::vector<int>> Pack(const ItemTypes& types, int64_t capacity,
                                              SearchBudget& budget);
};

}  // namespace tarvex::fewest
