#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ItemTypes.h"
#include "SearchBudget.h"

class ClpSimplex;

namespace tarvex::fewest {

// Gilmore and Gomory's linear programme of bin packing, solved by column generation: as few bins
// as possible, each bin a pattern (so many copies of each size that fit together), and every size
// covered as often as it is demanded, in fractions of bins. The master programme is solved by
// COIN-OR CLP; a new pattern comes from the knapsack priced by its row duals.
//
// The bound does not trust the solver's optimum: for any duals y >= 0, sum(demand * y) divided by
// the highest value a bin can have under y (the knapsack's proven upper bound) is at most the
// number of bins of every packing, since y divided by that value prices every pattern at most 1.
// Rounded up, that is the lower bound; it holds however far the generation got, for sizes in bytes.
class PatternLp {
public:
    PatternLp(const ItemTypes& types, int64_t capacity);
    ~PatternLp();
    PatternLp(const PatternLp&) = delete;
    PatternLp& operator=(const PatternLp&) = delete;

    // A pattern as copies per size; ignored when known.
    void AddPattern(const std::vector<int>& counts);

    struct Outcome {
        double value = 0.0;      // of the master programme when the generation stopped
        int64_t lowerBound = 0;  // valid for the demand, as above
        bool settled = false;    // the bound cannot rise further
    };
    // Generates columns for `demand` (copies per size) until the bound reaches `enough`, cannot
    // rise any more, or the budget stops.
    Outcome Solve(const std::vector<int>& demand, int64_t enough, SearchBudget& budget);

    // The master programme's solution: the value of every pattern.
    std::vector<double> PatternValues() const;
    const std::vector<std::vector<int>>& Patterns() const { return patterns_; }

private:
    double FarleyBound(const std::vector<int>& demand, const std::vector<double>& duals,
                       double upper) const;

    const ItemTypes& types_;
    int64_t capacity_;
    std::unique_ptr<ClpSimplex> model_;
    std::vector<std::vector<int>> patterns_;
    std::set<std::vector<int>> known_;
    bool solvedOnce_ = false;
};

}  // namespace tarvex::fewest
