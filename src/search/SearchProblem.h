#pragma once

#include <cstdint>
#include <vector>

namespace tarvex {

// One container's search as the search sees it: the candidates by position (0 is the first, the
// least significant digit of the combination counter), their sizes and how they exclude one
// another, the capacity and the two limits of the run.
//
// Candidates j < k exclude each other when k lies above j along the parent links, or when k lies
// below j and a descent through the children of flagged groups from j reaches k: every entity
// strictly between them carries the has-children flag. With flags that agree with the tree this
// is plain ancestry, which the fast search relies on; see CandidateRelation.
struct SearchProblem {
    std::vector<double> sizes;
    // The nearest candidate above along the parent links, -1 when none.
    std::vector<int> parent;
    // Depth in the whole tree, counting entities that are no longer candidates; it only has to
    // grow along the parent links.
    std::vector<int> depth;
    // The depth of the deepest entity strictly above the candidate whose has-children flag is
    // clear (a descent by flags stops there), -1 when there is none.
    std::vector<int> cutDepth;
    // For trees whose parent links and names disagree: per candidate j, the later candidates that
    // j excludes, in increasing order. When not empty it replaces the three fields above.
    std::vector<std::vector<int>> explicitExclusions;

    double capacity = 0.0;
    int32_t maxKol = 0;           // more chosen candidates than this are not tried; 0: no limit
    bool stopAtSmallest = false;  // sort method 2
    double minCandSize = 0.0;     // where sort method 2 stops

    int Count() const { return static_cast<int>(sizes.size()); }

    // The first `count` candidates as a question of their own, with the same capacity and
    // limits: each one's parent is its nearest ancestor among them, so two of them exclude each
    // other exactly when they did here. Only for problems given by parent links.
    SearchProblem Prefix(int count) const;
};

}  // namespace tarvex
