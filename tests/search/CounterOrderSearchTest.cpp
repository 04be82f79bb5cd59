#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ForestShapes.h"
#include "search/CandidateRelation.h"
#include "search/CounterOrderSearch.h"
#include "search/ProgressGate.h"
#include "search/SumBounds.h"

namespace tarvex {
namespace {

using test::Instance;
using test::Shape;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCases = 15;
#else
constexpr int kCases = 60;
#endif

// The counter's sequence of improvements over the sets that hold no two related candidates, in
// counter order (the set's bit mask counting up), straight from the goal: the last one kept.
std::vector<int> LastKept(const SearchProblem& p, const std::vector<int64_t>& weights,
                          const std::vector<uint32_t>& antichains,
                          const CounterOrderSearch::Goal& goal) {
    double best = goal.free;
    bool orEqual = goal.orEqual;
    uint32_t kept = 0;
    for (uint32_t mask : antichains) {
        if (mask == 0 || (p.maxKol > 0 && std::popcount(mask) > p.maxKol)) {
            continue;
        }
        const auto sum = static_cast<double>(test::SumOf(weights, mask));
        const double free = p.capacity - sum;
        if (sum > p.capacity || !(free < best || (orEqual && free == best))) {
            continue;
        }
        best = free;
        orEqual = false;
        kept = mask;
        if (free <= goal.stopAt || free <= 0.0) {
            break;
        }
    }
    std::vector<int> members;
    for (int k = 0; k < p.Count(); ++k) {
        if ((kept >> k & 1U) != 0) {
            members.push_back(k);
        }
    }
    return members;
}

// The goals the container search sets: a fill to at most a free space (the first set there),
// the smallest candidate's size or less, the best below a greedy fill, the best of all.
std::vector<CounterOrderSearch::Goal> Goals(const SearchProblem& p, double smallest) {
    return {{0.0, true, kInfinity},        {2.0, true, kInfinity},
            {smallest, true, kInfinity},   {std::floor(p.capacity / 4.0), true, 0.0},
            {p.capacity, false, smallest}, {p.capacity, false, -kInfinity}};
}

class CounterOrderSearchTest : public ::testing::TestWithParam<Shape> {};

// The walk passes over the first branches of a frame that the oracle rules out all together,
// many of them at once where small candidates come first and the range is narrow: every goal
// ends with the counter's own last improvement, with or without a limit on members.
TEST_P(CounterOrderSearchTest, KeepsTheCountersLastImprovement) {
    const Shape shape = GetParam();
    for (int c = 0; c < kCases; ++c) {
        const uint64_t seed = 58001 + static_cast<uint64_t>(c);
        std::mt19937_64 rng(seed);
        Instance inst = test::MakeInstance(rng, shape);
        SearchProblem& p = inst.problem;
        int64_t total = 0;
        int64_t smallest = inst.weights.front();
        for (size_t i = 0; i < inst.weights.size(); ++i) {
            smallest = std::min(smallest, inst.weights[i]);
            if (p.parent[i] < 0) {
                total += inst.weights[i];
            }
        }
        const std::vector<uint32_t> antichains = test::Antichains(p);
        for (const double share : {0.15, 0.4, 0.7}) {
            p.capacity = std::round(static_cast<double>(total) * share);
            p.maxKol = c % 4 == 0 ? 1 + c % 5 : 0;
            const CandidateRelation relation(p);
            const SumBounds bounds(p.sizes, p.capacity);
            for (const CounterOrderSearch::Goal& goal : Goals(p, static_cast<double>(smallest))) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", capacity " +
                             std::to_string(p.capacity) + ", at most " + std::to_string(p.maxKol) +
                             " members, keep below " + std::to_string(goal.free) +
                             (goal.orEqual ? " or equal" : "") + ", stop at " +
                             std::to_string(goal.stopAt));
                const std::vector<int> expected = LastKept(p, inst.weights, antichains, goal);
                ProgressGate gate({});
                CounterOrderSearch search(p, relation, bounds, gate);
                const SearchAnswer answer = search.Run(goal);
                EXPECT_EQ(answer.Found(), !expected.empty());
                EXPECT_EQ(answer.members, expected);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CounterOrderSearchTest, ::testing::ValuesIn(test::kShapes),
                         test::ShapeName);

}  // namespace
}  // namespace tarvex
