#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DistributionComparison.h"
#include "support/RandomTrees.h"

namespace tarvex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCasesPerShard = 40;
#else
constexpr int kCasesPerShard = 250;
#endif
constexpr int kShards = 16;

// A fixed seed, so that every run checks the same cases; TARVEX_DIFFERENTIAL_SEED sets another.
uint64_t BaseSeed() {
    const char* seed = std::getenv("TARVEX_DIFFERENTIAL_SEED");
    return seed != nullptr ? std::strtoull(seed, nullptr, 10) : 20260101;
}

// Most cases are small, a tenth come close to the largest size the literal run can manage.
int MaxEntities(test::RandomTrees& gen) {
    return gen.Chance(0.1) ? 14 : 10;
}

class DistributionDifferential : public ::testing::TestWithParam<int> {};

TEST_P(DistributionDifferential, EngineAgreesWithTheLiteralRun) {
    const uint64_t base = BaseSeed() + static_cast<uint64_t>(GetParam()) * 1000003ULL;
    for (int i = 0; i < kCasesPerShard; ++i) {
        const uint64_t seed = base + static_cast<uint64_t>(i);
        test::RandomTrees gen(seed);
        const test::RandomTreeOptions options = gen.RandomOptions(MaxEntities(gen));
        const clsEntities tree = gen.Tree(options);
        const clsContainers containers = gen.Containers(tree, options.sizes);
        const int method = 1 + gen.Below(2);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", method " + std::to_string(method) + ": " +
                     test::Describe(options));
        const std::string literal = test::Outcome(test::LiteralRun, containers, tree, method);
        EXPECT_EQ(test::Outcome(test::EngineRun, containers, tree, method), literal);
        // The questions about prefixes, which the engine asks only of larger trees, asked here.
        EXPECT_EQ(test::Outcome(test::EngineRunAskingPrefixes, containers, tree, method), literal)
            << "asking about prefixes";
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, DistributionDifferential, ::testing::Range(0, kShards));

}  // namespace
}  // namespace tarvex
