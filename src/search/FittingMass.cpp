/*
 * Bounds how much the candidates before a position can add up to, with sums that can be asked for
 * by position and by size rank. The constructor ranks the candidates, checks whether they form a
 * proper tree and fills two persistent trees: the positive sizes, and the sizes already contained
 * in a parent. A query finds the first rank that fits, sums from there on and, in a proper tree,
 * subtracts the contained part.
 */
#include "search/FittingMass.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarvex {

FittingMass::FittingMass(const SearchProblem& problem, const CandidateRelation& relation,
                         double margin) {
    const auto& sizes = problem.sizes;
    const int n = static_cast<int>(sizes.size());
    negative_.assign(sizes.size() + 1, 0.0);
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Entry i + 1 covers positions 0 to i, so entry t covers what lies before t.
        negative_[i + 1] = negative_[i] + std::min(sizes[i], 0.0);
    }
    byRank_.resize(sizes.size());
    std::iota(byRank_.begin(), byRank_.end(), 0);
    // Stable, so equal sizes rank in order of position.
    std::stable_sort(byRank_.begin(), byRank_.end(), [&sizes](int a, int b) {
        return sizes[static_cast<size_t>(a)] > sizes[static_cast<size_t>(b)];
    });
    std::vector<int> rankOf(sizes.size());
    for (int r = 0; r < n; ++r) {
        rankOf[static_cast<size_t>(byRank_[static_cast<size_t>(r)])] = r;
        sizeByRank_.push_back(sizes[static_cast<size_t>(byRank_[static_cast<size_t>(r)])]);
    }
    // Needs negative_ complete, and must be settled before the loop below reads nested_.
    nested_ = IsProperTree(problem, relation, margin);
    std::vector<PersistentSumTree::Entry> fitting;
    std::vector<PersistentSumTree::Entry> covered;
    for (int i = 0; i < n; ++i) {
        const double s = sizes[static_cast<size_t>(i)];
        if (!(s > 0.0)) {
            continue;
        }
        // Version i + 1 makes a query for t see exactly positions 0 to t - 1.
        fitting.push_back({i + 1, rankOf[static_cast<size_t>(i)], s});
        const int parent = nested_ ? problem.parent[static_cast<size_t>(i)] : -1;
        if (parent >= 0) {
            // Stored at the parent's rank, so the child is subtracted only where the parent fits
            // too. For a group of 10 with children 6 and 4, room 10 gives 20 - 10 = 10; with room
            // 8 the group drops out and 6 + 4 counts in full.
            covered.push_back({std::max(i, parent) + 1, rankOf[static_cast<size_t>(parent)], s});
        }
    }
    fitting_ = PersistentSumTree(fitting, n, n);
    covered_ = PersistentSumTree(covered, n, n);
}

double FittingMass::Below(int t, double room) const {
    if (!nested_) {
        // Negative sizes before t can make room for larger ones.
        return fitting_.SumFrom(t, FirstFitting(room - negative_[static_cast<size_t>(t)]));
    }
    return MassFrom(t, FirstFitting(room));
}

double FittingMass::MassFrom(int t, int rank) const {
    const double all = fitting_.SumFrom(t, rank);
    return nested_ ? all - covered_.SumFrom(t, rank) : all;
}

int FittingMass::FirstFitting(double room) const {
    // Sizes fall with rank: for 9, 7, 4 and room 7 this is rank 1. When nothing fits it is
    // Count().
    const auto it = std::partition_point(sizeByRank_.begin(), sizeByRank_.end(),
                                         [room](double s) { return s > room; });
    return static_cast<int>(it - sizeByRank_.begin());
}

// A symmetric relation is plain ancestry along the parent links, with no circles.
bool FittingMass::IsProperTree(const SearchProblem& problem, const CandidateRelation& relation,
                               double margin) const {
    const auto& sizes = problem.sizes;
    const size_t n = sizes.size();
    if (problem.parent.size() != n || negative_.back() < 0.0 || !relation.Symmetric()) {
        return false;
    }
    std::vector<double> childSum(n, 0.0);
    for (size_t x = 0; x < n; ++x) {
        if (problem.parent[x] >= 0) {
            childSum[static_cast<size_t>(problem.parent[x])] += sizes[x];
        }
    }
    // Rounded group sizes may fall short of their children's sum by a little; all of that
    // together must stay well within the margin that the bounds carry anyway.
    double shortfall = 0.0;
    for (size_t g = 0; g < n; ++g) {
        // Only deficits add up, so a group with space to spare does not offset another: children
        // of 6 and 4.5 in a group of 10 cost 0.5.
        shortfall += std::max(0.0, childSum[g] - sizes[g]);
    }
    // With margin 0 no shortfall at all is accepted.
    return shortfall <= margin / 4.0;
}

}  // namespace tarvex
