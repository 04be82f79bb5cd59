#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ForestShapes.h"
#include "search/AntichainMeetInMiddle.h"
#include "search/CandidateRelation.h"
#include "search/ExclusionSet.h"
#include "search/ProgressGate.h"
#include "search/SearchAnswer.h"
#include "search/SearchProblem.h"
#include "search/TakeableForest.h"

namespace tarvex {
namespace {

using test::Antichains;
using test::ExpectNamesASet;
using test::Instance;
using test::LargestSumIn;
using test::MakeInstance;
using test::Shape;
using test::SumOf;
using test::Weights;

// Meeting in the middle with lists of at most 64 sums and no table: to answer, it must count
// the sets below the cap, open groups and leave leaves out in turn. Where it answers, the
// answer is what the sets there are say, and the sets it names are sets of that sum.
TEST(AntichainMeetInMiddleTest, ShortListsAnswerAsTheSetsThereAreSay) {
    const Shape shapes[] = {
        {"flat", 16, 0.0, false, false, Weights::Files},
        {"nested, groups first", 16, 0.5, false, false, Weights::Files},
        {"nested, shuffled", 16, 0.7, false, true, Weights::Bytes},
    };
    MeetLimits counting;
    counting.largestList = 64;
    counting.largestTable = 0;
    // Two lists only: four would answer most of these questions before any branching.
    counting.fourListWork = 0;
    // Counting given up at once, or partway through dealing the parts to the sides.
    MeetLimits barely = counting;
    barely.countWork = 0;
    MeetLimits partway = counting;
    partway.countWork = 300;
    std::mt19937_64 rng(99);
    for (const auto& [limits, answers] :
         {std::pair{counting, true}, std::pair{barely, false}, std::pair{partway, false}}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + ", counting up to " +
                         std::to_string(limits.countWork));
            int questions = 0;
            int answered = 0;
            for (int round = 0; round < 12; ++round) {
                const Instance inst = MakeInstance(rng, shape);
                const SearchProblem& p = inst.problem;
                const CandidateRelation relation(p);
                const ExclusionSet none(relation);
                const std::vector<uint32_t> antichains = Antichains(p);
                // Sums of few members, below which the sets are few enough to list.
                std::vector<uint32_t> few;
                std::copy_if(antichains.begin(), antichains.end(), std::back_inserter(few),
                             [](uint32_t mask) { return std::popcount(mask) <= 3; });
                for (int q = 0; q < 8; ++q) {
                    const int64_t pivot = SumOf(inst.weights, few[rng() % few.size()]);
                    const int64_t width = q % 2 == 0 ? 0 : pivot / 50;
                    const int64_t lo = std::max<int64_t>(pivot - width + q % 4 / 2, 1);
                    const int64_t hi = pivot + width;
                    const std::optional<int64_t> largest =
                        LargestSumIn(inst.weights, antichains, lo, hi);
                    TakeableForest forest(inst.weights, relation);
                    forest.Build(p.Count(), none, hi);
                    ProgressGate gate{SearchProgressCallback{}};
                    AntichainMeetInMiddle meet(forest, gate, limits);
                    const auto want = q % 3 == 0 ? AntichainMeetInMiddle::Want::Any
                                                 : AntichainMeetInMiddle::Want::Largest;
                    ++questions;
                    const SearchAnswer found = meet.LargestIn(lo, hi, want);
                    if (found.verdict == SearchAnswer::Verdict::Unknown) {
                        continue;
                    }
                    ++answered;
                    SCOPED_TRACE("round " + std::to_string(round) + ", [" + std::to_string(lo) +
                                 ", " + std::to_string(hi) + "]");
                    ASSERT_EQ(found.verdict == SearchAnswer::Verdict::Yes, largest.has_value());
                    if (found.verdict != SearchAnswer::Verdict::Yes) {
                        continue;
                    }
                    EXPECT_GE(found.sum, lo);
                    EXPECT_LE(found.sum, hi);
                    if (want == AntichainMeetInMiddle::Want::Any) {
                        continue;
                    }
                    EXPECT_EQ(found.sum, *largest);
                    SearchAnswer named = SearchAnswer::Yes(found.sum);
                    for (int node : found.members) {
                        named.members.push_back(forest.Candidate(node));
                    }
                    std::sort(named.members.begin(), named.members.end());
                    ExpectNamesASet(inst.weights, antichains, named);
                }
            }
            if (answers) {
                EXPECT_GT(answered, questions / 2);
            }
        }
    }
}

