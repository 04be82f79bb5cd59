#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <vector>

#include "engine/ContainerSearch.h"

namespace tarvex {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCases = 12;
#else
constexpr int kCases = 80;
#endif

// The combination counter over a search problem, step by step: every combination in counter
// order, members dropped that an earlier kept member excludes, and the improvement rule.
std::vector<int> CounterWinner(const SearchProblem& p) {
    const int n = static_cast<int>(p.sizes.size());
    double best = p.capacity;
    std::vector<int> winner;
    for (uint32_t number = 1; number < (uint32_t{1} << n); ++number) {
        if (p.maxKol > 0 && std::popcount(number) > p.maxKol) {
            continue;
        }
        std::vector<int> kept;
        for (int j = 0; j < n; ++j) {
            if ((number >> j & 1U) == 0) {
                continue;
            }
            const auto& owners = p.ownersBefore[static_cast<size_t>(j)];
            const bool excluded = std::any_of(kept.begin(), kept.end(), [&](int k) {
                const auto& above = p.ancestorsAfter[static_cast<size_t>(k)];
                return std::find(owners.begin(), owners.end(), k) != owners.end() ||
                       std::find(above.begin(), above.end(), j) != above.end();
            });
            if (!excluded) {
                kept.push_back(j);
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

double RandomSize(std::mt19937_64& rng, int kind) {
    std::uniform_int_distribution<int> d(0, 999);
    switch (kind) {
        case 0:
            return 1 + d(rng);
        case 1:
            return (1 + d(rng) % 50) / 10.0;
        case 2:
            return 1e10 * (1 + d(rng) % 30) + d(rng) % 3;
        case 3:
            return d(rng) % 4;
        default:
            return d(rng) % 25 - 8;
    }
}

// A forest over the candidates with relations as the run derives them: ancestors along the
// parent links, and descendants as far as flags allow, sometimes cut short.
SearchProblem RandomProblem(std::mt19937_64& rng, int n) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int kind = static_cast<int>(rng() % 5);
    std::vector<int> parent(static_cast<size_t>(n), -1);
    const bool flat = u(rng) < 0.3;
    for (int i = 1; i < n && !flat; ++i) {
        if (u(rng) < 0.6) {
            parent[static_cast<size_t>(i)] = static_cast<int>(rng() % static_cast<uint64_t>(i));
        }
    }
    std::vector<double> size(static_cast<size_t>(n), 0.0);
    std::vector<char> group(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        if (parent[static_cast<size_t>(i)] >= 0) {
            group[static_cast<size_t>(parent[static_cast<size_t>(i)])] = 1;
        }
    }
    const bool sums = u(rng) < 0.7;
    for (int i = n - 1; i >= 0; --i) {
        if (!group[static_cast<size_t>(i)] || !sums) {
            size[static_cast<size_t>(i)] += RandomSize(rng, kind);
        }
        if (parent[static_cast<size_t>(i)] >= 0) {
            size[static_cast<size_t>(parent[static_cast<size_t>(i)])] +=
                sums ? size[static_cast<size_t>(i)] : 0.0;
        }
    }
    // Positions in a random order now and then, so that groups come after their children.
    std::vector<int> at(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        at[static_cast<size_t>(i)] = i;
    }
    if (u(rng) < 0.3) {
        std::shuffle(at.begin(), at.end(), rng);
    }
    SearchProblem p;
    p.sizes.resize(static_cast<size_t>(n));
    p.ownersBefore.resize(static_cast<size_t>(n));
    p.ancestorsAfter.resize(static_cast<size_t>(n));
    p.parent.assign(static_cast<size_t>(n), -1);
    const double cut = u(rng) < 0.3 ? 0.25 : 0.0;
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const int x = at[static_cast<size_t>(i)];
        p.sizes[static_cast<size_t>(x)] = size[static_cast<size_t>(i)];
        total += std::max(size[static_cast<size_t>(i)], 0.0);
        bool reach = true;
        for (int a = parent[static_cast<size_t>(i)]; a >= 0; a = parent[static_cast<size_t>(a)]) {
            const int y = at[static_cast<size_t>(a)];
            if (p.parent[static_cast<size_t>(x)] < 0) {
                p.parent[static_cast<size_t>(x)] = y;
            }
            if (y > x) {
                p.ancestorsAfter[static_cast<size_t>(x)].push_back(y);
            } else if (reach) {
                p.ownersBefore[static_cast<size_t>(x)].push_back(y);
            }
            reach = reach && u(rng) >= cut;
        }
    }
    const int capacityKind = static_cast<int>(rng() % 8);
    p.capacity = capacityKind == 0   ? 0.0
                 : capacityKind == 1 ? -RandomSize(rng, 0)
                 : capacityKind == 2 ? total * (0.1 + 0.5 * u(rng)) / 3.0
                                     : std::round(total * (0.1 + 0.5 * u(rng)));
    const double limit = u(rng);
    p.maxKol = limit < 0.2   ? static_cast<int32_t>(1 + rng() % 3)
               : limit < 0.4 ? static_cast<int32_t>(1 + rng() % static_cast<uint64_t>(n))
                             : 0;
    p.stopAtSmallest = u(rng) < 0.5;
    p.minCandSize = p.sizes.front();
    for (double s : p.sizes) {
        if (s <= p.minCandSize) {
            p.minCandSize = s;
        }
    }
    return p;
}

TEST(ContainerSearch, FindsTheCounterWinnerOnLargerProblems) {
    constexpr uint64_t kSeed = 77001;
    for (int c = 0; c < kCases; ++c) {
        std::mt19937_64 rng(kSeed + static_cast<uint64_t>(c));
        const int n = 12 + static_cast<int>(rng() % 9);
        const SearchProblem problem = RandomProblem(rng, n);
        SCOPED_TRACE("seed " + std::to_string(kSeed + static_cast<uint64_t>(c)) + ", " +
                     std::to_string(n) + " candidates");
        ProgressCallback none;
        ProgressGate gate(none);
        EXPECT_EQ(ContainerSearch::Run(problem, gate), CounterWinner(problem));
    }
}

}  // namespace
}  // namespace tarvex
