/*
 * Checks AntichainDecision against brute force on small random instances. For an instance the
 * tests list its antichains as bit masks, keep those a question allows, and compare the sums of
 * these with what the decision answers. A question is a prefix length, some candidates already
 * chosen and a range of sums. One test runs with the default limits, the other with limits so low
 * that the shortfall lists have to answer. The seeds are fixed, so a failing round and question
 * can be found again.
 */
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
#include "search/ExclusionSet.h"
#include "search/ProgressGate.h"
#include "search/SearchAnswer.h"
#include "search/SearchProblem.h"

namespace tarvex {
namespace {

using test::Allowed;
using test::Antichains;
using test::ExpectNamesASet;
using test::Instance;
using test::kShapes;
using test::LargestSumIn;
using test::MakeInstance;
using test::RandomChosen;
using test::Shape;
using test::ShapeName;
using test::SumOf;

// Adds nothing to the gtest base but the shape as parameter; the suite at the end of the file
// supplies the shapes.
class AntichainDecisionShapes : public ::testing::TestWithParam<Shape> {};

// Within, Largest and FirstHolding against every set there is, on questions about
// random prefixes, chosen candidates and ranges around the sums that can be made.
TEST_P(AntichainDecisionShapes, AnswersAsTheSetsThereAreSay) {
    const Shape& shape = GetParam();
    std::mt19937_64 rng(20261222);
    for (int round = 0; round < 25; ++round) {
        const Instance inst = MakeInstance(rng, shape);
        const SearchProblem& p = inst.problem;
        const CandidateRelation relation(p);
        ASSERT_TRUE(relation.Symmetric());
        ProgressGate gate{SearchProgressCallback{}};
        // One decision answers the twelve questions of a round, so whatever it keeps from one call
        // to the next is put to the test as well.
        AntichainDecision decision(inst.weights, relation, gate);
        const std::vector<uint32_t> antichains = Antichains(p);
        for (int q = 0; q < 12; ++q) {
            // Runs from 0 to Count inclusive, so both the empty prefix and the full list of
            // candidates come up.
            const int before = static_cast<int>(rng() % static_cast<uint64_t>(p.Count() + 1));
            const std::vector<int> chosenList = RandomChosen(rng, p, before);
            const ExclusionSet chosen = test::Choosing(relation, chosenList);
            const std::vector<uint32_t> allowed = Allowed(p, antichains, before, chosenList);
            // Takes the sum of a set that can really be made. At least one set must be allowed, or
            // the modulo would divide by zero.
            const int64_t pivot = SumOf(inst.weights, allowed[rng() % allowed.size()]);
            const int64_t width = q % 3 == 0 ? 0 : static_cast<int64_t>(rng() % 1000) * (q % 3);
            // Even questions start just above the pivot, odd ones end at it and so contain it.
            // With pivot 5000 and width 300 that gives [5001, 5301] or [4700, 5000]. The lower end
            // stays at 1 or more, which keeps the empty set with its sum of 0 out of the range.
            const int64_t lo = std::max<int64_t>(pivot + (q % 2 == 0 ? 1 : -width), 1);
            const int64_t hi = lo + width;
            const std::optional<int64_t> largest = LargestSumIn(inst.weights, allowed, lo, hi);
            SCOPED_TRACE("round " + std::to_string(round) + ", question " + std::to_string(q) +
                         ": before " + std::to_string(before) + ", [" + std::to_string(lo) + ", " +
                         std::to_string(hi) + "]");
            const auto within = decision.Within(before, chosen, lo, hi);
            ASSERT_NE(within.verdict, SearchAnswer::Verdict::Unknown);
            EXPECT_EQ(within.verdict == SearchAnswer::Verdict::Yes, largest.has_value());
            // Within may answer yes without naming a set, so its members are checked only when
            // given. Largest has to name one whenever it finds a sum.
            if (within.verdict == SearchAnswer::Verdict::Yes && !within.members.empty()) {
                ExpectNamesASet(inst.weights, allowed, within);
            }
            const auto most = decision.Largest(before, chosen, lo, hi);
            ASSERT_NE(most.verdict, SearchAnswer::Verdict::Unknown);
            EXPECT_EQ(most.verdict == SearchAnswer::Verdict::Yes, largest.has_value());
            if (largest) {
                EXPECT_EQ(most.sum, *largest);
                ExpectNamesASet(inst.weights, allowed, most);
            }
            // The question the search asks first: the largest sum of all up to a limit.
            const std::optional<int64_t> widest = LargestSumIn(inst.weights, allowed, 1, hi);
            const auto all = decision.Largest(before, chosen, 1, hi);
            ASSERT_NE(all.verdict, SearchAnswer::Verdict::Unknown);
            EXPECT_EQ(all.verdict == SearchAnswer::Verdict::Yes, widest.has_value());
            if (widest) {
                EXPECT_EQ(all.sum, *widest);
                ExpectNamesASet(inst.weights, allowed, all);
            }
            // Tests one direction: no prefix shorter than the answer may hold a set in the range.
            // The answer may lie beyond the prefix asked about, so the loop stops at before. An
            // answer smaller than the exact position passes too.
            const int first = decision.FirstHolding(before, chosen, lo, hi);
            for (int shorter = 0; shorter < std::min(first, before + 1); ++shorter) {
                for (uint32_t mask : Allowed(p, antichains, shorter, chosenList)) {
                    const int64_t s = SumOf(inst.weights, mask);
                    EXPECT_FALSE(s >= lo && s <= hi) << "a set within " << shorter << " positions";
                }
            }
        }
    }
}

// With meeting in the middle and the tables allowed next to nothing, the questions close to the
// largest sums fall through to the lists of shortfalls, which answer every one of them as the
// sets there are say: the decision is left unknown nowhere.
TEST_P(AntichainDecisionShapes, ShortfallsAnswerWhereTheListsAndTablesGiveUp) {
    const Shape& shape = GetParam();
    // The limits for meeting in the middle and for the tables are 0 or 1, which leaves those ways
    // next to nothing to spend; only the share for the shortfalls is wide, at 1.0.
    DecisionLimits limits;
    limits.meet.largestList = 1;
    limits.meet.budget = 1;
    limits.meet.largestTable = 0;
    limits.meet.tableWork = 0;
    limits.meet.countWork = 0;
    limits.meet.largestQuarter = 1;
    limits.meet.fourListWork = 0;
    limits.meet.longFourListWork = 0;
    limits.tableWork = 0;
    limits.lastTableWork = 0;
    limits.shortfall.widestShare = 1.0;
    std::mt19937_64 rng(1226);
    for (int round = 0; round < 20; ++round) {
        const Instance inst = MakeInstance(rng, shape);
        const SearchProblem& p = inst.problem;
        const CandidateRelation relation(p);
        ProgressGate gate{SearchProgressCallback{}};
        AntichainDecision decision(inst.weights, relation, gate, limits);
        const std::vector<uint32_t> antichains = Antichains(p);
        for (int q = 0; q < 10; ++q) {
            const int before = static_cast<int>(rng() % static_cast<uint64_t>(p.Count() + 1));
            const std::vector<int> chosenList = RandomChosen(rng, p, before);
            const ExclusionSet chosen = test::Choosing(relation, chosenList);
            const std::vector<uint32_t> allowed = Allowed(p, antichains, before, chosenList);
            // Starts at 0, the sum of the empty set, which is also the result when no allowed set
            // weighs more.
            int64_t top = 0;
            for (uint32_t mask : allowed) {
                top = std::max(top, SumOf(inst.weights, mask));
            }
            // Just above the largest sum (no set) or a little below it.
            const int64_t lo = std::max<int64_t>(top - (q % 2 == 0 ? -1 : q * 97), 1);
            // Question 4 asks for [top + 1, top + 53], which no set can reach, and question 5 for
            // [top - 485, top - 420] unless the lower end is raised to 1. Every third question,
            // from 0 on, asks for a single value.
            const int64_t hi = lo + (q % 3 == 0 ? 0 : q * 13);
            const std::optional<int64_t> largest = LargestSumIn(inst.weights, allowed, lo, hi);
            SCOPED_TRACE("round " + std::to_string(round) + ", question " + std::to_string(q) +
                         ": before " + std::to_string(before) + ", [" + std::to_string(lo) + ", " +
                         std::to_string(hi) + "]");
            const auto within = decision.Within(before, chosen, lo, hi);
            // Proven is demanded before the answer is looked at, so an open question fails here
            // and does not pass as a no.
            ASSERT_TRUE(within.Proven());
            EXPECT_EQ(within.Found(), largest.has_value());
            if (within.Found() && !within.members.empty()) {
                ExpectNamesASet(inst.weights, allowed, within);
            }
            const auto most = decision.Largest(before, chosen, lo, hi);
            ASSERT_TRUE(most.Proven());
            EXPECT_EQ(most.Found(), largest.has_value());
            if (largest) {
                EXPECT_EQ(most.sum, *largest);
                ExpectNamesASet(inst.weights, allowed, most);
            }
        }
    }
}

// Runs both tests above once per shape and uses ShapeName for the test names, so a failure shows
// which shape it came from.
INSTANTIATE_TEST_SUITE_P(Shapes, AntichainDecisionShapes, ::testing::ValuesIn(kShapes), ShapeName);

}  // namespace
}  // namespace tarvex
