#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ForestShapes.h"
#include "search/AntichainDecision.h"
#include "search/ContainerSearch.h"

namespace tarvex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCases = 40;
#else
constexpr int kCases = 400;
#endif

// A random forest of candidates in some order, with the has-children flags that decide how far a
// descent reaches, written out both as the search reads it and as plain parent links and flags
// for the brute force below.
struct Forest {
    std::vector<int> parent;  // by position, -1 at the top
    std::vector<char> flagged;
};

// Whether the earlier candidate j and the later candidate k exclude each other, straight from the
// definition: k above j, or k below j with every candidate strictly between them flagged.
bool Excludes(const Forest& f, int j, int k) {
    for (int a = f.parent[static_cast<size_t>(j)]; a >= 0; a = f.parent[static_cast<size_t>(a)]) {
        if (a == k) {
            return true;
        }
    }
    bool open = true;
    for (int a = f.parent[static_cast<size_t>(k)]; a >= 0; a = f.parent[static_cast<size_t>(a)]) {
        if (a == j) {
            return open;
        }
        open = open && f.flagged[static_cast<size_t>(a)] != 0;
    }
    return false;
}

// The combination counter, step by step: every combination in counter order, members dropped
// that an earlier kept member excludes, and the improvement rule.
std::vector<int> CounterWinner(const SearchProblem& p, const Forest& f) {
    const int n = p.Count();
    double best = p.capacity;
    std::vector<int> winner;
    for (uint32_t number = 1; number < (uint32_t{1} << n); ++number) {
        if (p.maxKol > 0 && std::popcount(number) > p.maxKol) {
            continue;
        }
        std::vector<int> kept;
        for (int k = 0; k < n; ++k) {
            if ((number >> k & 1U) != 0 &&
                std::none_of(kept.begin(), kept.end(), [&](int j) { return Excludes(f, j, k); })) {
                kept.push_back(k);
            }
        }
        double sum = 0.0;
        for (int k : kept) {
            sum += p.sizes[static_cast<size_t>(k)];
        }
        if (sum > p.capacity || !(p.capacity - sum < best)) {
            continue;
        }
        best = p.capacity - sum;
        winner = kept;
        if (p.stopAtSmallest && best <= p.minCandSize) {
            break;
        }
    }
    return winner;
}

enum class Sizes { Integers, Bytes, Fractions, Huge, Tiny, Signed };

double RandomSize(std::mt19937_64& rng, Sizes kind) {
    std::uniform_int_distribution<int> d(0, 999);
    switch (kind) {
        case Sizes::Integers:
            return 1 + d(rng);
        case Sizes::Bytes:
            return std::floor(std::exp(std::uniform_real_distribution<double>(2.0, 20.0)(rng)));
        case Sizes::Fractions:
            return (1 + d(rng) % 50) / 10.0;
        case Sizes::Huge:
            return 1e10 * (1 + d(rng) % 30) + d(rng) % 3;
        case Sizes::Tiny:
            return d(rng) % 4;
        case Sizes::Signed:
            return d(rng) % 25 - 8;
    }
    return 0.0;
}

double Uniform(std::mt19937_64& rng) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
}

// A forest over n nodes in a random order (at times groups after their children), mostly with
// every group flagged; now and then flat, and now and then with some flags clear.
Forest RandomForest(std::mt19937_64& rng, int n) {
    std::vector<int> treeParent(static_cast<size_t>(n), -1);
    const double nesting = Uniform(rng) < 0.25 ? 0.0 : 0.3 + 0.6 * Uniform(rng);
    for (int i = 1; i < n; ++i) {
        if (Uniform(rng) < nesting) {
            treeParent[static_cast<size_t>(i)] = static_cast<int>(rng() % static_cast<uint64_t>(i));
        }
    }
    std::vector<int> at(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        at[static_cast<size_t>(i)] = i;
    }
    if (Uniform(rng) < 0.3) {
        std::shuffle(at.begin(), at.end(), rng);
    }
    Forest f;
    f.parent.assign(static_cast<size_t>(n), -1);
    f.flagged.assign(static_cast<size_t>(n), 1);
    const double cleared = Uniform(rng) < 0.2 ? 0.3 : 0.0;
    for (int i = 0; i < n; ++i) {
        const int p = treeParent[static_cast<size_t>(i)];
        f.parent[static_cast<size_t>(at[static_cast<size_t>(i)])] =
            p < 0 ? -1 : at[static_cast<size_t>(p)];
        f.flagged[static_cast<size_t>(i)] = Uniform(rng) >= cleared;
    }
    return f;
}

