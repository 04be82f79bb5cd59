#pragma once

#include <cstdint>
#include <vector>

#include "SearchBudget.h"

namespace tarvex::fewest {

// The pricing problem of the column generation: the bin content of the highest value, where each
// item size has a value and a number of copies, and the sizes in the bin add up to at most the
// capacity. Exact in bytes: a table over the capacity where it is small (the published test sets),
// else a depth-first search bounded by the fractional fill. The search may be cut short by its
// node budget; `upper` is then still a valid upper bound on the best value, which is all that the
// lower bound built on it needs.
class PatternKnapsack {
public:
    struct Answer {
        std::vector<int> counts;  // copies of each size in the best bin found
        double value = 0.0;       // its value
        double upper = 0.0;       // no bin has a higher value
    };

    static Answer Best(const std::vector<double>& values, const std::vector<int64_t>& sizes,
                       const std::vector<int>& copies, int64_t capacity, SearchBudget& budget);

private:
    static Answer Table(const std::vector<double>& values, const std::vector<int64_t>& sizes,
                        const std::vector<int>& copies, int64_t capacity);
    static Answer Search(const std::vector<double>& values, const std::vector<int64_t>& sizes,
                         const std::vector<int>& copies, int64_t capacity, SearchBudget& budget);
};

}  // namespace tarvex::fewest
