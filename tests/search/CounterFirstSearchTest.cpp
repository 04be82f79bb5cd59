#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ForestShapes.h"
#include "search/AntichainDecision.h"
#include "search/CandidateRelation.h"
#include "search/CounterFirstSearch.h"
#include "search/ProgressGate.h"
#include "search/SearchAnswer.h"
#include "search/SearchProblem.h"

namespace tarvex {
namespace {

using test::Antichains;
using test::Instance;
using test::kShapes;
using test::MakeInstance;
using test::Shape;
using test::ShapeName;
using test::SumOf;

class CounterFirstSearchShapes : public ::testing::TestWithParam<Shape> {};

// The builder's set is the first in counter order (highest members compared first) among all
// sets with a sum in the range.
TEST_P(CounterFirstSearchShapes, BuildsTheFirstSetInCounterOrder) {
    const Shape& shape = GetParam();
    std::mt19937_64 rng(7);
    for (int round = 0; round < 30; ++round) {
        const Instance inst = MakeInstance(rng, shape);
        const SearchProblem& p = inst.problem;
        const CandidateRelation relation(p);
        ProgressGate gate{SearchProgressCallback{}};
        AntichainDecision decision(inst.weights, relation, gate);
        CounterFirstSearch builder(inst.weights, relation, decision, gate);
        std::vector<uint32_t> antichains = Antichains(p);
        std::sort(antichains.begin(), antichains.end());
        const int64_t pivot = SumOf(inst.weights, antichains[rng() % antichains.size()]);
        const int64_t lo = std::max<int64_t>(pivot - static_cast<int64_t>(rng() % 3) * 50, 1);
        const int64_t hi = pivot + static_cast<int64_t>(rng() % 2) * 50;
        std::optional<uint32_t> first;
        for (uint32_t mask : antichains) {
            const int64_t s = SumOf(inst.weights, mask);
            if (s >= lo && s <= hi) {
                first = mask;
                break;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const SearchAnswer outcome = builder.Run(lo, hi, {});
        ASSERT_NE(outcome.verdict, SearchAnswer::Verdict::Unknown);
        ASSERT_EQ(outcome.verdict == SearchAnswer::Verdict::Yes, first.has_value());
        uint32_t mask = 0;
        for (int c : outcome.members) {
            mask |= uint32_t{1} << c;
        }
        if (first) {
            EXPECT_EQ(mask, *first);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CounterFirstSearchShapes, ::testing::ValuesIn(kShapes), ShapeName);

}  // namespace
}  // namespace tarvex
