#pragma once

#include <optional>

#include "DiscAssignment.h"
#include "PackingForest.h"
#include "SearchBudget.h"

namespace tarvex::search {

// Packs the forest's units into a fixed number of discs, largest unit first, and opens a folder
// only when it fits on none of them: its children then join the queue. A folder is thus opened
// only where the discs, as they stand, leave no room for it whole; small folders late in the
// queue are the ones that give way. Fails when a file fits nowhere.
class FolderOpening {
public:
    enum class Rule { BestFit, FirstFit };
    static std::optional<DiscAssignment> Fill(const PackingForest& forest, int discs, Rule rule,
                                              SearchBudget& budget);
};

}  // namespace tarvex::search
