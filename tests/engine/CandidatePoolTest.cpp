#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/CandidateForest.h"
#include "engine/CandidatePool.h"
#include "engine/LiveList.h"
#include "engine/LiveSizes.h"
#include "engine/TreeMembers.h"
#include "reference/ReferenceDistribution.h"
#include "support/NamesAndErrors.h"
#include "support/RandomTrees.h"

namespace tarvex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCases = 30;
#else
constexpr int kCases = 200;
#endif

QStringList LiveNames(const CandidatePool& pool) {
    QStringList names;
    for (int p : pool.Remaining()) {
        names << pool.Entity(p)->EntityName();
    }
    return names;
}

// Containers' worth of candidates withdrawn one after another from the pool and, as the run
// defines it, from a list of entity copies: the same candidates stay, on trees with flags that
// disagree with the tree (where a withdrawn group's unflagged children stay), members out of order,
// and parent links that name entities outside the collection. Where names and links agree the
// pool stops each walk up at the first candidate already withdrawn; the others go by the names.
TEST(CandidatePool, WithdrawsAsTheRunDefines) {
    for (int c = 0; c < kCases; ++c) {
        const uint64_t seed = 4400 + static_cast<uint64_t>(c);
        test::RandomTrees gen(seed);
        test::RandomTreeOptions options = gen.RandomOptions(10);
        options.entities = 10 + gen.Below(150);
        options.nested = gen.Chance(0.9);
        options.groupShare = 0.15 + 0.3 * gen.Below(3) / 2.0;
        if (gen.Chance(0.4)) {
            options.flippedFlags = 0.2;
        }
        const clsEntities tree = gen.Tree(options);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + test::Describe(options));
        ProgressGate gate({});
        const TreeMembers members(tree, gate);
        CandidateForest::RefuseCycles(members, gate);
        CandidatePool pool(tree, "Root", gate);
        const CandidateForest forest(members, pool.Entities(), pool.RootIndex(), gate);
        clsEntities candidates = tree.Copy();
        candidates.Remove("Root");
        std::vector<size_t> marks;
        std::vector<QStringList> before;
        while (pool.Count() > 0) {
            // A few of the candidates in play, now and then none.
            std::vector<int> placed;
            const int picks = gen.Below(4);
            const std::vector<int> live = pool.Remaining();
            for (int i = 0; i < picks; ++i) {
                placed.push_back(
                    live[static_cast<size_t>(gen.Below(static_cast<int>(live.size())))]);
            }
            std::sort(placed.begin(), placed.end());
            placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
            clsEntities contents;
            for (int p : placed) {
                contents.AddEnt(*pool.Entity(p));
            }
            marks.push_back(pool.Mark());
            before.push_back(LiveNames(pool));
            reference::ReferenceDistribution::Withdraw(contents, candidates, "Root");
            pool.Withdraw(placed, forest);
            ASSERT_EQ(LiveNames(pool), test::Names(candidates)) << "regular " << forest.Regular();
        }
        // Taken back, latest first, each withdrawal gives back what it took.
        while (!marks.empty()) {
            pool.RestoreTo(marks.back());
            EXPECT_EQ(LiveNames(pool), before.back());
            marks.pop_back();
            before.pop_back();
        }
    }
}

