#pragma once

#include <cstdint>
#include <vector>

#include "search/AntichainDecision.h"
#include "search/ExclusionSet.h"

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
    enum class Outcome { Found, None, Unknown };

    CounterFirstSearch(const std::vector<int64_t>& weights, const CandidateRelation& relation,
                       AntichainDecision& decision, ProgressGate& gate);

    // known: a qualifying set (increasing positions), or empty when none is known. On Found,
    // `found` holds the set in increasing order.
    Outcome Run(int64_t lo, int64_t hi, std::vector<int> known, std::vector<int>& found);

private:
    // The smallest h with a qualifying set within 0..h, at most within_ - 1 when a set is known.
    // -1 when there is no set, -2 when a question could not be answered.
    int Highest(int64_t lo, int64_t hi);
    int Upwards(int64_t lo, int64_t hi);
    int Halving(int low, int64_t lo, int64_t hi);
    // Whether a set within the first `before` positions qualifies.
    AntichainDecision::Verdict Reaches(int before, int64_t lo, int64_t hi);

    const std::vector<int64_t>& weights_;
    AntichainDecision& decision_;
    ProgressGate& gate_;
    ExclusionSet chosen_;
    int end_ = 0;  // positions from here on are decided
    // A qualifying set is known to lie within the first within_ positions (none known: 0);
    // known_ is that set when the decision named it.
    int within_ = 0;
    std::vector<int> known_;
};

}  // namespace tarvex
