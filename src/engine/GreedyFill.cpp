#include "engine/GreedyFill.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tarvex {

namespace {

// What the taken candidates leave free, added up in candidate order as the run adds it up;
// nothing when they do not fit or leave the whole capacity (as none taken does).
std::optional<double> FreeSpaceOf(const SearchProblem& problem, const std::vector<char>& taken) {
    double total = 0.0;
    for (size_t i = 0; i < taken.size(); ++i) {
        if (taken[i] != 0) {
            total += problem.sizes[i];
        }
    }
    if (total > problem.capacity) {
        return std::nullopt;
    }
    const double free = problem.capacity - total;
    if (!(free < problem.capacity)) {
        return std::nullopt;
    }
    return free;
}

}  // namespace

std::optional<double> GreedyFill::FreeSpace(const SearchProblem& problem, const SumBounds& bounds) {
    const auto& sizes = problem.sizes;
    const size_t n = sizes.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&sizes](int a, int b) {
        return sizes[static_cast<size_t>(a)] > sizes[static_cast<size_t>(b)];
    });
    std::vector<char> taken(n, 0);
    std::vector<int> owned(n, 0);       // taken candidates after it that lie below it
    std::vector<int> ownedAbove(n, 0);  // taken candidates before it that it lies above
    double sum = 0.0;
    int32_t count = 0;
    const auto excluded = [&](int i) {
        const auto& owners = problem.ownersBefore[static_cast<size_t>(i)];
        const auto& above = problem.ancestorsAfter[static_cast<size_t>(i)];
        return owned[static_cast<size_t>(i)] != 0 || ownedAbove[static_cast<size_t>(i)] != 0 ||
               std::any_of(owners.begin(), owners.end(),
                           [&](int j) { return taken[static_cast<size_t>(j)] != 0; }) ||
               std::any_of(above.begin(), above.end(),
                           [&](int k) { return taken[static_cast<size_t>(k)] != 0; });
    };
    for (int i : order) {
        const double s = sizes[static_cast<size_t>(i)];
        if (!(s > 0.0) || sum + s > bounds.FitLimit() - bounds.Margin() || excluded(i) ||
            (problem.maxKol > 0 && count >= problem.maxKol)) {
            continue;
        }
        taken[static_cast<size_t>(i)] = 1;
        ++count;
        sum += s;
        for (int j : problem.ownersBefore[static_cast<size_t>(i)]) {
            ++owned[static_cast<size_t>(j)];
        }
        for (int k : problem.ancestorsAfter[static_cast<size_t>(i)]) {
            ++ownedAbove[static_cast<size_t>(k)];
        }
    }
    return FreeSpaceOf(problem, taken);
}

}  // namespace tarvex
