#pragma once

#include <cstdint>
#include <vector>

#include "search/SearchAnswer.h"

namespace tarvex {

class ProgressGate;

// The first set in counter order whose sum lies in [lo, hi], for candidates of which none
// excludes another (a flat list), found in one pass: the sums of the low positions are listed
// in order once, and the subsets of the high positions are walked in counter order, the highest
// position decided first and "out" before "in", each looked up in that list. The first subset
// that finds a partner is the high part of the answer, whatever the low part; the low part is
// then the same question over the low positions. Branches whose sums cannot reach the range are
// passed over. The walk's lowest positions come in counter order as the numbers of their bits,
// so it takes them together and fetches their look-ups at once: waiting on memory, not the
// walk, is what a look-up costs. A position the branch cannot do without (leaving it out would
// leave the range out of reach) is taken together with every such position below it, in one
// step. The low list starts short and grows when the walk takes too long, so that easy
// questions stay cheap.
class FlatCounterFirst {
public:
    static constexpr int kLargestLowPart = 23;
    static constexpr int kBlock = 6;  // the lowest positions of a walk, looked up together
    static constexpr int64_t kBudget = int64_t{1} << 29;  // steps of the walks in all

    // weights: the candidates' sizes in units, by position.
    FlatCounterFirst(const std::vector<int64_t>& weights, ProgressGate& gate)
        : gate_(gate), weights_(weights) {}

    // Yes with the set, its members in increasing order; unknown when the walks ran out of steps.
    SearchAnswer Run(int64_t lo, int64_t hi);
    // About how many sets have a sum in [lo, hi]: the sets counted by their sums in 256 steps
    // up to hi, spread evenly over the last step. Where it is far below one, the answer is
    // likely no, which a walk can only tell by walking everything.
    double ExpectedSets(int64_t lo, int64_t hi) const;

private:
    void ListLow(int low, int64_t hi);
    // The high part: a walk over positions [low, end) in counter order of at most `steps`, which
    // is unknown when the steps run out first.
    SearchAnswer WalkHigh(int low, int end, int64_t lo, int64_t hi, int64_t steps);
    int FirstHit(int64_t base, int count, const int64_t* blockSum, int64_t lo, int64_t hi) const;
    bool LowHas(int64_t from, int64_t to) const;
    void BuildFilter(int64_t width);
    int FirstLowPart(int end, int64_t lo, int64_t hi) const;

    ProgressGate& gate_;
    const std::vector<int64_t>& weights_;
    std::vector<int64_t> lowSums_;
    // Where in lowSums_ each bucket of values begins, so that a look-up touches little memory.
    std::vector<uint32_t> bucketStart_;
    int bucketShift_ = 0;
    // A bit per stretch of values that holds a low sum: most look-ups end there.
    std::vector<uint64_t> filter_;
    int filterShift_ = 0;
    int64_t spent_ = 0;
};

}  // namespace tarvex
