#pragma once

#include <optional>

#include "DiscAssignment.h"
#include "PackingForest.h"
#include "SearchBudget.h"

namespace tarvex::fewest {

// Ways to reach a number of discs that the whole folders miss by opening few of them.
class FolderOpening {
public:
    enum class Rule { BestFit, FirstFit };
    // Packs the forest's units into `discs` discs, largest unit first, and opens a folder only
    // when it fits on none of them: its children then join the queue. A folder is thus opened
    // only where the discs, as they stand, leave no room for it whole; small folders late in the
    // queue are the ones that give way. Fails when a file fits nowhere.
    static std::optional<DiscAssignment> Fill(const PackingForest& forest, int discs, Rule rule,
                                              SearchBudget& budget);

    // Opens the folders in a fixed order, the top ones first and the largest first among
    // those of one depth, and packs the units with the fast stages of FlatPacker after each
    // number opened: doubling the number until the discs suffice, halving the step back to the
    // fewest that do; then tries to keep each opened folder whole again, the last opened first.
    // Fails when even every folder opened misses the discs.
    static std::optional<DiscAssignment> Progressive(const PackingForest& forest, int64_t discs,
                                                     SearchBudget& budget);
};

}  // namespace tarvex::fewest
