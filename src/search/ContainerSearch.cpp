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
#include "search/ResidueTable.h"
#include "search/SumBounds.h"

namespace tarvex {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Below this many sets expected in a range, the flat search asks the builder first.
constexpr double kFewSets = 5.0;
// Lists up to this long are short enough for the builder to ask about once per member.
constexpr std::ptrdiff_t kShortList = 4096;

// The fast search: whole units of the step, with the decision and the builder.
class ExactSearch {
public:
    ExactSearch(const SearchProblem& problem, const CandidateRelation& relation,
                const SumBounds& bounds, ProgressGate& gate, const DecisionLimits& limits = {})
        : p_(problem),
          bounds_(bounds),
          weights_(Units(problem.sizes, bounds.Step())),
          decision_(weights_, relation, gate, limits),
          builder_(weights_, relation, decision_, gate),
          flatSearch_(flatWeights_, gate),
          residues_(flatWeights_, gate),
          relation_(relation),
          none_(relation) {}

    // Unknown when a question could not be answered.
    SearchAnswer Run() {
        double total = 0.0;
        for (int64_t w : weights_) {
            total += static_cast<double>(w);
        }
        hi_ =
            static_cast<int64_t>(std::min(std::floor(bounds_.FitLimit() / bounds_.Step()), total));
        const std::optional<int64_t> improves = ThresholdUnits(p_.capacity, true);
        if (!improves || *improves > hi_) {
            return SearchAnswer::No();
        }
        flat_ = FlatAmongTakeable();
        decision_.AllowLongSweeps(flat_);
        residuesReady_ = flat_ && residues_.Prepare(hi_);
        if (p_.stopAtSmallest) {
            const double smallest = p_.minCandSize;
            const auto lo = smallest >= p_.capacity ? improves : ThresholdUnits(smallest, false);
            if (lo) {
                SearchAnswer first = FirstIn(*lo, {});
                if (first.verdict != SearchAnswer::Verdict::No || smallest >= p_.capacity) {
                    return first;
                }
            }
        }
        // Sets that leave as little as the fullest sum that fits come first: they are plentiful
        // where there are many candidates, and they need no largest sum worked out.
        const auto full = ThresholdUnits(FreeAfter(hi_), false);
        SearchAnswer fullest = FirstIn(full.value_or(hi_), {});
        if (fullest.verdict != SearchAnswer::Verdict::No) {
            return fullest;
        }
        SearchAnswer best = residuesReady_ ? residues_.Largest(*improves, hi_)
                                           : decision_.Largest(p_.Count(), none_, *improves, hi_);
        if (!best.Found()) {
            return best;
        }
        const auto lo = ThresholdUnits(FreeAfter(best.sum), false);
        return FirstIn(lo.value_or(best.sum), std::move(best.members));
    }

    // The first set in counter order that leaves at most maxFree and less than the capacity;
    // unknown when a question could not be answered.
    SearchAnswer FirstLeaving(double maxFree) {
        double total = 0.0;
        for (int64_t w : weights_) {
            total += static_cast<double>(w);
        }
        hi_ =
            static_cast<int64_t>(std::min(std::floor(bounds_.FitLimit() / bounds_.Step()), total));
        const std::optional<int64_t> improves = ThresholdUnits(p_.capacity, true);
        const auto lo = maxFree >= p_.capacity ? improves : ThresholdUnits(maxFree, false);
        if (!improves || !lo || *lo > hi_) {
            return SearchAnswer::No();
        }
        // The same layers as the whole search: without them a flat list of many files is
        // built member by member, each member asking about the whole list again. A fill to
        // less than one step gets the long sweeps of four lists on a question whose forest has
        // no groups (the artist folders before the albums of a music library): such a fill is
        // rare, so the walk that is left would have to rule out nearly every highest member.
        // Where more may be left free, sets are plentiful, the long sweeps cost more than the
        // walk that meets one, and they are kept to a flat container.
        flat_ = FlatAmongTakeable();
        decision_.AllowLongSweeps(flat_);
        decision_.AllowLongSweepsWithoutGroups(maxFree < bounds_.Step());
        residuesReady_ = flat_ && residues_.Prepare(hi_);
        return FirstIn(std::max(*lo, *improves), {});
    }

    // After an unknown answer: how many of the first candidates are known to hold the set
    // sought, 0 when nothing is known.
    int KnownWithin() const { return builder_.KnownWithin(); }
    // Whether no candidate that a set in range could hold lies above another.
    bool Flat() const { return flat_; }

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

