#include "search/CandidateRelation.h"

#include <algorithm>
#include <limits>

namespace tarvex {

namespace {

std::vector<int> NoParents(const SearchProblem& problem) {
    return std::vector<int>(problem.sizes.size(), -1);
}

}  // namespace

CandidateRelation::CandidateRelation(const SearchProblem& problem)
    : p_(problem),
      forest_(problem.explicitExclusions.empty() ? problem.parent : NoParents(problem)) {
    symmetric_ = ComputeSymmetric();
}

bool CandidateRelation::Excludes(int j, int k) const {
    if (!p_.explicitExclusions.empty()) {
        const auto& later = p_.explicitExclusions[static_cast<size_t>(j)];
        return std::binary_search(later.begin(), later.end(), k);
    }
    if (forest_.IsAncestor(k, j)) {
        return true;
    }
    return forest_.IsAncestor(j, k) &&
           p_.cutDepth[static_cast<size_t>(k)] <= p_.depth[static_cast<size_t>(j)];
}

// Asymmetric exactly when some candidate lies below an earlier ancestor with an unflagged entity
// between them: for each candidate, the earliest ancestor above its cut is looked at, walking
// the forest top down with the smallest position met at each depth.
bool CandidateRelation::ComputeSymmetric() const {
    if (!p_.explicitExclusions.empty()) {
        return false;
    }
    std::vector<int> pathDepth;     // depths of the ancestors on the current path
    std::vector<int> earliestUpTo;  // smallest position among them, from the top down to each
    // Each root's subtree is walked with an explicit stack of (node, its level below the root).
    std::vector<std::pair<int, int>> stack;
    for (int root : forest_.Roots()) {
        stack.clear();
        pathDepth.clear();
        earliestUpTo.clear();
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            const auto [v, level] = stack.back();
            stack.pop_back();
            pathDepth.resize(static_cast<size_t>(level));
            earliestUpTo.resize(static_cast<size_t>(level));
            const int cut = p_.cutDepth[static_cast<size_t>(v)];
            // Ancestors strictly above the cut are those with depth < cut.
            const auto above = std::lower_bound(pathDepth.begin(), pathDepth.end(), cut);
            if (above != pathDepth.begin()) {
                const int earliest =
                    earliestUpTo[static_cast<size_t>(above - pathDepth.begin() - 1)];
                if (earliest < v) {
                    return false;
                }
            }
            const int before =
                earliestUpTo.empty() ? std::numeric_limits<int>::max() : earliestUpTo.back();
            pathDepth.push_back(p_.depth[static_cast<size_t>(v)]);
            earliestUpTo.push_back(std::min(before, v));
            for (const int* c = forest_.ChildrenBegin(v); c != forest_.ChildrenEnd(v); ++c) {
                stack.emplace_back(*c, level + 1);
            }
        }
    }
    return true;
}

}  // namespace tarvex
