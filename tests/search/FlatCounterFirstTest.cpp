#include <gtest/gtest.h>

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
        const uint32_t all = (uint32_t{1} << n) - 1;
        const int64_t pivot = sumOf(static_cast<uint32_t>(rng()) & all);
        const auto width = static_cast<int64_t>(static_cast<double>(pivot) * c.width);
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

}  // namespace
}  // namespace tarvex
