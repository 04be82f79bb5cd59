#include "search/TakeableForest.h"

#include <numeric>

namespace tarvex {

TakeableForest::TakeableForest(const std::vector<int64_t>& weights,
                               const CandidateRelation& relation)
    : weights_(weights),
      relation_(relation),
      stamp_(weights.size(), 0),
      localOf_(weights.size(), -1),
      nearest_(weights.size(), -1) {}

bool TakeableForest::Takeable(int v) const {
    const int64_t w = weights_[Index(v)];
    return v < before_ && w > 0 && w <= limit_ && chosen_->Allows(v);
}

void TakeableForest::Build(int before, const ExclusionSet& chosen, int64_t limit) {
    chosen_ = &chosen;
    before_ = before;
    limit_ = limit;
    if (++current_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        current_ = 1;
    }
    node_.clear();
    weight_.clear();
    divisor_ = 0;
    total_ = 0;
    for (int v = 0; v < before; ++v) {
        if (!Takeable(v)) {
            continue;
        }
        stamp_[Index(v)] = current_;
        localOf_[Index(v)] = static_cast<int>(node_.size());
        nearest_[Index(v)] = -2;  // not known yet
        node_.push_back(v);
        weight_.push_back(weights_[Index(v)]);
        // Once the divisor is 1 it stays 1, and std::gcd still takes a step per bit.
        if (divisor_ != 1) {
            divisor_ = std::gcd(divisor_, weights_[Index(v)]);
        }
        total_ += weights_[Index(v)];
    }
    parent_.resize(node_.size());
    for (size_t i = 0; i < node_.size(); ++i) {
        parent_[i] = NearestTakeable(relation_.Forest().Parent(node_[i]));
    }
    forest_.Assign(parent_);
    ComputeMaxSum();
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

void TakeableForest::ComputeMaxSum() {
    const int m = Count();
    best_.assign(node_.size(), 0);
    maxSum_ = 0;
    for (int i = m; i-- > 0;) {
        const int v = forest_.AtPreorder(i);
        best_[Index(v)] = std::max(weight_[Index(v)], BestBelow(v));
    }
    for (int r : forest_.Roots()) {
        maxSum_ += best_[Index(r)];
    }
}

std::vector<int> TakeableForest::MaxSumNodes() const {
    return MaxSumNodes(forest_.Roots());
}

std::vector<int> TakeableForest::MaxSumNodes(const std::vector<int>& roots) const {
    std::vector<int> taken;
    std::vector<int> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        if (best_[Index(v)] == weight_[Index(v)]) {
            taken.push_back(v);
            continue;
        }
        for (const int* c = forest_.ChildrenEnd(v); c != forest_.ChildrenBegin(v);) {
            stack.push_back(*--c);
        }
    }
    return taken;
}

int64_t TakeableForest::BestBelow(int i) const {
    int64_t below = 0;
    for (const int* c = forest_.ChildrenBegin(i); c != forest_.ChildrenEnd(i); ++c) {
        below += Best(*c);
    }
    return below;
}

}  // namespace tarvex
