#pragma once

#include <vector>

#include "engine/ProgressGate.h"
#include "engine/SearchProblem.h"

namespace tarvex {

// Finds the combination that the combination counter would end a container's search with,
// without stepping through every combination.
//
// Sort method 1 ends with the first combination in counter order that leaves the least free space
// of all; a quick greedy fill bounds that free space, and the search in counter order then only
// looks at branches that can do at least as well. Sort method 2 ends with the first combination in
// counter order that leaves at most the smallest candidate's size (every combination before it
// leaves more, so it is an improvement when it comes); when there is none, it ends as method 1.
class ContainerSearch {
public:
    // The positions of the winning candidates in increasing order; empty when no combination
    // leaves less free space than the empty container.
    static std::vector<int> Run(const SearchProblem& problem, ProgressGate& gate);
};

}  // namespace tarvex
