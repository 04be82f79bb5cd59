#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ForestShapes.h"
#include "search/CandidateRelation.h"
#include "search/SearchProblem.h"

namespace tarvex {
namespace {

// Every prefix of forests in list order and shuffled (parents after their children, so that a
// prefix cuts between a candidate and its parent): two candidates of the prefix exclude each other
// there exactly when they did in the whole, and the rest of the question is kept.
TEST(SearchProblem, APrefixKeepsWhoExcludesWhomAmongItsCandidates) {
    std::mt19937_64 rng(76001);
    for (const test::Shape& shape : test::kShapes) {
        SCOPED_TRACE(shape.name);
        for (int round = 0; round < 20; ++round) {
            SearchProblem whole = test::MakeInstance(rng, shape).problem;
            whole.capacity = 1234.0;
            whole.maxKol = 3;
            whole.stopAtSmallest = true;
            const CandidateRelation wholeRelation(whole);
            for (int count = 0; count <= whole.Count(); ++count) {
                SCOPED_TRACE("round " + std::to_string(round) + ", first " + std::to_string(count));
                const SearchProblem prefix = whole.Prefix(count);
                ASSERT_EQ(prefix.Count(), count);
                ASSERT_EQ(prefix.parent.size(), static_cast<size_t>(count));
                EXPECT_EQ(prefix.capacity, whole.capacity);
                EXPECT_EQ(prefix.maxKol, whole.maxKol);
                EXPECT_TRUE(prefix.stopAtSmallest);
                const CandidateRelation relation(prefix);
                for (int a = 0; a < count; ++a) {
                    EXPECT_EQ(prefix.sizes[static_cast<size_t>(a)],
                              whole.sizes[static_cast<size_t>(a)]);
                    EXPECT_LT(prefix.parent[static_cast<size_t>(a)], count);
                    for (int b = 0; b < count; ++b) {
                        ASSERT_EQ(test::Related(prefix, a, b), test::Related(whole, a, b))
                            << a << " and " << b;
                        ASSERT_EQ(relation.Conflict(a, b), wholeRelation.Conflict(a, b))
                            << a << " and " << b;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