// Short lists and small tables, so that groups are branched on and each branch meets its list
// with a table of the parts of small sums, one meeting in the middle asked about one prefix after
// another and with other candidates chosen, as the decision asks it: the branches keep the row of
// the table they share, and a row kept is never one of another question's forest, another set of
// parts or a lower top. The answers are what the sets there are say.
TEST(AntichainMeetInMiddleTest, BranchesMeetTheirTablesAsTheSetsThereAreSay) {
    const Shape shapes[] = {
        {"nested small sizes, groups first", 16, 0.6, false, false, Weights::Small},
        {"nested small sizes, shuffled", 16, 0.8, false, true, Weights::Small},
        {"nested bytes, shuffled", 16, 0.5, false, true, Weights::Bytes},
    };
    MeetLimits tables;
    tables.largestList = 16;
    tables.largestTable = int64_t{1} << 14;
    tables.tableWork = 64;
    tables.fourListWork = 0;
    std::mt19937_64 rng(31);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int questions = 0;
        int answered = 0;
        int yes = 0;
        for (int round = 0; round < 16; ++round) {
            const Instance inst = MakeInstance(rng, shape);
            const SearchProblem& p = inst.problem;
            const CandidateRelation relation(p);
            const std::vector<uint32_t> antichains = Antichains(p);
            TakeableForest forest(inst.weights, relation);
            ProgressGate gate{SearchProgressCallback{}};
            AntichainMeetInMiddle meet(forest, gate, tables);
            for (int q = 0; q < 12; ++q) {
                const int before = p.Count() - static_cast<int>(rng() % 4);
                // Chosen candidates renumber the forest's nodes from one question to the next.
                std::vector<int> chosen;
                if (q % 2 == 1) {
                    chosen.push_back(static_cast<int>(rng() % static_cast<uint64_t>(before)));
                }
                const ExclusionSet excluded = test::Choosing(relation, chosen);
                const std::vector<uint32_t> allowed = test::Allowed(p, antichains, before, chosen);
                const int64_t pivot = SumOf(inst.weights, allowed[rng() % allowed.size()]);
                const int64_t width = q % 3 == 0 ? 0 : pivot / 40;
                const int64_t lo = std::max<int64_t>(pivot - width + q % 2, 1);
                const int64_t hi = pivot + width;
                const std::optional<int64_t> largest = LargestSumIn(inst.weights, allowed, lo, hi);
                forest.Build(before, excluded, hi);
                const auto want = q % 4 == 0 ? AntichainMeetInMiddle::Want::Any
                                             : AntichainMeetInMiddle::Want::Largest;
                ++questions;
                const SearchAnswer found = meet.LargestIn(lo, hi, want);
                if (found.verdict == SearchAnswer::Verdict::Unknown) {
                    continue;
                }
                ++answered;
                SCOPED_TRACE("round " + std::to_string(round) + ", before " +
                             std::to_string(before) + ", [" + std::to_string(lo) + ", " +
                             std::to_string(hi) + "]");
                ASSERT_EQ(found.Found(), largest.has_value());
                if (!found.Found()) {
                    continue;
                }
                ++yes;
                EXPECT_GE(found.sum, lo);
                EXPECT_LE(found.sum, hi);
                if (want == AntichainMeetInMiddle::Want::Any) {
                    continue;
                }
                EXPECT_EQ(found.sum, *largest);
                SearchAnswer named = SearchAnswer::Yes(found.sum);
                for (int node : found.members) {
                    named.members.push_back(forest.Candidate(node));
                }
                std::sort(named.members.begin(), named.members.end());
                ExpectNamesASet(inst.weights, allowed, named);
            }
        }
        EXPECT_GT(answered, questions * 3 / 4);
        EXPECT_GT(yes, answered / 2);
    }
}

// Lists too short for two sides but long enough for four: the quarters are listed and met
// without their pairs being listed. The answers are what the sets there are say, and the sets
// named, also for a question about whether only, are sets of that sum.
TEST(AntichainMeetInMiddleTest, FourListsAnswerAsTheSetsThereAreSay) {
    const Shape shapes[] = {
        {"flat file sizes", 16, 0.0, false, false, Weights::Files},
        {"nested, groups first", 16, 0.4, false, false, Weights::Files},
        {"nested bytes, shuffled", 16, 0.5, false, true, Weights::Bytes},
        {"flat small sizes", 16, 0.0, false, false, Weights::Small},
    };
    MeetLimits four;
    four.largestList = 40;
    four.largestTable = 0;
    std::mt19937_64 rng(2718);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int questions = 0;
        int answered = 0;
        for (int round = 0; round < 12; ++round) {
            const Instance inst = MakeInstance(rng, shape);
            const SearchProblem& p = inst.problem;
            const CandidateRelation relation(p);
            const ExclusionSet none(relation);
            const std::vector<uint32_t> antichains = Antichains(p);
            for (int q = 0; q < 8; ++q) {
                const int64_t pivot = SumOf(inst.weights, antichains[rng() % antichains.size()]);
                const int64_t width = q % 2 == 0 ? 0 : pivot / 20;
                const int64_t lo = std::max<int64_t>(pivot - width + q % 4 / 2, 1);
                const int64_t hi = pivot + width;
                const std::optional<int64_t> largest =
                    LargestSumIn(inst.weights, antichains, lo, hi);
                TakeableForest forest(inst.weights, relation);
                forest.Build(p.Count(), none, hi);
                ProgressGate gate{SearchProgressCallback{}};
                AntichainMeetInMiddle meet(forest, gate, four);
                const auto want = q % 3 == 0 ? AntichainMeetInMiddle::Want::Any
                                             : AntichainMeetInMiddle::Want::Largest;
                ++questions;
                const SearchAnswer found = meet.LargestIn(lo, hi, want);
                if (found.verdict == SearchAnswer::Verdict::Unknown) {
                    continue;
                }
                ++answered;
                SCOPED_TRACE("round " + std::to_string(round) + ", [" + std::to_string(lo) + ", " +
                             std::to_string(hi) + "]");
                ASSERT_EQ(found.verdict == SearchAnswer::Verdict::Yes, largest.has_value());
                if (found.verdict != SearchAnswer::Verdict::Yes) {
                    continue;
                }
                EXPECT_GE(found.sum, lo);
                EXPECT_LE(found.sum, hi);
                if (want == AntichainMeetInMiddle::Want::Largest) {
                    EXPECT_EQ(found.sum, *largest);
                } else if (found.members.empty()) {
                    continue;
                }
                SearchAnswer named = SearchAnswer::Yes(found.sum);
                for (int node : found.members) {
                    named.members.push_back(forest.Candidate(node));
                }
                std::sort(named.members.begin(), named.members.end());
                ExpectNamesASet(inst.weights, antichains, named);
            }
        }
        EXPECT_GT(answered, questions * 3 / 4);
    }
}

}  // namespace
}  // namespace tarvex
