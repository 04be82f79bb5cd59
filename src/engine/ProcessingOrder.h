#pragma once

#include <vector>

namespace tarvex {

// The order in which a run fills its containers: a selection sort with exchange, largest capacity
// first. Among equal capacities the first found stays the maximum, and the exchanges can reorder
// them, so the order is this sort's own and no stable one. The run orders its containers by it,
// and the batch command's media, which must know where each medium container comes, ask it too.
class ProcessingOrder {
public:
    // Positions (0-based) of the capacities in processing order. The sort's own sequence of
    // exchanges, with each maximum found by a tournament tree instead of a pass over the rest:
    // n log n, so that a list of a thousand media containers can be ordered anew for each one.
    static std::vector<int> Of(const std::vector<double>& capacities);

    // The same by the sort's own passes, quadratic; for short lists and to check the other.
    static std::vector<int> BySelection(const std::vector<double>& capacities);
};

}  // namespace tarvex
