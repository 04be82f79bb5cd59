/*
 * Builds random forests for the search tests and works out by brute force what the search should
 * answer. A forest is made first in tree order, where parents come before children, then moved to
 * its final positions. Sets of candidates are bit masks in which bit k stands for position k; the
 * list of sets without related members is filtered by prefix and earlier choices, and sums over
 * such sets give the reference answers. The enumeration needs fewer than 32 candidates and doubles
 * its masks with each one.
 */
#include "ForestShapes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tarvex::test {

namespace {

int64_t Weight(std::mt19937_64& rng, Weights kind, int index) {
    std::uniform_int_distribution<int64_t> small(1, 60);
    switch (kind) {
        case Weights::Small:
            return small(rng);
        case Weights::Bytes:
            // The exponent is uniform, so sizes spread evenly over magnitudes from about 7 to
            // about 8.9 million instead of crowding near the top.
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

}  // namespace

Instance MakeInstance(std::mt19937_64& rng, const Shape& shape) {
    const int n = shape.candidates;
    std::vector<int> treeParent(static_cast<size_t>(n), -1);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 1; i < n; ++i) {
        if (shape.chain) {
            treeParent[static_cast<size_t>(i)] = i - 1;
        } else if (uniform(rng) < shape.nesting) {
            // Parents are drawn among lower tree indices, which rules out circles and lets the
            // weight loop below run from contents to groups.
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
        // Both ends go through at: with at = {2, 0, 1}, tree node 1 under node 0 becomes parent[0]
        // = 2.
        p.parent[static_cast<size_t>(at[static_cast<size_t>(i)])] =
            tp < 0 ? -1 : at[static_cast<size_t>(tp)];
    }
    // Going down through the tree indices completes a group's contents before the group itself is
    // reached. With contents of 30 and 25 and a draw of 5, a group weighs 60 and adds 60 to its
    // parent; if the one-in-five redraw gives 12, it weighs 12, less than its contents, and adds
    // only 12.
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

std::vector<uint32_t> Antichains(const SearchProblem& p) {
    std::vector<uint32_t> sets;
    const int n = p.Count();
    // Mask 0, the empty set, is included, and the masks come out in ascending order. A chain of 12
    // leaves 13 sets: the empty one and the 12 single ones.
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

std::vector<uint32_t> Allowed(const SearchProblem& p, const std::vector<uint32_t>& antichains,
                              int before, const std::vector<int>& chosen) {
    std::vector<uint32_t> out;
    for (uint32_t mask : antichains) {
        // Drops sets with a member at before or above: for before = 3, mask 8 goes and mask 7
        // stays. The test against 32 avoids an undefined shift; from there on the prefix sets no
        // limit.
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

std::vector<int> IndexLayout(const ForestIndex& index) {
    std::vector<int> all{index.Count(), index.Complete() ? 1 : 0};
    all.insert(all.end(), index.Roots().begin(), index.Roots().end());
    for (int v = 0; v < index.Count(); ++v) {
        all.push_back(index.Parent(v));
        all.push_back(index.Enter(v));
        all.push_back(index.Leave(v));
        all.push_back(index.AtPreorder(v));
        // The count in front of the children marks where each list ends, so different splits of
        // the same children cannot look equal.
        all.push_back(static_cast<int>(index.ChildrenEnd(v) - index.ChildrenBegin(v)));
        all.insert(all.end(), index.ChildrenBegin(v), index.ChildrenEnd(v));
    }
    return all;
}

ExclusionSet Choosing(const CandidateRelation& relation, const std::vector<int>& chosen) {
    ExclusionSet set(relation);
    for (int c : chosen) {
        set.Add(c);
    }
    return set;
}

std::vector<int> RandomChosen(std::mt19937_64& rng, const SearchProblem& p, int from) {
    std::vector<int> chosen;
    // Going down from the top with one chance in four, and skipping relatives of earlier picks,
    // yields an unrelated set in descending order; positions below from are left out.
    for (int k = p.Count() - 1; k >= from; --k) {
        if (rng() % 4 == 0 &&
            std::none_of(chosen.begin(), chosen.end(), [&](int c) { return Related(p, c, k); })) {
            chosen.push_back(k);
        }
    }
    return chosen;
}

void ExpectNamesASet(const std::vector<int64_t>& weights, const std::vector<uint32_t>& allowed,
                     const SearchAnswer& a) {
    uint32_t mask = 0;
    for (int c : a.members) {
        mask |= uint32_t{1} << c;
    }
    EXPECT_TRUE(std::is_sorted(a.members.begin(), a.members.end()));
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), mask), allowed.end());
    EXPECT_EQ(SumOf(weights, mask), a.sum);
}

std::string TestName(const char* name) {
    std::string letters;
    for (const char* c = name; *c != '\0'; ++c) {
        // isalnum is undefined for negative char values, hence the cast. Names that differ only in
        // spaces or punctuation would become equal, which gtest rejects as duplicates.
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
            letters += *c;
        }
    }
    return letters;
}

std::string ShapeName(const ::testing::TestParamInfo<Shape>& param) {
    return CaseName(param);
}

Instance FlatFiles(std::mt19937_64& rng, int n, int64_t low, int64_t high) {
    Instance inst;
    // The five lists grow together, so position k means the same file in each.
    for (int k = 0; k < n; ++k) {
        const int64_t w = std::uniform_int_distribution<int64_t>(low, high)(rng);
        inst.weights.push_back(w);
        inst.problem.sizes.push_back(static_cast<double>(w));
        inst.problem.parent.push_back(-1);
        inst.problem.depth.push_back(0);
        inst.problem.cutDepth.push_back(-1);
    }
    return inst;
}

}  // namespace tarvex::test
