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

// Lists that give up early: many questions the quick fill cannot answer reach the last table,
// or, without it, stay unknown.
DecisionLimits ShortLists(int64_t lastTableWork) {
    DecisionLimits limits;
    limits.meet = MeetLimits{16, 256, 256, 32, 256, 4, 16, 16};
    limits.tableWork = 0;
    limits.lastTableWork = lastTableWork;
    limits.shortfall = ShortfallLimits{4, 16};
    return limits;
}

struct BuilderRun {
    int proven = 0;
    int unknown = 0;
    int bounded = 0;  // unknown, with the set's highest member known to lie below a position
};

// Builds sets over random instances of the shape and checks each proven answer against the
// first set in counter order (highest members compared first) among all sets in the range.
BuilderRun CheckBuilder(const Shape& shape, const DecisionLimits& limits) {
    BuilderRun run;
    std::mt19937_64 rng(7);
    for (int round = 0; round < 30; ++round) {
        const Instance inst = MakeInstance(rng, shape);
        const SearchProblem& p = inst.problem;
        const CandidateRelation relation(p);
        ProgressGate gate{SearchProgressCallback{}};
        AntichainDecision decision(inst.weights, relation, gate, limits);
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
        if (!outcome.Proven()) {
            ++run.unknown;
            // Where the builder names a bound, the first set lies below it.
            if (const int within = builder.KnownWithin(); within > 0) {
                ++run.bounded;
                EXPECT_TRUE(first.has_value()) << "bounded by " << within;
                if (first) {
                    EXPECT_LT(*first, uint32_t{1} << within) << "bounded by " << within;
                }
            }
            continue;
        }
        ++run.proven;
        EXPECT_EQ(outcome.verdict == SearchAnswer::Verdict::Yes, first.has_value());
        uint32_t mask = 0;
        for (int c : outcome.members) {
            mask |= uint32_t{1} << c;
        }
        if (first) {
            EXPECT_EQ(mask, *first);
        }
    }
    return run;
}

// The builder's set is the first in counter order among all sets with a sum in the range.
TEST_P(CounterFirstSearchShapes, BuildsTheFirstSetInCounterOrder) {
    EXPECT_EQ(CheckBuilder(GetParam(), {}).unknown, 0);
}

// Where the lists give up early, the builder names only the first set in counter order or
// says unknown, never another set; the last table leaves no more sets unknown than there are
// without it.
TEST_P(CounterFirstSearchShapes, QuestionsLeftUnknownNeverNameAnotherSet) {
    const BuilderRun withoutTable = CheckBuilder(GetParam(), ShortLists(0));
    const BuilderRun withTable =
        CheckBuilder(GetParam(), ShortLists(DecisionLimits{}.lastTableWork));
    EXPECT_GT(withTable.proven, 0);
    EXPECT_LE(withTable.unknown, withoutTable.unknown);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CounterFirstSearchShapes, ::testing::ValuesIn(kShapes), ShapeName);

// The lists that give up early leave sets unknown whose highest member the builder bounds; the
// shapes above check each such bound.
TEST(CounterFirstSearch, BoundsSomeOfTheSetsItLeavesUnknown) {
    int bounded = 0;
    for (const Shape& shape : kShapes) {
        bounded += CheckBuilder(shape, ShortLists(0)).bounded;
    }
    EXPECT_GT(bounded, 0);
}

}  // namespace
}  // namespace tarvex
