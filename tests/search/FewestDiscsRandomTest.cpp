#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PackingChecks.h"
#include "search/GreedyPacking.h"

// Random forests and flat lists: the placement is always valid, the count never worse than
// first-fit decreasing over the whole folders or over the files, and, where a brute force can
// tell, the bound never above the fewest and the count at it.
namespace tarvex::search::test {
namespace {

struct RandomFamily {
    std::string name;
    int files;
    int folders;
    int64_t low;
    int64_t high;
    int64_t capacity;
    int seeds;
    bool bruteForce;
};

class FewestDiscsRandomTest : public ::testing::TestWithParam<RandomFamily> {};

TEST_P(FewestDiscsRandomTest, ValidAndNeverWorseThanFirstFitDecreasing) {
    const auto& family = GetParam();
    for (int seed = 1; seed <= family.seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        const auto problem = RandomForest(rng, family.files, family.folders, family.low,
                                          family.high, family.capacity);
        const auto result = FewestDiscs::Solve(problem, {});
        ExpectValidPlacement(problem, result);
        const auto whole =
            GreedyPacking::FirstFitDecreasing(WholeFolderSizes(problem), problem.capacity);
        const auto files = GreedyPacking::FirstFitDecreasing(FileSizes(problem), problem.capacity);
        EXPECT_LE(result.count, static_cast<int64_t>(whole.size()));
        EXPECT_LE(result.count, static_cast<int64_t>(files.size()));
        if (family.bruteForce) {
            const int optimum = BruteForceBins(FileSizes(problem), problem.capacity);
            EXPECT_LE(result.lowerBound, optimum);
            EXPECT_EQ(result.count, optimum);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, FewestDiscsRandomTest,
    ::testing::Values(
        RandomFamily{"flat_small", 10, 0, 10, 70, 100, 200, true},
        RandomFamily{"tree_small", 10, 4, 5, 60, 100, 200, true},
        RandomFamily{"tree_bytes", 11, 5, 300'000'000, 2'600'000'000, 4'700'000'000, 100, true},
        RandomFamily{"flat_video", 80, 0, 500'000'000, 4'400'000'000, 4'700'000'000, 20, false},
        RandomFamily{"tree_video", 80, 12, 200'000'000, 4'400'000'000, 4'700'000'000, 20, false},
        RandomFamily{"tree_many_small", 400, 40, 1, 200'000'000, 4'700'000'000, 10, false}),
    [](const ::testing::TestParamInfo<RandomFamily>& param) { return param.param.name; });

}  // namespace
}  // namespace tarvex::search::test
