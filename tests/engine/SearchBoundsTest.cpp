/*
 * Checks PersistentSumTree against sums added up entry by entry, and SumBounds and FittingMass
 * against tables of fixed results. The tests share no state: each builds its own input, two of the
 * FittingMass tests from SmallTree. The random entries come from a fixed seed, so a failing round
 * comes back on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/FittingMass.h"
#include "engine/PersistentSumTree.h"
#include "engine/SumBounds.h"

namespace tarvex {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(PersistentSumTree, AnswersEveryVersionLikeAPlainSum) {
    std::mt19937_64 rng(11);
    for (int round = 0; round < 20; ++round) {
        // Versions may be 0, which leaves version 0 alone; the draws below take the remainder by
        // versions + 1 and so never divide by zero.
        const int keys = 1 + static_cast<int>(rng() % 40);
        const int versions = static_cast<int>(rng() % 30);
        std::vector<PersistentSumTree::Entry> entries;
        for (int i = 0; i < 60; ++i) {
            entries.push_back({static_cast<int>(rng() % static_cast<uint64_t>(versions + 1)),
                               static_cast<int>(rng() % static_cast<uint64_t>(keys)),
                               static_cast<double>(rng() % 100)});
        }
        // The weights are whole and 60 of them stay below 6000, so sums are exact in whatever
        // order the tree adds, and ASSERT_EQ may compare them directly.
        const PersistentSumTree tree(entries, keys, versions);
        for (int v = 0; v <= versions; ++v) {
            // From equal to keys lies past the last key and must give 0.
            for (int from = 0; from <= keys; ++from) {
                double expected = 0.0;
                for (const auto& e : entries) {
                    if (e.version <= v && e.key >= from) {
                        expected += e.weight;
                    }
                }
                ASSERT_EQ(tree.SumFrom(v, from), expected) << "version " << v << " from " << from;
            }
        }
    }
}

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
    // A sum s leaves capacity - s free. In the first row 10 - s < 4 asks for s > 6, so 7 on a grid
    // of whole numbers; "or equal" lets 6 in. Even sizes sum to even numbers: of capacity 9 only 8
    // can be filled, and 9 - s < 2 gives 8 as well. With sizes 1 and 2 no sum passes 99, hence
    // infinity.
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
            EXPECT_LT(bounds.Threshold(c.bestFree, c.strictly), c.threshold);
            // Keeps the generous side narrow: a threshold of minus infinity would pass the check
            // above.
            EXPECT_GT(bounds.Threshold(c.bestFree, c.strictly), c.threshold - 1e-9);
        }
    }
}

TEST(SumBounds, BoundsNothingBeyondTheFiniteRange) {
    EXPECT_FALSE(SumBounds({1, kInfinity}, 5).Bounded());
    EXPECT_FALSE(SumBounds({1, 2}, std::nan("")).Bounded());
    // Each size is finite here, but their sum overflows to infinity.
    EXPECT_FALSE(SumBounds({1e308, 1e308}, 5).Bounded());
    EXPECT_TRUE(SumBounds({}, 5).Bounded());
}

// Root files a (4) and b (6); group G (10) holding c (3) and d (7). In this order a combination
// holds G or some of its children, never both.
SearchProblem SmallTree() {
    SearchProblem p;
    p.sizes = {4, 6, 10, 3, 7};
    p.parent = {-1, -1, -1, 2, 2};
    // Entries are candidate indexes: c and d name G, index 2, which comes before them. As no group
    // follows its children, ancestorsAfter stays empty.
    p.ownersBefore = {{}, {}, {}, {2}, {2}};
    p.ancestorsAfter = {{}, {}, {}, {}, {}};
    return p;
}

TEST(FittingMass, CountsAGroupInsteadOfItsChildrenWhenItFits) {
    const FittingMass mass(SmallTree(), 0.0);
    ASSERT_TRUE(mass.Nested());
    struct Case {
        int t;
        double room;
        double bound;
    };
    const Case cases[] = {
        {5, 100, 20},  // a, b and G
        {5, 9, 20},    // G does not fit, so c and d count: a, b, c, d
        {5, 6, 13},    // a, b, c
        {4, 100, 20},  // a, b and G, which covers c
        {2, 100, 10},  // a and b
        {0, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("t " + std::to_string(c.t) + ", room " + std::to_string(c.room));
        EXPECT_EQ(mass.Below(c.t, c.room), c.bound);
    }
}

TEST(FittingMass, CountsEveryCandidateWhenAGroupIsSmallerThanItsChildren) {
    SearchProblem p = SmallTree();
    p.sizes[2] = 9;
    const FittingMass mass(p, 0.0);
    EXPECT_FALSE(mass.Nested());
    // With G at 9, below the 10 of c and d, nothing stands in for anything else: 4 + 6 + 9 + 3 + 7
    // = 29.
    EXPECT_EQ(mass.Below(5, 100), 29.0);
}

TEST(FittingMass, LetsNegativeSizesMakeRoom) {
    SearchProblem p;
    p.sizes = {-5, 8, 3};
    p.parent = {-1, -1, -1};
    p.ownersBefore = {{}, {}, {}};
    p.ancestorsAfter = {{}, {}, {}};
    const FittingMass mass(p, 0.0);
    // The -5 widens the room from 4 to 9, so 8 and 3 both count; from 2 it becomes 7, and only 3
    // does.
    EXPECT_EQ(mass.Below(3, 4), 11.0);
    EXPECT_EQ(mass.Below(3, 2), 3.0);
}

}  // namespace
}  // namespace tarvex
