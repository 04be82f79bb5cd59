/*
 * Checks that the search over unrelated sizes names the very set that comes first in counter
 * order, the one whose bit mask is the smallest number, among those with a sum in a closed range.
 * Short lists are checked against plain counting through the masks; long ones against tables of
 * reachable sums, from which the first set is rebuilt from its highest member down. Both tests
 * draw sizes and range from a fixed seed, and both demand a definite verdict before they compare
 * members.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "search/FlatCounterFirst.h"
#include "search/ProgressGate.h"

namespace tarvex {
namespace {

struct FlatCase {
    const char* name;
    int64_t smallest;
    int64_t largest;
    double width;  // share of the pivot sum: 0 asks for one exact sum
};

const FlatCase kFlatCases[] = {
    {"FileSizesExactSums", 1000000000, 1000000000000, 0.0},
    {"FileSizesVeryNarrowRanges", 1000000000, 1000000000000, 1e-5},
    {"FileSizesNarrowRanges", 1000000000, 1000000000000, 1e-3},
    {"FileSizesWideRanges", 1000000000, 1000000000000, 0.3},
    {"SmallSizesExactSums", 1, 1000, 0.0},
    {"SmallSizesWideRanges", 1, 1000, 0.2},
};

class FlatCounterFirstCases : public ::testing::TestWithParam<FlatCase> {};

// Without relations, counter order is the order of the numbers whose bits are the members: the
// first such number with a sum in the range is the set the search must name.
TEST_P(FlatCounterFirstCases, NamesTheFirstSetInCounterOrder) {
    const FlatCase& c = GetParam();
    std::mt19937_64 rng(314);
    for (int round = 0; round < 60; ++round) {
        const int n = 10 + static_cast<int>(rng() % 9);
        std::vector<int64_t> weights;
        for (int k = 0; k < n; ++k) {
            weights.push_back(std::uniform_int_distribution<int64_t>(c.smallest, c.largest)(rng));
        }
        const auto sumOf = [&weights](uint32_t mask) {
            int64_t sum = 0;
            for (size_t k = 0; k < weights.size(); ++k) {
                sum += (mask >> k & 1U) != 0 ? weights[k] : 0;
            }
            return sum;
        };
        // n is at most 18, so the shift stays within 32 bits and counting through the masks stays
        // short.
        const uint32_t all = (uint32_t{1} << n) - 1;
        const int64_t pivot = sumOf(static_cast<uint32_t>(rng()) & all);
        const auto width = static_cast<int64_t>(static_cast<double>(pivot) * c.width);
        // The range starts at the pivot or half a width below it; every fifth round moves it up by
        // one, which at width 0 asks for a sum that may not exist. Pivot 1000 and width 200 give
        // [1000, 1200] or [900, 1100], or one higher in such a round.
        const int64_t lo = pivot - static_cast<int64_t>(rng() % 2) * width / 2 + (round % 5 == 0);
        const int64_t hi = lo + width;
        std::optional<uint32_t> first;
        for (uint32_t mask = 1; mask <= all; ++mask) {
            const int64_t s = sumOf(mask);
            if (s >= lo && s <= hi) {
                first = mask;
                break;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(n) + " sizes, [" +
                     std::to_string(lo) + ", " + std::to_string(hi) + "]");
        ProgressGate gate{SearchProgressCallback{}};
        FlatCounterFirst search(weights, gate);
        const SearchAnswer outcome = search.Run(lo, hi);
        ASSERT_NE(outcome.verdict, SearchAnswer::Verdict::Unknown);
        ASSERT_EQ(outcome.verdict == SearchAnswer::Verdict::Yes, first.has_value());
        uint32_t mask = 0;
        for (int k : outcome.members) {
            mask |= uint32_t{1} << k;
        }
        if (first) {
            EXPECT_EQ(mask, *first);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatCounterFirstCases, ::testing::ValuesIn(kFlatCases),
                         [](const ::testing::TestParamInfo<FlatCase>& param) {
                             return std::string(param.param.name);
                         });

// Lists too long to count through, with sums small enough to tell, for every prefix, which sums
// its sets make.
struct LongFlatCase {
    const char* name;
    int count;
    int64_t smallest;
    int64_t largest;
    bool nearTotal;  // the range a few sizes below the total, else at the sum of a random set
    int64_t width;
};

const LongFlatCase kLongFlatCases[] = {
    {"FewLeftOutExactSums", 200, 1, 500, true, 0},
    {"FewLeftOutNarrowRanges", 200, 1, 500, true, 3},
    {"FileSizesNearTheTotal", 48, 1000, 64000, true, 0},
    {"FileSizesNearTheTotalNarrowRanges", 48, 1000, 64000, true, 50},
    {"RandomSetsExactSums", 120, 1, 500, false, 0},
    {"RandomSetsWideRanges", 120, 1, 500, false, 400},
};

class LongFlatCounterFirstCases : public ::testing::TestWithParam<LongFlatCase> {};

// reach[t]: the sums, as bits, that the sets of the first t sizes make.
std::vector<std::vector<uint64_t>> PrefixSums(const std::vector<int64_t>& weights, int64_t total) {
    // One bit for each sum from 0 to total, so total must be at least the sum of all weights or
    // the largest sums would be lost; a total of 130 takes 3 words.
    const size_t words = static_cast<size_t>(total / 64 + 1);
    std::vector<std::vector<uint64_t>> reach(1, std::vector<uint64_t>(words, 0));
    reach[0][0] = 1;
    for (int64_t w : weights) {
        std::vector<uint64_t> next = reach.back();
        const auto whole = static_cast<size_t>(w / 64);
        const int bits = static_cast<int>(w % 64);
        // Taking a size shifts the previous row up by w bits and ORs it onto the row without it.
        // For w = 70, word i gets word i-1 shifted left by 6 and the top 6 bits of word i-2.
        // Reading from the previous row rather than from next keeps each size used at most once.
        for (size_t i = words; i-- > whole;) {
            const size_t from = i - whole;
            // Shifting a 64-bit word by 64 is undefined, so moves by whole words skip the carry.
            uint64_t moved = bits == 0 ? reach.back()[from] : reach.back()[from] << bits;
            if (bits != 0 && from > 0) {
                moved |= reach.back()[from - 1] >> (64 - bits);
            }
            next[i] |= moved;
        }
        reach.push_back(std::move(next));
    }
    return reach;
}

bool HoldsSumIn(const std::vector<uint64_t>& sums, int64_t lo, int64_t hi) {
    // The table has no bits for sums below 0 or past its end, so the range is cut to those that
    // exist; a range wholly below 0 gives false.
    for (int64_t s = std::max<int64_t>(lo, 0); s <= hi && s / 64 < std::ssize(sums); ++s) {
        if ((sums[static_cast<size_t>(s / 64)] >> (s % 64) & 1U) != 0) {
            return true;
        }
    }
    return false;
}

// The first set in counter order has the smallest highest member any set in the range can have;
// the rest is the same question below it. Sorted from the lowest member up.
std::optional<std::vector<int>> FirstByPrefixes(const std::vector<std::vector<uint64_t>>& reach,
                                                const std::vector<int64_t>& weights, int64_t lo,
                                                int64_t hi) {
    std::vector<int> members;
    int end = static_cast<int>(weights.size());
    // Once 0 lies in the range, the members so far are enough, and any further one would only make
    // the mask larger.
    while (!(lo <= 0 && hi >= 0)) {
        // The shortest prefix that reaches the range must use its last size, or a shorter one
        // would have done. For sizes 3, 5, 4 and [7, 8], prefix 2 reaches 8 and gives member 1;
        // the rest, [2, 3], gives member 0. The answer is {0, 1}, mask 3, ahead of {0, 2}, mask 5,
        // with sum 7.
        int t = 1;
        while (t <= end && !HoldsSumIn(reach[static_cast<size_t>(t)], lo, hi)) {
            ++t;
        }
        // This can only happen in the first pass: afterwards the prefix below the member just
        // taken is known to hold a matching rest.
        if (t > end) {
            return std::nullopt;
        }
        members.push_back(t - 1);
        lo -= weights[static_cast<size_t>(t - 1)];
        hi -= weights[static_cast<size_t>(t - 1)];
        end = t - 1;
    }
    std::reverse(members.begin(), members.end());
    return members;
}

// Near the total most positions must be taken, and whole runs of them are taken at once.
TEST_P(LongFlatCounterFirstCases, NamesTheFirstSetInCounterOrder) {
    const LongFlatCase& c = GetParam();
    std::mt19937_64 rng(2718);
    for (int round = 0; round < 40; ++round) {
        std::vector<int64_t> weights;
        int64_t total = 0;
        for (int k = 0; k < c.count; ++k) {
            weights.push_back(std::uniform_int_distribution<int64_t>(c.smallest, c.largest)(rng));
            total += weights.back();
        }
        int64_t lo = 0;
        if (c.nearTotal) {
            lo = total - std::uniform_int_distribution<int64_t>(0, 3 * c.largest)(rng);
        } else {
            for (int64_t w : weights) {
                lo += rng() % 2 == 0 ? w : 0;
            }
            lo += round % 5 == 0 ? 1 : 0;
        }
        // The start can fall to 0 or below, where the empty set would match; the clamp keeps that
        // out.
        lo = std::max<int64_t>(lo, 1);
        const int64_t hi = lo + c.width;
        SCOPED_TRACE("round " + std::to_string(round) + ": [" + std::to_string(lo) + ", " +
                     std::to_string(hi) + "] of " + std::to_string(total));
        const auto reach = PrefixSums(weights, total);
        const std::optional<std::vector<int>> first = FirstByPrefixes(reach, weights, lo, hi);
        ProgressGate gate{SearchProgressCallback{}};
        FlatCounterFirst search(weights, gate);
        const SearchAnswer outcome = search.Run(lo, hi);
        ASSERT_NE(outcome.verdict, SearchAnswer::Verdict::Unknown);
        ASSERT_EQ(outcome.verdict == SearchAnswer::Verdict::Yes, first.has_value());
        if (first) {
            // Comparing the lists rather than masks, which have no room for 200 positions, also
            // requires ascending order.
            EXPECT_EQ(outcome.members, *first);
            int64_t sum = 0;
            for (int k : outcome.members) {
                sum += weights[static_cast<size_t>(k)];
            }
            EXPECT_EQ(outcome.sum, sum);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongFlatCounterFirstCases, ::testing::ValuesIn(kLongFlatCases),
                         [](const ::testing::TestParamInfo<LongFlatCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tarvex
