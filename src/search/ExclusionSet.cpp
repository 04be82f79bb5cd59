#include "search/ExclusionSet.h"

#include <cstddef>

namespace tarvex {

ExclusionSet::ExclusionSet(const CandidateRelation& relation) : relation_(relation) {
    if (relation.Symmetric()) {
        const auto n = static_cast<size_t>(relation.Forest().Count());
        chosenBelow_.assign(n, 0);
        fenwick_.assign(n + 2, 0);
    }
}

bool ExclusionSet::Allows(int v) const {
    if (!relation_.Symmetric()) {
        for (int c : chosen_) {
            if (c == v || relation_.Conflict(v, c)) {
                return false;
            }
        }
        return true;
    }
    return chosenBelow_[static_cast<size_t>(v)] == 0 &&
           FenwickPrefix(relation_.Forest().Enter(v)) == 0;
}

void ExclusionSet::Add(int c) {
    chosen_.push_back(c);
    Mark(c, 1);
}

void ExclusionSet::RemoveLast() {
    Mark(chosen_.back(), -1);
    chosen_.pop_back();
}

void ExclusionSet::Clear() {
    while (!chosen_.empty()) {
        RemoveLast();
    }
}

void ExclusionSet::Mark(int c, int delta) {
    if (!relation_.Symmetric()) {
        return;
    }
    const ForestIndex& forest = relation_.Forest();
    for (int a = forest.Parent(c); a >= 0; a = forest.Parent(a)) {
        chosenBelow_[static_cast<size_t>(a)] += delta;
    }
    FenwickAdd(forest.Enter(c), delta);
    FenwickAdd(forest.Leave(c), -delta);
}

void ExclusionSet::FenwickAdd(int i, int delta) {
    for (auto k = static_cast<size_t>(i) + 1; k < fenwick_.size(); k += k & (~k + 1)) {
        fenwick_[k] += delta;
    }
}

int ExclusionSet::FenwickPrefix(int i) const {
    int total = 0;
    for (auto k = static_cast<size_t>(i) + 1; k > 0; k -= k & (~k + 1)) {
        total += fenwick_[k];
    }
    return total;
}

}  // namespace tarvex
