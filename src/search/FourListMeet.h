#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tarvex {

class ProgressGate;

// The largest total of one sum from each of four sorted lists that lies in a range, after
// Schroeppel and Shamir: the sums of the first two lists come in increasing order and those of
// the last two in decreasing order, each made block by block from its two lists, and one sweep
// over both finds the largest total. No list of pairs is ever held whole, so four lists of a
// few thousand sums each stand for two lists of millions: memory grows with the square root of
// what meeting two lists in the middle needs, time with what they would hold.
class FourListMeet {
public:
    using Sums = std::vector<int64_t>;

    struct Outcome {
        bool complete = true;             // false: the budget ran out first, and nothing is known
        int64_t sum = -1;                 // the largest total in range, -1 when there is none
        std::array<int64_t, 4> shares{};  // the sum from each list behind it
        // When asked for: the largest total up to hi, in range or below it, and its shares,
        // which the sweep meets on its way when it finds none in range; -1 otherwise.
        int64_t below = -1;
        std::array<int64_t, 4> belowShares{};
    };

    // lists: four lists in increasing order, each without repeats. With `any`, the first total
    // in range found ends the sweep. With `below`, the sweep covers the totals below lo too, so
    // that the largest total up to hi is known when none lies in range. budget: pair sums that
    // may be made.
    static Outcome LargestIn(const std::array<const Sums*, 4>& lists, int64_t lo, int64_t hi,
                             bool any, bool below, int64_t budget, ProgressGate& gate);
};

}  // namespace tarvex
