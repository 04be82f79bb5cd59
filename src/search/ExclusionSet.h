#pragma once

#include <cstddef>
#include <cstdint>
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
    // A copy is a set of its own: what it chooses later is no growth of the original.
    ExclusionSet(const ExclusionSet& other);
    ExclusionSet& operator=(const ExclusionSet&) = delete;

    bool Allows(int v) const;
    void Add(int c);
    void RemoveLast();
    void Clear();

    const std::vector<int>& Chosen() const { return chosen_; }

    // The two halves of Allows for a symmetric relation, each in constant time, for a walk
    // down the forest that settles every candidate after the ones above it: whether v itself is
    // chosen, and whether some chosen candidate lies below it.
    bool IsChosen(int v) const { return isChosen_[static_cast<size_t>(v)] != 0; }
    bool ChosenBelow(int v) const { return chosenBelow_[static_cast<size_t>(v)] != 0; }

    // A state of the set, to tell later whether it has only grown since: the same set, no
    // choice taken back in between, so that the chosen ones then are the first of the chosen now.
    struct State {
        uint64_t generation = 0;  // 0: no state
        size_t count = 0;
    };
    State Now() const { return {generation_, chosen_.size()}; }
    bool GrewFrom(const State& then) const {
        return then.generation == generation_ && then.count <= chosen_.size();
    }

private:
    void Mark(int c, int delta);
    void FenwickAdd(int i, int delta);
    int FenwickPrefix(int i) const;

    bool Shallow(const ForestIndex& forest) const;
    bool ChosenAtOrAbove(int v) const;

    static uint64_t NewGeneration();

    const CandidateRelation& relation_;
    // Drawn anew, unique over all sets, whenever a choice is taken back.
    uint64_t generation_ = NewGeneration();
    std::vector<int> chosen_;
    std::vector<int> chosenBelow_;  // per candidate: chosen candidates in its subtree
    // How often each candidate is chosen; in a shallow forest the walk up from a candidate
    // reads it. In a deep one, over preorder: +1 where a chosen subtree starts, -1 after it.
    bool shallow_ = false;
    std::vector<int> isChosen_;
    std::vector<int> fenwick_;
};

}  // namespace tarvex
