#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "PackingForest.h"
#include "SearchBudget.h"

namespace tarvex::fewest {

// The fewest discs of one capacity that hold a forest of folders and files, keeping folders whole
// where it can. The objective, in this order:
//   1. the fewest discs. Guaranteed when `proven` is set: the count then equals a lower bound
//      that holds for every packing, even one that opens every folder down to its files (the
//      bounds are computed on the files alone: a packing of whole folders is also a packing of
//      the files inside them, since a folder is at least as large as its contents). Without
//      `proven`, the count is at most `count - lowerBound` above the fewest.
//   2. among those, the fewest folders opened. Heuristic: folders larger than a disc are always
//      opened (down to what fits); when the whole folders fit into as few discs as the files
//      alone can, nothing else is opened (in particular, on a tree where every folder fits whole
//      and the bound is met with them whole, none is); only when the files need fewer discs than
//      the whole folders are folders opened, and then greedily (FolderOpening): the fewest of
//      all three ways tried, each followed by a pass that closes again every folder whose
//      contents ended up on one disc: largest units first with a folder opened only when it fits
//      on none of the discs (best fit, first fit); folders opened top and largest first, as few
//      as the fast packings need, then kept whole again one by one where they still manage; the
//      files' own packing. The number opened is not proven to be the least.
//   3. then the discs in order of fill, the first the fullest: the discs are sorted by fill, and
//      each takes the largest unit from a later disc that fits in its free space (greedy).
// Stages (docs/algorithm.md, "Fewest discs"): bounds L2 and, where it falls short, the
// column-generation bound; first-fit and best-fit decreasing, the swap fill, the minimal-slack
// improvement; in the time given, a dive through the linear programme and Korf's bin completion.
class FewestDiscs {
public:
    struct Problem {
        std::vector<PackingEntity> entities;
        int64_t capacity = 0;  // bytes of one disc
    };
    struct Limits {
        // For the exact stage, which alone can take long; the bounds and the fast packings run
        // to their end (well under a second for a million files) unless cancelled.
        double exactSeconds = 10.0;
        // Polled every few milliseconds; true stops everything at once.
        std::function<bool()> cancelled;
        // Seconds on a monotonic clock; the steady clock when empty.
        SearchBudget::Clock clock;
    };
    enum class Stop {
        Finished,   // every stage ran that could help
        TimeLimit,  // the exact stage ran out of time
        Cancelled,  // stopped by the cancel: the packing is the best so far, or none at all
    };
    struct Result {
        // The units on each disc (entity indices: a folder stands for everything below it),
        // the fullest disc first, and how full each is.
        std::vector<std::vector<int>> discs;
        std::vector<int64_t> fills;
        // Files (and empty folders) larger than a disc.
        std::vector<int> unplaced;
        // Every folder whose contents were placed as more than one unit, or that holds something
        // unplaced: the folders larger than a disc and those opened to save a disc.
        std::vector<int> openedFolders;
        int64_t lowerBound = 0;
        int64_t count = 0;    // discs.size()
        bool proven = false;  // count == lowerBound
        Stop stop = Stop::Finished;
    };

    // Throws std::invalid_argument, with the entity at fault, for a forest PackingForest refuses.
    static Result Solve(const Problem& problem, const Limits& limits);
};

}  // namespace tarvex::fewest