// Sizes of one kind; groups mostly the sum of their children, as the element commands leave them.
std::vector<double> RandomSizes(std::mt19937_64& rng, const Forest& f, Sizes kind) {
    const size_t n = f.parent.size();
    std::vector<int> order(n);
    std::vector<int> depth(n, 0);
    for (size_t i = 0; i < n; ++i) {
        order[i] = static_cast<int>(i);
        for (int a = f.parent[i]; a >= 0; a = f.parent[static_cast<size_t>(a)]) {
            ++depth[i];
        }
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return depth[static_cast<size_t>(a)] > depth[static_cast<size_t>(b)];
    });
    std::vector<char> group(n, 0);
    for (int p : f.parent) {
        if (p >= 0) {
            group[static_cast<size_t>(p)] = 1;
        }
    }
    const bool sums = Uniform(rng) < 0.8;
    std::vector<double> size(n, 0.0);
    for (int v : order) {
        const auto i = static_cast<size_t>(v);
        if (!group[i] || !sums) {
            size[i] += RandomSize(rng, kind);
        }
        if (f.parent[i] >= 0 && sums) {
            size[static_cast<size_t>(f.parent[i])] += size[i];
        }
    }
    return size;
}

void Describe(const Forest& f, SearchProblem& p) {
    const size_t n = f.parent.size();
    p.parent = f.parent;
    p.depth.assign(n, 0);
    p.cutDepth.assign(n, -1);
    for (size_t v = 0; v < n; ++v) {
        std::vector<int> up;
        for (int a = f.parent[v]; a >= 0; a = f.parent[static_cast<size_t>(a)]) {
            up.push_back(a);
        }
        p.depth[v] = static_cast<int>(up.size());
        for (size_t i = 0; i < up.size(); ++i) {
            if (f.flagged[static_cast<size_t>(up[i])] == 0) {
                p.cutDepth[v] = static_cast<int>(up.size() - 1 - i);
                break;
            }
        }
    }
}

// The capacity (at times zero, negative or fractional) and the limits of the run.
void SetLimits(std::mt19937_64& rng, SearchProblem& p) {
    double total = 0.0;
    for (size_t i = 0; i < p.sizes.size(); ++i) {
        if (p.parent[i] < 0) {
            total += std::max(p.sizes[i], 0.0);
        }
    }
    const int capacityKind = static_cast<int>(rng() % 10);
    p.capacity = capacityKind == 0   ? 0.0
                 : capacityKind == 1 ? -RandomSize(rng, Sizes::Integers)
                 : capacityKind == 2 ? total * (0.1 + 0.5 * Uniform(rng)) / 3.0
                 : capacityKind == 3 ? total * 2.0
                 // A disc for a handful of bytes: units of the sizes overflow at such a capacity.
                 : capacityKind == 4 ? total * 1e12 + 7.0
                                     : std::round(total * (0.1 + 0.6 * Uniform(rng)));
    const double limit = Uniform(rng);
    p.maxKol = limit < 0.15  ? static_cast<int32_t>(1 + rng() % 3)
               : limit < 0.3 ? static_cast<int32_t>(1 + rng() % p.sizes.size())
                             : 0;
    p.stopAtSmallest = Uniform(rng) < 0.5;
    p.minCandSize = p.sizes.front();
    for (double s : p.sizes) {
        if (s <= p.minCandSize) {
            p.minCandSize = s;
        }
    }
}

TEST(ContainerSearch, FindsTheCounterWinner) {
    constexpr uint64_t kSeed = 91001;
    for (int c = 0; c < kCases; ++c) {
        std::mt19937_64 rng(kSeed + static_cast<uint64_t>(c));
        const int n = 1 + static_cast<int>(rng() % 16);
        const auto kind = static_cast<Sizes>(rng() % 6);
        const Forest forest = RandomForest(rng, n);
        SearchProblem problem;
        problem.sizes = RandomSizes(rng, forest, kind);
        Describe(forest, problem);
        SetLimits(rng, problem);
        SCOPED_TRACE("seed " + std::to_string(kSeed + static_cast<uint64_t>(c)) + ", " +
                     std::to_string(n) + " candidates, sizes of kind " +
                     std::to_string(static_cast<int>(kind)));
        const std::vector<int> winner = CounterWinner(problem, forest);
        ProgressGate gate({});
        EXPECT_EQ(ContainerSearch::Run(problem, gate).members, winner);
        // Small cases end within the short depth-first try; without it the exact search answers.
        EXPECT_EQ(ContainerSearch::Run(problem, gate, 0).members, winner)
            << "without the short try";
    }
}

