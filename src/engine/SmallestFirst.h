#pragma once

#include <cstdint>
#include <vector>

#include "search/ProgressGate.h"

namespace tarvex {

// How many of the smallest candidates fit together into the largest container (MaxKol): the
// candidates in the order in which the count picks the smallest one again and again, and the
// count itself.
class SmallestFirst {
public:
    // The positions in a stable ascending order of the sizes, which is the order of picking the
    // smallest one again and again, the first of equal ones first; when a size is not a number,
    // which no order ranks, they are picked one by one. Positions as 4 bytes: the order is kept
    // through the run, one for each candidate of millions.
    static std::vector<uint32_t> Order(const std::vector<double>& sizes, ProgressGate& gate);

    // How many of the sizes, taken in `order`, fit into the capacity together.
    static int32_t Count(const std::vector<double>& sizes, const std::vector<uint32_t>& order,
                         double capacity);

    // True when Count is the number of sizes whatever order they are taken in: none is negative
    // or not a number, and their total, with room for the rounding of any order of adding them,
    // lies within the capacity. Then the order need not be made.
    static bool AllFit(const std::vector<double>& sizes, double capacity);

private:
    static std::vector<uint32_t> Sorted(const std::vector<double>& sizes, ProgressGate& gate);
    static std::vector<uint32_t> PickedOneByOne(const std::vector<double>& sizes,
                                                ProgressGate& gate);
};

}  // namespace tarvex
