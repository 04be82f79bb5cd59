#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "PackingChecks.h"
#include "search/GreedyPacking.h"
#include "search/PackingBounds.h"

// Random forests and flat lists: the placement is always valid, the count never worse than
// first-fit decreasing over the whole folders or over the files, and, where a brute force can
// tell, the bound never above the fewest and the count at it.
namespace tarvex::fewest::test {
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
}  // namespace tarvex::fewest::test

namespace tarvex::fewest::test {
namespace {

// 300 folders of ten small files, scaled so that the discs the total needs are full to within
// 2,000 bytes together: whole folders of some 75,000 bytes leave more than that free, the files
// do not. The fewest discs need a few folders opened, not the 300 that packing the files alone
// would split.
FewestDiscs::Problem TightFolders(uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int64_t> size(3000, 12000);
    const int64_t capacity = 1'000'000;
    std::vector<int64_t> files(3000);
    double total = 0;
    for (auto& f : files) {
        f = size(rng);
        total += static_cast<double>(f);
    }
    const double discs = std::ceil(total / capacity);
    const double factor = (discs * capacity - 2000) / total;
    ForestBuilder b;
    std::vector<int> folders;
    for (int f = 0; f < 300; ++f) {
        folders.push_back(b.Folder(-1));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        b.File(folders[i / 10], static_cast<int64_t>(std::floor(files[i] * factor)));
    }
    return b.Build(capacity);
}

TEST(FewestDiscsOpeningTest, TightFoldersOpenOnlyAFew) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto problem = TightFolders(seed);
        const auto result = FewestDiscs::Solve(problem, {});
        ExpectValidPlacement(problem, result);
        EXPECT_TRUE(result.proven);
        EXPECT_EQ(result.count, PackingBounds::Continuous(FileSizes(problem), problem.capacity));
        EXPECT_LE(result.openedFolders.size(), 10u);
    }
}

}  // namespace
}  // namespace tarvex::fewest::test
