#pragma once

#include <cstddef>
#include <vector>

namespace tarvex {

// Bounds on the sums a search can still reach, and how far they can be trusted. When every size
// is a whole multiple of one power of two and all of them together are small enough, every sum of
// sizes is exact in double precision in any order; sums then move in steps of the sizes' greatest
// common divisor, and the sum a combination needs is found exactly, even when the capacity
// itself is a fraction. Otherwise sums are rounded and the bounds carry a margin larger than any
// rounding difference, so that a branch is never left out because of rounding. With a value that
// is not finite (or so large that sums could overflow) nothing is bounded and the search tries
// every combination that it walks.
class SumBounds {
public:
    SumBounds(const std::vector<double>& sizes, double capacity);

    bool Bounded() const { return bounded_; }
    bool Exact() const { return exact_; }

    // Sums of the positive and of the negative sizes of candidates 0 to t - 1.
    double PositiveBefore(int t) const { return positive_[Index(t)]; }
    double NegativeBefore(int t) const { return negative_[Index(t)]; }

    // A sum above this leaves more than the capacity would let fit.
    double FitLimit() const { return fitLimit_; }
    // A combination can leave as little free space as bestFree (or, when strictly, less) only
    // with a sum of at least this: infinite when no sum can, minus infinity when every sum does.
    double Threshold(double bestFree, bool strictly) const;
    double Margin() const { return margin_; }
    // With exact sums: every sum, the fit limit and every threshold are whole multiples of this.
    double Step() const { return step_; }

    // The first candidate t < end for which the positive sizes up to t itself reach x; end when
    // there is none.
    int FirstReaching(double x, int end) const;

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }
    double LargestSumAtMost(double limit) const;

    double capacity_;
    bool bounded_ = false;
    bool exact_ = false;
    double margin_ = 0.0;
    double step_ = 1.0;        // every exact sum is a whole multiple of this
    double sizesTotal_ = 0.0;  // sum of the absolute sizes
    double fitLimit_ = 0.0;
    std::vector<double> positive_;
    std::vector<double> negative_;
};

}  // namespace tarvex