    // Whether no candidate that a set in range could hold lies above another. Only sizes
    // above 0 and at most hi_ can be in such a set (a candidate of size 0 never is in the first
    // one, which is as good without it), so a tree whose folders are all too large to fit, or a
    // list under one folder, is searched as the flat list of its files.
    bool FlatAmongTakeable() {
        const ForestIndex& forest = relation_.Forest();
        const auto takeable = [this](int v) {
            const int64_t w = weights_[static_cast<size_t>(v)];
            return w > 0 && w <= hi_;
        };
        // Preorder puts every ancestor before its subtree; the takeable ancestor met last on
        // the way down is the one whose subtree is still open.
        int openUntil = 0;  // preorder position up to which a takeable ancestor's subtree runs
        flatPositions_.clear();
        flatWeights_.clear();
        for (int i = 0; i < forest.Count(); ++i) {
            const int v = forest.AtPreorder(i);
            if (!takeable(v)) {
                continue;
            }
            if (i < openUntil) {
                return false;
            }
            openUntil = forest.Leave(v);
            flatPositions_.push_back(v);
        }
        std::sort(flatPositions_.begin(), flatPositions_.end());
        flatTotal_ = 0;
        for (int v : flatPositions_) {
            flatWeights_.push_back(weights_[static_cast<size_t>(v)]);
            flatTotal_ += flatWeights_.back();
        }
        return true;
    }

    // The first set in counter order with a sum in [lo, hi_]; known: one such set, or empty.
    // Without relations among the candidates that can be taken, the flat walk answers, unless
    // it runs out of steps.
    SearchAnswer FirstIn(int64_t lo, std::vector<int> known) {
        if (residuesReady_) {
            return FlatPositions(residues_.FirstIn(lo, hi_));
        }
        // In a short list, where sets in range are likely none, the builder's decisions prove
        // it far sooner than a walk; where a set holds most of the list, their tables of
        // shortfalls and lists of what is left out find it sooner. The walk is tried after
        // them. The builder asks about the list once per member, so a long list is left to the
        // walk.
        const bool builderFirst =
            flat_ && std::ssize(flatPositions_) <= kShortList &&
            (2 * lo > flatTotal_ || flatSearch_.ExpectedSets(lo, hi_) < kFewSets);
        if (builderFirst) {
            SearchAnswer built = builder_.Run(lo, hi_, known);
            if (built.Proven()) {
                return built;
            }
        }
        if (flat_) {
            SearchAnswer answer = flatSearch_.Run(lo, hi_);
            if (answer.Proven()) {
                return FlatPositions(std::move(answer));
            }
        }
        if (builderFirst) {
            return SearchAnswer::Unknown();
        }
        return builder_.Run(lo, hi_, std::move(known));
    }

    // The flat searches name positions in their own list.
    SearchAnswer FlatPositions(SearchAnswer answer) const {
        for (int& member : answer.members) {
            member = flatPositions_[static_cast<size_t>(member)];
        }
        return answer;
    }

    double FreeAfter(int64_t sum) const {
        return p_.capacity - static_cast<double>(sum) * bounds_.Step();
    }

    const SearchProblem& p_;
    const SumBounds& bounds_;
    std::vector<int64_t> weights_;
    AntichainDecision decision_;
    CounterFirstSearch builder_;
    // The candidates a set in range can hold, when none of them lies above another, and their
    // weights: the flat walk's list.
    std::vector<int> flatPositions_;
    std::vector<int64_t> flatWeights_;
    int64_t flatTotal_ = 0;
    FlatCounterFirst flatSearch_;
    ResidueTable residues_;
    const CandidateRelation& relation_;
    ExclusionSet none_;
    bool flat_ = false;
    bool residuesReady_ = false;  // the residue table answers every question
    int64_t hi_ = 0;
};

bool Nonnegative(const SearchProblem& problem) {
    return std::none_of(problem.sizes.begin(), problem.sizes.end(),
                        [](double s) { return s < 0.0; });
}

// The free space a combination leaves, its sizes added up in candidate order as the run adds
// them up.
double FreeAfter(const SearchProblem& problem, const std::vector<int>& members) {
    double total = 0.0;
    for (int i : members) {
        total += problem.sizes[static_cast<size_t>(i)];
    }
    return problem.capacity - total;
}

// The depth-first search, seeded for method 1 by a greedy fill. Unknown when it gave up after
// `work` (0: never).
SearchAnswer DepthFirst(const SearchProblem& problem, const CandidateRelation& relation,
                        const SumBounds& bounds, ProgressGate& gate, uint64_t work) {
    CounterOrderSearch search(problem, relation, bounds, gate);
    const double cap = problem.capacity;
    if (problem.stopAtSmallest) {
        const double smallest = problem.minCandSize;
        if (smallest >= cap) {
            return search.Run({cap, false, smallest, work});
        }
        if (smallest >= 0.0) {
            SearchAnswer first = search.Run({smallest, true, kInfinity, work});
            if (first.verdict != SearchAnswer::Verdict::No) {
                return first;
            }
        }
    }
    if (const auto greedy = GreedyFill::FreeSpace(problem, relation, bounds)) {
        SearchAnswer best = search.Run({*greedy, true, 0.0, work});
        if (!best.Proven()) {
            return best;
        }
        // The greedy fill is one of the combinations searched, so the search must find at least
        // as good a one; anything else is a fault of the search and must not pass unseen.
        if (!best.Found() || !(FreeAfter(problem, best.members) <= *greedy)) {
            throw std::logic_error("the search missed a combination it had to find");
        }
        return best;
    }
    return search.Run({cap, false, -kInfinity, work});
}

// The depth-first search for the first combination in counter order that leaves at most
// maxFree and less than the capacity. Unknown when it gave up after `work` (0: never).
SearchAnswer DepthFirstLeaving(const SearchProblem& problem, const CandidateRelation& relation,
                               const SumBounds& bounds, ProgressGate& gate, double maxFree,
                               uint64_t work) {
    CounterOrderSearch search(problem, relation, bounds, gate);
    const double cap = problem.capacity;
    return maxFree >= cap ? search.Run({cap, false, kInfinity, work})
                          : search.Run({maxFree, true, kInfinity, work});
}

}  // namespace

