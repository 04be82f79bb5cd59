#include "search/FewMembers.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tarvex {

std::optional<bool> FewMembers::Holds(int64_t lo, int64_t hi) {
    // Three weights up to hi then add up without overflow.
    if (lo <= 0 || hi > std::numeric_limits<int64_t>::max() / 4) {
        return std::nullopt;
    }
    if (lo > hi) {
        return false;
    }
    const int n = forest_.Count();
    if (n > kLargestCount || std::ssize(forest_.Forest().Roots()) != n) {
        return std::nullopt;
    }
    // The kMostMembers + 1 smallest weights, in one pass, before anything is sorted: where they
    // fit together, sets of more members may lie in the range.
    std::array<int64_t, kMostMembers + 1> smallest;
    smallest.fill(std::numeric_limits<int64_t>::max() / 4);
    for (int v = 0; v < n; ++v) {
        const int64_t w = forest_.Weight(v);
        if (w < smallest.back()) {
            auto at = std::upper_bound(smallest.begin(), smallest.end(), w);
            std::copy_backward(at, smallest.end() - 1, smallest.end());
            *at = w;
        }
    }
    int64_t together = 0;
    for (const int64_t w : smallest) {
        together += w;
    }
    if (together <= hi) {
        return std::nullopt;
    }
    sorted_.clear();
    for (int v = 0; v < n; ++v) {
        if (forest_.Weight(v) <= hi) {
            sorted_.push_back(forest_.Weight(v));
        }
    }
    std::sort(sorted_.begin(), sorted_.end());
    const auto one = std::lower_bound(sorted_.begin(), sorted_.end(), lo);
    if (one != sorted_.end() && *one <= hi) {
        return true;
    }
    if (PairIn(0, lo, hi)) {
        return true;
    }
    for (size_t i = 0; i + 2 < sorted_.size(); ++i) {
        const int64_t w = sorted_[i];
        if (w + sorted_[i + 1] + sorted_[i + 2] > hi) {
            break;
        }
        if (PairIn(i + 1, lo - w, hi - w)) {
            return true;
        }
    }
    return false;
}

// Whether two of the sorted weights from `from` on add up to a sum in [lo, hi]: a pair above hi
// rules out its larger weight with every smaller one left, a pair below lo its smaller weight
// with every larger one left, so one sweep from both ends meets every pair there can be.
bool FewMembers::PairIn(size_t from, int64_t lo, int64_t hi) const {
    if (sorted_.size() < from + 2) {
        return false;
    }
    size_t j = from;
    size_t k = sorted_.size() - 1;
    while (j < k) {
        const int64_t sum = sorted_[j] + sorted_[k];
        if (sum > hi) {
            --k;
        } else if (sum < lo) {
            ++j;
        } else {
            return true;
        }
    }
    return false;
}

}  // namespace tarvex
