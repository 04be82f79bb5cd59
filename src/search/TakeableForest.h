#pragma once

#include <cstdint>
#include <vector>

#include "search/ExclusionSet.h"
#include "search/ForestIndex.h"

namespace tarvex {

// The candidates that one question of the search may still use, as a forest of their own: those
// before a position, not excluded by the chosen ones, with a size above 0 and at most a limit.
// A candidate's parent here is its nearest such ancestor, since the others between can never be
// taken and so no longer separate anything. Sizes are whole units of the problem's step.
// Made for every question, in time linear in the candidates looked at or in those cut off; the
// buffers are kept. Where every group comes before its contents and exclusion is plain ancestry
// (every tree the engine hands over), one walk down the prefix settles each candidate from its
// parent alone, the largest sums come from one walk back, and the index of the forest is laid out
// only when a layer asks for it: many questions end at the bounds, which need neither. The
// builder's next question is mostly about a shorter prefix, with the candidates chosen since beyond
// it and a lower limit: that forest is the last one with its last nodes cut off, which costs what
// is cut.
class TakeableForest {
public:
    // weights: every candidate's size in units; relation and chosen describe the candidates.
    TakeableForest(const std::vector<int64_t>& weights, const CandidateRelation& relation);

    void Build(int before, const ExclusionSet& chosen, int64_t limit);

    int Count() const { return static_cast<int>(node_.size()); }
    // The candidate behind a node, and its weight; nodes are numbered in candidate order.
    int Candidate(int i) const { return node_[Index(i)]; }
    int64_t Weight(int i) const { return weight_[Index(i)]; }
    // Laid out on the first call after a build.
    const ForestIndex& Forest() const {
        if (!indexed_) {
            forest_.Assign(parent_);
            indexed_ = true;
        }
        return forest_;
    }
    // The nodes without a takeable ancestor, in increasing order: Forest().Roots() without the
    // layout.
    const std::vector<int>& Roots() const { return roots_; }

    // The largest sum of nodes that exclude none of one another, with the sizes as large as
    // they come (the limit applies to each node, not to the sum).
    int64_t MaxSum() const { return maxSum_; }
    // Nodes making up MaxSum, or the largest sum within the subtrees of some roots.
    std::vector<int> MaxSumNodes() const;
    std::vector<int> MaxSumNodes(const std::vector<int>& roots) const;
    // The largest sum within a node's subtree.
    int64_t Best(int i) const { return best_[Index(i)]; }
    // The largest sum below a node: its children's subtrees together, with the node left out.
    int64_t BestBelow(int i) const { return below_[Index(i)]; }
    // Greatest common divisor of the weights, 0 without nodes.
    int64_t Divisor() const { return divisor_; }
    int64_t Total() const { return total_; }

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }
    bool Cut(int before, const ExclusionSet& chosen, int64_t limit);
    bool Takes(int candidate, size_t count) const;
    void DropLast();
    void BuildDownwards(int before, const ExclusionSet& chosen, int64_t limit);
    void BuildAnyOrder();
    void AddNode(int v);
    void AddParent(int parent);
    int NearestTakeable(int v);
    bool Takeable(int v) const;
    void ComputeMaxSumDownwards();
    void ComputeMaxSumAnyOrder();

    const std::vector<int64_t>& weights_;
    const CandidateRelation& relation_;
    const ExclusionSet* chosen_ = nullptr;
    int before_ = 0;
    int64_t limit_ = 0;

    // Every candidate's parent comes before it and the relation is plain ancestry.
    bool downwards_ = false;

    std::vector<int> node_;
    std::vector<int64_t> weight_;
    std::vector<int> parent_;  // per node: its nearest takeable ancestor's node, -1 when none
    std::vector<int> roots_;
    mutable ForestIndex forest_;
    mutable bool indexed_ = false;
    std::vector<int64_t> best_;      // per node: largest sum within its subtree
    std::vector<int64_t> below_;     // per node: its children's best together
    std::vector<int64_t> divisors_;  // per node: the divisor of the nodes up to it
    int64_t heaviest_ = 0;           // no node weighs more
    // The chosen set of the last build where the forest can be cut, else no state.
    ExclusionSet::State chosenState_;
    int64_t maxSum_ = 0;
    int64_t divisor_ = 0;
    int64_t total_ = 0;

    // Walking down, per candidate before the prefix's end of the last walk: the node number of the
    // nearest takeable candidate at or above it (-1 when none), and whether a chosen one lies at or
    // above.
    std::vector<int> upNode_;
    std::vector<unsigned char> chosenAbove_;

    // In any order, per candidate, valid where stamp_ equals the current stamp: its node number
    // when takeable (else -1), and its nearest takeable ancestor's node number (-1 when none).
    std::vector<unsigned> stamp_;
    std::vector<int> localOf_;
    std::vector<int> nearest_;
    unsigned current_ = 0;
    std::vector<int> walk_;
};

}  // namespace tarvex
