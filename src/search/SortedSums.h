#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace tarvex {

// Sorted lists of the sums that sets of sizes can make.
namespace sortedsums {

// out: every value of `sums` and every value plus w up to cap, in order and each once. `sums`
// is in order, without repeats and not above cap, and is not `out`.
inline void MergeShifted(const std::vector<int64_t>& sums, int64_t w, int64_t cap,
                         std::vector<int64_t>& out) {
    const size_t na = sums.size();
    const auto nb =
        static_cast<size_t>(std::upper_bound(sums.begin(), sums.end(), cap - w) - sums.begin());
    out.resize(na + nb);
    const int64_t* a = sums.data();
    int64_t* o = out.data();
    size_t i = 0;
    size_t j = 0;
    size_t k = 0;
    int64_t last = std::numeric_limits<int64_t>::min();
    const auto put = [&](int64_t v) {
        o[k] = v;
        k += v != last ? 1 : 0;
        last = v;
    };
    while (i < na && j < nb) {
        const int64_t x = a[i];
        const int64_t y = a[j] + w;
        const bool shifted = y < x;
        i += shifted ? 0 : 1;
        j += shifted ? 1 : 0;
        put(shifted ? y : x);
    }
    for (; i < na; ++i) {
        put(a[i]);
    }
    for (; j < nb; ++j) {
        put(a[j] + w);
    }
    out.resize(k);
}

}  // namespace sortedsums

}  // namespace tarvex
