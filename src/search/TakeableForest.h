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
// Rebuilt for every question in time linear in the candidates looked at; the buffers are kept.
class TakeableForest {
public:
    // weights: every candidate's size in units; relation and chosen describe the candidates.
    TakeableForest(const std::vector<int64_t>& weights, const CandidateRelation& relation);

    void Build(int before, const ExclusionSet& chosen, int64_t limit);

    int Count() const { return static_cast<int>(node_.size()); }
    // The candidate behind a node, and its weight; nodes are numbered in candidate order.
    int Candidate(int i) const { return node_[Index(i)]; }
    int64_t Weight(int i) const { return weight_[Index(i)]; }
    const ForestIndex& Forest() const { return forest_; }

    // The largest sum of nodes that exclude none of one another, with the sizes as large as
    // they come (the limit applies to each node, not to the sum).
    int64_t MaxSum() const { return maxSum_; }
    // Nodes making up MaxSum, or the largest sum within the subtrees of some roots.
    std::vector<int> MaxSumNodes() const;
    std::vector<int> MaxSumNodes(const std::vector<int>& roots) const;
    // The largest sum within a node's subtree.
    int64_t Best(int i) const { return best_[Index(i)]; }
    // The largest sum below a node: its children's subtrees together, with the node left out.
    int64_t BestBelow(int i) const;
    // Greatest common divisor of the weights, 0 without nodes.
    int64_t Divisor() const { return divisor_; }
    int64_t Total() const { return total_; }

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }
    int NearestTakeable(int v);
    bool Takeable(int v) const;
    void ComputeMaxSum();

    const std::vector<int64_t>& weights_;
    const CandidateRelation& relation_;
    const ExclusionSet* chosen_ = nullptr;
    int before_ = 0;
    int64_t limit_ = 0;

    std::vector<int> node_;
    std::vector<int64_t> weight_;
    ForestIndex forest_;
    std::vector<int64_t> best_;  // per node: largest sum within its subtree
    int64_t maxSum_ = 0;
    int64_t divisor_ = 0;
    int64_t total_ = 0;

    // Per candidate, valid where stamp_ equals the current stamp: its node number when takeable
    // (else -1), and its nearest takeable ancestor's node number (-1 when none).
    std::vector<unsigned> stamp_;
    std::vector<int> localOf_;
    std::vector<int> nearest_;
    unsigned current_ = 0;
    std::vector<int> walk_;
    std::vector<int> parent_;  // per node: its nearest takeable ancestor's node, while building
};

}  // namespace tarvex
