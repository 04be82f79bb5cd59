/*
 * Solves the covering programme with one row per item type and one column of cost 1 per pattern.
 * Each round of Solve reads the row duals, has PatternKnapsack find the most valuable bin under
 * them, turns its upper bound into a lower bound on bins, and adds that bin as a column before
 * solving again. Model and patterns outlive a call, so a later demand starts from all columns
 * generated so far.
 */
#include "PatternLp.h"

#include <ClpSimplex.hpp>

#include <algorithm>
#include <cmath>

#include "PatternKnapsack.h"

namespace tarvex::fewest {

namespace {

// Taken off before rounding up, so that floating-point noise does not add a bin: 5.00000001 gives
// 5, while 5.01 gives 6.
constexpr double kBoundSlack = 1e-7;
constexpr int kMaxRounds = 20000;

int64_t RoundUp(double bound) {
    return static_cast<int64_t>(std::ceil(bound - kBoundSlack));
}

}  // namespace

PatternLp::PatternLp(const ItemTypes& types, int64_t capacity)
    : types_(types), capacity_(capacity), model_(std::make_unique<ClpSimplex>()) {
    model_->setLogLevel(0);
    model_->resize(types.Types(), 0);
    for (int t = 0; t < types.Types(); ++t) {
        model_->setRowUpper(t, COIN_DBL_MAX);
    }
    // One pattern per size, as many copies as fit, so that every demand can be covered.
    for (int t = 0; t < types.Types(); ++t) {
        std::vector<int> counts(types.Types(), 0);
        counts[t] =
            types.size[t] == 0
                ? types.count[t]
                : static_cast<int>(std::min<int64_t>(types.count[t], capacity / types.size[t]));
        AddPattern(counts);
    }
}

PatternLp::~PatternLp() = default;

void PatternLp::AddPattern(const std::vector<int>& counts) {
    // A known pattern adds neither a column nor an entry to patterns_, which keeps the two in the
    // same order; PatternValues relies on that.
    if (!known_.insert(counts).second) {
        return;
    }
    std::vector<int> rows;
    std::vector<double> elements;
    for (size_t t = 0; t < counts.size(); ++t) {
        if (counts[t] > 0) {
            rows.push_back(static_cast<int>(t));
            elements.push_back(counts[t]);
        }
    }
    model_->addColumn(static_cast<int>(rows.size()), rows.data(), elements.data(), 0.0,
                      COIN_DBL_MAX, 1.0);
    patterns_.push_back(counts);
}

double PatternLp::FarleyBound(const std::vector<int>& demand, const std::vector<double>& duals,
                              double upper) const {
    // For a demand of 4 at a dual of 0.5 and an upper value of 1.25, this is 2 / 1.25 = 1.6, hence
    // 2 bins after rounding up.
    double total = 0.0;
    for (size_t t = 0; t < demand.size(); ++t) {
        total += demand[t] * duals[t];
    }
    return upper > 0.0 ? total / upper : 0.0;
}

PatternLp::Outcome PatternLp::Solve(const std::vector<int>& demand, int64_t enough,
                                    SearchBudget& budget) {
    const int m = types_.Types();
    for (int t = 0; t < m; ++t) {
        model_->setRowLower(t, demand[t]);
    }
    Outcome outcome;
    // Changing only the row limits leaves an optimal basis dual feasible, so the dual simplex can
    // continue from it.
    if (solvedOnce_) {
        model_->dual();
    } else {
        model_->primal();
        solvedOnce_ = true;
    }
    std::vector<double> duals(m, 0.0);
    for (int round = 0; round < kMaxRounds; ++round) {
        budget.Poll();
        if (budget.Stopped() || !model_->isProvenOptimal()) {
            break;
        }
        outcome.value = model_->objectiveValue();
        const double* rowDuals = model_->dualRowSolution();
        for (int t = 0; t < m; ++t) {
            // The bound needs duals of at least 0, and the solver's tolerances can leave one
            // slightly below.
            duals[t] = demand[t] > 0 ? std::max(0.0, rowDuals[t]) : 0.0;
        }
        const auto best = PatternKnapsack::Best(duals, types_.size, demand, capacity_, budget);
        // The bound of a later round can be lower than an earlier one, and each is valid, so the
        // highest is kept.
        outcome.lowerBound =
            std::max(outcome.lowerBound, RoundUp(FarleyBound(demand, duals, best.upper)));
        if (outcome.lowerBound >= enough || RoundUp(outcome.value) <= outcome.lowerBound) {
            outcome.settled = RoundUp(outcome.value) <= outcome.lowerBound;
            return outcome;
        }
        if (best.value <= 1.0 + 1e-9) {
            // Optimal up to the solver's tolerances, yet the bound is short of the rounded value:
            // nothing more to gain from columns.
            outcome.settled = true;
            return outcome;
        }
        const auto before = patterns_.size();
        AddPattern(best.counts);
        // The knapsack returned a pattern the model already has, so solving again would change
        // nothing.
        if (patterns_.size() == before) {
            outcome.settled = true;
            return outcome;
        }
        // A new column starts at 0 and leaves the current solution feasible, which suits the
        // primal simplex.
        model_->primal();
    }
    return outcome;
}

std::vector<double> PatternLp::PatternValues() const {
    const double* values = model_->primalColumnSolution();
    return std::vector<double>(values, values + patterns_.size());
}

}  // namespace tarvex::fewest
