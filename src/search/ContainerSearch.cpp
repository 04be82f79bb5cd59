#include "search/ContainerSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "search/AntichainDecision.h"
#include "search/CandidateRelation.h"
#include "search/CounterFirstSearch.h"
#include "search/CounterOrderSearch.h"
#include "search/FlatCounterFirst.h"
#include "search/GreedyFill.h"
#include "search/SumBounds.h"

namespace tarvex {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The fast search: whole units of the step, with the decision and the builder.
class ExactSearch {
public:
    ExactSearch(const SearchProblem& problem, const CandidateRelation& relation,
                const SumBounds& bounds, ProgressGate& gate)
        : p_(problem),
          bounds_(bounds),
          weights_(Units(problem.sizes, bounds.Step())),
          decision_(weights_, relation, gate),
          builder_(weights_, relation, decision_, gate),
          flatSearch_(gate),
          none_(relation),
          flat_(std::all_of(problem.parent.begin(), problem.parent.end(),
                            [](int p) { return p < 0; })) {}

    // Nothing when a question could not be answered.
    std::optional<std::vector<int>> Run() {
        double total = 0.0;
        for (int64_t w : weights_) {
            total += static_cast<double>(w);
        }
        hi_ =
            static_cast<int64_t>(std::min(std::floor(bounds_.FitLimit() / bounds_.Step()), total));
        const std::optional<int64_t> improves = ThresholdUnits(p_.capacity, true);
        if (!improves || *improves > hi_) {
            return std::vector<int>{};
        }
        if (p_.stopAtSmallest) {
            const double smallest = p_.minCandSize;
            const auto lo = smallest >= p_.capacity ? improves : ThresholdUnits(smallest, false);
            if (lo) {
                const CounterFirstSearch::Outcome first = FirstIn(*lo, {});
                if (first != CounterFirstSearch::Outcome::None || smallest >= p_.capacity) {
                    return Found(first);
                }
            }
        }
        // Sets that leave as little as the fullest sum that fits come first: they are plentiful
        // where there are many candidates, and they need no largest sum worked out.
        const auto full = ThresholdUnits(FreeAfter(hi_), false);
        const CounterFirstSearch::Outcome fullest = FirstIn(full.value_or(hi_), {});
        if (fullest != CounterFirstSearch::Outcome::None) {
            return Found(fullest);
        }
        const AntichainDecision::Answer best = decision_.Largest(p_.Count(), none_, *improves, hi_);
        switch (best.verdict) {
            case AntichainDecision::Verdict::Unknown:
                return std::nullopt;
            case AntichainDecision::Verdict::No:
                return std::vector<int>{};
            case AntichainDecision::Verdict::Yes:
                break;
        }
        const auto lo = ThresholdUnits(FreeAfter(best.sum), false);
        return Found(FirstIn(lo.value_or(best.sum), best.chosen));
    }

private:
    static std::vector<int64_t> Units(const std::vector<double>& sizes, double step) {
        std::vector<int64_t> units;
        units.reserve(sizes.size());
        for (double s : sizes) {
            units.push_back(static_cast<int64_t>(s / step));
        }
        return units;
    }

    // The smallest sum, in units, of a combination leaving at most (or less than) `free`;
    // nothing when no sum does.
    std::optional<int64_t> ThresholdUnits(double free, bool strictly) const {
        const double threshold = bounds_.Threshold(free, strictly);
        if (threshold == kInfinity) {
            return std::nullopt;
        }
        return threshold == -kInfinity ? 0 : static_cast<int64_t>(threshold / bounds_.Step());
    }

    // The first set in counter order with a sum in [lo, hi_]; known: one such set, or empty.
    CounterFirstSearch::Outcome FirstIn(int64_t lo, std::vector<int> known) {
        if (!flat_) {
            return builder_.Run(lo, hi_, std::move(known), found_);
        }
        switch (flatSearch_.Run(weights_, lo, hi_, found_)) {
            case FlatCounterFirst::Outcome::Found:
                return CounterFirstSearch::Outcome::Found;
            case FlatCounterFirst::Outcome::None:
                return CounterFirstSearch::Outcome::None;
            case FlatCounterFirst::Outcome::Unknown:
                break;
        }
        return builder_.Run(lo, hi_, std::move(known), found_);
    }

