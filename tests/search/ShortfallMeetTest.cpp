#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ForestShapes.h"
#include "search/CandidateRelation.h"
#include "search/ExclusionSet.h"
#include "search/ProgressGate.h"
#include "search/SearchAnswer.h"
#include "search/SearchProblem.h"
#include "search/ShortfallMeet.h"
#include "search/TakeableForest.h"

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

struct Tally {
    int questions = 0;
    int close = 0;  // whose range lies within half the largest sum
    int answered = 0;
};

// Questions about random prefixes and chosen candidates, their ranges mostly just below the
// largest sums there are (where the lists of shortfalls are short) and now and then anywhere;
// every answer given is checked against every allowed set there is.
Tally AskAboutShapes(const Shape& shape, const ShortfallLimits& limits, uint64_t seed) {
    Tally tally;
    std::mt19937_64 rng(seed);
    for (int round = 0; round < 20; ++round) {
        const Instance inst = MakeInstance(rng, shape);
        const SearchProblem& p = inst.problem;
        const CandidateRelation relation(p);
        const std::vector<uint32_t> antichains = Antichains(p);
        for (int q = 0; q < 10; ++q) {
            const int before = static_cast<int>(rng() % static_cast<uint64_t>(p.Count() + 1));
            const std::vector<int> chosenList = RandomChosen(rng, p, before);
            const ExclusionSet chosen = test::Choosing(relation, chosenList);
            const std::vector<uint32_t> allowed = Allowed(p, antichains, before, chosenList);
            std::vector<int64_t> sums;
            for (uint32_t mask : allowed) {
                sums.push_back(SumOf(inst.weights, mask));
            }
            std::sort(sums.begin(), sums.end(), std::greater<>());
            const size_t near = std::min<size_t>(sums.size(), 12);
            const int64_t pivot = q % 4 == 3 ? sums[rng() % sums.size()] : sums[rng() % near];
            const int64_t width = q % 3 == 0 ? 0 : static_cast<int64_t>(rng() % 2000) * (q % 3);
            const int64_t lo = std::max<int64_t>(pivot + (q % 2 == 0 ? 1 : -width), 1);
            const int64_t hi = lo + width;
            const std::optional<int64_t> best = LargestSumIn(inst.weights, allowed, lo, hi);
            SCOPED_TRACE(std::string(shape.name) + ", round " + std::to_string(round) +
                         ", question " + std::to_string(q) + ": before " + std::to_string(before) +
                         ", [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
            TakeableForest forest(inst.weights, relation);
            forest.Build(before, chosen, hi);
            ProgressGate gate{SearchProgressCallback{}};
            ShortfallMeet meet(forest, gate, limits);
            const int64_t most = forest.MaxSum();
            const bool close = lo > hi || most - std::max<int64_t>(lo, 0) <= most / 2;
            for (const bool largest : {false, true}) {
                ++tally.questions;
                tally.close += close ? 1 : 0;
                const SearchAnswer found = meet.LargestIn(lo, hi, largest);
                if (!found.Proven()) {
                    continue;
                }
                ++tally.answered;
                EXPECT_EQ(found.Found(), best.has_value());
                if (!found.Found()) {
                    continue;
                }
                EXPECT_GE(found.sum, lo);
                EXPECT_LE(found.sum, hi);
                if (largest) {
                    EXPECT_EQ(found.sum, *best);
                }
                SearchAnswer named = SearchAnswer::Yes(found.sum);
                for (int node : found.members) {
                    named.members.push_back(forest.Candidate(node));
                }
                ExpectNamesASet(inst.weights, allowed, named);
            }
        }
    }
    return tally;
}

class ShortfallMeetShapes : public ::testing::TestWithParam<Shape> {};

// Lists allowed wherever the range lies: forests this small always get an answer, and it is
// what the sets there are say: the largest sum in range, or some sum there, with the nodes that
// make it. With the usual limits, the questions within half the largest sum get one.
TEST_P(ShortfallMeetShapes, AnswersAsTheSetsThereAreSay) {
    ShortfallLimits anywhere;
    anywhere.widestShare = 1.0;
    const Tally everywhere = AskAboutShapes(GetParam(), anywhere, 4711);
    EXPECT_EQ(everywhere.answered, everywhere.questions);
    const Tally usual = AskAboutShapes(GetParam(), ShortfallLimits{}, 4711);
    EXPECT_GE(usual.answered, usual.close);
    EXPECT_LE(usual.answered, everywhere.answered);
}

// Lists of a few sums and little work: some questions stay unknown, and those answered are
// still answered as the sets say (a list cut short is never taken for a whole one).
TEST_P(ShortfallMeetShapes, ShortListsAnswerRightOrNotAtAll) {
    ShortfallLimits limits;
    limits.largestList = 6;
    limits.work = 60;
    limits.widestShare = 1.0;
    const Tally tally = AskAboutShapes(GetParam(), limits, 815);
    EXPECT_LT(tally.answered, tally.questions);
    EXPECT_GT(tally.answered, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShortfallMeetShapes, ::testing::ValuesIn(kShapes), ShapeName);

}  // namespace
}  // namespace tarvex
