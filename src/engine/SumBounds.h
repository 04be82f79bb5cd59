#pragma once

#include <cstddef>
#include <vector>

namespace tarvex {

// Bounds on the sums a search can still reach, and how far they can be trusted. When every size
// and the capacity are whole multiples of one power of two and small enough, every sum is exact
// in double precision in any order, and the bounds are exact. Otherwise sums are rounded and the
// bounds carry a margin larger than any rounding difference, so that a branch is never left out
// because of rounding. With a value that is not finite (or so large that sums could overflow)
// nothing is bounded and the search tries every combination that it walks.
class SumBounds {
public:
    SumBounds(const std::vector<double>& sizes, double capacity);

    bool Bounded() const { return bounded_; }
    bool Exact() const { return exact_; }

    // Sums of the positive and of the negative sizes of candidates 0 to t - 1.
    double PositiveBefore(int t) const { return positive_[Index(t)]; }
    double NegativeBefore(int t) const { return negative_[Index(t)]; }

    // A sum above this leaves more than the capacity would let fit.
    double FitLimit() const { return capacity_ + margin_; }
    // A combination can leave as little free space as bestFree (or, when strictly, less) only
    // with a sum of at least this. Exact sums are whole multiples of the quantum.
    double Threshold(double bestFree, bool strictly) const {
        return exact_ ? (capacity_ - bestFree) + (strictly ? quantum_ : 0.0)
                      : (capacity_ - bestFree) - margin_;
    }
    double Margin() const { return margin_; }

    // The first candidate t < end for which the positive sizes up to t itself reach x; end when
    // there is none.
    int FirstReaching(double x, int end) const;

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    double capacity_;
    bool bounded_ = false;
    bool exact_ = false;
    double margin_ = 0.0;
    double quantum_ = 1.0;  // the lowest bit of all values, when sums are exact
    std::vector<double> positive_;
    std::vector<double> negative_;
};

}  // namespace tarvex
