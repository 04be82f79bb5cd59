#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "search/AntichainDecision.h"
#include "search/AntichainMeetInMiddle.h"
#include "search/CandidateRelation.h"
#include "search/CounterFirstSearch.h"
#include "search/ExclusionSet.h"
#include "search/ProgressGate.h"
#include "search/QuickFill.h"
#include "search/SearchAnswer.h"
#include "search/SearchProblem.h"
#include "search/TakeableForest.h"

namespace tarvex {
namespace {

enum class Weights { Small, Bytes, Files, Blocks, Copies };

// One shape of forest: how many candidates, how deep they nest, whether groups come before
// their contents, and the kind of sizes (which decides the layer that answers).
struct Shape {
    const char* name;
    int candidates;
    double nesting;  // chance that a candidate lies in an earlier one
    bool chain;      // each candidate inside the one before
    bool shuffled;   // positions in random order, so groups may come after their contents
    Weights weights;
};

const Shape kShapes[] = {
    {"flat small sizes (tables)", 16, 0.0, false, false, Weights::Small},
    {"flat file sizes (meet in the middle)", 16, 0.0, false, false, Weights::Files},
    {"nested file sizes, groups first", 15, 0.6, false, false, Weights::Files},
    {"nested bytes in scan order", 15, 0.5, false, true, Weights::Bytes},
    {"blocks of 4096 bytes", 14, 0.4, false, true, Weights::Blocks},
    {"a chain", 12, 1.0, true, false, Weights::Small},
    {"near copies of one folder", 15, 0.0, false, false, Weights::Copies},
    {"many small leaves under few groups", 16, 0.9, false, true, Weights::Small},
};

int64_t Weight(std::mt19937_64& rng, Weights kind, int index) {
    std::uniform_int_distribution<int64_t> small(1, 60);
    switch (kind) {
        case Weights::Small:
            return small(rng);
        case Weights::Bytes:
            return static_cast<int64_t>(
                std::exp(std::uniform_real_distribution<double>(2.0, 16.0)(rng)));
        case Weights::Files:
            return std::uniform_int_distribution<int64_t>(1000000000, 1000000000000)(rng);
        case Weights::Blocks:
            return 4096 * small(rng);
        case Weights::Copies:
            // Three copies of five files, each copy within a unit of the first.
            return 1000003 * (index % 5 + 1) + index / 5 % 2;
    }
    return 1;
}

struct Instance {
    SearchProblem problem;
    std::vector<int64_t> weights;
};

// Groups weigh what their contents weigh, now and then more or less, as the window allows.
Instance MakeInstance(std::mt19937_64& rng, const Shape& shape) {
    const int n = shape.candidates;
    std::vector<int> treeParent(static_cast<size_t>(n), -1);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 1; i < n; ++i) {
        if (shape.chain) {
            treeParent[static_cast<size_t>(i)] = i - 1;
        } else if (uniform(rng) < shape.nesting) {
            treeParent[static_cast<size_t>(i)] = static_cast<int>(rng() % static_cast<uint64_t>(i));
        }
    }
    std::vector<int> at(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        at[static_cast<size_t>(i)] = i;
    }
    if (shape.shuffled) {
        std::shuffle(at.begin(), at.end(), rng);
    }
    Instance inst;
    SearchProblem& p = inst.problem;
    p.parent.assign(static_cast<size_t>(n), -1);
    p.depth.assign(static_cast<size_t>(n), 0);
    p.cutDepth.assign(static_cast<size_t>(n), -1);
    inst.weights.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const int tp = treeParent[static_cast<size_t>(i)];
        p.parent[static_cast<size_t>(at[static_cast<size_t>(i)])] =
            tp < 0 ? -1 : at[static_cast<size_t>(tp)];
    }
    for (int i = n; i-- > 0;) {
        const auto v = static_cast<size_t>(at[static_cast<size_t>(i)]);
        inst.weights[v] += Weight(rng, shape.weights, i);
        if (uniform(rng) < 0.2) {
            inst.weights[v] = Weight(rng, shape.weights, i);
        }
        if (p.parent[v] >= 0) {
            inst.weights[static_cast<size_t>(p.parent[v])] += inst.weights[v];
        }
    }
    for (int v = 0; v < n; ++v) {
        for (int a = p.parent[static_cast<size_t>(v)]; a >= 0;
             a = p.parent[static_cast<size_t>(a)]) {
            ++p.depth[static_cast<size_t>(v)];
        }
        p.sizes.push_back(static_cast<double>(inst.weights[static_cast<size_t>(v)]));
    }
    return inst;
}

bool Related(const SearchProblem& p, int a, int b) {
    for (int x = p.parent[static_cast<size_t>(a)]; x >= 0; x = p.parent[static_cast<size_t>(x)]) {
        if (x == b) {
            return true;
        }
    }
    for (int x = p.parent[static_cast<size_t>(b)]; x >= 0; x = p.parent[static_cast<size_t>(x)]) {
        if (x == a) {
            return true;
        }
    }
    return false;
}

// Every set of candidates (as a bit mask) that holds no two related ones.
std::vector<uint32_t> Antichains(const SearchProblem& p) {
    std::vector<uint32_t> sets;
    const int n = p.Count();
    for (uint32_t mask = 0; mask < (uint32_t{1} << n); ++mask) {
        bool ok = true;
        for (int a = 0; a < n && ok; ++a) {
            for (int b = a + 1; b < n && ok; ++b) {
                ok = !((mask >> a & 1U) && (mask >> b & 1U) && Related(p, a, b));
            }
        }
        if (ok) {
            sets.push_back(mask);
        }
    }
    return sets;
}

