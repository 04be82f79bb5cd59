#pragma once

#include <optional>

#include "search/CandidateRelation.h"
#include "search/SearchProblem.h"
#include "search/SumBounds.h"

namespace tarvex {

// A quick first fill of a container: the largest candidates first, each one that still fits and
// excludes none of those taken. Its free space bounds the best free space from above, which lets
// the depth-first search leave out from the start every branch that cannot do as well.
class GreedyFill {
public:
    // The free space the fill leaves, added up as the run adds it up; nothing when no candidate
    // fits or the fill leaves the whole capacity.
    static std::optional<double> FreeSpace(const SearchProblem& problem,
                                           const CandidateRelation& relation,
                                           const SumBounds& bounds);
};

}  // namespace tarvex
