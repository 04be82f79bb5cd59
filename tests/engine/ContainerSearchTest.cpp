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

double Uniform(std::mt19937_64& rng) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
}

// The parent of each candidate in a random forest, -1 for a top one; now and then all flat.
std::vector<int> RandomForest(std::mt19937_64& rng, int n) {
    std::vector<int> parent(static_cast<size_t>(n), -1);
    const bool flat = Uniform(rng) < 0.3;
    for (int i = 1; i < n && !flat; ++i) {
        if (Uniform(rng) < 0.6) {
            parent[static_cast<size_t>(i)] = static_cast<int>(rng() % static_cast<uint64_t>(i));
        }
    }
    return parent;
}

// Sizes of one kind; groups mostly the sum of their children, as the element commands leave them.
std::vector<double> RandomSizes(std::mt19937_64& rng, const std::vector<int>& parent, int kind) {
    const size_t n = parent.size();
    std::vector<char> group(n, 0);
    for (int up : parent) {
        if (up >= 0) {
            group[static_cast<size_t>(up)] = 1;
        }
    }
    std::vector<double> size(n, 0.0);
    const bool sums = Uniform(rng) < 0.7;
    for (size_t i = n; i-- > 0;) {
        if (!group[i] || !sums) {
            size[i] += RandomSize(rng, kind);
        }
        if (parent[i] >= 0) {
            size[static_cast<size_t>(parent[i])] += sums ? size[i] : 0.0;
        }
    }
    return size;
}

// Places the forest's candidates in the problem, now and then in a random order so that groups
// come after their children, with their relations as the run derives them: ancestors along the
// parent links, and descendants as far as flags allow, sometimes cut short. Returns the sum of
// the positive sizes.
double PlaceCandidates(std::mt19937_64& rng, const std::vector<int>& parent,
                       const std::vector<double>& size, SearchProblem& p) {
    const size_t n = parent.size();
    std::vector<int> at(n);
    for (size_t i = 0; i < n; ++i) {
        at[i] = static_cast<int>(i);
    }
    if (Uniform(rng) < 0.3) {
        std::shuffle(at.begin(), at.end(), rng);
    }
    p.sizes.resize(n);
    p.ownersBefore.resize(n);
    p.ancestorsAfter.resize(n);
    p.parent.assign(n, -1);
    const double cut = Uniform(rng) < 0.3 ? 0.25 : 0.0;
    double total = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<size_t>(at[i]);
        p.sizes[x] = size[i];
        total += std::max(size[i], 0.0);
        bool reach = true;
        for (int a = parent[i]; a >= 0; a = parent[static_cast<size_t>(a)]) {
            const int y = at[static_cast<size_t>(a)];
            if (p.parent[x] < 0) {
                p.parent[x] = y;
            }
            if (y > static_cast<int>(x)) {
                p.ancestorsAfter[x].push_back(y);
            } else if (reach) {
                p.ownersBefore[x].push_back(y);
            }
            reach = reach && Uniform(rng) >= cut;
        }
    }
    return total;
}

// The capacity (at times zero, negative or fractional) and the limits of the run.
void SetLimits(std::mt19937_64& rng, double total, SearchProblem& p) {
    const int capacityKind = static_cast<int>(rng() % 8);
    p.capacity = capacityKind == 0   ? 0.0
                 : capacityKind == 1 ? -RandomSize(rng, 0)
                 : capacityKind == 2 ? total * (0.1 + 0.5 * Uniform(rng)) / 3.0
                                     : std::round(total * (0.1 + 0.5 * Uniform(rng)));
    const double limit = Uniform(rng);
    p.maxKol = limit < 0.2   ? static_cast<int32_t>(1 + rng() % 3)
               : limit < 0.4 ? static_cast<int32_t>(1 + rng() % p.sizes.size())
                             : 0;
    p.stopAtSmallest = Uniform(rng) < 0.5;
    p.minCandSize = p.sizes.front();
    for (double s : p.sizes) {
        if (s <= p.minCandSize) {
            p.minCandSize = s;
        }
    }
}

SearchProblem RandomProblem(std::mt19937_64& rng, int n) {
    const int kind = static_cast<int>(rng() % 5);
    const std::vector<int> parent = RandomForest(rng, n);
    const std::vector<double> size = RandomSizes(rng, parent, kind);
    SearchProblem p;
    const double total = PlaceCandidates(rng, parent, size, p);
    SetLimits(rng, total, p);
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
