#pragma once

#include <cstdint>
#include <vector>

#include "search/AntichainDecision.h"
#include "search/ProgressGate.h"
#include "search/SearchAnswer.h"
#include "search/SearchProblem.h"

namespace tarvex {

// Finds the combination that the combination counter would end a container's search with,
// without stepping through the combinations.
//
// Sort method 1 ends with the first combination in counter order that leaves the least free
// space of all; sort method 2 with the first one in counter order that leaves at most the
// smallest candidate's size (every combination before it leaves more, so it is an improvement
// when it comes), and when there is none, as method 1. Both are the first set in counter order
// whose sum lies in a range. Where sums are exact, sizes not negative and the relation symmetric
// (every tree the window or a scan builds), a short depth-first try comes first, where good sets
// are plentiful and it meets the winner at once; then that set is built from the top by
// CounterFirstSearch. Anywhere else, or should a question prove too large, the depth-first
// CounterOrderSearch does the work.
class ContainerSearch {
public:
    // Work (candidates tried and steps of the look-ahead) the short depth-first try may do
    // before the exact search takes over; 0 leaves the try out. A walk that meets its set
    // straight down a few hundred members deep asks the look-ahead some ten questions per
    // member (where each frame's first branches start), which a fill to a few bytes over a
    // couple of thousand candidates needs up to about 10^5 steps for.
    static constexpr uint64_t kQuickWork = uint64_t{1} << 17;
    // Setting the try up costs more than n log n steps for n candidates, so past this many
    // (per unit of its work) the try costs more than it can save.
    static constexpr uint64_t kWorkPerCandidate = 16;

    // Yes with the positions of the winning candidates in increasing order; no when no
    // combination leaves less free space than the empty container. Never unknown: where a faster
    // part cannot tell, the depth-first search does. The sizes are as given, so no sum is named.
    static SearchAnswer Run(const SearchProblem& problem, ProgressGate& gate,
                            uint64_t quickWork = kQuickWork);

    // The first combination in counter order, of at most maxKol members, that fits and leaves
    // at most maxFree and less than the capacity; no when there is none. The problem's
    // stopAtSmallest and minCandSize play no part. Counter order compares the highest members
    // first, so asked about a prefix of a run's candidates, a yes names the first such
    // combination of them all: the run asks about short prefixes first. Never unknown. The
    // limits of the exact layers are those of every run but in the tests, which make them small.
    static SearchAnswer FirstLeaving(const SearchProblem& problem, double maxFree,
                                     ProgressGate& gate, uint64_t quickWork = kQuickWork,
                                     const DecisionLimits& limits = {});
};

}  // namespace tarvex
