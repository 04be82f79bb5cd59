#pragma once

#include <vector>

#include "engine/CompletionOracle.h"
#include "engine/FittingMass.h"
#include "engine/ProgressGate.h"
#include "engine/SearchProblem.h"
#include "engine/SumBounds.h"

namespace tarvex {

// Walks the combinations whose members exclude none of one another, depth first in the order of
// the combination counter (the last candidate decided first, "out" before "in"), and keeps each
// one that leaves less free space than the best so far: the counter's own sequence of
// improvements, among the combinations that leave at most a given free space. A branch is left
// out only when no combination in it can be kept. Any other combination can never be kept by the
// counter either: it holds an earlier subset with the same sum and fewer members.
class CounterOrderSearch {
public:
    struct Goal {
        double free;    // keep combinations leaving less free space than this ...
        bool orEqual;   // ... or, until the first is kept, leaving exactly this much
        double stopAt;  // stop once the best leaves no more than this
    };

    struct Outcome {
        std::vector<int> chosen;  // increasing positions; empty when none was kept
        double free = 0.0;
    };

    CounterOrderSearch(const SearchProblem& problem, const SumBounds& bounds,
                       const FittingMass* mass, CompletionOracle* oracle, ProgressGate& gate);

    Outcome Run(const Goal& goal);

private:
    struct Frame {
        int next;
        int end;
    };

    double Sum() const { return sums_.back(); }
    bool AtLimit() const;
    bool Unreachable() const;
    void Step();
    bool Compatible(int t) const;
    bool Promising(int t) const;
    bool MayGoDeeper(int t);
    int FirstWorthTrying(int end) const;
    void Take(int t);
    void Drop();
    void Evaluate();
    double SumInCandidateOrder() const;
    double Fraction(int t) const;
    static size_t Index(int i) { return static_cast<size_t>(i); }

    const SearchProblem& p_;
    const SumBounds& bounds_;
    const FittingMass* mass_;   // null when nothing is bounded
    CompletionOracle* oracle_;  // null when it cannot help
    ProgressGate& gate_;
    const int n_;
    std::vector<int> chosen_;  // decreasing positions
    std::vector<double> sums_;
    std::vector<char> inChosen_;
    std::vector<int> owned_;  // per candidate: chosen candidates that lie below it
    std::vector<Frame> frames_;
    Goal goal_{};
    double threshold_ = 0.0;
    double wholeMass_ = 0.0;  // bound on the sum of any combination at all
    Outcome best_;
    bool finished_ = false;
};

}  // namespace tarvex
