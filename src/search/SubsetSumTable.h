#pragma once

#include <cstdint>
#include <vector>

#include "search/SearchAnswer.h"
#include "search/TakeableForest.h"

namespace tarvex {

// Exact answers by dynamic programming over the sums, one row of bits per open branch: which sums
// the nodes of a takeable forest can make while none lies above another. A node either counts
// whole (its subtree is then passed over) or stands aside for what lies below it. Used when the
// limit, divided by the weights' common divisor, is small enough for rows of bits. When the
// range lies close to the largest sum the forest can make, the rows hold instead how far each
// set falls short of that sum, which needs far fewer bits.
class SubsetSumTable {
public:
    // Work allowed: nodes times words per row.
    static constexpr int64_t kBudget = int64_t{1} << 24;
    static constexpr int64_t kLargestRow = int64_t{1} << 28;  // bits

    // Answers about the forest it is made for, as that forest stands at each call.
    explicit SubsetSumTable(const TakeableForest& forest) : forest_(forest) {}

    // Whether the forest is small enough for a table of sums in [lo, hi] within `budget` (nodes
    // times words per row).
    bool Fits(int64_t lo, int64_t hi, int64_t budget = kBudget);

    // The largest sum in [lo, hi] (sizes in units): yes with it, and with the nodes that make it
    // up when `withNodes`; no when none can be made.
    SearchAnswer LargestIn(int64_t lo, int64_t hi, bool withNodes);
    // Nodes within the subtrees of some roots making up a sum they can make.
    std::vector<int> NodesFor(const std::vector<int>& roots, int64_t sum);

    // The sums the subtrees of the given roots can make, up to `top`, in units of the forest's
    // divisor (bit s: the sum s times the divisor).
    void Fill(const std::vector<int>& roots, int64_t top, std::vector<uint64_t>& row);

private:
    enum class Rows { Sums, Shortfalls };
    enum class Choice { Both, PassOnly, TakeOnly };

    Rows Cheaper(int64_t lo, int64_t hi) const;
    int64_t RowBits(Rows rows, int64_t lo, int64_t hi) const;
    Choice Reach(Rows rows, int v, int64_t top) const;
    std::vector<int> NodesFor(int64_t lo, int64_t hi, int64_t sum);
    void FillRows(const std::vector<int>& roots, int64_t top, Rows rows,
                  std::vector<uint64_t>& row);
    void Split(std::vector<int> roots, int64_t value, Rows rows, std::vector<int>& taken);

    const TakeableForest& forest_;
    int64_t divisor_ = 1;
    std::vector<std::vector<uint64_t>> pending_;
    std::vector<int> pendingEnd_;
    std::vector<int64_t> pendingLive_;  // per waiting row: no bit above it is set
};

}  // namespace tarvex
