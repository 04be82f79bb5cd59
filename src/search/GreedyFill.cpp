/*
 * Fills the container greedily in one pass over the candidates by falling size, then measures the
 * space left. The pass keeps a running sum to decide what fits; the result comes from a second sum
 * over the chosen candidates.
 */
#include "search/GreedyFill.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "search/ExclusionSet.h"

namespace tarvex {

std::optional<double> GreedyFill::FreeSpace(const SearchProblem& problem,
                                            const CandidateRelation& relation,
                                            const SumBounds& bounds) {
    const auto& sizes = problem.sizes;
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&sizes](int a, int b) {
        return sizes[static_cast<size_t>(a)] > sizes[static_cast<size_t>(b)];
    });
    ExclusionSet taken(relation);
    double sum = 0.0;
    for (int i : order) {
        const double s = sizes[static_cast<size_t>(i)];
        const bool full =
            problem.maxKol > 0 && static_cast<int32_t>(taken.Chosen().size()) >= problem.maxKol;
        // The negated test turns away NaN sizes along with zero and negative ones.
        if (!(s > 0.0) || sum + s > bounds.FitLimit() - bounds.Margin() || full ||
            !taken.Allows(i)) {
            continue;
        }
        taken.Add(i);
        sum += s;
    }
    // Added up in candidate order, as the run adds it up.
    std::vector<int> chosen = taken.Chosen();
    // Floating-point sums depend on the order of addition, so this total can differ from the
    // running one and is checked against the capacity again.
    std::sort(chosen.begin(), chosen.end());
    double total = 0.0;
    for (int i : chosen) {
        total += sizes[static_cast<size_t>(i)];
    }
    if (total > problem.capacity) {
        return std::nullopt;
    }
    const double free = problem.capacity - total;
    // Also catches sizes so small that subtracting them rounds back to the full capacity.
    if (!(free < problem.capacity)) {
        return std::nullopt;
    }
    return free;
}

}  // namespace tarvex
