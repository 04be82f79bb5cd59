#pragma once

#include <cstdint>
#include <vector>

#include "SearchBudget.h"

namespace tarvex::fewest {

// The exact stage: Korf's bin completion, deciding whether the items fit into a given number of
// bins. Bins are filled one at a time, each started by the largest item left; the search branches
// over the completions of that bin (the sets of further items that fit beside it), fullest first,
// and keeps only undominated ones: a completion is dropped when an item left out would still fit
// in its free space, or when a member could be swapped for a larger item left out (Martello and
// Toth's dominance, which loses no packing). A branch ends as soon as the free space it has left
// in its bins exceeds what the bin count allows (the waste bound), or when more items above half
// a bin remain than bins. Sizes are bytes; nothing is rounded.
//
// The answer is Impossible only when the whole tree was searched; a search cut short by the budget
// or by too many completions of one bin says Stopped.
class BinCompletion {
public:
    enum class Answer { Found, Impossible, Stopped };
    struct Result {
        Answer answer = Answer::Stopped;
        std::vector<std::vector<int>> countsPerBin;  // with Found: copies of each size per bin
    };

    // `sizes` distinct and largest first, `counts` the copies of each.
    // `maxNodes` < 0: no limit but the budget's.
    static Result Fit(const std::vector<int64_t>& sizes, const std::vector<int>& counts,
                      int64_t capacity, int64_t bins, SearchBudget& budget, int64_t maxNodes = -1);
};

}  // namespace tarvex::fewest
