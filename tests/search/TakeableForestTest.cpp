#include "search/TakeableForest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ForestShapes.h"
#include "search/CandidateRelation.h"
#include "search/ExclusionSet.h"
#include "search/ForestIndex.h"

namespace tarvex {
namespace {

using test::Antichains;
using test::Instance;
using test::kShapes;
using test::MakeInstance;
using test::Related;
using test::Shape;
using test::ShapeName;

// A question's forest worked out from the problem itself: the candidates before `before`, of a
// size in (0, limit], that no chosen one excludes, each under its nearest such ancestor.
struct Expected {
    std::vector<int> nodes;
    std::vector<int> parent;
    std::vector<int64_t> best;
    std::vector<int64_t> below;
    int64_t maxSum = 0;
    int64_t divisor = 0;
    int64_t total = 0;
};

bool Excluded(const Instance& inst, const CandidateRelation& relation,
              const std::vector<int>& chosen, int v) {
    return std::any_of(chosen.begin(), chosen.end(), [&](int c) {
        return c == v ||
               (relation.Symmetric() ? Related(inst.problem, c, v) : relation.Conflict(v, c));
    });
}

Expected Afresh(const Instance& inst, const CandidateRelation& relation,
                const std::vector<int>& chosen, int before, int64_t limit) {
    Expected e;
    std::vector<int> nodeOf(inst.weights.size(), -1);
    for (int v = 0; v < before; ++v) {
        const int64_t w = inst.weights[static_cast<size_t>(v)];
        if (w > 0 && w <= limit && !Excluded(inst, relation, chosen, v)) {
            nodeOf[static_cast<size_t>(v)] = static_cast<int>(e.nodes.size());
            e.nodes.push_back(v);
            e.divisor = std::gcd(e.divisor, w);
            e.total += w;
        }
    }
    for (int v : e.nodes) {
        int up = inst.problem.parent[static_cast<size_t>(v)];
        while (up >= 0 && nodeOf[static_cast<size_t>(up)] < 0) {
            up = inst.problem.parent[static_cast<size_t>(up)];
        }
        e.parent.push_back(up < 0 ? -1 : nodeOf[static_cast<size_t>(up)]);
    }
    // A node's best is its own weight or its children's best together; settled in rounds, since
    // children may have lower numbers than their parents.
    const size_t m = e.nodes.size();
    e.best.assign(m, -1);
    e.below.assign(m, 0);
    for (size_t settled = 0; settled < m;) {
        for (size_t i = 0; i < m; ++i) {
            if (e.best[i] >= 0) {
                continue;
            }
            int64_t below = 0;
            bool ready = true;
            for (size_t c = 0; c < m; ++c) {
                if (e.parent[c] == static_cast<int>(i)) {
                    ready = ready && e.best[c] >= 0;
                    below += e.best[c];
                }
            }
            if (ready) {
                e.below[i] = below;
                e.best[i] = std::max(inst.weights[static_cast<size_t>(e.nodes[i])], below);
                ++settled;
            }
        }
    }
    for (size_t i = 0; i < m; ++i) {
        if (e.parent[i] < 0) {
            e.maxSum += e.best[i];
        }
    }
    return e;
}

// The largest sum of a set that holds no two related candidates and only nodes, by listing them.
int64_t LargestAllowedSum(const Instance& inst, const std::vector<uint32_t>& antichains,
                          const Expected& e) {
    uint32_t nodes = 0;
    for (int v : e.nodes) {
        nodes |= uint32_t{1} << v;
    }
    int64_t largest = 0;
    for (uint32_t mask : antichains) {
        if ((mask & ~nodes) == 0) {
            largest = std::max(largest, test::SumOf(inst.weights, mask));
        }
    }
    return largest;
}

// What the forest answers without its layout, and with it when `whole`.
void ExpectForest(const TakeableForest& forest, const Expected& e, const Instance& inst,
                  const std::vector<uint32_t>& antichains, bool whole) {
    ASSERT_EQ(forest.Count(), static_cast<int>(e.nodes.size()));
    EXPECT_EQ(forest.MaxSum(), e.maxSum);
    EXPECT_EQ(forest.MaxSum(), LargestAllowedSum(inst, antichains, e));
    EXPECT_EQ(forest.Divisor(), e.divisor);
    EXPECT_EQ(forest.Total(), e.total);
    std::vector<int> roots;
    for (int i = 0; i < forest.Count(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const auto k = static_cast<size_t>(i);
        EXPECT_EQ(forest.Candidate(i), e.nodes[k]);
        EXPECT_EQ(forest.Weight(i), inst.weights[static_cast<size_t>(e.nodes[k])]);
        EXPECT_EQ(forest.Best(i), e.best[k]);
        EXPECT_EQ(forest.BestBelow(i), e.below[k]);
        if (e.parent[k] < 0) {
            roots.push_back(i);
        }
    }
    EXPECT_EQ(forest.Roots(), roots);
    if (!whole) {
        return;
    }
    EXPECT_EQ(test::IndexLayout(forest.Forest()), test::IndexLayout(ForestIndex(e.parent)));
    int64_t sum = 0;
    for (int v : forest.MaxSumNodes()) {
        sum += forest.Weight(v);
    }
    EXPECT_EQ(sum, e.maxSum);
}

// One step of the questions asked one after the other, mostly as the builder asks them: a member
// at or below the prefix's end is chosen, the limit falls by its size and the next prefix ends
// at it or below; now and then a choice taken back (alone, or with another member chosen before
// the next question, or all of them with others chosen anew), a member chosen within the prefix
// (as the decision takes the roots every set must hold), a longer prefix, a lower limit only,
// the same question again, or a fresh start.
struct Questions {
    const Instance& inst;
    const CandidateRelation& relation;
    std::mt19937_64& rng;
    ExclusionSet chosen;
    int before = 0;
    int64_t limit = 0;

    int64_t Uniform(int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(rng);
    }

    void Start() {
        chosen.Clear();
        before = inst.problem.Count();
        const int64_t total = std::accumulate(inst.weights.begin(), inst.weights.end(), int64_t{0});
        limit = rng() % 4 == 0 ? total : Uniform(0, total);
    }

    bool Choose(int v) {
        if (Excluded(inst, relation, chosen.Chosen(), v)) {
            return false;
        }
        chosen.Add(v);
        return true;
    }

    // Every choice taken back at once, and as many or more made anew beyond the prefix.
    void ChooseAgain() {
        const size_t count = chosen.Chosen().size();
        chosen.Clear();
        for (size_t k = 0; k <= count && before < inst.problem.Count(); ++k) {
            Choose(static_cast<int>(Uniform(before, inst.problem.Count() - 1)));
        }
    }

    void Next() {
        const int n = inst.problem.Count();
        switch (rng() % 13) {
            case 0:
                Start();
                return;
            case 1:
                if (!chosen.Chosen().empty()) {
                    chosen.RemoveLast();
                }
                before = static_cast<int>(Uniform(0, n));
                return;
            case 2:
                before = static_cast<int>(Uniform(before, n));
                return;
            case 3:
                limit = Uniform(0, limit);
                return;
            case 4:
                return;
            case 5:
                if (before > 0) {
                    Choose(static_cast<int>(Uniform(0, before - 1)));
                }
                return;
            case 6:
                if (!chosen.Chosen().empty()) {
                    chosen.RemoveLast();
                }
                break;
            case 7:
                ChooseAgain();
                return;
            default:
                break;
        }
        if (before == 0) {
            Start();
            return;
        }
        const int h = rng() % 2 == 0 ? before - 1 : static_cast<int>(Uniform(0, before - 1));
        if (Choose(h)) {
            limit = std::max<int64_t>(limit - inst.weights[static_cast<size_t>(h)], 0);
        }
        before = static_cast<int>(Uniform(std::max(h - 2, 0), h));
    }
};

class TakeableForestShapes : public ::testing::TestWithParam<Shape> {};

// One forest asked question after question, each time from what the last question left (cut
// short where that serves, laid out or not), answers exactly as the question's forest worked out
// afresh from the problem.
TEST_P(TakeableForestShapes, EachQuestionGetsTheForestWorkedOutAfresh) {
    const Shape& shape = GetParam();
    std::mt19937_64 rng(41);
    for (int round = 0; round < 6; ++round) {
        const Instance inst = MakeInstance(rng, shape);
        const CandidateRelation relation(inst.problem);
        const std::vector<uint32_t> antichains = Antichains(inst.problem);
        TakeableForest kept(inst.weights, relation);
        Questions questions{inst, relation, rng, ExclusionSet(relation)};
        questions.Start();
        for (int question = 0; question < 60; ++question) {
            SCOPED_TRACE("round " + std::to_string(round) + ", question " +
                         std::to_string(question) + ", before " + std::to_string(questions.before) +
                         ", limit " + std::to_string(questions.limit) + ", chosen " +
                         std::to_string(questions.chosen.Chosen().size()));
            kept.Build(questions.before, questions.chosen, questions.limit);
            const Expected e = Afresh(inst, relation, questions.chosen.Chosen(), questions.before,
                                      questions.limit);
            ExpectForest(kept, e, inst, antichains, question % 3 == 0);
            questions.Next();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TakeableForestShapes, ::testing::ValuesIn(kShapes), ShapeName);

}  // namespace
}  // namespace tarvex
