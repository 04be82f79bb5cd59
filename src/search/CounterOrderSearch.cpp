#include "search/CounterOrderSearch.h"

#include <algorithm>
#include <cmath>

#include "search/ProgressGate.h"

namespace tarvex {

namespace {
// Steps the oracle may take for one question before it answers "maybe".
constexpr int64_t kOracleBudget = 4096;
// The same for a question about where the first frame's first branch worth trying lies: over
// the whole container a "no" that takes longer to prove costs more than it saves.
constexpr int64_t kFirstFrameBudget = 512;
}  // namespace

CounterOrderSearch::CounterOrderSearch(const SearchProblem& problem,
                                       const CandidateRelation& relation, const SumBounds& bounds,
                                       ProgressGate& gate)
    : p_(problem), bounds_(bounds), gate_(gate), n_(problem.Count()), chosen_(relation) {
    if (bounds.Bounded()) {
        mass_.emplace(problem, relation, bounds.Margin());
        if (mass_->NonNegative()) {
            oracle_.emplace(problem, relation, *mass_, bounds.Exact());
        }
    }
}

SearchAnswer CounterOrderSearch::Run(const Goal& goal) {
    goal_ = goal;
    bestChosen_.clear();
    bestFree_ = goal.free;
    complete_ = true;
    threshold_ = bounds_.Threshold(goal_.free, !goal_.orEqual);
    sums_.assign(1, 0.0);
    frames_.clear();
    steps_ = 0;
    work_ = 0;
    highestMet_ = -1;
    finished_ = bounds_.Bounded() && (Unreachable() || !MayGoDeeper(n_, kOracleBudget));
    const int first =
        finished_ ? 0 : PastHopeless(FirstWorthTrying(n_), n_, highestMet_, kFirstFrameBudget);
    frames_.push_back({first, n_, first});
    while (!frames_.empty() && !finished_) {
        Step();
    }
    chosen_.Clear();
    if (!complete_) {
        return SearchAnswer::Unknown();
    }
    if (bestChosen_.empty()) {
        return SearchAnswer::No();
    }
    std::sort(bestChosen_.begin(), bestChosen_.end());
    return SearchAnswer::Yes(0, bestChosen_);
}

// No combination at all can reach the threshold and still fit.
bool CounterOrderSearch::Unreachable() const {
    return threshold_ > bounds_.PositiveBefore(n_) || threshold_ > bounds_.FitLimit();
}

bool CounterOrderSearch::AtLimit() const {
    return p_.maxKol > 0 && static_cast<int32_t>(chosen_.Chosen().size()) >= p_.maxKol;
}

void CounterOrderSearch::Step() {
    Frame& frame = frames_.back();
    if (frame.next >= frame.end) {
        frames_.pop_back();
        if (!frames_.empty()) {
            Drop();
        }
        return;
    }
    const int t = frame.next++;
    gate_.Tick();
    if (goal_.work != 0 && ++work_ > goal_.work) {
        complete_ = false;
        finished_ = true;
        return;
    }
    if ((++steps_ & 1023U) == 0) {
        gate_.SetShare(Fraction(t));
    }
    if (!chosen_.Allows(t) || !Promising(t)) {
        return;
    }
    Take(t);
    Evaluate();
    if (!finished_ && t > 0 && !AtLimit() && MayGoDeeper(t, kOracleBudget)) {
        const int first = PastHopeless(FirstWorthTrying(t), t, highestMet_, kOracleBudget);
        frames_.push_back({first, t, first});
    } else {
        Drop();
    }
}

// Whether a combination of the chosen ones, t and candidates before t could still be kept.
bool CounterOrderSearch::Promising(int t) const {
    if (!bounds_.Bounded()) {
        return true;
    }
    const double withT = Sum() + p_.sizes[Index(t)];
    if (withT + bounds_.NegativeBefore(t) > bounds_.FitLimit() ||
        withT + bounds_.PositiveBefore(t) < threshold_) {
        return false;
    }
    return withT + mass_->Below(t, bounds_.FitLimit() - withT) >= threshold_;
}

// Asks the oracle whether candidates below t can still make the chosen ones into a combination
// that is kept.
bool CounterOrderSearch::MayGoDeeper(int t, int64_t steps) {
    highestMet_ = -1;
    oracleGaveUp_ = false;
    if (!oracle_ || !std::isfinite(threshold_)) {
        return true;
    }
    const int64_t most =
        p_.maxKol > 0 ? p_.maxKol - static_cast<int64_t>(chosen_.Chosen().size()) : n_;
    int64_t budget = steps;
    const bool may = oracle_->MayComplete(
        t, threshold_ - Sum(), bounds_.FitLimit() - Sum(), most,
        [this](int i) { return chosen_.Allows(i); }, budget);
    gate_.Tick(steps - budget);
    work_ += static_cast<uint64_t>(steps - budget);
    highestMet_ = may ? oracle_->HighestMet() : -1;
    oracleGaveUp_ = budget < 0;
    return may;
}

// A combination of candidates before k holds every branch of a candidate before k, so where the
// oracle rules out the first k candidates it rules out all their branches at once. Only a certain
// "no" moves the start; "maybe" is taken as a branch to try. Where the oracle met a combination
// for the frame (`known`, its highest member), the candidates up to that one hold it, and the
// first branch worth trying is nearly always that member itself: the search gallops down from
// there, and its first question is often the only one. Else it gallops up from `first`. Either
// way the last step is halved, so that a frame whose first branches are hopeless skips them
// with a few questions instead of one question each. Questions of fewer steps than the oracle's
// usual ones end the search for the start at the first that runs out of them.
int CounterOrderSearch::PastHopeless(int first, int end, int known, int64_t steps) {
    if (!oracle_ || !std::isfinite(threshold_) || end - first < 2) {
        return first;
    }
    int lo = first;  // every branch before lo is ruled out
    int hi = end;    // a combination of candidates before hi may be kept
    if (known >= first && known < end) {
        hi = known + 1;
        for (int step = 1; hi - step > lo; step *= 2) {
            if (!MayGoDeeper(hi - step, steps)) {
                lo = hi - step;
                break;
            }
            if (oracleGaveUp_ && steps < kOracleBudget) {
                return lo;
            }
            hi -= step;
        }
    } else {
        for (int step = 1; lo + step < hi; step *= 2) {
            if (MayGoDeeper(lo + step, steps)) {
                if (oracleGaveUp_ && steps < kOracleBudget) {
                    return lo;
                }
                hi = lo + step;
                break;
            }
            lo += step;
        }
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (MayGoDeeper(mid, steps)) {
            if (oracleGaveUp_ && steps < kOracleBudget) {
                return lo;
            }
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return lo;
}

// Candidates before the first one whose branch can still reach the threshold are passed over:
// the bound for all combinations below a candidate grows with the candidate's position.
int CounterOrderSearch::FirstWorthTrying(int end) const {
    if (!bounds_.Bounded()) {
        return 0;
    }
    const double missing = threshold_ - Sum();
    const double room = bounds_.FitLimit() - Sum();
    int lo = bounds_.FirstReaching(missing, end);
    int hi = end;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (mass_->Below(mid + 1, room) >= missing) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

void CounterOrderSearch::Take(int t) {
    chosen_.Add(t);
    sums_.push_back(Sum() + p_.sizes[Index(t)]);
}

void CounterOrderSearch::Drop() {
    chosen_.RemoveLast();
    sums_.pop_back();
}

void CounterOrderSearch::Evaluate() {
    if (bounds_.Bounded() && !bounds_.Exact() &&
        (Sum() < threshold_ || Sum() > bounds_.FitLimit())) {
        return;
    }
    const double total = bounds_.Exact() ? Sum() : SumInCandidateOrder();
    if (total > p_.capacity) {
        return;
    }
    const double F = p_.capacity - total;
    if (!(F < bestFree_ || (goal_.orEqual && F == bestFree_))) {
        return;
    }
    bestFree_ = F;
    bestChosen_ = chosen_.Chosen();
    goal_.orEqual = false;
    threshold_ = bounds_.Threshold(F, true);
    // With finite values no combination that fits leaves less than nothing.
    if (F <= goal_.stopAt || (bounds_.Bounded() && (F <= 0.0 || Unreachable()))) {
        finished_ = true;
    }
}

// The counter has passed every combination below the chosen ones with t added: that share of
// the counter's numbers, or, where the candidates are many and that share stays near nothing,
// the frames read as the digits of a number in mixed radix, each frame's candidates tried out
// of those it has, which moves on as steadily as the walk does.
double CounterOrderSearch::Fraction(int t) const {
    double covered = std::ldexp(1.0, t - n_);
    for (int i : chosen_.Chosen()) {
        if (i - n_ < -60) {
            break;
        }
        covered += std::ldexp(1.0, i - n_);
    }
    double walked = 0.0;
    double scale = 1.0;
    for (const Frame& frame : frames_) {
        const int width = frame.end - frame.begin;
        if (width <= 0 || scale < 1e-9) {
            break;
        }
        scale /= width;
        walked += scale * std::max(frame.next - 1 - frame.begin, 0);
    }
    return std::min(std::max(covered, walked), 1.0);
}

// Added up from the first candidate on, exactly as the set's size is added up.
double CounterOrderSearch::SumInCandidateOrder() const {
    const std::vector<int>& chosen = chosen_.Chosen();
    double total = 0.0;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        total += p_.sizes[Index(*it)];
    }
    return total;
}

}  // namespace tarvex