// The first combination in counter order of at most maxKol members that fits and leaves at most
// maxFree and less than the capacity, straight from the counter.
std::vector<int> FirstLeavingByCounter(const SearchProblem& p, const Forest& f, double maxFree) {
    const int n = p.Count();
    for (uint32_t number = 1; number < (uint32_t{1} << n); ++number) {
        if (p.maxKol > 0 && std::popcount(number) > p.maxKol) {
            continue;
        }
        std::vector<int> kept;
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            if ((number >> k & 1U) != 0 &&
                std::none_of(kept.begin(), kept.end(), [&](int j) { return Excludes(f, j, k); })) {
                kept.push_back(k);
                sum += p.sizes[static_cast<size_t>(k)];
            }
        }
        const double free = p.capacity - sum;
        if (sum <= p.capacity && free <= maxFree && free < p.capacity) {
            return kept;
        }
    }
    return {};
}

// The free spaces asked about: none, the least the counter reaches, the smallest candidate's
// size, a share of the capacity, and more than the capacity.
std::vector<double> FreeSpacesToAsk(const SearchProblem& p, const Forest& f) {
    const std::vector<int> best = CounterWinner(p, f);
    double sum = 0.0;
    for (int k : best) {
        sum += p.sizes[static_cast<size_t>(k)];
    }
    return {0.0, best.empty() ? p.capacity : p.capacity - sum, p.minCandSize,
            std::floor(p.capacity / 3.0), p.capacity + 1.0};
}

// Lists and tables so small that the exact layers leave many questions unknown.
DecisionLimits ShortLists() {
    DecisionLimits limits;
    limits.meet = MeetLimits{16, 256, 256, 32, 256, 4, 16, 16};
    limits.tableWork = 0;
    limits.lastTableWork = 0;
    limits.shortfall = ShortfallLimits{4, 16};
    return limits;
}

// The same, with long sweeps of four lists where they are allowed: a fill to less than one step
// gets them on a question whose forest has no groups to open.
DecisionLimits ShortListsLongSweeps() {
    DecisionLimits limits = ShortLists();
    limits.meet.budget = int64_t{1} << 16;
    limits.meet.countWork = int64_t{1} << 16;
    limits.meet.largestQuarter = 64;
    limits.meet.longFourListWork = int64_t{1} << 16;
    return limits;
}

TEST(ContainerSearch, NamesTheFirstCombinationLeavingAtMostAFreeSpace) {
    constexpr uint64_t kSeed = 73001;
    for (int c = 0; c < kCases; ++c) {
        std::mt19937_64 rng(kSeed + static_cast<uint64_t>(c));
        const int n = 1 + static_cast<int>(rng() % 16);
        const auto kind = static_cast<Sizes>(rng() % 6);
        const Forest forest = RandomForest(rng, n);
        SearchProblem problem;
        problem.sizes = RandomSizes(rng, forest, kind);
        Describe(forest, problem);
        SetLimits(rng, problem);
        for (double maxFree : FreeSpacesToAsk(problem, forest)) {
            SCOPED_TRACE("seed " + std::to_string(kSeed + static_cast<uint64_t>(c)) + ", " +
                         std::to_string(n) + " candidates, sizes of kind " +
                         std::to_string(static_cast<int>(kind)) + ", at most " +
                         std::to_string(maxFree) + " free of " + std::to_string(problem.capacity));
            const std::vector<int> first = FirstLeavingByCounter(problem, forest, maxFree);
            ProgressGate gate({});
            const SearchAnswer quick = ContainerSearch::FirstLeaving(problem, maxFree, gate);
            EXPECT_EQ(quick.Found(), !first.empty());
            EXPECT_EQ(quick.members, first);
            const SearchAnswer exact = ContainerSearch::FirstLeaving(problem, maxFree, gate, 0);
            EXPECT_EQ(exact.Found(), !first.empty()) << "without the short try";
            EXPECT_EQ(exact.members, first) << "without the short try";
            // Lists that give up early leave the builder with a set known to lie within the
            // first candidates, and the question is asked again about those alone.
            const SearchAnswer narrowed =
                ContainerSearch::FirstLeaving(problem, maxFree, gate, 0, ShortLists());
            EXPECT_EQ(narrowed.Found(), !first.empty()) << "with short lists";
            EXPECT_EQ(narrowed.members, first) << "with short lists";
            const SearchAnswer swept =
                ContainerSearch::FirstLeaving(problem, maxFree, gate, 0, ShortListsLongSweeps());
            EXPECT_EQ(swept.Found(), !first.empty()) << "with long sweeps";
            EXPECT_EQ(swept.members, first) << "with long sweeps";
        }
    }
}

