#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/SearchAnswer.h"

namespace tarvex {

class ProgressGate;

// The first set in counter order whose sum lies in a range, for a flat list of sizes that agree
// modulo a large number d: every size is q d + r with the same remainder r, so a set of m of them
// sums to Q d + m r, and "which sum" splits into "how many" and "which multiple of d". Sizes that
// d divides (r = 0) need the multiple alone. A table over (m, Q) holds, for every pair, the
// shortest prefix of the list in which some set makes it, worked out in one pass over the list;
// the table then answers every question of the container: the highest member of the first set
// in a range is the shortest prefix over the pairs in range, less one, and the rest is the same
// question below it. Where (m, Q) has too many cells for the table, Prepare says so and nothing
// is built.
class ResidueTable {
public:
    static constexpr int64_t kLargestTable = int64_t{1} << 24;  // cells of (m, Q)
    static constexpr int64_t kBudget = int64_t{1} << 30;        // words shifted while building

    // weights: the sizes in units, by position; every one above 0.
    ResidueTable(const std::vector<int64_t>& weights, ProgressGate& gate)
        : gate_(gate), weights_(weights) {}

    // Builds the table for sums up to hi; false, with nothing built, when the sizes share no
    // modulus that keeps it within its limits.
    bool Prepare(int64_t hi);
    // The work the table would take, in words shifted; 0 when it does not fit.
    int64_t Work(int64_t hi);

    // Yes with the first set in counter order with a sum in [lo, hi] (hi at most the one
    // prepared for), its positions in increasing order; no when there is none.
    SearchAnswer FirstIn(int64_t lo, int64_t hi) const;
    // The largest sum in [lo, hi] that a set makes, without its members; no when none does.
    SearchAnswer Largest(int64_t lo, int64_t hi) const;

private:
    static constexpr uint32_t kNever = ~uint32_t{0};

    bool FindModulus(int64_t hi);
    void Build();
    void AddItem(size_t item);
    // The smallest prefix length over the cells whose sums lie in [lo, hi]; kNever when none.
    uint32_t ShortestPrefix(int64_t lo, int64_t hi) const;
    uint32_t ShortestInRow(int64_t row, int64_t from, int64_t to) const;
    size_t Cell(int64_t row, int64_t q) const { return static_cast<size_t>(row * (qCap_ + 1) + q); }

    ProgressGate& gate_;
    const std::vector<int64_t>& weights_;
    int64_t modulus_ = 1;          // d
    int64_t remainder_ = 0;        // r, the same for every size
    int64_t rows_ = 1;             // counts 0 .. rows_ - 1 (one row when r is 0)
    int64_t qCap_ = 0;             // multiples 0 .. qCap_
    size_t words_ = 0;             // per row of bits
    std::vector<uint64_t> bits_;   // per row: the multiples some set of the list makes
    std::vector<uint32_t> first_;  // per cell: the shortest prefix making it, or kNever
    // Per row, per block of 64 cells: the shortest prefix in the block, for wide ranges.
    std::vector<uint32_t> blockFirst_;
    std::vector<int64_t> rowLow_;   // per row: no set bit below this word
    std::vector<int64_t> rowHigh_;  // per row: none above this word; -1 for an empty row
};

}  // namespace tarvex
