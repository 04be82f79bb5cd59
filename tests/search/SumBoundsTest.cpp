/*
 * Checks sum limits computed from a list of sizes and a capacity: the largest sum that fits, and
 * the smallest that leaves less free space than the best so far, or as little when ties count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "search/SumBounds.h"

namespace tarvex {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(SumBounds, FindsTheSumsThatCanDoBetter) {
    struct Case {
        const char* what;
        std::vector<double> sizes;
        double capacity;
        double bestFree;
        bool strictly;
        bool exact;
        double fitLimit;
        double threshold;
    };
    // In the even case, 9 - 2 = 7 must be exceeded and sums are even, so the threshold is 8; the
    // fit limit likewise drops from 9 to 8.
    const Case cases[] = {
        {"whole sizes", {3, 5, 9}, 10, 4, true, true, 10, 7},
        {"or equal", {3, 5, 9}, 10, 4, false, true, 10, 6},
        {"even sizes step by two", {2, 4, 6}, 9, 2, true, true, 8, 8},
        {"a fractional capacity", {2, 4, 6}, 7.5, 1.5, true, true, 6, 8},
        {"a capacity of a third", {1, 1, 1}, 1.0 / 3, 1.0 / 3, false, true, 0, 0},
        {"quarters", {0.25, 0.75}, 1, 0, false, true, 1, 1},
        {"nothing can do better", {1, 2}, 100, 1, true, true, 100, kInfinity},
        {"everything does", {1, 2}, -100, 1e9, true, true, -100, -kInfinity},
        {"tenths are rounded", {0.1, 0.2}, 0.3, 0.1, true, false, 0.3, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SumBounds bounds(c.sizes, c.capacity);
        ASSERT_TRUE(bounds.Bounded());
        EXPECT_EQ(bounds.Exact(), c.exact);
        if (c.exact) {
            EXPECT_EQ(bounds.FitLimit(), c.fitLimit);
            EXPECT_EQ(bounds.Threshold(c.bestFree, c.strictly), c.threshold);
        } else {
            // Rounded bounds only ever err on the generous side.
            EXPECT_GE(bounds.FitLimit(), c.fitLimit);
            // A threshold at or above 0.2 could rule out a sum that really does better; the next
            // check keeps the slack under 1e-9.
            EXPECT_LT(bounds.Threshold(c.bestFree, c.strictly), c.threshold);
            EXPECT_GT(bounds.Threshold(c.bestFree, c.strictly), c.threshold - 1e-9);
        }
    }
}

TEST(SumBounds, BoundsNothingBeyondTheFiniteRange) {
    EXPECT_FALSE(SumBounds({1, kInfinity}, 5).Bounded());
    EXPECT_FALSE(SumBounds({1, 2}, std::nan("")).Bounded());
    // Each size is finite, but their total overflows a double.
    EXPECT_FALSE(SumBounds({1e308, 1e308}, 5).Bounded());
    EXPECT_TRUE(SumBounds({}, 5).Bounded());
}

}  // namespace
}  // namespace tarvex