int64_t SumOf(const std::vector<int64_t>& weights, uint32_t mask) {
    int64_t sum = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
        if ((mask >> k & 1U) != 0) {
            sum += weights[k];
        }
    }
    return sum;
}

// The largest sum of one of `sets` in [lo, hi], if any.
std::optional<int64_t> LargestSumIn(const std::vector<int64_t>& weights,
                                    const std::vector<uint32_t>& sets, int64_t lo, int64_t hi) {
    std::optional<int64_t> largest;
    for (uint32_t mask : sets) {
        const int64_t s = SumOf(weights, mask);
        if (s >= lo && s <= hi && (!largest || s > *largest)) {
            largest = s;
        }
    }
    return largest;
}

// The sets within the first `before` positions that none of `chosen` is related to.
std::vector<uint32_t> Allowed(const SearchProblem& p, const std::vector<uint32_t>& antichains,
                              int before, const std::vector<int>& chosen) {
    std::vector<uint32_t> out;
    for (uint32_t mask : antichains) {
        if (before < 32 && (mask >> before) != 0) {
            continue;
        }
        bool ok = true;
        for (int k = 0; k < p.Count() && ok; ++k) {
            if ((mask >> k & 1U) != 0) {
                ok = std::none_of(chosen.begin(), chosen.end(),
                                  [&](int c) { return c == k || Related(p, c, k); });
            }
        }
        if (ok) {
            out.push_back(mask);
        }
    }
    return out;
}

// A random set of candidates from the top positions down, as the builder chooses them.
std::vector<int> RandomChosen(std::mt19937_64& rng, const SearchProblem& p, int from) {
    std::vector<int> chosen;
    for (int k = p.Count() - 1; k >= from; --k) {
        if (rng() % 4 == 0 &&
            std::none_of(chosen.begin(), chosen.end(), [&](int c) { return Related(p, c, k); })) {
            chosen.push_back(k);
        }
    }
    return chosen;
}

void ExpectNamesASet(const SearchProblem& p, const std::vector<int64_t>& weights,
                     const std::vector<uint32_t>& allowed, const SearchAnswer& a) {
    uint32_t mask = 0;
    for (int c : a.members) {
        mask |= uint32_t{1} << c;
    }
    EXPECT_TRUE(std::is_sorted(a.members.begin(), a.members.end()));
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), mask), allowed.end());
    EXPECT_EQ(SumOf(weights, mask), a.sum);
    (void)p;
}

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
        AntichainDecision decision(inst.weights, relation, gate);
        const std::vector<uint32_t> antichains = Antichains(p);
        for (int q = 0; q < 12; ++q) {
            const int before = static_cast<int>(rng() % static_cast<uint64_t>(p.Count() + 1));
            const std::vector<int> chosenList = RandomChosen(rng, p, before);
            ExclusionSet chosen(relation);
            for (int c : chosenList) {
                chosen.Add(c);
            }
            const std::vector<uint32_t> allowed = Allowed(p, antichains, before, chosenList);
            const int64_t pivot = SumOf(inst.weights, allowed[rng() % allowed.size()]);
            const int64_t width = q % 3 == 0 ? 0 : static_cast<int64_t>(rng() % 1000) * (q % 3);
            const int64_t lo = std::max<int64_t>(pivot + (q % 2 == 0 ? 1 : -width), 1);
            const int64_t hi = lo + width;
            const std::optional<int64_t> largest = LargestSumIn(inst.weights, allowed, lo, hi);
            SCOPED_TRACE("round " + std::to_string(round) + ", question " + std::to_string(q) +
                         ": before " + std::to_string(before) + ", [" + std::to_string(lo) + ", " +
                         std::to_string(hi) + "]");
            const auto within = decision.Within(before, chosen, lo, hi);
            ASSERT_NE(within.verdict, SearchAnswer::Verdict::Unknown);
            EXPECT_EQ(within.verdict == SearchAnswer::Verdict::Yes, largest.has_value());
            if (within.verdict == SearchAnswer::Verdict::Yes && !within.members.empty()) {
                ExpectNamesASet(p, inst.weights, allowed, within);
            }
            const auto most = decision.Largest(before, chosen, lo, hi);
            ASSERT_NE(most.verdict, SearchAnswer::Verdict::Unknown);
            EXPECT_EQ(most.verdict == SearchAnswer::Verdict::Yes, largest.has_value());
            if (largest) {
                EXPECT_EQ(most.sum, *largest);
                ExpectNamesASet(p, inst.weights, allowed, most);
            }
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

// The builder's set is the first in counter order (highest members compared first) among all
// sets with a sum in the range.
TEST_P(AntichainDecisionShapes, BuildsTheFirstSetInCounterOrder) {
    const Shape& shape = GetParam();
    std::mt19937_64 rng(7);
    for (int round = 0; round < 30; ++round) {
        const Instance inst = MakeInstance(rng, shape);
        const SearchProblem& p = inst.problem;
        const CandidateRelation relation(p);
        ProgressGate gate{SearchProgressCallback{}};
        AntichainDecision decision(inst.weights, relation, gate);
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
        ASSERT_NE(outcome.verdict, SearchAnswer::Verdict::Unknown);
        ASSERT_EQ(outcome.verdict == SearchAnswer::Verdict::Yes, first.has_value());
        uint32_t mask = 0;
        for (int c : outcome.members) {
            mask |= uint32_t{1} << c;
        }
        if (first) {
            EXPECT_EQ(mask, *first);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, AntichainDecisionShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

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
                    ExpectNamesASet(p, inst.weights, antichains, named);
                }
            }
            if (answers) {
                EXPECT_GT(answered, questions / 2);
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
