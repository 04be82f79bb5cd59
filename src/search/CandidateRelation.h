#pragma once

#include "search/ForestIndex.h"
#include "search/SearchProblem.h"

namespace tarvex {

// Which candidates of a search problem exclude one another. The pair j < k is excluded when k
// lies above j, or when k lies below j with nothing unflagged between them. When every such
// pair with the ancestor first is also excluded, exclusion is plain ancestry in the forest and
// the relation is symmetric: a set of candidates is kept whole exactly when it is an antichain.
class CandidateRelation {
public:
    explicit CandidateRelation(const SearchProblem& problem);

    const ForestIndex& Forest() const { return forest_; }
    bool Symmetric() const { return symmetric_; }

    // Whether the earlier candidate j and the later candidate k exclude each other.
    bool Excludes(int j, int k) const;
    // Either order.
    bool Conflict(int a, int b) const { return a < b ? Excludes(a, b) : b < a && Excludes(b, a); }

private:
    bool ComputeSymmetric() const;

    const SearchProblem& p_;
    ForestIndex forest_;
    bool symmetric_ = false;
};

}  // namespace tarvex
