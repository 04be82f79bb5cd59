/*
 * Runs the disc-packing solver on a fixed table of small problems and compares its answer with an
 * exhaustive count. Each table entry holds a function that builds its problem, so both
 * parameterized tests make a fresh one when they run. The first test uses default limits and
 * expects the exact optimum, a proof and no needless opening of folders. The second takes away the
 * exact stage's time and expects only that bound and count enclose the optimum. Both take the
 * optimum from the single file sizes, ignoring folders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "PackingChecks.h"

// Small forests and flat lists whose fewest discs a brute force finds: the method reaches the
// fewest, its bound never exceeds it, it says "proven" exactly when the bound meets the count, and
// it opens a folder that fits on a disc only when the whole folders need more discs than the files.
namespace tarvex::fewest::test {
namespace {

// The name becomes part of the gtest name of each case, so it must be unique and hold only
// letters, digits and underscores.
struct OptimumCase {
    std::string name;
    std::function<FewestDiscs::Problem()> make;
};

FewestDiscs::Problem Flat(std::vector<int64_t> sizes, int64_t capacity) {
    ForestBuilder b;
    for (const int64_t s : sizes) {
        b.File(-1, s);
    }
    return b.Build(capacity);
}

const std::vector<OptimumCase>& Cases() {
    static const std::vector<OptimumCase> cases = {
        {"empty", [] { return Flat({}, 100); }},
        {"one_file", [] { return Flat({40}, 100); }},
        {"weightless_files",
         [] {
             return Flat({0, 0, 0}, 100);
         }},
        {"exact_pairs",
         [] {
             return Flat({60, 40, 70, 30, 50, 50}, 100);
         }},
        // First-fit decreasing takes 5 bins; 4 are enough.
        {"ffd_one_too_many",
         [] {
             return Flat({68, 56, 44, 39, 38, 35, 32, 25, 24, 24}, 100);
         }},
        {"ffd_one_too_many_12",
         [] {
             return Flat({60, 55, 51, 49, 46, 41, 40, 38, 30, 26, 26, 21}, 100);
         }},
        // L2 says 4; 5 are needed, which only the exact stage proves.
        {"l2_one_short",
         [] {
             // These sizes add up to exactly 400, so four discs would all have to be full; but 61
             // needs 39 more, and 28 and 26 are too small alone and too large together, while the
             // others are 40 or more.
             return Flat({61, 57, 50, 47, 46, 45, 40, 28, 26}, 100);
         }},
        {"l2_one_short_11",
         [] {
             return Flat({67, 61, 50, 49, 43, 41, 39, 39, 38, 28, 25}, 100);
         }},
        {"file_larger_than_disc",
         [] {
             return Flat({150, 60, 50, 40}, 100);
         }},
        {"byte_sizes",
         [] {
             // The first two exceed the capacity by one byte and must not share a disc, while
             // 2,350,000,000 twice fills one exactly. The capacity itself does not fit in 32 bits.
             return Flat({2'900'000'001, 1'800'000'000, 2'350'000'000, 2'350'000'000, 4'100'000'000,
                          600'000'000, 1'999'999'999},
                         4'700'000'000);
         }},
        {"folders_fit_whole",
         [] {
             ForestBuilder b;
             const int a = b.Folder(-1);
             b.File(a, 30);
             b.File(a, 30);
             const int c = b.Folder(-1);
             b.File(c, 40);
             b.File(c, 35);
             b.File(-1, 65);
             b.File(-1, 25);
             return b.Build(100);
         }},
        {"nested_folders_fit_whole",
         [] {
             ForestBuilder b;
             const int top = b.Folder(-1, 1);
             const int inner = b.Folder(top, 1);
             b.File(inner, 20);
             b.File(inner, 20);
             b.File(top, 30);
             const int other = b.Folder(-1);
             b.File(other, 50);
             b.File(other, 48);
             b.File(-1, 27);
             return b.Build(100);
         }},
        // Two folders of 60 and two files of 40: whole, three discs; opened, two.
        {"opening_saves_a_disc",
         [] {
             // Each folder totals 60, so beside loose files of 70 no two whole items fit together
             // and four discs are needed. Opening one folder gives 70+30, 70+30 and 60: three
             // discs, the least for a total of 260.
             ForestBuilder b;
             for (int f = 0; f < 2; ++f) {
                 const int folder = b.Folder(-1);
                 b.File(folder, 30);
                 b.File(folder, 30);
             }
             b.File(-1, 70);
             b.File(-1, 70);
             return b.Build(100);
         }},
        {"folder_larger_than_disc",
         [] {
             ForestBuilder b;
             const int big = b.Folder(-1, 2);
             const int half = b.Folder(big);
             b.File(half, 45);
             b.File(half, 45);
             b.File(big, 60);
             b.File(big, 35);
             b.File(-1, 10);
             return b.Build(100);
         }},
        {"deep_chain",
         [] {
             ForestBuilder b;
             int parent = -1;
             for (int depth = 0; depth < 6; ++depth) {
                 // Each folder goes inside the previous one, so the outermost holds 6 * 18 = 108
                 // and cannot stay whole, while the next one in holds 90 and can.
                 parent = b.Folder(parent);
                 b.File(parent, 18);
             }
             b.File(-1, 90);
             return b.Build(100);
         }},
        {"unplaceable_inside_folder",
         [] {
             ForestBuilder b;
             const int f = b.Folder(-1);
             b.File(f, 120);
             b.File(f, 50);
             b.File(f, 50);
             b.File(-1, 50);
             return b.Build(100);
         }},
    };
    return cases;
}

class FewestDiscsOptimumTest : public ::testing::TestWithParam<OptimumCase> {};

TEST_P(FewestDiscsOptimumTest, ReachesAndProvesTheFewest) {
    const auto problem = GetParam().make();
    const auto result = FewestDiscs::Solve(problem, {});
    ExpectValidPlacement(problem, result);
    const int optimum = BruteForceBins(FileSizes(problem), problem.capacity);
    EXPECT_LE(result.lowerBound, optimum);
    EXPECT_EQ(result.count, optimum);
    EXPECT_TRUE(result.proven);
    EXPECT_EQ(result.stop, FewestDiscs::Stop::Finished);

    // Folders that fit are opened only when keeping them whole costs a disc.
    auto forced = FoldersLargerThanDisc(problem);
    auto opened = result.openedFolders;
    std::sort(opened.begin(), opened.end());
    const int whole = BruteForceBins(WholeFolderSizes(problem), problem.capacity);
    if (whole == optimum) {
        // When whole folders already reach the optimum, the opened ones must be exactly those no
        // disc can hold. The vectors are compared in order, which is why opened is sorted and
        // forced has to come back ascending.
        EXPECT_EQ(opened, forced);
    } else {
        EXPECT_GT(opened.size(), forced.size());
    }
}

TEST_P(FewestDiscsOptimumTest, WithoutTheExactStageTheGapIsHonest) {
    const auto problem = GetParam().make();
    FewestDiscs::Limits limits;
    // With no time for the exact stage the optimum may be missed, so neither equality nor a proof
    // is asked for here.
    limits.exactSeconds = 0.0;
    const auto result = FewestDiscs::Solve(problem, limits);
    ExpectValidPlacement(problem, result);
    const int optimum = BruteForceBins(FileSizes(problem), problem.capacity);
    EXPECT_LE(result.lowerBound, optimum);
    EXPECT_GE(result.count, optimum);
}

INSTANTIATE_TEST_SUITE_P(Cases, FewestDiscsOptimumTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OptimumCase>& param) {
                             return param.param.name;
                         });

}  // namespace
}  // namespace tarvex::fewest::test
