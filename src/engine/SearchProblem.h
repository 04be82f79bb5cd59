#pragma once

#include <cstdint>
#include <vector>

namespace tarvex {

// One container's search as the search sees it: the candidates by position (0 is the first, the
// least significant digit of the combination counter), their sizes and which of them exclude one
// another, the capacity and the two limits of the run.
struct SearchProblem {
    std::vector<double> sizes;
    // Per candidate k: the earlier candidates j (j < k) below which k lies.
    std::vector<std::vector<int>> ownersBefore;
    // Per candidate j: the later candidates k (k > j) that lie above j.
    std::vector<std::vector<int>> ancestorsAfter;
    // Per candidate: the nearest candidate above it along its parent links, -1 when none.
    std::vector<int> parent;
    double capacity = 0.0;
    int32_t maxKol = 0;           // more chosen candidates than this are not tried; 0: no limit
    bool stopAtSmallest = false;  // sort method 2
    double minCandSize = 0.0;     // where sort method 2 stops
};

}  // namespace tarvex