// A forest of one of the decision's shapes first, whose sets are listed, and three times as many
// flat candidates after it, each about as large as some candidate of the forest: the range holds
// the sum of a set of the forest, so the first set in counter order is among the forest's. The
// short lists leave many of these questions unknown with a set known to lie within the first
// candidates; asked again about those alone, the answer is still that first set.
TEST(ContainerSearch, NamesTheFirstCombinationLeavingAtMostAFreeSpaceWithShortLists) {
    std::mt19937_64 rng(75001);
    for (const test::Shape& shape : test::kShapes) {
        SCOPED_TRACE(shape.name);
        for (int round = 0; round < kCases / 4; ++round) {
            test::Instance inst = test::MakeInstance(rng, shape);
            SearchProblem& p = inst.problem;
            std::vector<uint32_t> antichains = test::Antichains(p);
            std::sort(antichains.begin(), antichains.end());
            const int head = p.Count();
            const std::vector<int64_t> headWeights = inst.weights;
            for (int k = 0; k < 3 * head; ++k) {
                const int64_t w = inst.weights[rng() % static_cast<size_t>(head)] +
                                  static_cast<int64_t>(rng() % 7);
                inst.weights.push_back(w);
                p.sizes.push_back(static_cast<double>(w));
                p.parent.push_back(-1);
                p.depth.push_back(0);
                p.cutDepth.push_back(-1);
            }
            // A set within the limit on members, if there is one, gives the range.
            p.maxKol = round % 4 == 0 ? 1 + static_cast<int>(rng() % 4) : 0;
            uint32_t pivotSet = antichains[rng() % antichains.size()];
            while (p.maxKol > 0 && std::popcount(pivotSet) > p.maxKol) {
                pivotSet &= pivotSet - 1;
            }
            const int64_t pivot = test::SumOf(headWeights, pivotSet);
            if (pivot <= 0) {
                continue;
            }
            // Mostly a fill that leaves nothing, the question asked again about the first
            // candidates; now and then a wider one, which goes to the depth-first search.
            const int64_t lo = round % 5 == 4
                                   ? std::max<int64_t>(pivot - static_cast<int64_t>(rng() % 100), 1)
                                   : pivot;
            const int64_t hi = pivot;
            p.capacity = static_cast<double>(hi);
            std::vector<int> first;
            for (uint32_t mask : antichains) {
                const int64_t sum = test::SumOf(headWeights, mask);
                if (sum >= lo && sum <= hi && (p.maxKol == 0 || std::popcount(mask) <= p.maxKol)) {
                    for (int k = 0; k < head; ++k) {
                        if ((mask >> k & 1U) != 0) {
                            first.push_back(k);
                        }
                    }
                    break;
                }
            }
            SCOPED_TRACE("round " + std::to_string(round) + ", sums " + std::to_string(lo) +
                         " to " + std::to_string(hi) + ", at most " + std::to_string(p.maxKol));
            ProgressGate gate({});
            const SearchAnswer answer = ContainerSearch::FirstLeaving(
                p, static_cast<double>(hi - lo), gate, 0, ShortLists());
            EXPECT_EQ(answer.Found(), !first.empty());
            EXPECT_EQ(answer.members, first);
            const SearchAnswer swept = ContainerSearch::FirstLeaving(
                p, static_cast<double>(hi - lo), gate, 0, ShortListsLongSweeps());
            EXPECT_EQ(swept.Found(), !first.empty()) << "with long sweeps";
            EXPECT_EQ(swept.members, first) << "with long sweeps";
        }
    }
}

