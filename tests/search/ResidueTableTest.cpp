#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "search/ProgressGate.h"
#include "search/ResidueTable.h"

namespace tarvex {
namespace {

// Sizes q d + r with q in [1, spread]: one modulus and one remainder for all, as the table needs.
struct ResidueCase {
    const char* name;
    int64_t modulus;
    int64_t remainder;
    int64_t spread;
    double width;  // share of the pivot sum that a range spans: 0 asks for one exact sum
};

const ResidueCase kResidueCases[] = {
    {"PrimeModulusRemainderOne", 1000003, 1, 31, 0.0},
    {"PrimeModulusNarrowRanges", 1000003, 1, 31, 1e-5},
    {"PrimeModulusWideRanges", 1000003, 1, 31, 0.2},
    {"LargeRemainder", 1000, 999, 7, 0.0},
    {"RemainderZeroIsTheDivisor", 4096, 0, 60, 0.0},
    {"RemainderZeroWideRanges", 4096, 0, 60, 0.1},
    {"EqualSizes", 77, 0, 1, 0.0},
};

class ResidueTableCases : public ::testing::TestWithParam<ResidueCase> {};

// Without relations, counter order is the order of the numbers whose bits are the members: the
// first such number with a sum in the range is the set the table must name, and the largest sum
// in the range the one it must give.
TEST_P(ResidueTableCases, NamesTheFirstSetInCounterOrder) {
    const ResidueCase& c = GetParam();
    std::mt19937_64 rng(4711);
    for (int round = 0; round < 60; ++round) {
        const int n = 1 + static_cast<int>(rng() % 14);
        std::vector<int64_t> weights;
        for (int k = 0; k < n; ++k) {
            const int64_t q = std::uniform_int_distribution<int64_t>(1, c.spread)(rng);
            weights.push_back(q * c.modulus + c.remainder);
        }
        const auto sumOf = [&weights](uint32_t mask) {
            int64_t sum = 0;
            for (size_t k = 0; k < weights.size(); ++k) {
                sum += (mask >> k & 1U) != 0 ? weights[k] : 0;
            }
            return sum;
        };
        const uint32_t all = (uint32_t{1} << n) - 1;
        const int64_t total = sumOf(all);
        const int64_t pivot = sumOf(static_cast<uint32_t>(rng()) & all);
        const auto width = static_cast<int64_t>(static_cast<double>(pivot) * c.width);
        const int64_t lo = std::max<int64_t>(
            pivot - static_cast<int64_t>(rng() % 2) * width / 2 + (round % 5 == 0), 1);
        const int64_t hi = lo + width;
        std::optional<uint32_t> first;
        std::optional<int64_t> largest;
        for (uint32_t mask = 1; mask <= all; ++mask) {
            const int64_t s = sumOf(mask);
            if (s >= lo && s <= hi) {
                first = first.value_or(mask);
                largest = std::max(largest.value_or(s), s);
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(n) + " sizes, [" +
                     std::to_string(lo) + ", " + std::to_string(hi) + "]");
        ProgressGate gate{SearchProgressCallback{}};
        ResidueTable table(weights, gate);
        // Prepared for every sum there is, or only for those up to the range.
        ASSERT_TRUE(table.Prepare(round % 2 == 0 ? total : hi));
        const SearchAnswer outcome = table.FirstIn(lo, hi);
        ASSERT_EQ(outcome.verdict == SearchAnswer::Verdict::Yes, first.has_value());
        const SearchAnswer most = table.Largest(lo, hi);
        ASSERT_EQ(most.verdict == SearchAnswer::Verdict::Yes, largest.has_value());
        if (first) {
            uint32_t mask = 0;
            for (int k : outcome.members) {
                mask |= uint32_t{1} << k;
            }
            EXPECT_EQ(mask, *first);
            EXPECT_EQ(outcome.sum, sumOf(mask));
            EXPECT_EQ(most.sum, *largest);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResidueTableCases, ::testing::ValuesIn(kResidueCases),
                         [](const ::testing::TestParamInfo<ResidueCase>& param) {
                             return std::string(param.param.name);
                         });

// Sizes that share no large modulus make a table too large to build, and it says so.
TEST(ResidueTable, RefusesSizesWithoutACommonModulus) {
    const std::vector<int64_t> weights{1000000007, 1000000009, 999999937, 1000000021};
    ProgressGate gate{SearchProgressCallback{}};
    ResidueTable table(weights, gate);
    EXPECT_FALSE(table.Prepare(3000000000));
}

}  // namespace
}  // namespace tarvex
