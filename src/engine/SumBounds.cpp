/*
 * Works out once how far sums of the sizes can be relied on, and prepares prefix sums for bounding
 * a search. The constructor settles on one of three cases: unbounded, which leaves the prefix sums
 * empty; exact, with a quantum; or rounded, with a margin. FirstReaching searches those prefix
 * sums and so needs the bounded case.
 */
#include "engine/SumBounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvex {

namespace {

// Sums stay far from overflow below this.
constexpr double kLargestSafeTotal = 1e300;

// The exponent of the lowest set bit of a finite non-zero double.
int LowestBitExponent(double v) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent);
    // For 6, frexp gives 0.75 and exponent 3; the mantissa 3 * 2^51 has 51 trailing zeros, so the
    // result is 3 - 53 + 51 = 1.
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    return exponent - 53 + std::countr_zero(mantissa);
}

}  // namespace

SumBounds::SumBounds(const std::vector<double>& sizes, double capacity) : capacity_(capacity) {
    double total = std::fabs(capacity);
    bool finite = std::isfinite(capacity);
    int lowest = std::numeric_limits<int>::max();
    const auto note = [&](double v) {
        if (v != 0.0 && std::isfinite(v)) {
            lowest = std::min(lowest, LowestBitExponent(v));
        }
    };
    note(capacity);
    for (double s : sizes) {
        finite = finite && std::isfinite(s);
        total += std::fabs(s);
        note(s);
    }
    bounded_ = finite && total < kLargestSafeTotal;
    if (!bounded_) {
        return;
    }
    // Sizes 0.5 and 3 with capacity 10 total 13.5, which is 27 units of 0.5. If all values are
    // zero there is no unit, and the quantum stays 1.
    exact_ = lowest == std::numeric_limits<int>::max() || std::ldexp(total, -lowest) <= 0x1p52;
    if (exact_ && lowest != std::numeric_limits<int>::max()) {
        quantum_ = std::ldexp(1.0, lowest);
    }
    if (!exact_) {
        // Far above the rounding error of any sum of these values taken in any order.
        const double n = static_cast<double>(sizes.size()) + 4.0;
        margin_ = 16.0 * n * std::numeric_limits<double>::epsilon() * total;
    }
    positive_.assign(sizes.size() + 1, 0.0);
    negative_.assign(sizes.size() + 1, 0.0);
    for (size_t i = 0; i < sizes.size(); ++i) {
        positive_[i + 1] = positive_[i] + std::max(sizes[i], 0.0);
        negative_[i + 1] = negative_[i] + std::min(sizes[i], 0.0);
    }
}

int SumBounds::FirstReaching(double x, int end) const {
    // Skipping the leading 0 makes index t the sum including t: sizes 2, -1, 3 give 2, 2, 5, so x
    // = 4 yields 2.
    const auto first = positive_.begin() + 1;
    const auto it = std::lower_bound(first, first + end, x);
    return static_cast<int>(it - first);
}

}  // namespace tarvex
