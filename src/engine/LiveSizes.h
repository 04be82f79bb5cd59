#pragma once

#include <cstdint>
#include <vector>

#include "engine/LiveList.h"

namespace tarvex {

// What the run needs to know about the sizes of the candidates still in play before it asks a
// container's question: the smallest size, the step of every sum (the sizes' greatest common
// divisor) and the total of the positive sizes. Kept for runs whose sums are exact, in whole
// units of the lowest bit of any size, and brought up to date in logarithmic time whenever a
// candidate leaves the list or comes back: a tree over blocks of a few positions each.
class LiveSizes {
public:
    // The list must outlive this and tell which candidates are in play.
    LiveSizes(const std::vector<double>& sizes, const LiveList& live);

    // Every size is finite, and all of them together are exact in double precision counted in
    // units of the lowest bit of any one: every sum of them is then exact, in any order. The
    // other members answer only then.
    bool Exact() const { return exact_; }

    // Call after the list took the candidate out, or put it back.
    void Removed(int position);
    void Restored(int position);

    // Over the candidates in play; Smallest only when there is one.
    double Smallest() const;
    // 0 when every size in play is 0.
    double Step() const;
    double PositiveTotal() const;

private:
    static constexpr int kBlock = 8;

    struct Node {
        double smallest;
        uint64_t divisor;  // in units; 0 for none
    };

    static Node Join(const Node& a, const Node& b);
    uint64_t Units(int position) const;
    void Refresh(int position);

    const std::vector<double>& sizes_;
    const LiveList& live_;
    bool exact_ = false;
    int lowest_ = 0;  // the exponent of the unit
    int64_t positiveUnits_ = 0;
    size_t blocks_ = 0;
    std::vector<Node> tree_;  // the blocks at blocks_ and on, each node the join of two below
};

}  // namespace tarvex
