#pragma once

#include <cstdint>
#include <vector>

#include "GreedyPacking.h"
#include "SearchBudget.h"

namespace tarvex::fewest {

// Fewest bins for a flat list of sizes, each at most the capacity, in stages that stop as soon as
// the packing meets the lower bound:
// 1. bounds: the continuous bound and Martello and Toth's L2;
// 2. first-fit and best-fit decreasing, the swap fill, and on lists short enough the minimal-slack
//    improvement;
// 3. the exact stage, within its time: the column-generation bound; a dive through the linear
//    programme (fix the patterns it uses whole, solve again for the rest; then once more fixing one
//    pattern at a time) for a packing that meets it; then bin completion for every count from the
//    bound up, each count it proves impossible raising the bound by one.
// Returns the best packing found, a lower bound valid for every packing of the sizes, and whether
// the two meet.
class FlatPacker {
public:
    struct Result {
        Bins bins;
        int64_t lowerBound = 0;
        bool proven() const { return static_cast<int64_t>(bins.size()) == lowerBound; }
    };
    struct Limits {
        // False: the fast stages only, and the budget's deadline is left alone.
        bool exact = true;
        double exactSeconds = 10.0;
        // Stop as soon as the count reaches this, proven or not (a count known to be reachable
        // some other way).
        int64_t goodEnough = 0;
        // Lists with more sizes or items than this skip the minimal-slack fill and the exact
        // stage; so do lists of more than kExactItemsPerBin items a bin and more than
        // kExactSmallList items, whose bound is the continuous one up to its rounding and whose
        // completions bin completion cannot enumerate.
        int exactTypes = 3000;
        int exactItems = 20000;
    };
    static constexpr int kExactItemsPerBin = 8;
    static constexpr int kExactSmallList = 100;

    static Result Pack(const std::vector<int64_t>& sizes, int64_t capacity, int64_t knownBound,
                       const Limits& limits, SearchBudget& budget);
};

}  // namespace tarvex::fewest
