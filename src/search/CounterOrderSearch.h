#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "search/CandidateRelation.h"
#include "search/CompletionOracle.h"
#include "search/ExclusionSet.h"
#include "search/FittingMass.h"
#include "search/SearchAnswer.h"
#include "search/SearchProblem.h"
#include "search/SumBounds.h"

namespace tarvex {

class ProgressGate;

// The last resort: walks the combinations whose members exclude none of one another, depth first
// in the order of the combination counter (the last candidate decided first, "out" before "in"),
// and keeps each one that leaves less free space than the best so far: the counter's own sequence
// of improvements, among the combinations that leave at most a given free space. Any other
// combination can never be kept by the counter either: it holds an earlier subset with the same
// sum and fewer members. Used where sums are rounded, sizes negative or the relation one-sided;
// every sum is added up in candidate order, exactly as the run adds it up. A branch is left out
// only when bounds, or a short search of the largest candidates first (CompletionOracle), show
// that nothing in it can be kept. Its answer names the members of the last combination kept; as its
// sums are of the sizes as given, not of whole units, it gives no sum.
class CounterOrderSearch {
public:
    struct Goal {
        double free;    // keep combinations leaving less free space than this ...
        bool orEqual;   // ... or, until the first is kept, leaving exactly this much
        double stopAt;  // stop once the best leaves no more than this
        // Give up after this much work: candidates tried and the oracle's steps; 0: never.
        uint64_t work = 0;
    };

    CounterOrderSearch(const SearchProblem& problem, const CandidateRelation& relation,
                       const SumBounds& bounds, ProgressGate& gate);

    // Yes with the last combination kept, no when none was, unknown when the work ran out first.
    SearchAnswer Run(const Goal& goal);

private:
    struct Frame {
        int next;
        int end;
        int begin;  // the first candidate the frame tries
    };

    double Sum() const { return sums_.back(); }
    bool AtLimit() const;
    bool Unreachable() const;
    void Step();
    bool Promising(int t) const;
    bool MayGoDeeper(int t, int64_t steps);
    int FirstWorthTrying(int end) const;
    int PastHopeless(int first, int end, int known, int64_t steps);
    void Take(int t);
    void Drop();
    void Evaluate();
    double SumInCandidateOrder() const;
    double Fraction(int t) const;
    static size_t Index(int i) { return static_cast<size_t>(i); }

    const SearchProblem& p_;
    const SumBounds& bounds_;
    ProgressGate& gate_;
    const int n_;
    std::optional<FittingMass> mass_;         // only where sizes are finite
    std::optional<CompletionOracle> oracle_;  // only where sizes are not negative either
    ExclusionSet chosen_;
    std::vector<double> sums_;
    std::vector<Frame> frames_;
    Goal goal_{};
    double threshold_ = 0.0;
    std::vector<int> bestChosen_;  // empty while none was kept
    double bestFree_ = 0.0;
    bool complete_ = true;  // false when the work ran out first
    bool finished_ = false;
    uint64_t steps_ = 0;
    uint64_t work_ = 0;
    // After MayGoDeeper said yes: the highest member of a combination the oracle met, -1 when
    // it met none.
    int highestMet_ = -1;
    bool oracleGaveUp_ = false;  // the oracle's last answer was a maybe for want of steps
};

}  // namespace tarvex
