#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/SearchAnswer.h"
#include "search/TakeableForest.h"

namespace tarvex {

class ProgressGate;

// How long the lists of shortfalls may grow before the answer is left unknown; the tests make
// them small so that questions stay unknown.
struct ShortfallLimits {
    size_t largestList = size_t{1} << 20;  // sums in one list
    int64_t work = int64_t{1} << 23;       // sums made in all
    // Lists are tried only where MaxSum - lo is at most this share of MaxSum: beyond, most sets
    // fall short by less than that, the lists would hold nearly all of them, and the sums up to
    // hi, which meeting in the middle has listed already, are the fewer.
    double widestShare = 0.5;
};

// Exact answers close to a forest's largest sum, by meeting in the middle over shortfalls: how
// far a set falls short, part by part (each tree of the forest), of the part's own largest sum.
// A set reaches lo only when it falls short of MaxSum by at most MaxSum - lo, and close to the
// largest sum such sets are few where the sets of the whole forest are far too many to list:
// artist folders with their albums of tracks against one disc, where the sums of two sides run
// into billions and a walk must rule out every set below a prefix. Each part lists its
// shortfalls up to that bound, in order, built from its leaves up (a group either whole, or
// passed for what its children make); the parts are dealt to two sides whose lists are combined,
// and one sweep over both finds a total shortfall in range. It answers about the forest it is
// made for, as that forest stands at each call; unknown when a list would outgrow its limits
// and far from the largest sum.
class ShortfallMeet {
public:
    ShortfallMeet(const TakeableForest& forest, ProgressGate& gate, ShortfallLimits limits = {})
        : forest_(forest), gate_(gate), limits_(limits) {}

    // A set with a sum in [lo, hi], the largest when `largest`: yes with the sum and its nodes,
    // no when there is none, unknown when the lists would grow too long.
    SearchAnswer LargestIn(int64_t lo, int64_t hi, bool largest);

private:
    using Sums = std::vector<int64_t>;

    SearchAnswer Sweep(int64_t lo, int64_t hi, bool largest);

    // The shortfalls, up to cap, of the sets within a node's subtree.
    bool SubtreeList(int v, int64_t cap, Sums& out);
    // a + b for every pair, up to cap, in order and without repeats.
    bool Combine(const Sums& a, const Sums& b, int64_t cap, Sums& out);
    // lists[k] is the combination of parts 0..k-1; share: the value each part gives to `total`.
    static void Shares(const std::vector<Sums>& partLists, const std::vector<Sums>& prefixes,
                       int64_t total, std::vector<int64_t>& share);
    // The nodes of a set within v's subtree falling short of Best(v) by `shortfall`.
    void Nodes(int v, int64_t shortfall, std::vector<int>& taken);
    bool Spend(size_t made);
    int64_t Pass(int v) const { return forest_.Best(v) - forest_.BestBelow(v); }
    int64_t Take(int v) const { return forest_.Best(v) - forest_.Weight(v); }

    const TakeableForest& forest_;
    ProgressGate& gate_;
    ShortfallLimits limits_;
    int64_t spent_ = 0;
    bool rebuilding_ = false;  // the nodes of a value found are sought: the limits were kept
    std::vector<Sums> lists_;  // per node, while its parent's list is made
    Sums scratch_;
};

}  // namespace tarvex
