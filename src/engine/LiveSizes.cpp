/*
 * Keeps a tree whose leaves each summarise up to eight neighbouring positions by their smallest
 * size and greatest common divisor in whole units, so that the root answers for all candidates in
 * play. The constructor picks the unit and decides whether sums are exact; when they are not, no
 * tree is built and later updates return at once. Removed and Restored adjust the positive total
 * by themselves but read the list again for the tree, so the list must have changed before they
 * are called.
 */
#include "engine/LiveSizes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "base/DoubleBits.h"

namespace tarvex {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

LiveSizes::LiveSizes(const std::vector<double>& sizes, const LiveList& live)
    : sizes_(sizes), live_(live) {
    int lowest = std::numeric_limits<int>::max();
    double total = 0.0;
    for (double s : sizes) {
        if (!std::isfinite(s)) {
            return;
        }
        total += std::fabs(s);
        if (s != 0.0) {
            lowest = std::min(lowest, LowestBitExponent(s));
        }
    }
    // Without a non-zero size there is no lowest bit, and exponent 0 serves as the unit.
    lowest_ = lowest == std::numeric_limits<int>::max() ? 0 : lowest;
    // Below 2^52 units every partial sum is exact, so the total itself is.
    exact_ = std::isfinite(total) && std::ldexp(total, -lowest_) <= 0x1p52;
    if (!exact_) {
        return;
    }
    const int n = static_cast<int>(sizes.size());
    blocks_ = static_cast<size_t>((n + kBlock - 1) / kBlock);
    // Infinity and 0 are neutral for the minimum and the divisor, so a block with nobody in play
    // does not affect its neighbours.
    tree_.assign(2 * blocks_, Node{kInfinity, 0});
    for (int p = 0; p < n; ++p) {
        if (live_.Contains(p)) {
            Node& leaf = tree_[blocks_ + static_cast<size_t>(p / kBlock)];
            leaf = Join(leaf, Node{sizes[static_cast<size_t>(p)], Units(p)});
            if (sizes[static_cast<size_t>(p)] > 0.0) {
                positiveUnits_ += static_cast<int64_t>(Units(p));
            }
        }
    }
    // Children have higher indices than their parent, so going downwards finds both ready. With a
    // single block the root is the leaf itself and nothing is joined.
    for (size_t v = blocks_; v-- > 1;) {
        tree_[v] = Join(tree_[2 * v], tree_[2 * v + 1]);
    }
}

LiveSizes::Node LiveSizes::Join(const Node& a, const Node& b) {
    // A divisor of 1 stays 1, and most of the tree soon holds it.
    const uint64_t divisor = a.divisor == 1 || b.divisor == 1 ? 1 : std::gcd(a.divisor, b.divisor);
    return {std::min(a.smallest, b.smallest), divisor};
}

uint64_t LiveSizes::Units(int position) const {
    return static_cast<uint64_t>(
        std::ldexp(std::fabs(sizes_[static_cast<size_t>(position)]), -lowest_));
}

void LiveSizes::Removed(int position) {
    if (!exact_) {
        return;
    }
    if (sizes_[static_cast<size_t>(position)] > 0.0) {
        positiveUnits_ -= static_cast<int64_t>(Units(position));
    }
    Refresh(position);
}

void LiveSizes::Restored(int position) {
    if (!exact_) {
        return;
    }
    if (sizes_[static_cast<size_t>(position)] > 0.0) {
        positiveUnits_ += static_cast<int64_t>(Units(position));
    }
    Refresh(position);
}

// The block of the position anew from the list, then the path above it.
void LiveSizes::Refresh(int position) {
    // A minimum or a divisor cannot be undone when a size leaves, so the whole block is joined
    // again: position 19 rescans 16 to 23.
    const int first = position / kBlock * kBlock;
    const int end = std::min(first + kBlock, static_cast<int>(sizes_.size()));
    Node block{kInfinity, 0};
    for (int p = first; p < end; ++p) {
        if (live_.Contains(p)) {
            block = Join(block, Node{sizes_[static_cast<size_t>(p)], Units(p)});
        }
    }
    size_t v = blocks_ + static_cast<size_t>(position / kBlock);
    tree_[v] = block;
    for (v /= 2; v >= 1; v /= 2) {
        tree_[v] = Join(tree_[2 * v], tree_[2 * v + 1]);
    }
}

double LiveSizes::Smallest() const {
    return tree_.size() > 1 ? tree_[1].smallest : tree_.empty() ? kInfinity : tree_[0].smallest;
}

double LiveSizes::Step() const {
    const uint64_t divisor = tree_.size() > 1 ? tree_[1].divisor
                             : tree_.empty()  ? 0
                                              : tree_[0].divisor;
    // Sizes 1.5 and 4.5 have the unit 0.5 and count as 3 and 9 units, so the divisor 3 gives a
    // step of 1.5.
    return std::ldexp(static_cast<double>(divisor), lowest_);
}

double LiveSizes::PositiveTotal() const {
    return std::ldexp(static_cast<double>(positiveUnits_), lowest_);
}

}  // namespace tarvex
