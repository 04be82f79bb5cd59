#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ForestShapes.h"
#include "search/CandidateRelation.h"
#include "search/ExclusionSet.h"
#include "search/QuickFill.h"
#include "search/SearchAnswer.h"
#include "search/TakeableForest.h"

namespace tarvex {
namespace {

using test::Allowed;
using test::Antichains;
using test::ExpectNamesASet;
using test::FlatFiles;
using test::Instance;
using test::kShapes;
using test::MakeInstance;
using test::RandomChosen;
using test::Related;
using test::Shape;
using test::Weights;

// The candidates behind the nodes an answer names.
SearchAnswer AsCandidates(const TakeableForest& forest, SearchAnswer answer) {
    for (int& member : answer.members) {
        member = forest.Candidate(member);
    }
    return answer;
}

struct FlatMeetCase {
    const char* name;
    int smallest;  // files, at least
    int largest;   // at most
    int64_t low;   // their sizes
    int64_t high;
    bool gaps;  // sums of so few sizes leave gaps, so that some questions have no set
};

// Too large together for the table of the quick fill, few and dense enough for all of them to
// be kept back for meeting in the middle, so that the lists alone answer: even with three of
// them out of the question, 2^count times 16 stays above their total.
const FlatMeetCase kFlatMeetCases[] = {
    {"eighteen or nineteen files", 18, 19, 20000, 30000, false},
    {"nineteen nearly equal files", 19, 19, 49000, 50000, true},
    {"nineteen files of widely spread sizes", 19, 19, 1000, 60000, false},
};

class QuickFillFlatMeet : public ::testing::TestWithParam<FlatMeetCase> {};

// Where every file is kept back, meeting in the middle finds a set whenever there is one, and
// names only sets with a sum in the range. One quick fill answers every question of an
// instance, over prefixes and chosen files that change from one question to the next, so the
// lists it keeps between questions are checked as well.
TEST_P(QuickFillFlatMeet, FindsASetExactlyWhereThereIsOne) {
    const FlatMeetCase& c = GetParam();
    std::mt19937_64 rng(11);
    int yes = 0;
    int no = 0;
    for (int round = 0; round < 4; ++round) {
        const int n = std::uniform_int_distribution<int>(c.smallest, c.largest)(rng);
        const Instance inst = FlatFiles(rng, n, c.low, c.high);
        const CandidateRelation relation(inst.problem);
        const std::vector<uint32_t> antichains = Antichains(inst.problem);
        TakeableForest forest(inst.weights, relation);
        QuickFill quick(forest);
        for (int question = 0; question < 8; ++question) {
            const int before = question % 4 == 3 ? n : n - static_cast<int>(rng() % 3);
            std::vector<int> chosen;
            ExclusionSet excluded(relation);
            if (question % 2 == 1) {
                chosen.push_back(static_cast<int>(rng() % static_cast<uint64_t>(before)));
                excluded.Add(chosen.back());
            }
            const std::vector<uint32_t> allowed = Allowed(inst.problem, antichains, before, chosen);
            const uint32_t pivot = allowed[rng() % allowed.size()];
            const int64_t width = static_cast<int64_t>(rng() % 3) * 7;
            const int64_t lo = std::max<int64_t>(test::SumOf(inst.weights, pivot) - width, 1) +
                               (question % 3 == 2 ? 1 : 0);
            const int64_t hi = lo + width;
            const bool any = std::any_of(allowed.begin(), allowed.end(), [&](uint32_t mask) {
                const int64_t sum = test::SumOf(inst.weights, mask);
                return sum >= lo && sum <= hi;
            });
            SCOPED_TRACE("round " + std::to_string(round) + ", question " +
                         std::to_string(question));
            forest.Build(before, excluded, std::numeric_limits<int64_t>::max() / 4);
            const SearchAnswer answer = AsCandidates(forest, quick.Find(lo, hi, true));
            EXPECT_EQ(answer.verdict == SearchAnswer::Verdict::Yes, any);
            EXPECT_NE(answer.verdict, SearchAnswer::Verdict::No);
            if (answer.Found()) {
                ExpectNamesASet(inst.weights, allowed, answer);
                EXPECT_GE(answer.sum, lo);
                EXPECT_LE(answer.sum, hi);
            }
            (any ? yes : no) += 1;
        }
    }
    EXPECT_GT(yes, 0);
    if (c.gaps) {
        EXPECT_GT(no, 0);
    }
}

// The lists leave out sums above the range asked, and are kept for the next question about the
// same files: asked about ranges that go up and down over one prefix, the quick fill still finds
// a set exactly where brute force does, so a list cut short for a low range never answers a
// higher one.
TEST_P(QuickFillFlatMeet, ListsCutForALowRangeServeNoHigherOne) {
    const FlatMeetCase& c = GetParam();
    std::mt19937_64 rng(17);
    int yes = 0;
    for (int round = 0; round < 3; ++round) {
        const int n = std::uniform_int_distribution<int>(c.smallest, c.largest)(rng);
        const Instance inst = FlatFiles(rng, n, c.low, c.high);
        const CandidateRelation relation(inst.problem);
        const ExclusionSet none(relation);
        const std::vector<uint32_t> antichains = Antichains(inst.problem);
        TakeableForest forest(inst.weights, relation);
        forest.Build(n, none, std::numeric_limits<int64_t>::max() / 4);
        QuickFill quick(forest);
        // Sums of a few files, of about half of them, and of nearly all, in turn.
        for (int question = 0; question < 9; ++question) {
            const int members = question % 3 == 0 ? 2 : question % 3 == 1 ? n / 2 : n - 2;
            uint32_t mask = 0;
            while (std::popcount(mask) < members) {
                mask |= uint32_t{1} << (rng() % static_cast<uint64_t>(n));
            }
            const int64_t lo = test::SumOf(inst.weights, mask) + (question % 2 == 0 ? 0 : 1);
            const int64_t hi = lo + static_cast<int64_t>(rng() % 5);
            const bool any = std::any_of(antichains.begin(), antichains.end(), [&](uint32_t set) {
                const int64_t sum = test::SumOf(inst.weights, set);
                return sum >= lo && sum <= hi;
            });
            SCOPED_TRACE("round " + std::to_string(round) + ", question " +
                         std::to_string(question));
            const SearchAnswer answer = AsCandidates(forest, quick.Find(lo, hi, true));
            EXPECT_EQ(answer.Found(), any);
            if (answer.Found()) {
                ExpectNamesASet(inst.weights, antichains, answer);
                EXPECT_GE(answer.sum, lo);
                EXPECT_LE(answer.sum, hi);
                ++yes;
            }
        }
    }
    EXPECT_GT(yes, 0);
}

// A rest beyond what the whole reserve makes is met by no pair of the halves' lists, and the
// lists are made only for a rest within it: asked about the sum of every file, a little less, a
// little more and far more, the quick fill finds a set exactly where brute force does, the
// largest sum of all included.
TEST_P(QuickFillFlatMeet, RestsAtAndBeyondTheWholeReserve) {
    const FlatMeetCase& c = GetParam();
    std::mt19937_64 rng(23);
    int yes = 0;
    int no = 0;
    for (int round = 0; round < 3; ++round) {
        const int n = std::uniform_int_distribution<int>(c.smallest, c.largest)(rng);
        const Instance inst = FlatFiles(rng, n, c.low, c.high);
        const CandidateRelation relation(inst.problem);
        const ExclusionSet none(relation);
        const std::vector<uint32_t> antichains = Antichains(inst.problem);
        TakeableForest forest(inst.weights, relation);
        forest.Build(n, none, std::numeric_limits<int64_t>::max() / 4);
        QuickFill quick(forest);
        const int64_t total = forest.Total();
        const int64_t smallest = *std::min_element(inst.weights.begin(), inst.weights.end());
        const struct {
            int64_t lo;
            int64_t hi;
        } ranges[] = {
            {total, total},         {total, total + 3},     {total - smallest, total - smallest},
            {total - 1, total - 1}, {total + 1, total + 5}, {total - smallest + 1, total - 1},
            {2 * total, 3 * total},
        };
        for (const auto& range : ranges) {
            const bool any = std::any_of(antichains.begin(), antichains.end(), [&](uint32_t set) {
                const int64_t sum = test::SumOf(inst.weights, set);
                return sum >= range.lo && sum <= range.hi;
            });
            SCOPED_TRACE("round " + std::to_string(round) + ", range " + std::to_string(range.lo) +
                         " to " + std::to_string(range.hi));
            // The dearer try keeps every file back, so that the lists alone answer; the usual
            // one may first find the set by its table.
            for (const bool larger : {false, true}) {
                SCOPED_TRACE(larger ? "the larger reserve" : "the usual reserve");
                const SearchAnswer answer =
                    AsCandidates(forest, larger ? quick.FindWithLargerReserve(range.lo, range.hi)
                                                : quick.Find(range.lo, range.hi, true));
                EXPECT_EQ(answer.Found(), any);
                EXPECT_NE(answer.verdict, SearchAnswer::Verdict::No);
                if (answer.Found()) {
                    ExpectNamesASet(inst.weights, antichains, answer);
                    EXPECT_GE(answer.sum, range.lo);
                    EXPECT_LE(answer.sum, range.hi);
                }
            }
            (any ? yes : no) += 1;
        }
    }
    EXPECT_GT(yes, 0);
    EXPECT_GT(no, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuickFillFlatMeet, ::testing::ValuesIn(kFlatMeetCases),
                         test::CaseName<FlatMeetCase>);

class QuickFillShapes : public ::testing::TestWithParam<Shape> {};

// Over every shape, one quick fill asked again and again, about prefixes and chosen candidates
// that change between the questions, names only sets that the candidates allowed hold, with a
// sum in the range asked, and never says no.
TEST_P(QuickFillShapes, NamesOnlyAllowedSetsInTheRange) {
    std::mt19937_64 rng(5);
    for (int round = 0; round < 12; ++round) {
        const Instance inst = MakeInstance(rng, GetParam());
        const SearchProblem& p = inst.problem;
        const CandidateRelation relation(p);
        const std::vector<uint32_t> antichains = Antichains(p);
        TakeableForest forest(inst.weights, relation);
        QuickFill quick(forest);
        for (int question = 0; question < 6; ++question) {
            const int before = std::max(p.Count() - static_cast<int>(rng() % 4), 1);
            const std::vector<int> chosen = test::RandomChosen(rng, p, before);
            const ExclusionSet excluded = test::Choosing(relation, chosen);
            const std::vector<uint32_t> allowed = Allowed(p, antichains, before, chosen);
            const int64_t pivot = test::SumOf(inst.weights, allowed[rng() % allowed.size()]);
            const int64_t lo = std::max<int64_t>(pivot - static_cast<int64_t>(rng() % 40), 1);
            const int64_t hi = pivot + static_cast<int64_t>(rng() % 40);
            SCOPED_TRACE("round " + std::to_string(round) + ", question " +
                         std::to_string(question));
            forest.Build(before, excluded, hi);
            for (const bool larger : {false, true}) {
                const SearchAnswer answer =
                    AsCandidates(forest, larger ? quick.FindWithLargerReserve(lo, hi)
                                                : quick.Find(lo, hi, true));
                EXPECT_NE(answer.verdict, SearchAnswer::Verdict::No);
                if (answer.Found()) {
                    ExpectNamesASet(inst.weights, allowed, answer);
                    EXPECT_GE(answer.sum, lo);
                    EXPECT_LE(answer.sum, hi);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, QuickFillShapes, ::testing::ValuesIn(kShapes), test::ShapeName);

// Forests too large for brute force: the dearer quick fill names only sets of nodes none above
// another, with the sum asked, and finds one where sets of that sum are many.
TEST(QuickFillTest, TheLargerReserveNamesOnlySetsOfTheSumAsked) {
    const Shape shapes[] = {
        {"flat", 70, 0.0, false, false, Weights::Files},
        {"nested, groups first", 70, 0.5, false, false, Weights::Files},
        {"nested, shuffled", 70, 0.7, false, true, Weights::Bytes},
    };
    std::mt19937_64 rng(42);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        int found = 0;
        for (int round = 0; round < 10; ++round) {
            const Instance inst = MakeInstance(rng, shape);
            const CandidateRelation relation(inst.problem);
            const ExclusionSet none(relation);
            TakeableForest forest(inst.weights, relation);
            forest.Build(inst.problem.Count(), none, std::numeric_limits<int64_t>::max() / 4);
            const std::vector<int> target = RandomChosen(rng, inst.problem, 0);
            int64_t sum = 0;
            for (int c : target) {
                sum += inst.weights[static_cast<size_t>(c)];
            }
            QuickFill quick(forest);
            const SearchAnswer answer = quick.FindWithLargerReserve(sum, sum);
            if (answer.verdict != SearchAnswer::Verdict::Yes) {
                continue;
            }
            ++found;
            const std::vector<int>& nodes = answer.members;
            int64_t total = 0;
            for (size_t a = 0; a < nodes.size(); ++a) {
                total += forest.Weight(nodes[a]);
                for (size_t b = a + 1; b < nodes.size(); ++b) {
                    EXPECT_FALSE(Related(inst.problem, forest.Candidate(nodes[a]),
                                         forest.Candidate(nodes[b])));
                    EXPECT_NE(nodes[a], nodes[b]);
                }
            }
            EXPECT_EQ(total, sum);
        }
        if (shape.nesting == 0.0) {
            EXPECT_GT(found, 5);
        }
    }
}

}  // namespace
}  // namespace tarvex