// The list and its aggregates, taken apart and put back in random order, against the same
// counted afresh from the marks.
TEST(LiveSizes, KeepTheSmallestTheStepAndThePositiveTotal) {
    for (int c = 0; c < kCases; ++c) {
        std::mt19937_64 rng(static_cast<uint64_t>(c) + 17);
        const int n = 1 + static_cast<int>(rng() % 100);
        const double unit = c % 3 == 0 ? 0.25 : (c % 3 == 1 ? 4096.0 : 1.0);
        std::vector<double> sizes(static_cast<size_t>(n));
        for (double& s : sizes) {
            s = unit * (static_cast<double>(rng() % 40) - (c % 5 == 0 ? 8.0 : 0.0)) *
                (c % 7 == 0 ? 6.0 : 1.0);
        }
        SCOPED_TRACE("case " + std::to_string(c));
        LiveList live(n);
        LiveSizes aggregates(sizes, live);
        ASSERT_TRUE(aggregates.Exact());
        std::vector<size_t> marks;
        for (int step = 0; step < 3 * n; ++step) {
            if (live.Count() > 0 && (rng() % 3 != 0 || marks.empty())) {
                marks.push_back(live.Mark());
                std::vector<int> in;
                for (int p = live.First(); p != LiveList::kEnd; p = live.Next(p)) {
                    in.push_back(p);
                }
                const int p = in[rng() % in.size()];
                live.Remove(p);
                aggregates.Removed(p);
            } else if (!marks.empty()) {
                const size_t mark = marks[rng() % marks.size()];
                while (live.Mark() > mark) {
                    const int p = live.TakenSince(live.Mark() - 1).front();
                    live.RestoreTo(live.Mark() - 1);
                    aggregates.Restored(p);
                }
                marks.erase(std::remove_if(marks.begin(), marks.end(),
                                           [mark](size_t m) { return m >= mark; }),
                            marks.end());
            }
            double smallest = INFINITY;
            double total = 0.0;
            uint64_t divisor = 0;
            int count = 0;
            std::vector<int> walked;
            for (int p = live.First(); p != LiveList::kEnd; p = live.Next(p)) {
                walked.push_back(p);
            }
            for (int p = 0; p < n; ++p) {
                if (!live.Contains(p)) {
                    continue;
                }
                ++count;
                const double s = sizes[static_cast<size_t>(p)];
                smallest = std::min(smallest, s);
                total += std::max(s, 0.0);
                divisor = std::gcd(divisor, static_cast<uint64_t>(std::fabs(s) / 0.25));
            }
            ASSERT_EQ(live.Count(), count);
            ASSERT_TRUE(std::is_sorted(walked.begin(), walked.end()));
            ASSERT_EQ(std::ssize(walked), count);
            if (count > 0) {
                EXPECT_EQ(aggregates.Smallest(), smallest);
            }
            EXPECT_EQ(aggregates.PositiveTotal(), total);
            EXPECT_EQ(aggregates.Step(), static_cast<double>(divisor) * 0.25);
        }
    }
}

// Sizes that are not finite, or whose sum is not exact, leave the aggregates out.
TEST(LiveSizes, AreKeptOnlyWhereSumsAreExact) {
    const struct {
        const char* what;
        std::vector<double> sizes;
        bool exact;
    } cases[] = {
        {"whole numbers", {3, 5, 1e12}, true},
        {"binary fractions", {0.5, 0.25, 7}, true},
        {"none", {}, true},
        {"zeros", {0, 0}, true},
        {"a decimal fraction beside a large size", {0.1, 1e6}, false},
        {"an infinite size", {1, INFINITY}, false},
        {"not a number", {1, NAN}, false},
        {"beyond 2^53", {9007199254740992.0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LiveList live(static_cast<int>(c.sizes.size()));
        EXPECT_EQ(LiveSizes(c.sizes, live).Exact(), c.exact);
    }
}

// Links to members are found by address; an entity outside the collection by its name, and where
// members added without a key share a name, every name goes to the first member bearing it.
TEST(TreeMembers, FindTheMemberALinkNames) {
    clsEntities tree;
    const EntityPtr root = tree.Add(kRootType, true, nullptr, "Root", 0.0, "Root");
    const EntityPtr a = tree.Add(kGroupType, true, root, "a", 0.0, "a");
    const EntityPtr b = tree.Add(kElementType, false, a, "b", 1.0, "b");
    clsEntity outside;
    outside.SetEntityName("a");
    clsEntity stranger;
    stranger.SetEntityName("nobody");
    ProgressGate gate({});
    const TreeMembers unique(tree, gate);
    EXPECT_TRUE(unique.UniqueNames());
    EXPECT_EQ(unique.IndexOf(b.get()), 2);
    EXPECT_EQ(unique.IndexOf(&outside), -1);
    EXPECT_EQ(unique.NamedLike(*b), b.get());
    EXPECT_EQ(unique.NamedLike(outside), a.get());
    EXPECT_EQ(unique.NamedLike(stranger), nullptr);
    EXPECT_EQ(unique.NameParent(*b), a.get());
    EXPECT_EQ(unique.NameParent(*root), nullptr);

    const EntityPtr first = tree.Add(kElementType, false, root, "twin", 2.0);
    const EntityPtr second = tree.Add(kElementType, false, root, "twin", 3.0);
    const TreeMembers twins(tree, gate);
    EXPECT_FALSE(twins.UniqueNames());
    EXPECT_EQ(twins.IndexOf(second.get()), 4);
    EXPECT_EQ(twins.NamedLike(*second), first.get());
    EXPECT_EQ(twins.NamedLike(*b), b.get());
}

}  // namespace
}  // namespace tarvex
