#pragma once

#include <cstdint>
#include <vector>

#include "search/AntichainDecision.h"
#include "search/ExclusionSet.h"
#include "search/SearchAnswer.h"

namespace tarvex {

class ProgressGate;

// Builds the first set in counter order whose sum lies in [lo, hi] from the top down, one member
// at a time. Counter order compares the highest members first, so that set's highest member is
// the smallest position h such that some set within positions 0 to h reaches the range; the rest
// is the same question below h, among the candidates h does not exclude, for the range less h's
// size. Each h is found by asking the decision about prefixes: from the highest member of a set
// known to qualify downwards (most levels need a single question), or, with none known yet,
// upwards from where the prefix first holds enough, in growing steps, so that no question is
// about many more candidates than the answer needs.
class CounterFirstSearch {
public:
    CounterFirstSearch(const std::vector<int64_t>& weights, const CandidateRelation& relation,
                       AntichainDecision& decision, ProgressGate& gate);

    // known: a qualifying set (increasing positions), or empty when none is known. Yes with the
    // set, its members in increasing order.
    SearchAnswer Run(int64_t lo, int64_t hi, std::vector<int> known);
    // After a run left unknown: how many of the first positions are known to hold the set it
    // was building (its highest member lies among them), or 0 when nothing is known.
    int KnownWithin() const { return knownWithin_; }

private:
    // The smallest h with a qualifying set within 0..h, at most within_ - 1 when a set is known:
    // yes with h as the one member, no when there is no set, unknown when a question could not
    // be answered.
    SearchAnswer Highest(int64_t lo, int64_t hi);
    SearchAnswer Upwards(int64_t lo, int64_t hi);
    SearchAnswer FromKnown(int low, int64_t lo, int64_t hi);
    SearchAnswer Halving(int low, int64_t lo, int64_t hi);
    SearchAnswer Member(int h) const;
    // Whether a set within the first `before` positions qualifies.
    SearchAnswer::Verdict Reaches(int before, int64_t lo, int64_t hi);

    const std::vector<int64_t>& weights_;
    AntichainDecision& decision_;
    ProgressGate& gate_;
    ExclusionSet chosen_;
    int end_ = 0;  // positions from here on are decided
    // A qualifying set is known to lie within the first within_ positions (none known: 0);
    // known_ is that set when the decision named it.
    int within_ = 0;
    std::vector<int> known_;
    int knownWithin_ = 0;
};

}  // namespace tarvex