SearchAnswer ContainerSearch::FirstLeaving(const SearchProblem& problem, double maxFree,
                                           ProgressGate& gate, uint64_t quickWork,
                                           const DecisionLimits& limits) {
    const CandidateRelation relation(problem);
    const SumBounds bounds(problem.sizes, problem.capacity);
    if (bounds.Bounded() && !(problem.capacity > 0.0)) {
        return SearchAnswer::No();
    }
    if (bounds.Bounded() && bounds.Exact() && relation.Symmetric() && Nonnegative(problem)) {
        if (quickWork > 0 &&
            static_cast<uint64_t>(problem.Count()) * kWorkPerCandidate <= quickWork) {
            if (SearchAnswer chosen =
                    DepthFirstLeaving(problem, relation, bounds, gate, maxFree, quickWork);
                chosen.Proven()) {
                return chosen;
            }
        }
        ExactSearch exact(problem, relation, bounds, gate, limits);
        SearchAnswer chosen = exact.FirstLeaving(maxFree);
        if (chosen.Proven() &&
            (problem.maxKol <= 0 || std::ssize(chosen.members) <= problem.maxKol)) {
            chosen.sum = 0;
            return chosen;
        }
        // Counter order compares the highest members first, so where a set is known to lie
        // within the first candidates, the first set of them all is the first among those: a
        // smaller question, often flat where the whole is not, and a shorter walk at worst.
        // With a limit on members there may be none there, and then the whole question is
        // walked. Only for a fill to less than one step: where more may be left free, sets are
        // plentiful and the walk meets one sooner than the smaller question's layers answer.
        // A few candidates fewer are not worth a second try, unless the question is flat, where
        // a walk to such a fill is hopeless and the flat layers are strong.
        const int within = exact.KnownWithin();
        if (!chosen.Proven() && maxFree < bounds.Step() && within > 0 &&
            (within <= problem.Count() - problem.Count() / 4 ||
             (exact.Flat() && within < problem.Count())) &&
            problem.explicitExclusions.empty() && problem.parent.size() == problem.sizes.size()) {
            SearchAnswer first =
                FirstLeaving(problem.Prefix(within), maxFree, gate, quickWork, limits);
            if (first.Found()) {
                return first;
            }
        }
    }
    return DepthFirstLeaving(problem, relation, bounds, gate, maxFree, 0);
}

SearchAnswer ContainerSearch::Run(const SearchProblem& problem, ProgressGate& gate,
                                  uint64_t quickWork) {
    const CandidateRelation relation(problem);
    const SumBounds bounds(problem.sizes, problem.capacity);
    if (!bounds.Bounded()) {
        // Values beyond the finite range: every combination is tried as the counter would.
        CounterOrderSearch literal(problem, relation, bounds, gate);
        return literal.Run(
            {problem.capacity, false, problem.stopAtSmallest ? problem.minCandSize : -kInfinity});
    }
    // A combination that fits leaves no less than nothing, so then nothing can improve.
    if (!(problem.capacity > 0.0)) {
        return SearchAnswer::No();
    }
    if (bounds.Exact() && relation.Symmetric() && Nonnegative(problem)) {
        // Where good sets are plentiful the depth-first search meets the winner within a few
        // steps, sooner than the decisions could prove it.
        if (quickWork > 0 &&
            static_cast<uint64_t>(problem.Count()) * kWorkPerCandidate <= quickWork) {
            if (SearchAnswer chosen = DepthFirst(problem, relation, bounds, gate, quickWork);
                chosen.Proven()) {
                return chosen;
            }
        }
        // The fast search knows no limit on members. Sets of more than maxKol members never
        // come up in the counter, so a winner within the limit wins with the limit as well.
        ExactSearch exact(problem, relation, bounds, gate);
        SearchAnswer chosen = exact.Run();
        if (chosen.Proven() &&
            (problem.maxKol <= 0 || std::ssize(chosen.members) <= problem.maxKol)) {
            // Its sums are in units of the step; the sizes as given are what the caller knows.
            chosen.sum = 0;
            return chosen;
        }
    }
    return DepthFirst(problem, relation, bounds, gate, 0);
}

}  // namespace tarvex
