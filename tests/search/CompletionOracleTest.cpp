#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "ForestShapes.h"
#include "search/CandidateRelation.h"
#include "search/CompletionOracle.h"
#include "search/ExclusionSet.h"
#include "search/FittingMass.h"
#include "search/SumBounds.h"

namespace tarvex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 8;
#else
constexpr int kRounds = 20;
#endif

// Sizes as whole numbers, whose sums are exact, or as tenths of them, whose sums are rounded:
// the oracle counts the sizes it opens differently for the two.
struct Scale {
    const char* name;
    double unit;
};

constexpr Scale kScales[] = {{"whole numbers", 1.0}, {"tenths", 0.1}};

// Whether some allowed set within the first t positions, of at most `most` members, has a sum
// in [lo, hi]: every set there is, listed.
bool SomeSetIn(const test::Instance& inst, const std::vector<uint32_t>& antichains, int t,
               const std::vector<int>& chosen, int64_t most, int64_t lo, int64_t hi) {
    for (uint32_t mask : test::Allowed(inst.problem, antichains, t, chosen)) {
        const int64_t sum = test::SumOf(inst.weights, mask);
        if (std::popcount(mask) <= most && sum >= lo && sum <= hi) {
            return true;
        }
    }
    return false;
}

// With steps enough the oracle answers as the sets there are say; with few, a no is still
// certain. Groups that weigh what their children weigh are opened instead of taken, and the
// sizes of the opened children bound what a branch can still add.
TEST(CompletionOracleTest, ANoIsCertainAndEnoughStepsAnswerAsTheSetsSay) {
    std::mt19937_64 rng(20);
    for (const test::Shape& shape : test::kShapes) {
        for (const Scale& scale : kScales) {
            SCOPED_TRACE(std::string(shape.name) + ", " + scale.name);
            int noes = 0;
            int yeses = 0;
            for (int round = 0; round < kRounds; ++round) {
                test::Instance inst = test::MakeInstance(rng, shape);
                SearchProblem& p = inst.problem;
                for (double& s : p.sizes) {
                    s *= scale.unit;
                }
                int64_t total = 0;
                for (int64_t w : inst.weights) {
                    total += w;
                }
                p.capacity = static_cast<double>(total) * scale.unit;
                const CandidateRelation relation(p);
                const SumBounds bounds(p.sizes, p.capacity);
                const FittingMass mass(p, relation, bounds.Margin());
                CompletionOracle oracle(p, relation, mass, bounds.Exact());
                const std::vector<uint32_t> antichains = test::Antichains(p);
                for (int question = 0; question < 12; ++question) {
                    const int n = p.Count();
                    const int t = 1 + static_cast<int>(rng() % static_cast<uint64_t>(n));
                    const std::vector<int> chosen = test::RandomChosen(rng, p, t);
                    const ExclusionSet taken = test::Choosing(relation, chosen);
                    const int64_t most =
                        question % 3 == 0 ? 1 + static_cast<int64_t>(rng() % 3) : n;
                    const auto lo =
                        1 + static_cast<int64_t>(
                                rng() % static_cast<uint64_t>(std::max<int64_t>(total / 2, 1)));
                    const int64_t hi = lo + static_cast<int64_t>(rng() % 4) *
                                                static_cast<int64_t>(rng() % (total / 8 + 1));
                    // Bounds halfway between whole units, so that rounded sums stay on their side.
                    const double loSize = (static_cast<double>(lo) - 0.5) * scale.unit;
                    const double hiSize = (static_cast<double>(hi) + 0.5) * scale.unit;
                    const auto admits = [&taken](int i) { return taken.Allows(i); };
                    const bool truth = SomeSetIn(inst, antichains, t, chosen, most, lo, hi);
                    int64_t plenty = int64_t{1} << 30;
                    EXPECT_EQ(oracle.MayComplete(t, loSize, hiSize, most, admits, plenty), truth)
                        << "t " << t << " lo " << lo << " hi " << hi << " most " << most;
                    int64_t few = static_cast<int64_t>(rng() % 6);
                    if (!oracle.MayComplete(t, loSize, hiSize, most, admits, few)) {
                        EXPECT_FALSE(truth) << "t " << t << " lo " << lo << " hi " << hi;
                    }
                    (truth ? yeses : noes) += 1;
                }
            }
            // The table of cases asks both kinds of question.
            EXPECT_GT(noes, 0);
            EXPECT_GT(yeses, 0);
        }
    }
}

}  // namespace
}  // namespace tarvex