// One folder holding every file, first or last in the list and too large to be taken whole: a
// flat list of files under it, which the narrowed question answers as the whole search does, by
// the flat walk or, for sizes that agree modulo a large number, the residue table.
TEST(ContainerSearch, NamesTheFirstCombinationLeavingAtMostAFreeSpaceInOneFolder) {
    constexpr uint64_t kSeed = 74001;
    constexpr double kPrime = 1000003.0;
    for (int c = 0; c < kCases / 4; ++c) {
        std::mt19937_64 rng(kSeed + static_cast<uint64_t>(c));
        const int files = 6 + static_cast<int>(rng() % 9);
        const bool residues = c % 2 == 0;
        const bool folderFirst = Uniform(rng) < 0.7;
        Forest forest;
        forest.parent.assign(static_cast<size_t>(files + 1), folderFirst ? 0 : files);
        forest.flagged.assign(static_cast<size_t>(files + 1), 1);
        const size_t folder = folderFirst ? 0 : static_cast<size_t>(files);
        forest.parent[folder] = -1;
        SearchProblem problem;
        problem.sizes.assign(static_cast<size_t>(files + 1), 0.0);
        double total = 0.0;
        for (size_t i = 0; i < problem.sizes.size(); ++i) {
            if (i != folder) {
                problem.sizes[i] = residues ? (1 + static_cast<double>(rng() % 40)) * kPrime + 1
                                            : RandomSize(rng, Sizes::Bytes);
                total += problem.sizes[i];
            }
        }
        problem.sizes[folder] = total;
        Describe(forest, problem);
        // Now and then exactly what some files hold, so that a set fills the container.
        double some = 0.0;
        for (size_t i = 0; i < problem.sizes.size(); ++i) {
            some += i != folder && Uniform(rng) < 0.5 ? problem.sizes[i] : 0.0;
        }
        problem.capacity = Uniform(rng) < 0.5 && some > 0.0
                               ? some
                               : std::round(total * (0.2 + 0.6 * Uniform(rng)));
        problem.maxKol = Uniform(rng) < 0.2 ? static_cast<int32_t>(1 + rng() % 4) : 0;
        problem.minCandSize = *std::min_element(problem.sizes.begin(), problem.sizes.end());
        for (double maxFree : FreeSpacesToAsk(problem, forest)) {
            SCOPED_TRACE("seed " + std::to_string(kSeed + static_cast<uint64_t>(c)) + ", " +
                         std::to_string(files) + " files, at most " + std::to_string(maxFree) +
                         " free of " + std::to_string(problem.capacity));
            const std::vector<int> first = FirstLeavingByCounter(problem, forest, maxFree);
            ProgressGate gate({});
            EXPECT_EQ(ContainerSearch::FirstLeaving(problem, maxFree, gate).members, first);
            EXPECT_EQ(ContainerSearch::FirstLeaving(problem, maxFree, gate, 0).members, first)
                << "without the short try";
        }
    }
}

// Flat files first, then a folder small enough to be taken whole: the container is not a flat
// list, but the questions about its first files are, and for a fill to less than one step the
// short lists leave them to the long sweeps of four lists. The first set in counter order is
// the counter's, whether the sweeps are allowed or not.
TEST(ContainerSearch, NamesTheFirstCombinationFillingExactlyWithLongSweeps) {
    constexpr uint64_t kSeed = 76001;
    for (int c = 0; c < kCases / 4; ++c) {
        std::mt19937_64 rng(kSeed + static_cast<uint64_t>(c));
        const int files = 10 + static_cast<int>(rng() % 5);
        const int inFolder = 2 + static_cast<int>(rng() % 3);
        const int n = files + 1 + inFolder;
        Forest forest;
        forest.parent.assign(static_cast<size_t>(n), -1);
        forest.flagged.assign(static_cast<size_t>(n), 1);
        SearchProblem problem;
        problem.sizes.assign(static_cast<size_t>(n), 0.0);
        double some = 0.0;
        for (int i = 0; i < files; ++i) {
            problem.sizes[static_cast<size_t>(i)] = RandomSize(rng, Sizes::Bytes);
            some += Uniform(rng) < 0.5 ? problem.sizes[static_cast<size_t>(i)] : 0.0;
        }
        double folderSize = 0.0;
        for (int i = files + 1; i < n; ++i) {
            forest.parent[static_cast<size_t>(i)] = files;
            problem.sizes[static_cast<size_t>(i)] = RandomSize(rng, Sizes::Bytes);
            folderSize += problem.sizes[static_cast<size_t>(i)];
        }
        problem.sizes[static_cast<size_t>(files)] = folderSize;
        Describe(forest, problem);
        problem.capacity = std::max(some, folderSize);
        problem.minCandSize = *std::min_element(problem.sizes.begin(), problem.sizes.end());
        for (double maxFree : FreeSpacesToAsk(problem, forest)) {
            if (maxFree >= 1.0) {
                continue;
            }
            SCOPED_TRACE("seed " + std::to_string(kSeed + static_cast<uint64_t>(c)) + ", " +
                         std::to_string(files) + " files, at most " + std::to_string(maxFree) +
                         " free of " + std::to_string(problem.capacity));
            const std::vector<int> first = FirstLeavingByCounter(problem, forest, maxFree);
            ProgressGate gate({});
            const SearchAnswer swept =
                ContainerSearch::FirstLeaving(problem, maxFree, gate, 0, ShortListsLongSweeps());
            EXPECT_EQ(swept.Found(), !first.empty());
            EXPECT_EQ(swept.members, first);
        }
    }
}

}  // namespace
}  // namespace tarvex
