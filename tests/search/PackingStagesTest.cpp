#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PackingChecks.h"
#include "search/BinCompletion.h"
#include "search/GreedyPacking.h"
#include "search/ItemTypes.h"
#include "search/PackingBounds.h"
#include "search/PatternLp.h"
#include "search/SwapFill.h"

// The stages on their own, against the brute force on random lists: every bound is at most the
// fewest bins, bin completion answers Found exactly for the counts that suffice and packs
// validly, and the linear programme's bound rises above L2 where L2 is known to fall short.
namespace tarvex::fewest::test {
namespace {

std::vector<int64_t> RandomSizes(std::mt19937_64& rng, int n, int64_t low, int64_t high) {
    std::uniform_int_distribution<int64_t> size(low, high);
    std::vector<int64_t> sizes;
    for (int i = 0; i < n; ++i) {
        sizes.push_back(size(rng));
    }
    return sizes;
}

SearchBudget Unlimited() {
    return SearchBudget({}, {});
}

TEST(PackingStagesTest, BoundsNeverExceedTheFewest) {
    for (int seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        const int64_t capacity = 100;
        const auto sizes = RandomSizes(rng, 4 + seed % 8, 1 + seed % 30, 95);
        const int optimum = BruteForceBins(sizes, capacity);
        EXPECT_LE(PackingBounds::Continuous(sizes, capacity), optimum);
        EXPECT_LE(PackingBounds::MartelloToth(sizes, capacity), optimum);
        EXPECT_GE(PackingBounds::MartelloToth(sizes, capacity),
                  PackingBounds::Continuous(sizes, capacity));
        auto budget = Unlimited();
        const auto types = ItemTypes::Of(sizes);
        PatternLp lp(types, capacity);
        EXPECT_LE(lp.Solve(types.count, optimum + 1, budget).lowerBound, optimum);
    }
}

TEST(PackingStagesTest, BoundsOfKnownLists) {
    struct Known {
        std::vector<int64_t> sizes;
        int64_t capacity;
        int64_t continuous;
        int64_t l2;
        int64_t lp;  // the rounded-up linear programme
    };
    const std::vector<Known> known = {
        {{}, 10, 0, 0, 0},
        {{0, 0}, 10, 1, 1, 1},
        {{6, 6, 6}, 10, 2, 3, 3},
        // Three above half and one of half: L2 sees that the half fits with none of them.
        {{51, 51, 51, 50}, 100, 3, 4, 4},
        // L2 says 4, five are needed, and the linear programme proves it.
        {{61, 57, 50, 47, 46, 45, 40, 28, 26}, 100, 4, 4, 5},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(::testing::PrintToString(k.sizes));
        EXPECT_EQ(PackingBounds::Continuous(k.sizes, k.capacity), k.continuous);
        EXPECT_EQ(PackingBounds::MartelloToth(k.sizes, k.capacity), k.l2);
        auto budget = Unlimited();
        const auto types = ItemTypes::Of(k.sizes);
        PatternLp lp(types, k.capacity);
        if (!k.sizes.empty()) {
            EXPECT_EQ(lp.Solve(types.count, 1000, budget).lowerBound, k.lp);
        }
    }
}

TEST(PackingStagesTest, BinCompletionDecidesEveryCount) {
    for (int seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        const int64_t capacity = 1000 + seed;
        const auto sizes = RandomSizes(rng, 5 + seed % 7, 100, 800);
        const int optimum = BruteForceBins(sizes, capacity);
        const auto types = ItemTypes::Of(sizes);
        for (int bins = optimum - 1; bins <= optimum + 1; ++bins) {
            auto budget = Unlimited();
            const auto fit = BinCompletion::Fit(types.size, types.count, capacity, bins, budget);
            if (bins < optimum) {
                EXPECT_EQ(fit.answer, BinCompletion::Answer::Impossible) << bins << " bins";
                continue;
            }
            ASSERT_EQ(fit.answer, BinCompletion::Answer::Found) << bins << " bins";
            EXPECT_LE(static_cast<int>(fit.countsPerBin.size()), bins);
            std::vector<int> used(types.Types(), 0);
            for (const auto& bin : fit.countsPerBin) {
                int64_t fill = 0;
                for (int t = 0; t < types.Types(); ++t) {
                    fill += bin[t] * types.size[t];
                    used[t] += bin[t];
                }
                EXPECT_LE(fill, capacity);
            }
            EXPECT_EQ(used, types.count);
        }
    }
}

TEST(PackingStagesTest, BinCompletionCutShortSaysStopped) {
    const std::vector<int64_t> sizes = {67, 61, 50, 49, 43, 41, 39, 39, 38, 28, 25};
    const auto types = ItemTypes::Of(sizes);
    auto budget = Unlimited();
    // Five bins are impossible, which takes more than one node to see.
    const auto fit = BinCompletion::Fit(types.size, types.count, 100, 5, budget, 1);
    EXPECT_EQ(fit.answer, BinCompletion::Answer::Stopped);
    auto again = Unlimited();
    EXPECT_EQ(BinCompletion::Fit(types.size, types.count, 100, 5, again).answer,
              BinCompletion::Answer::Impossible);
}

// 3,000 items of 30,000 to 120,000 into bins of a million, scaled to leave 30,000 bytes free in
// the bins the total needs: first-fit decreasing strands the smallest items in two more bins than
// that, the swap fill in one. Each item is used once and no bin overflows.
TEST(PackingStagesTest, SwapFillSavesABinOnTightLists) {
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        auto sizes = RandomSizes(rng, 3000, 30000, 120000);
        const int64_t capacity = 1'000'000;
        double total = 0;
        for (const int64_t s : sizes) {
            total += static_cast<double>(s);
        }
        const double factor = (std::ceil(total / capacity) * capacity - 30000) / total;
        for (int64_t& s : sizes) {
            s = static_cast<int64_t>(std::floor(static_cast<double>(s) * factor));
        }
        auto budget = Unlimited();
        const auto bins = SwapFill::Pack(sizes, capacity, budget);
        std::vector<int> used(sizes.size(), 0);
        for (const auto& bin : bins) {
            int64_t fill = 0;
            for (const int item : bin) {
                fill += sizes[item];
                ++used[item];
            }
            EXPECT_LE(fill, capacity);
        }
        EXPECT_EQ(std::count(used.begin(), used.end(), 1), static_cast<long>(sizes.size()));
        const auto ffd = GreedyPacking::FirstFitDecreasing(sizes, capacity);
        EXPECT_LT(bins.size(), ffd.size());
    }
}

}  // namespace
}  // namespace tarvex::fewest::test
