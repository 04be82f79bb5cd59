#pragma once

#include <optional>
#include <utility>

#include "model/clsEntities.h"

namespace tarvex {

// Names that differ only in letter case, which the record files cannot keep apart: the batch
// command's tree tells them apart, and --save refuses such a tree. Found by sorting the hashes
// of the case-folded names rather than through a table of them, which for a tree of millions
// would hold a folded copy of every name.
class CaseTwins {
public:
    // The first twin in tree order and the first member whose name it matches, as 0-based
    // positions (earlier, later); nothing when every name is apart.
    static std::optional<std::pair<int, int>> First(const clsEntities& tree);
};

}  // namespace tarvex
