#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "ForestShapes.h"
#include "search/CandidateRelation.h"
#include "search/ExclusionSet.h"
#include "search/QuickFill.h"
#include "search/SearchAnswer.h"
#include "search/TakeableForest.h"

namespace tarvex {
namespace {

using test::Instance;
using test::MakeInstance;
using test::RandomChosen;
using test::Related;
using test::Shape;
using test::Weights;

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
