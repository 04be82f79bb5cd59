#include "search/SumBounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "base/DoubleBits.h"

namespace tarvex {

namespace {

// Sums stay far from overflow below this.
constexpr double kLargestSafeTotal = 1e300;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

SumBounds::SumBounds(const std::vector<double>& sizes, double capacity) : capacity_(capacity) {
    bool finite = std::isfinite(capacity);
    int lowest = std::numeric_limits<int>::max();
    for (double s : sizes) {
        finite = finite && std::isfinite(s);
        sizesTotal_ += std::fabs(s);
        if (s != 0.0 && std::isfinite(s)) {
            lowest = std::min(lowest, LowestBitExponent(s));
        }
    }
    const double total = sizesTotal_ + std::fabs(capacity);
    bounded_ = finite && total < kLargestSafeTotal;
    if (!bounded_) {
        return;
    }
    exact_ =
        lowest == std::numeric_limits<int>::max() || std::ldexp(sizesTotal_, -lowest) <= 0x1p52;
    if (exact_) {
        uint64_t divisor = 0;
        for (double s : sizes) {
            if (s != 0.0) {
                divisor =
                    std::gcd(divisor, static_cast<uint64_t>(std::ldexp(std::fabs(s), -lowest)));
            }
            if (divisor == 1) {
                break;  // and so it stays
            }
        }
        step_ = divisor == 0 ? 1.0 : std::ldexp(static_cast<double>(divisor), lowest);
        fitLimit_ = LargestSumAtMost(capacity);
    } else {
        // Far above the rounding error of any sum of these values taken in any order.
        const double n = static_cast<double>(sizes.size()) + 4.0;
        margin_ = 16.0 * n * std::numeric_limits<double>::epsilon() * total;
        fitLimit_ = capacity + margin_;
    }
    positive_.assign(sizes.size() + 1, 0.0);
    negative_.assign(sizes.size() + 1, 0.0);
    for (size_t i = 0; i < sizes.size(); ++i) {
        positive_[i + 1] = positive_[i] + std::max(sizes[i], 0.0);
        negative_[i + 1] = negative_[i] + std::min(sizes[i], 0.0);
    }
}

// The largest whole multiple of the step that is at most the limit; the limit itself when it
// lies beyond every sum.
double SumBounds::LargestSumAtMost(double limit) const {
    if (std::fabs(limit) > sizesTotal_ + step_) {
        return limit;
    }
    double k = std::floor(limit / step_);
    while ((k + 1) * step_ <= limit) {
        ++k;
    }
    while (k * step_ > limit) {
        --k;
    }
    return k * step_;
}

double SumBounds::Threshold(double bestFree, bool strictly) const {
    if (!exact_) {
        return (capacity_ - bestFree) - margin_;
    }
    // The free space a sum leaves falls as the sum grows, so the sums that leave little enough
    // begin at one multiple of the step, found by halving between the smallest and largest sum.
    const auto enough = [&](double k) {
        const double free = capacity_ - k * step_;
        return strictly ? free < bestFree : free <= bestFree;
    };
    double below = std::floor(-sizesTotal_ / step_) - 1;
    double above = std::ceil(sizesTotal_ / step_) + 1;
    if (!enough(above)) {
        return kInfinity;
    }
    if (enough(below)) {
        return -kInfinity;
    }
    while (above - below > 1) {
        const double middle = std::floor((below + above) / 2);
        (enough(middle) ? above : below) = middle;
    }
    return above * step_;
}

int SumBounds::FirstReaching(double x, int end) const {
    const auto first = positive_.begin() + 1;
    const auto it = std::lower_bound(first, first + end, x);
    return static_cast<int>(it - first);
}

}  // namespace tarvex
