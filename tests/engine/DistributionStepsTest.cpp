#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "DistributionComparison.h"
#include "engine/DistributionRun.h"
#include "engine/ProcessingOrder.h"
#include "support/RandomTrees.h"

namespace tarvex {
namespace {

constexpr int kNever = std::numeric_limits<int>::max();

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCases = 20;
#else
constexpr int kCases = 200;
#endif

std::string Bits(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    return text;
}

// A result as one text: each container by name with its entities, positions and sizes as bit
// patterns, then the rest.
std::string Text(const DistributionResult& r) {
    std::string text;
    for (size_t i = 0; i < r.ResultTable.size(); ++i) {
        const CntnrResult& c = r.ResultTable[i];
        text += c.Cntnr->ContainerName().toStdString() + ":";
        for (const EntityPtr& e : c.CntnrEnts) {
            text += " " + e->EntityName().toStdString();
        }
        text += " @";
        for (int p : r.PlacedPositions[i]) {
            text += " " + std::to_string(p);
        }
        text += "; used " + Bits(c.UsedSize) + " free " + Bits(c.FreeSize) + "\n";
    }
    text += "unsorted:";
    for (const EntityPtr& e : r.Unsorted) {
        text += " " + e->EntityName().toStdString();
    }
    text += " @";
    for (int p : r.UnsortedPositions) {
        text += " " + std::to_string(p);
    }
    return text + "\n";
}

// Trees of the differential tests, larger: a few hundred entities, nested or flat, members out of
// order and parents outside the collection. Flags that disagree with the tree leave only the
// depth-first search as well; the differential tests and the withdrawal's own test take them.
test::RandomTreeOptions LargerOptions(test::RandomTrees& gen) {
    test::RandomTreeOptions o = gen.RandomOptions(10);
    o.entities = 80 + gen.Below(320);
    o.flippedFlags = 0.0;
    // Sizes whose sums are exact, where the questions about prefixes are asked. Few large file
    // sizes, and negative ones, which leave only the depth-first search, make questions that
    // take the search long on trees of this size; the differential tests take them.
    o.sizes = gen.Chance(0.3) ? test::SizeKind::SmallIntegers : test::SizeKind::Integers;
    if (o.copies > 0) {
        o.copies = 2 + gen.Below(6);
    }
    return o;
}

// Containers for the tree, at times many small ones, so that prefixes are asked about often.
clsContainers LargerContainers(test::RandomTrees& gen, const clsEntities& tree,
                               test::SizeKind sizes) {
    clsContainers containers = gen.Containers(tree, sizes);
    if (gen.Chance(0.5)) {
        double total = 0.0;
        for (const EntityPtr& e : tree) {
            total += e->IsElement() ? std::max(e->EntitySize(), 0.0) : 0.0;
        }
        const int count = 2 + gen.Below(8);
        for (int i = 0; i < count; ++i) {
            containers.Add(QStringLiteral("Small %1").arg(i + 1),
                           std::round(total / (count + 2 + gen.Below(4))));
        }
    }
    return containers;
}

// Asked about prefixes or only about all candidates, every container chooses the same: the
// first combination in counter order leaving at most the free space asked lies in the prefix
// whenever one does there.
TEST(DistributionSteps, ShortPrefixesChooseAsTheWholeSearchOnLargerTrees) {
    for (int c = 0; c < kCases; ++c) {
        const uint64_t seed = 7100 + static_cast<uint64_t>(c);
        test::RandomTrees gen(seed);
        const test::RandomTreeOptions options = LargerOptions(gen);
        const clsEntities tree = gen.Tree(options);
        const clsContainers containers = LargerContainers(gen, tree, options.sizes);
        const int method = 1 + gen.Below(2);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", method " + std::to_string(method) + ": " +
                     test::Describe(options));
        const auto stepped = [](int shortest) {
            return [shortest](const clsContainers& k, const clsEntities& e, int m,
                              const QString& root) {
                return test::SteppedRun(k, e, m, root, shortest);
            };
        };
        EXPECT_EQ(test::Outcome(stepped(1), containers, tree, method),
                  test::Outcome(stepped(kNever), containers, tree, method));
    }
}

// The containers in processing order.
std::vector<ContainerPtr> Ordered(const clsContainers& containers) {
    std::vector<double> capacities;
    for (const ContainerPtr& c : containers) {
        capacities.push_back(c->ContainerCapacity());
    }
    std::vector<ContainerPtr> ordered;
    for (int i : ProcessingOrder::Of(capacities)) {
        ordered.push_back(containers.Item(i + 1));
    }
    return ordered;
}

// Taken back to its first j containers, the run is the run of those alone, and filled on from
// there it ends as it did.
TEST(DistributionSteps, TakingContainersBackGivesTheRunOfTheContainersBefore) {
    for (int c = 0; c < kCases; ++c) {
        const uint64_t seed = 9300 + static_cast<uint64_t>(c);
        test::RandomTrees gen(seed);
        const test::RandomTreeOptions options =
            gen.Chance(0.5) ? gen.RandomOptions(14) : LargerOptions(gen);
        const clsEntities tree = gen.Tree(options);
        const std::vector<ContainerPtr> ordered =
            Ordered(LargerContainers(gen, tree, options.sizes));
        const int method = 1 + gen.Below(2);
        const int shortest = gen.Chance(0.5) ? 1 : DistributionRun::kShortestPrefix;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", method " + std::to_string(method) + ": " +
                     test::Describe(options));
        const auto sort = method == 2 ? SortMethod::StopAtSmallest : SortMethod::LeastFree;
        DistributionRun::Options o;
        o.shortestPrefix = shortest;
        std::optional<DistributionRun> run = DistributionRun::Begin(tree, sort, "Root", o);
        ASSERT_TRUE(run);
        const int count = static_cast<int>(ordered.size());
        ASSERT_TRUE(run->SetLargestCapacity(ordered.front()->ContainerCapacity()));
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(run->Fill(ordered[static_cast<size_t>(i)], i + 1, count));
        }
        const std::string whole = Text(run->Result());
        for (int round = 0; round < 3; ++round) {
            const int back = gen.Below(count + 1);
            run->RollBack(back);
            EXPECT_EQ(run->Steps(), back);
            if (back > 0) {
                clsContainers before;
                for (int i = 0; i < back; ++i) {
                    before.Add(ordered[static_cast<size_t>(i)]->ContainerName(),
                               ordered[static_cast<size_t>(i)]->ContainerCapacity());
                }
                std::string alone = Text(test::SteppedRun(before, tree, method, "Root", shortest));
                EXPECT_EQ(Text(run->Result()), alone) << "taken back to " << back;
            } else {
                EXPECT_EQ(run->Remaining(), tree.Count() - 1);
            }
            for (int i = back; i < count; ++i) {
                ASSERT_TRUE(run->Fill(ordered[static_cast<size_t>(i)], i + 1, count));
            }
            EXPECT_EQ(Text(run->Result()), whole) << "filled on from " << back;
        }
    }
}

