#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ForestShapes.h"
#include "search/CandidateRelation.h"
#include "search/ExclusionSet.h"
#include "search/FewMembers.h"
#include "search/TakeableForest.h"

namespace tarvex {
namespace {

using test::Allowed;
using test::Antichains;
using test::FlatFiles;
using test::Instance;
using test::SumOf;

struct FewCase {
    const char* name;
    int files;
    int64_t low;  // their sizes
    int64_t high;
    int members;     // of the sets whose sums the ranges are asked around, at most
    int64_t widest;  // of the ranges asked
    bool answers;    // whether most questions have so few members that it answers
};

const FewCase kFewCases[] = {
    {"single files close to the range", 14, 600, 1000, 1, 0, true},
    {"pairs of large files, exact sums", 14, 300, 520, 2, 0, true},
    {"pairs and triples, narrow ranges", 15, 250, 520, 3, 12, true},
    {"triples of nearly equal files", 15, 330, 345, 3, 3, true},
    {"files of widely spread sizes", 14, 1, 1000, 4, 30, false},
    {"four small files fit together", 14, 100, 240, 4, 5, false},
};

class FewMembersCases : public ::testing::TestWithParam<FewCase> {};

// Over prefixes, chosen files and forests that hold files larger than the range as well, the
// answer, wherever one is given, is what every set of the allowed files says; a no is never
// given where a set lies in the range.
TEST_P(FewMembersCases, AnswersAsEverySetSays) {
    const FewCase& c = GetParam();
    std::mt19937_64 rng(23);
    int yes = 0;
    int no = 0;
    int questions = 0;
    for (int round = 0; round < 6; ++round) {
        const Instance inst = FlatFiles(rng, c.files, c.low, c.high);
        const CandidateRelation relation(inst.problem);
        const std::vector<uint32_t> antichains = Antichains(inst.problem);
        TakeableForest forest(inst.weights, relation);
        FewMembers few(forest);
        for (int question = 0; question < 16; ++question) {
            const int before = c.files - static_cast<int>(rng() % 4);
            std::vector<int> chosen;
            ExclusionSet excluded(relation);
            if (question % 3 == 1) {
                chosen.push_back(static_cast<int>(rng() % static_cast<uint64_t>(before)));
                excluded.Add(chosen.back());
            }
            const std::vector<uint32_t> allowed = Allowed(inst.problem, antichains, before, chosen);
            std::vector<uint32_t> small;
            std::copy_if(allowed.begin(), allowed.end(), std::back_inserter(small),
                         [&c](uint32_t mask) { return std::popcount(mask) <= c.members; });
            const int64_t width =
                c.widest == 0 ? 0 : static_cast<int64_t>(rng() % static_cast<uint64_t>(c.widest));
            const int64_t shift = question % 2 == 0 ? 0 : static_cast<int64_t>(rng() % 9) - 4;
            // Every third range lies anywhere up to the sets' largest sums, often in a gap.
            const int64_t around =
                question % 3 == 2
                    ? std::uniform_int_distribution<int64_t>(1, c.members * c.high)(rng)
                    : SumOf(inst.weights, small[rng() % small.size()]);
            const int64_t lo = std::max<int64_t>(around - width / 2 + shift, 1);
            const int64_t hi = lo + width;
            const bool any = std::any_of(allowed.begin(), allowed.end(), [&](uint32_t mask) {
                const int64_t sum = SumOf(inst.weights, mask);
                return sum >= lo && sum <= hi;
            });
            // Now and then the forest keeps files too large for the range as well.
            forest.Build(before, excluded,
                         question % 4 == 3 ? std::numeric_limits<int64_t>::max() / 4 : hi);
            SCOPED_TRACE("round " + std::to_string(round) + ", question " +
                         std::to_string(question) + ", [" + std::to_string(lo) + ", " +
                         std::to_string(hi) + "]");
            ++questions;
            const std::optional<bool> holds = few.Holds(lo, hi);
            if (!holds.has_value()) {
                continue;
            }
            EXPECT_EQ(*holds, any);
            (*holds ? yes : no) += 1;
        }
    }
    if (c.answers) {
        EXPECT_GT(yes + no, questions / 2);
        EXPECT_GT(yes, 0);
        EXPECT_GT(no, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FewMembersCases, ::testing::ValuesIn(kFewCases),
                         test::CaseName<FewCase>);

// Where four files fit under hi together, or a file lies in a folder, sets of more members or
// of folders' contents could lie in the range: no answer is given at all.
TEST(FewMembersTest, GivesNoAnswerWhereSetsOfMoreMembersOrGroupsMayLie) {
    std::mt19937_64 rng(5);
    {
        const Instance inst = FlatFiles(rng, 12, 250, 260);
        const CandidateRelation relation(inst.problem);
        const ExclusionSet none(relation);
        TakeableForest forest(inst.weights, relation);
        FewMembers few(forest);
        forest.Build(12, none, 1100);
        EXPECT_FALSE(few.Holds(1000, 1100).has_value());
        // Below four of the smallest together, it answers.
        EXPECT_TRUE(few.Holds(995, 999).has_value());
        EXPECT_FALSE(few.Holds(0, 999).has_value());
    }
    for (const test::Shape& shape : test::kShapes) {
        if (shape.nesting == 0.0) {
            continue;
        }
        SCOPED_TRACE(shape.name);
        const Instance inst = test::MakeInstance(rng, shape);
        const CandidateRelation relation(inst.problem);
        const ExclusionSet none(relation);
        TakeableForest forest(inst.weights, relation);
        forest.Build(inst.problem.Count(), none, std::numeric_limits<int64_t>::max() / 4);
        if (std::ssize(forest.Forest().Roots()) == forest.Count()) {
            continue;
        }
        FewMembers few(forest);
        const int64_t largest = *std::max_element(inst.weights.begin(), inst.weights.end());
        EXPECT_FALSE(few.Holds(largest, largest).has_value());
    }
}

}  // namespace
}  // namespace tarvex
