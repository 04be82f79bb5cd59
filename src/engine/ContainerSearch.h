#pragma once

#include <vector>

#include "engine/ProgressGate.h"
#include "engine/SearchProblem.h"

namespace tarvex {

// Finds the combination that the combination counter would end a container's search with, without
// stepping through every combination. Only combinations whose members exclude none of one another
// can improve the best free space (any other keeps an earlier subset with the same sum), so the
// search walks those alone, depth first, in the counter's own order: the last candidate decided
// first, "out" before "in". A branch is left out only when no combination in it can leave strictly
// less free space than the best one so far, which keeps the sequence of improvements, and so the
// winner of either sort method, as the counter would have it.
class ContainerSearch {
public:
    // The positions of the winning candidates in increasing order; empty when no combination
    // leaves less free space than the empty container.
    static std::vector<int> Run(const SearchProblem& problem, ProgressGate& gate);
};

}  // namespace tarvex
