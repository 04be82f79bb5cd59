#include "search/TakeableForest.h"

#include <algorithm>
#include <numeric>

namespace tarvex {

namespace {

bool ParentsComeFirst(const ForestIndex& forest) {
    for (int v = 0; v < forest.Count(); ++v) {
        if (forest.Parent(v) >= v) {
            return false;
        }
    }
    return true;
}

}  // namespace

TakeableForest::TakeableForest(const std::vector<int64_t>& weights,
                               const CandidateRelation& relation)
    : weights_(weights),
      relation_(relation),
      downwards_(relation.Symmetric() && ParentsComeFirst(relation.Forest())) {
    if (downwards_) {
        upNode_.assign(weights.size(), -1);
        chosenAbove_.assign(weights.size(), 0);
    } else {
        stamp_.assign(weights.size(), 0);
        localOf_.assign(weights.size(), -1);
        nearest_.assign(weights.size(), -1);
    }
}

bool TakeableForest::Takeable(int v) const {
    const int64_t w = weights_[Index(v)];
    return v < before_ && w > 0 && w <= limit_ && chosen_->Allows(v);
}

void TakeableForest::Build(int before, const ExclusionSet& chosen, int64_t limit) {
    if (downwards_ && Cut(before, chosen, limit)) {
        return;
    }
    chosen_ = &chosen;
    before_ = before;
    limit_ = limit;
    node_.clear();
    weight_.clear();
    parent_.clear();
    roots_.clear();
    divisors_.clear();
    divisor_ = 0;
    total_ = 0;
    heaviest_ = 0;
    indexed_ = false;
    chosenState_ = {};
    if (downwards_) {
        BuildDownwards(before, chosen, limit);
        ComputeMaxSumDownwards();
        chosenState_ = chosen.Now();
    } else {
        BuildAnyOrder();
        ComputeMaxSumAnyOrder();
    }
}

// The forest of the last build less its nodes from `before` on is this question's forest when
// no node is lost otherwise: the candidates chosen since lie beyond the prefix (so that what
// they exclude below them does too) and no node lies above one of them, and no node weighs more
// than the new limit. Numbers of the nodes kept stay as they were; the largest sums change only
// on the paths from the nodes cut off to their roots. False, with nothing changed, otherwise.
bool TakeableForest::Cut(int before, const ExclusionSet& chosen, int64_t limit) {
    if (!chosen.GrewFrom(chosenState_) || before > before_ || limit > limit_ || heaviest_ > limit) {
        return false;
    }
    const auto count =
        static_cast<size_t>(std::lower_bound(node_.begin(), node_.end(), before) - node_.begin());
    const ForestIndex& tree = relation_.Forest();
    const std::vector<int>& all = chosen.Chosen();
    for (size_t k = chosenState_.count; k < all.size(); ++k) {
        if (all[k] < before) {
            return false;
        }
        for (int a = tree.Parent(all[k]); a >= 0; a = tree.Parent(a)) {
            if (a < before && Takes(a, count)) {
                return false;
            }
        }
    }
    while (node_.size() > count) {
        DropLast();
    }
    divisor_ = count == 0 ? 0 : divisors_.back();
    chosen_ = &chosen;
    before_ = before;
    limit_ = limit;
    indexed_ = false;
    chosenState_ = chosen.Now();
    return true;
}

// Whether a candidate before the prefix is one of the first `count` nodes. The walk of the last
// full build named the node at or above each candidate, and cutting keeps the numbers.
bool TakeableForest::Takes(int candidate, size_t count) const {
    const int at = upNode_[Index(candidate)];
    return at >= 0 && Index(at) < count && node_[Index(at)] == candidate;
}

// The last node has no children left, since children come after their parents.
void TakeableForest::DropLast() {
    const size_t last = node_.size() - 1;
    const int64_t best = best_[last];
    total_ -= weight_[last];
    int at = parent_[last];
    node_.pop_back();
    weight_.pop_back();
    parent_.pop_back();
    best_.pop_back();
    below_.pop_back();
    divisors_.pop_back();
    if (at < 0) {
        roots_.pop_back();
        maxSum_ -= best;
        return;
    }
    below_[Index(at)] -= best;
    while (true) {
        const auto i = Index(at);
        const int64_t now = std::max(weight_[i], below_[i]);
        const int64_t change = now - best_[i];
        if (change == 0) {
            return;
        }
        best_[i] = now;
        at = parent_[i];
        if (at < 0) {
            maxSum_ += change;
            return;
        }
        below_[Index(at)] += change;
    }
}

void TakeableForest::AddNode(int v) {
    const int64_t w = weights_[Index(v)];
    node_.push_back(v);
    weight_.push_back(w);
    // Once the divisor is 1 it stays 1, and std::gcd still takes a step per bit.
    if (divisor_ != 1) {
        divisor_ = std::gcd(divisor_, w);
    }
    divisors_.push_back(divisor_);
    total_ += w;
    heaviest_ = std::max(heaviest_, w);
}

void TakeableForest::AddParent(int parent) {
    if (parent < 0) {
        roots_.push_back(static_cast<int>(parent_.size()));
    }
    parent_.push_back(parent);
}

// A candidate's parent was settled before it, so what lies above it is known from the parent:
// whether a chosen candidate excludes it from above, and the nearest takeable ancestor. A chosen
// candidate below it lies after it and is counted by the exclusion set.
void TakeableForest::BuildDownwards(int before, const ExclusionSet& chosen, int64_t limit) {
    const ForestIndex& tree = relation_.Forest();
    for (int v = 0; v < before; ++v) {
        const auto i = Index(v);
        const int p = tree.Parent(v);
        const bool above = chosen.IsChosen(v) || (p >= 0 && chosenAbove_[Index(p)] != 0);
        const int up = p >= 0 ? upNode_[Index(p)] : -1;
        chosenAbove_[i] = above ? 1 : 0;
        const int64_t w = weights_[i];
        if (above || w <= 0 || w > limit || chosen.ChosenBelow(v)) {
            upNode_[i] = up;
            continue;
        }
        upNode_[i] = static_cast<int>(node_.size());
        AddNode(v);
        AddParent(up);
    }
}

void TakeableForest::BuildAnyOrder() {
    if (++current_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        current_ = 1;
    }
    for (int v = 0; v < before_; ++v) {
        if (!Takeable(v)) {
            continue;
        }
        stamp_[Index(v)] = current_;
        localOf_[Index(v)] = static_cast<int>(node_.size());
        nearest_[Index(v)] = -2;  // not known yet
        AddNode(v);
    }
    for (int v : node_) {
        AddParent(NearestTakeable(relation_.Forest().Parent(v)));
    }
}

// The node number of v when takeable, else of its nearest takeable ancestor; -1 when none. Each
// candidate met is settled once per build, so chains are walked once.
int TakeableForest::NearestTakeable(int v) {
    walk_.clear();
    int answer = -1;
    for (int at = v; at >= 0; at = relation_.Forest().Parent(at)) {
        const auto i = Index(at);
        if (stamp_[i] == current_) {
            answer = localOf_[i] >= 0 ? localOf_[i] : nearest_[i];
            break;
        }
        walk_.push_back(at);
    }
    for (int at : walk_) {
        stamp_[Index(at)] = current_;
        localOf_[Index(at)] = -1;
        nearest_[Index(at)] = answer;
    }
    return answer;
}

// Children have larger numbers than their parents, so one walk back settles every subtree.
void TakeableForest::ComputeMaxSumDownwards() {
    const size_t m = node_.size();
    best_.resize(m);
    below_.assign(m, 0);
    maxSum_ = 0;
    for (size_t i = m; i-- > 0;) {
        const int64_t best = std::max(weight_[i], below_[i]);
        best_[i] = best;
        const int p = parent_[i];
        if (p >= 0) {
            below_[Index(p)] += best;
        } else {
            maxSum_ += best;
        }
    }
}

void TakeableForest::ComputeMaxSumAnyOrder() {
    const ForestIndex& forest = Forest();
    const int m = Count();
    best_.assign(node_.size(), 0);
    below_.assign(node_.size(), 0);
    maxSum_ = 0;
    for (int i = m; i-- > 0;) {
        const int v = forest.AtPreorder(i);
        int64_t below = 0;
        for (const int* c = forest.ChildrenBegin(v); c != forest.ChildrenEnd(v); ++c) {
            below += best_[Index(*c)];
        }
        below_[Index(v)] = below;
        best_[Index(v)] = std::max(weight_[Index(v)], below);
    }
    for (int r : roots_) {
        maxSum_ += best_[Index(r)];
    }
}

std::vector<int> TakeableForest::MaxSumNodes() const {
    return MaxSumNodes(roots_);
}

std::vector<int> TakeableForest::MaxSumNodes(const std::vector<int>& roots) const {
    const ForestIndex& forest = Forest();
    std::vector<int> taken;
    std::vector<int> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        if (best_[Index(v)] == weight_[Index(v)]) {
            taken.push_back(v);
            continue;
        }
        for (const int* c = forest.ChildrenEnd(v); c != forest.ChildrenBegin(v);) {
            stack.push_back(*--c);
        }
    }
    return taken;
}

}  // namespace tarvex