    double FreeAfter(int64_t sum) const {
        return p_.capacity - static_cast<double>(sum) * bounds_.Step();
    }

    std::optional<std::vector<int>> Found(CounterFirstSearch::Outcome outcome) const {
        switch (outcome) {
            case CounterFirstSearch::Outcome::Found:
                return found_;
            case CounterFirstSearch::Outcome::None:
                return std::vector<int>{};
            case CounterFirstSearch::Outcome::Unknown:
                return std::nullopt;
        }
        return std::nullopt;
    }

    const SearchProblem& p_;
    const SumBounds& bounds_;
    std::vector<int64_t> weights_;
    AntichainDecision decision_;
    CounterFirstSearch builder_;
    FlatCounterFirst flatSearch_;
    ExclusionSet none_;
    bool flat_;  // no candidate lies above another
    int64_t hi_ = 0;
    std::vector<int> found_;
};

bool Nonnegative(const SearchProblem& problem) {
    return std::none_of(problem.sizes.begin(), problem.sizes.end(),
                        [](double s) { return s < 0.0; });
}

// The depth-first search, seeded for method 1 by a greedy fill.
// Nothing when it gave up after `work` (0: never).
std::optional<std::vector<int>> DepthFirst(const SearchProblem& problem,
                                           const CandidateRelation& relation,
                                           const SumBounds& bounds, ProgressGate& gate,
                                           uint64_t work) {
    CounterOrderSearch search(problem, relation, bounds, gate);
    const auto ended = [](const CounterOrderSearch::Outcome& outcome) {
        return outcome.complete ? std::optional<std::vector<int>>(outcome.chosen) : std::nullopt;
    };
    const double cap = problem.capacity;
    if (problem.stopAtSmallest) {
        const double smallest = problem.minCandSize;
        if (smallest >= cap) {
            return ended(search.Run({cap, false, smallest, work}));
        }
        if (smallest >= 0.0) {
            auto first = search.Run({smallest, true, kInfinity, work});
            if (!first.complete || !first.chosen.empty()) {
                return ended(first);
            }
        }
    }
    if (const auto greedy = GreedyFill::FreeSpace(problem, relation, bounds)) {
        auto best = search.Run({*greedy, true, 0.0, work});
        if (!best.complete) {
            return std::nullopt;
        }
        // The greedy fill is one of the combinations searched, so the search must find at least
        // as good a one; anything else is a fault of the search and must not pass unseen.
        if (best.chosen.empty() || !(best.free <= *greedy)) {
            throw std::logic_error("the search missed a combination it had to find");
        }
        return best.chosen;
    }
    return ended(search.Run({cap, false, -kInfinity, work}));
}

}  // namespace

std::vector<int> ContainerSearch::Run(const SearchProblem& problem, ProgressGate& gate,
                                      uint64_t quickWork) {
    const CandidateRelation relation(problem);
    const SumBounds bounds(problem.sizes, problem.capacity);
    if (!bounds.Bounded()) {
        // Values beyond the finite range: every combination is tried as the counter would.
        CounterOrderSearch literal(problem, relation, bounds, gate);
        return literal
            .Run({problem.capacity, false,
                  problem.stopAtSmallest ? problem.minCandSize : -kInfinity})
            .chosen;
    }
    // A combination that fits leaves no less than nothing, so then nothing can improve.
    if (!(problem.capacity > 0.0)) {
        return {};
    }
    if (bounds.Exact() && relation.Symmetric() && Nonnegative(problem)) {
        // Where good sets are plentiful the depth-first search meets the winner within a few
        // steps, sooner than the decisions could prove it.
        if (quickWork > 0 &&
            static_cast<uint64_t>(problem.Count()) * kWorkPerCandidate <= quickWork) {
            if (auto chosen = DepthFirst(problem, relation, bounds, gate, quickWork)) {
                return *chosen;
            }
        }
        // The fast search knows no limit on members. Sets of more than maxKol members never
        // come up in the counter, so a winner within the limit wins with the limit as well.
        ExactSearch exact(problem, relation, bounds, gate);
        const auto chosen = exact.Run();
        if (chosen && (problem.maxKol <= 0 || std::ssize(*chosen) <= problem.maxKol)) {
            return *chosen;
        }
    }
    return *DepthFirst(problem, relation, bounds, gate, 0);
}

}  // namespace tarvex
