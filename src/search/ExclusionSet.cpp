/*
 * Decides whether a candidate may join the chosen ones from its place in the forest relative to
 * theirs. Add, RemoveLast and Clear go through Mark, which keeps the tables in step with the
 * chosen list, and Allows reads them back. Without a symmetric relation those tables stay empty
 * and Allows compares v with the chosen candidates one by one.
 */
#include "search/ExclusionSet.h"

#include <atomic>
#include <cstddef>

namespace tarvex {

namespace {
// Up to this depth a walk up the forest costs less than the prefix sum of a Fenwick tree.
constexpr int kShallowDepth = 24;
}  // namespace

ExclusionSet::ExclusionSet(const CandidateRelation& relation) : relation_(relation) {
    if (relation.Symmetric()) {
        const ForestIndex& forest = relation.Forest();
        const auto n = static_cast<size_t>(forest.Count());
        chosenBelow_.assign(n, 0);
        shallow_ = Shallow(forest);
        isChosen_.assign(n, 0);
        if (!shallow_) {
            // Slots count from 1, so n + 2 leaves room for the closing mark of a subtree that ends
            // at preorder position n.
            fenwick_.assign(n + 2, 0);
        }
    }
}

// generation_ is not copied: its default initialiser draws a new number, so a State taken from the
// original does not match the copy.
ExclusionSet::ExclusionSet(const ExclusionSet& other)
    : relation_(other.relation_),
      chosen_(other.chosen_),
      chosenBelow_(other.chosenBelow_),
      shallow_(other.shallow_),
      isChosen_(other.isChosen_),
      fenwick_(other.fenwick_) {}

uint64_t ExclusionSet::NewGeneration() {
    // The first number drawn is 1, which keeps 0 free for "no state".
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Parents come before their children in preorder, so one pass gives every depth.
bool ExclusionSet::Shallow(const ForestIndex& forest) const {
    std::vector<int> depth(static_cast<size_t>(forest.Count()), 0);
    for (int i = 0; i < forest.Count(); ++i) {
        const int v = forest.AtPreorder(i);
        const int parent = forest.Parent(v);
        if (parent >= 0) {
            const int d = depth[static_cast<size_t>(parent)] + 1;
            // Roots have depth 0, so depth 24 still passes and 25 ends the pass.
            if (d > kShallowDepth) {
                return false;
            }
            depth[static_cast<size_t>(v)] = d;
        }
    }
    return true;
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
    return chosenBelow_[static_cast<size_t>(v)] == 0 && !ChosenAtOrAbove(v);
}

bool ExclusionSet::ChosenAtOrAbove(int v) const {
    if (!shallow_) {
        // Subtrees closed before v cancel out, which leaves the chosen ones that contain v.
        return FenwickPrefix(relation_.Forest().Enter(v)) != 0;
    }
    const ForestIndex& forest = relation_.Forest();
    for (int a = v; a >= 0; a = forest.Parent(a)) {
        if (isChosen_[static_cast<size_t>(a)] != 0) {
            return true;
        }
    }
    return false;
}

void ExclusionSet::Add(int c) {
    chosen_.push_back(c);
    Mark(c, 1);
}

void ExclusionSet::RemoveLast() {
    // Mark needs the candidate, so it runs before the pop; the set must not be empty.
    Mark(chosen_.back(), -1);
    chosen_.pop_back();
    generation_ = NewGeneration();
}

void ExclusionSet::Clear() {
    // Nothing is taken back from an empty set, so its earlier states stay valid.
    if (chosen_.empty()) {
        return;
    }
    while (!chosen_.empty()) {
        Mark(chosen_.back(), -1);
        chosen_.pop_back();
    }
    generation_ = NewGeneration();
}

void ExclusionSet::Mark(int c, int delta) {
    if (!relation_.Symmetric()) {
        return;
    }
    const ForestIndex& forest = relation_.Forest();
    // Starting at the parent keeps c out of its own count.
    for (int a = forest.Parent(c); a >= 0; a = forest.Parent(a)) {
        chosenBelow_[static_cast<size_t>(a)] += delta;
    }
    isChosen_[static_cast<size_t>(c)] += delta;
    if (shallow_) {
        return;
    }
    FenwickAdd(forest.Enter(c), delta);
    FenwickAdd(forest.Leave(c), -delta);
}

void ExclusionSet::FenwickAdd(int i, int delta) {
    // The step is the lowest set bit of k: an add at slot 6 goes on to 8, a prefix from 6 reads 6,
    // then 4.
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