// A run given the largest container after a smaller one first takes MaxKol from it, as the whole
// run does, and starts again.
TEST(DistributionSteps, ALargerFirstContainerStartsTheRunAgain) {
    test::RandomTrees gen(31);
    test::RandomTreeOptions options = gen.RandomOptions(14);
    options.entities = 12;
    options.sizes = test::SizeKind::Fractions;
    const clsEntities tree = gen.Tree(options);
    clsContainers containers;
    containers.Add("Large", 8.5);
    containers.Add("Small", 2.3);
    std::optional<DistributionRun> run =
        DistributionRun::Begin(tree, SortMethod::LeastFree, "Root", DistributionRun::Options{});
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->Fill(containers.Item(2), 1, 1));
    ASSERT_TRUE(run->SetLargestCapacity(8.5));
    EXPECT_EQ(run->Steps(), 0);
    ASSERT_TRUE(run->Fill(containers.Item(1), 1, 2));
    ASSERT_TRUE(run->Fill(containers.Item(2), 2, 2));
    EXPECT_EQ(Text(run->Result()), Text(test::SteppedRun(containers, tree, 1, "Root",
                                                         DistributionRun::kShortestPrefix)));
}

// A container whose filling the callback stops, at its start or at its end after the winners
// were withdrawn, leaves the run as it was: filled again, the run ends as one never stopped. A
// run stopped while the candidates are laid out is nothing.
TEST(DistributionSteps, AStoppedContainerLeavesTheRunAsItWas) {
    for (int c = 0; c < kCases / 4; ++c) {
        const uint64_t seed = 9700 + static_cast<uint64_t>(c);
        test::RandomTrees gen(seed);
        const test::RandomTreeOptions options = gen.RandomOptions(14);
        const clsEntities tree = gen.Tree(options);
        const clsContainers containers = LargerContainers(gen, tree, options.sizes);
        const std::vector<ContainerPtr> ordered = Ordered(containers);
        const int method = 1 + gen.Below(2);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", method " + std::to_string(method) + ": " +
                     test::Describe(options));
        const auto sort = method == 2 ? SortMethod::StopAtSmallest : SortMethod::LeastFree;
        int calls = 0;
        int refuseAt = 1;
        DistributionRun::Options o;
        o.progress = [&](const RunProgress&) { return ++calls != refuseAt; };
        EXPECT_FALSE(DistributionRun::Begin(tree, sort, "Root", o));
        calls = 0;
        refuseAt = kNever;
        std::optional<DistributionRun> run = DistributionRun::Begin(tree, sort, "Root", o);
        ASSERT_TRUE(run);
        const int count = static_cast<int>(ordered.size());
        ASSERT_TRUE(run->SetLargestCapacity(ordered.front()->ContainerCapacity()));
        for (int i = 0; i < count; ++i) {
            const std::vector<int> before = run->RemainingPositions();
            // Every container reports at its start and again at its end.
            refuseAt = calls + 1 + gen.Below(2);
            EXPECT_FALSE(run->Fill(ordered[static_cast<size_t>(i)], i + 1, count));
            EXPECT_EQ(run->Steps(), i);
            EXPECT_EQ(run->RemainingPositions(), before) << "container " << i + 1;
            refuseAt = kNever;
            ASSERT_TRUE(run->Fill(ordered[static_cast<size_t>(i)], i + 1, count));
        }
        const std::optional<DistributionResult> result = run->TakeResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(Text(*result), Text(test::SteppedRun(containers, tree, method, "Root",
                                                       DistributionRun::kShortestPrefix)));
    }
}

}  // namespace
}  // namespace tarvex
