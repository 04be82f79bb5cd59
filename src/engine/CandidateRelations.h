#pragma once

#include <vector>

#include "model/clsEntities.h"

namespace tarvex {

// Which candidates exclude one another when a combination is merged: a candidate is left out
// when it lies below a candidate taken before it (found through the children of flagged groups)
// or above it (found along the parent links). The two tests do not agree when flags disagree with
// the tree, so each pair keeps its direction: earlier candidate j, later candidate k.
// Computed once per run, in the positions of the run's first candidate list.
class CandidateRelations {
public:
    CandidateRelations(const clsEntities& Ents, const std::vector<EntityPtr>& candidates);

    // Throws TarvexError when parent links, or the members named by the parents of flagged
    // entities, run in a circle: no walk over such a tree would end.
    static void RefuseCycles(const clsEntities& Ents);

    // The earlier candidates j below which candidate k lies.
    const std::vector<int>& OwnersBefore(int k) const { return ownersBefore_[Index(k)]; }
    // The candidates that lie above candidate j along its parent links, nearest first.
    const std::vector<int>& Ancestors(int j) const { return ancestors_[Index(j)]; }

    // True when no pair of candidates excludes each other.
    bool Unrelated() const { return unrelated_; }

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    std::vector<std::vector<int>> ownersBefore_;
    std::vector<std::vector<int>> ancestors_;
    bool unrelated_ = true;
};

}  // namespace tarvex
