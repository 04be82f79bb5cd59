#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "search/FourListMeet.h"
#include "search/ProgressGate.h"

namespace tarvex {
namespace {

using Sums = FourListMeet::Sums;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 10;
#else
constexpr int kRounds = 80;
#endif

struct MeetCase {
    const char* name;
    size_t longest;   // sums per list, at most
    int64_t largest;  // sums up to this
    double width;     // share of the pivot that a range spans: 0 asks for one exact total
    bool any;         // the first total found will do
};

const MeetCase kMeetCases[] = {
    {"ExactTotals", 40, 1000000, 0.0, false},
    {"ExactTotalsAny", 40, 1000000, 0.0, true},
    {"NarrowRanges", 400, 1000000000, 1e-4, false},
    {"WideRanges", 400, 1000000000, 0.3, false},
    {"WideRangesAny", 400, 1000000000, 0.3, true},
    {"ManyBlocksExactTotals", 700, 1000000000000, 0.0, false},
    {"DenseSmallSums", 30, 300, 0.0, false},
    {"OneSumEach", 1, 100, 0.0, false},
};

Sums RandomList(std::mt19937_64& rng, size_t longest, int64_t largest) {
    const size_t n = 1 + rng() % longest;
    Sums sums{0};
    for (size_t k = 1; k < n; ++k) {
        sums.push_back(std::uniform_int_distribution<int64_t>(0, largest)(rng));
    }
    std::sort(sums.begin(), sums.end());
    sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
    return sums;
}

class FourListMeetCases : public ::testing::TestWithParam<MeetCase> {};

// Every total of one sum from each list, against the sweep (lists long enough for many blocks
// of pair sums): the largest in range, or with `any`
// one in range, and the shares behind it are sums of their lists that add up to it. Without
// one in range, the largest total up to hi is the one below.
TEST_P(FourListMeetCases, FindsTheLargestTotalInRange) {
    const MeetCase& c = GetParam();
    std::mt19937_64 rng(1618);
    for (int round = 0; round < kRounds; ++round) {
        const std::array<Sums, 4> lists{
            RandomList(rng, c.longest, c.largest), RandomList(rng, c.longest, c.largest),
            RandomList(rng, c.longest, c.largest), RandomList(rng, c.longest, c.largest)};
        // All pair sums of each side, sorted: for each sum of the first side, the largest of
        // the second that keeps the total within hi.
        const auto pairs = [](const Sums& x, const Sums& y) {
            Sums out;
            for (int64_t a : x) {
                for (int64_t b : y) {
                    out.push_back(a + b);
                }
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        const Sums first = pairs(lists[0], lists[1]);
        const Sums second = pairs(lists[2], lists[3]);
        const int64_t pivot = first[rng() % first.size()] + second[rng() % second.size()] +
                              static_cast<int64_t>(rng() % 3) - 1;
        const auto width = static_cast<int64_t>(static_cast<double>(pivot) * c.width);
        const int64_t lo = pivot - width / 2;
        const int64_t hi = lo + width;
        int64_t best = -1;
        int64_t below = -1;
        for (int64_t a : first) {
            const auto it = std::upper_bound(second.begin(), second.end(), hi - a);
            if (it == second.begin()) {
                continue;
            }
            const int64_t t = a + *std::prev(it);
            best = t >= lo ? std::max(best, t) : best;
            below = std::max(below, t);
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", [" + std::to_string(lo) + ", " +
                     std::to_string(hi) + "]");
        ProgressGate gate{SearchProgressCallback{}};
        // Every other round, with the largest total below the range as well.
        const bool withBelow = round % 2 == 0;
        const FourListMeet::Outcome met =
            FourListMeet::LargestIn({&lists[0], &lists[1], &lists[2], &lists[3]}, lo, hi, c.any,
                                    withBelow, int64_t{1} << 40, gate);
        ASSERT_TRUE(met.complete);
        ASSERT_EQ(met.sum >= 0, best >= 0);
        if (best < 0) {
            EXPECT_EQ(met.below, withBelow ? below : -1);
            int64_t shared = 0;
            for (size_t i = 0; i < 4 && met.below >= 0; ++i) {
                EXPECT_TRUE(
                    std::binary_search(lists[i].begin(), lists[i].end(), met.belowShares[i]));
                shared += met.belowShares[i];
            }
            EXPECT_EQ(shared, std::max<int64_t>(met.below, 0));
            continue;
        }
        if (c.any) {
            EXPECT_GE(met.sum, lo);
            EXPECT_LE(met.sum, hi);
        } else {
            EXPECT_EQ(met.sum, best);
        }
        int64_t shared = 0;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(std::binary_search(lists[i].begin(), lists[i].end(), met.shares[i]));
            shared += met.shares[i];
        }
        EXPECT_EQ(shared, met.sum);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FourListMeetCases, ::testing::ValuesIn(kMeetCases),
                         [](const ::testing::TestParamInfo<MeetCase>& param) {
                             return std::string(param.param.name);
                         });

// A budget too small for the pairs leaves the answer unknown, never wrong.
TEST(FourListMeet, GivesUpWhenThePairsOutgrowTheBudget) {
    std::mt19937_64 rng(7);
    const std::array<Sums, 4> lists{RandomList(rng, 300, 1000000), RandomList(rng, 300, 1000000),
                                    RandomList(rng, 300, 1000000), RandomList(rng, 300, 1000000)};
    int64_t middle = 0;
    for (const Sums& list : lists) {
        middle += list[list.size() / 2];
    }
    ProgressGate gate{SearchProgressCallback{}};
    const FourListMeet::Outcome met = FourListMeet::LargestIn(
        {&lists[0], &lists[1], &lists[2], &lists[3]}, middle, middle, false, false, 1000, gate);
    EXPECT_FALSE(met.complete);
}

}  // namespace
}  // namespace tarvex
