#pragma once

#include <vector>

#include "search/CandidateRelation.h"

namespace tarvex {

// The candidates chosen so far and what they exclude: the one answer to "may this candidate
// join them?" for every part of the search. Choices are taken back in the reverse order.
// With a symmetric relation a choice costs O(depth) and a test O(depth) in a shallow forest
// (every tree of files), else O(log n) and a choice O(depth + log n); otherwise a test looks at
// every chosen candidate.
class ExclusionSet {
public:
    explicit ExclusionSet(const CandidateRelation& relation);

    bool Allows(int v) const;
    void Add(int c);
    void RemoveLast();
    void Clear();

    const std::vector<int>& Chosen() const { return chosen_; }

private:
    void Mark(int c, int delta);
    void FenwickAdd(int i, int delta);
    int FenwickPrefix(int i) const;

    bool Shallow(const ForestIndex& forest) const;
    bool ChosenAtOrAbove(int v) const;

    const CandidateRelation& relation_;
    std::vector<int> chosen_;
    std::vector<int> chosenBelow_;  // per candidate: chosen candidates in its subtree
    // In a shallow forest the walk up from a candidate is short: how often each one is chosen.
    // In a deep one, over preorder: +1 where a chosen subtree starts, -1 after it.
    bool shallow_ = false;
    std::vector<int> isChosen_;
    std::vector<int> fenwick_;
};

}  // namespace tarvex
