#include "engine/ContainerSearch.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include "engine/CounterOrderSearch.h"
#include "engine/FittingMass.h"
#include "engine/GreedyFill.h"
#include "engine/SumBounds.h"

namespace tarvex {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

std::vector<int> ContainerSearch::Run(const SearchProblem& problem, ProgressGate& gate) {
    const double cap = problem.capacity;
    const SumBounds bounds(problem.sizes, cap);
    if (!bounds.Bounded()) {
        // Values beyond the finite range: every combination is tried as the counter would.
        CounterOrderSearch literal(problem, bounds, nullptr, nullptr, gate);
        return literal.Run({cap, false, problem.stopAtSmallest ? problem.minCandSize : -kInfinity})
            .chosen;
    }
    // A combination that fits leaves no less than nothing, so then nothing can improve.
    if (!(cap > 0.0)) {
        return {};
    }
    const FittingMass mass(problem, bounds.Margin());
    std::unique_ptr<CompletionOracle> oracle;
    if (mass.NonNegative()) {
        oracle = std::make_unique<CompletionOracle>(problem, mass, bounds.Exact());
    }
    CounterOrderSearch search(problem, bounds, &mass, oracle.get(), gate);
    if (problem.stopAtSmallest) {
        const double smallest = problem.minCandSize;
        if (smallest >= cap) {
            return search.Run({cap, false, smallest}).chosen;
        }
        if (smallest >= 0.0) {
            auto first = search.Run({smallest, true, kInfinity});
            if (!first.chosen.empty()) {
                return first.chosen;
            }
            gate.StartPass();
        }
    }
    if (const auto greedy = GreedyFill::FreeSpace(problem, bounds)) {
        auto best = search.Run({*greedy, true, 0.0});
        // The greedy fill is one of the combinations searched, so the search must find at least
        // as good a one; anything else is a fault of the search and must not pass unseen.
        if (best.chosen.empty() || !(best.free <= *greedy)) {
            throw std::logic_error("the search missed a combination it had to find");
        }
        return best.chosen;
    }
    return search.Run({cap, false, -kInfinity}).chosen;
}

}  // namespace tarvex
