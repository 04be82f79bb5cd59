/*
 * Computes lower bounds on the number of bins, from the total size alone or by also using that two
 * items above half the capacity never share a bin. The stronger bound sorts the sizes, builds
 * prefix sums and tries a threshold k at each distinct size up to half, keeping the largest
 * result.
 */
#include "PackingBounds.h"

#include <algorithm>

namespace tarvex::fewest {

namespace {

int64_t CeilDiv(int64_t a, int64_t b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

}  // namespace

int64_t PackingBounds::Continuous(const std::vector<int64_t>& sizes, int64_t capacity) {
    if (sizes.empty()) {
        return 0;
    }
    int64_t total = 0;
    for (const int64_t s : sizes) {
        total += s;
    }
    return std::max<int64_t>(1, CeilDiv(total, capacity));
}

int64_t PackingBounds::MartelloToth(std::vector<int64_t> sizes, int64_t capacity) {
    if (sizes.empty()) {
        return 0;
    }
    std::sort(sizes.begin(), sizes.end());
    const auto n = static_cast<int64_t>(sizes.size());
    std::vector<int64_t> prefix(sizes.size() + 1, 0);
    for (int64_t i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + sizes[i];
    }
    const auto sum = [&](int64_t from, int64_t to) { return prefix[to] - prefix[from]; };
    // First position of an item above half the capacity: 2s > C.
    const int64_t half = std::partition_point(sizes.begin(), sizes.end(),
                                              [&](int64_t s) { return 2 * s <= capacity; }) -
                         sizes.begin();
    int64_t best = Continuous(sizes, capacity);
    const auto bound = [&](int64_t k, int64_t firstSmall) {
        // N1: above C - K; N2: above C/2 up to C - K; N3: K up to C/2.
        const int64_t big =
            std::upper_bound(sizes.begin() + half, sizes.end(), capacity - k) - sizes.begin();
        const int64_t n2 = big - half;
        const int64_t freeInN2 = n2 * capacity - sum(half, big);
        const int64_t overflow = sum(firstSmall, half) - freeInN2;
        // Each item above half takes a bin; small items exceeding the room beside the middle group
        // need more. For {5, 5, 5, 7, 7}, capacity 10 and k = 5, that is 2 + 2 = 4, where the
        // total gives 3.
        return (n - half) + CeilDiv(overflow, capacity);
    };
    // Covers lists with no item up to half, which the loop skips: the bound is then n.
    best = std::max(best, bound(0, 0));
    for (int64_t i = 0; i < half; ++i) {
        if (i > 0 && sizes[i] == sizes[i - 1]) {
            continue;
        }
        best = std::max(best, bound(sizes[i], i));
    }
    return best;
}

}  // namespace tarvex::fewest
