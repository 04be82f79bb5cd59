#pragma once

#include <cstddef>
#include <vector>

#include "search/CandidateRelation.h"
#include "search/PersistentSumTree.h"
#include "search/SearchProblem.h"

namespace tarvex {

// Upper bounds on how much a combination of the candidates before a position can add, counting
// only candidates that can fit. When the candidates form a proper tree (no negative sizes, every
// group at least as large as its remaining children, and an ancestor and its descendant always
// exclude each other), a combination holds at most the largest fitting candidate of each branch,
// so below a fitting group nothing else counts; otherwise every fitting candidate counts once.
// Candidates are also ranked by size, largest first, for searches that take large ones first.
class FittingMass {
public:
    // margin: how far sums may be off through rounding (0 when they are exact).
    FittingMass(const SearchProblem& problem, const CandidateRelation& relation, double margin);

    // Bound on the sum of any combination of candidates 0 to t - 1 whose sum is at most room.
    double Below(int t, double room) const;

    // Bound on the sum of any combination of candidates before t of the given size rank or a
    // later one. Only meaningful without negative sizes.
    double MassFrom(int t, int rank) const;
    // The first rank whose size is at most room.
    int FirstFitting(double room) const;

    int PositionAt(int rank) const { return byRank_[static_cast<size_t>(rank)]; }
    double SizeAt(int rank) const { return sizeByRank_[static_cast<size_t>(rank)]; }
    int Count() const { return static_cast<int>(byRank_.size()); }

    bool Nested() const { return nested_; }
    bool NonNegative() const { return negative_.back() == 0.0; }

private:
    bool IsProperTree(const SearchProblem& problem, const CandidateRelation& relation,
                      double margin) const;

    std::vector<double> negative_;  // sums of the negative sizes before each position
    std::vector<int> byRank_;       // positions, largest size first
    std::vector<double> sizeByRank_;
    bool nested_ = false;
    PersistentSumTree fitting_;  // positive sizes at their own rank, from their position on
    PersistentSumTree covered_;  // sizes at their parent's rank, once both are present
};

}  // namespace tarvex
