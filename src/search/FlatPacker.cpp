/*
 * Packs positive sizes into few bins by running ever costlier stages over one shared best packing
 * and one rising lower bound, stopping once the two meet. Pack sets zero sizes aside and renumbers
 * the rest; Stages runs the heuristics and, where the list qualifies, the exact search; Pack then
 * maps the bins back to the caller's positions. In the exact search one pattern programme, seeded
 * with the best bins so far, gives the bound and guides the dives, and bin completion works on
 * what they leave unsettled. A stopped budget leaves the best packing found up to then.
 */
#include "FlatPacker.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "BinCompletion.h"
#include "ItemTypes.h"
#include "MinimumSlackFill.h"
#include "PackingBounds.h"
#include "PatternLp.h"
#include "SwapFill.h"

namespace tarvex::fewest {

namespace {

// A dive hands what is left to bin completion once it is this small.
constexpr int kDiveTailItems = 60;
// Caps the tail search, so that one hard remainder cannot use up the time of the whole exact
// stage.
constexpr int64_t kDiveTailNodes = 200000;

int64_t Count(const Bins& bins) {
    return static_cast<int64_t>(bins.size());
}

// Follows the linear programme down to a packing of `target` bins: the patterns it uses at one or
// more whole bins are fixed (with `onePattern`, only the one of the largest value), else the one
// of the largest value; the programme is solved again for what is left, until bin completion can
// finish the rest or the rest needs too many bins.
std::optional<std::vector<std::vector<int>>> Dive(const ItemTypes& types, int64_t capacity,
                                                  PatternLp& lp, int64_t target,
                                                  SearchBudget& budget, bool onePattern) {
    std::vector<int> left = types.count;
    std::vector<std::vector<int>> fixed;
    int items = 0;
    for (const int c : left) {
        items += c;
    }
    while (items > 0) {
        const int64_t binsLeft = target - static_cast<int64_t>(fixed.size());
        // The tail is the dive's last step either way: if it fails, the patterns fixed so far are
        // dropped, not revised.
        if (items <= kDiveTailItems) {
            const auto tail =
                BinCompletion::Fit(types.size, left, capacity, binsLeft, budget, kDiveTailNodes);
            if (tail.answer != BinCompletion::Answer::Found) {
                return std::nullopt;
            }
            fixed.insert(fixed.end(), tail.countsPerBin.begin(), tail.countsPerBin.end());
            return fixed;
        }
        const auto outcome = lp.Solve(left, binsLeft + 1, budget);
        // The bins already fixed have made the target unreachable, since even the bound for the
        // rest exceeds what is left of it.
        if (budget.Stopped() || outcome.lowerBound > binsLeft) {
            return std::nullopt;
        }
        const auto values = lp.PatternValues();
        const auto& patterns = lp.Patterns();
        std::vector<std::pair<int, int>> take;  // pattern, copies
        size_t largest = 0;
        for (size_t p = 0; p < values.size(); ++p) {
            if (!onePattern && values[p] >= 1.0 - 1e-6) {
                // The small margin keeps solver rounding from losing a copy: 1.9999999 is taken
                // twice, while 2.7 is also taken twice and its fraction is left to the next solve.
                take.emplace_back(static_cast<int>(p), static_cast<int>(values[p] + 1e-6));
            }
            if (values[p] > values[largest]) {
                largest = p;
            }
        }
        if (take.empty()) {
            take.emplace_back(static_cast<int>(largest), 1);
        }
        bool progress = false;
        for (const auto& [p, copies] : take) {
            for (int c = 0; c < copies; ++c) {
                std::vector<int> bin(types.Types(), 0);
                int placed = 0;
                for (int t = 0; t < types.Types(); ++t) {
                    // A pattern may hold more of a type than is left, above all on a second copy:
                    // with 3 in the pattern and 2 left, the bin gets 2. Taking fewer items cannot
                    // overfill the bin.
                    bin[t] = std::min(patterns[p][t], left[t]);
                    placed += bin[t];
                }
                // Nothing was taken from what is left, so further copies of this pattern would
                // come out empty too.
                if (placed == 0) {
                    break;
                }
                for (int t = 0; t < types.Types(); ++t) {
                    left[t] -= bin[t];
                }
                items -= placed;
                fixed.push_back(std::move(bin));
                progress = true;
            }
        }
        // Without progress the next round would solve the same programme for the same items again,
        // without end.
        if (!progress || static_cast<int64_t>(fixed.size()) > target) {
            return std::nullopt;
        }
    }
    return fixed;
}

// Carries the best packing and the lower bound from stage to stage. It keeps references to the
// sizes, the limits and the budget, so those must outlive it.
class Stages {
public:
    Stages(const std::vector<int64_t>& sizes, int64_t capacity, int64_t knownBound,
           const FlatPacker::Limits& limits, SearchBudget& budget)
        : sizes_(sizes), capacity_(capacity), limits_(limits), budget_(budget) {
        result_.lowerBound = knownBound;
    }

    FlatPacker::Result Run() {
        result_.lowerBound =
            std::max(result_.lowerBound, PackingBounds::MartelloToth(sizes_, capacity_));
        Offer(GreedyPacking::FirstFitDecreasing(sizes_, capacity_, &budget_));
        if (Done() || budget_.Cancelled()) {
            return result_;
        }
        Offer(GreedyPacking::BestFitDecreasing(sizes_, capacity_, &budget_));
        if (Done() || budget_.Cancelled()) {
            return result_;
        }
        Offer(SwapFill::Pack(sizes_, capacity_, budget_));
        if (Done() || budget_.Cancelled()) {
            return result_;
        }
        const auto types = ItemTypes::Of(sizes_);
        // This tests the length of the list alone; limits_.exact is looked at further down, so the
        // minimal-slack fill also runs for callers who want the fast stages only.
        const bool exact = types.Types() <= limits_.exactTypes &&
                           static_cast<int>(sizes_.size()) <= limits_.exactItems;
        if (exact) {
            const auto slack = MinimumSlackFill::Pack(types, capacity_, budget_);
            if (!slack.empty()) {
                Offer(types.ToBins(slack));
            }
        }
        const auto n = static_cast<int64_t>(sizes_.size());
        // Judged by the best packing so far: 300 items in 40 bins pass, as 8 * 40 = 320, but in 30
        // bins they do not, as 8 * 30 = 240.
        const bool searchable = n <= FlatPacker::kExactSmallList ||
                                n <= FlatPacker::kExactItemsPerBin * Count(result_.bins);
        if (Done() || budget_.Cancelled() || !exact || !searchable || !limits_.exact) {
            return result_;
        }
        // Comes after the last early return, so that a list settled by the fast stages does not
        // touch the exact stage's time.
        budget_.StartExactStage(limits_.exactSeconds);
        Exact(types);
        return result_;
    }

private:
    bool Done() const {
        // The second test may end the run with the bound still below the count, so Done does not
        // mean proven. A goodEnough of zero turns it off.
        return Count(result_.bins) <= result_.lowerBound ||
               (limits_.goodEnough > 0 && Count(result_.bins) <= limits_.goodEnough);
    }

    // A packing cut short by the cancel is no packing.
    void Offer(Bins bins) {
        // An empty list has the lowest count there is and would replace a real packing in the
        // comparison below.
        if (budget_.Cancelled() && bins.empty()) {
            return;
        }
        // On equal counts the earlier packing stays.
        if (result_.bins.empty() || Count(bins) < Count(result_.bins)) {
            result_.bins = std::move(bins);
        }
    }

    // Raises the bound and looks for a packing that meets it. The dives aim at the bound itself,
    // so one that succeeds ends the stage.
    void Exact(const ItemTypes& types) {
        PatternLp lp(types, capacity_);
        // The bins found so far cover every item, so as patterns they give the programme a whole
        // solution to start from.
        for (const auto& bin : result_.bins) {
            std::vector<int> counts(types.Types(), 0);
            for (const int item : bin) {
                // Finds the type of an item by its size. types.size must be in decreasing order
                // for this: with sizes 9, 7, 4, an item of 7 gives index 1.
                const auto t = std::lower_bound(types.size.begin(), types.size.end(), sizes_[item],
                                                std::greater<>()) -
                               types.size.begin();
                ++counts[t];
            }
            lp.AddPattern(counts);
        }
        const auto bound = lp.Solve(types.count, Count(result_.bins), budget_);
        result_.lowerBound = std::max(result_.lowerBound, bound.lowerBound);
        if (Done() || budget_.Stopped()) {
            return;
        }
        // Fixing every pattern used whole is fast; one pattern at a time follows the programme
        // closer when that fails.
        for (const bool onePattern : {false, true}) {
            if (const auto dived =
                    Dive(types, capacity_, lp, result_.lowerBound, budget_, onePattern)) {
                Offer(types.ToBins(*dived));
            }
            if (Done() || budget_.Stopped()) {
                return;
            }
        }
        // With a best packing of 12 bins and a bound of 10, proving 10 and then 11 impossible
        // lifts the bound to 12, and the packing in hand is proven without a new one.
        while (!Done() && !budget_.Stopped()) {
            const auto fit =
                BinCompletion::Fit(types.size, types.count, capacity_, result_.lowerBound, budget_);
            switch (fit.answer) {
                case BinCompletion::Answer::Found:
                    Offer(types.ToBins(fit.countsPerBin));
                    return;
                case BinCompletion::Answer::Impossible:
                    ++result_.lowerBound;
                    break;
                case BinCompletion::Answer::Stopped:
                    // Undecided is not impossible: the bound must stay where it is.
                    return;
            }
        }
    }

    const std::vector<int64_t>& sizes_;
    int64_t capacity_;
    const FlatPacker::Limits& limits_;
    SearchBudget& budget_;
    FlatPacker::Result result_;
};

}  // namespace

FlatPacker::Result FlatPacker::Pack(const std::vector<int64_t>& sizes, int64_t capacity,
                                    int64_t knownBound, const Limits& limits,
                                    SearchBudget& budget) {
    // Items of no size go into the first bin: they change nothing else.
    std::vector<int64_t> sized;
    // original[k] is the caller's position of the k-th sized item. Sizes 5, 0, 3 give sized 5, 3,
    // original 0, 2 and weightless 1.
    std::vector<int> original;
    std::vector<int> weightless;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] > 0) {
            sized.push_back(sizes[i]);
            original.push_back(static_cast<int>(i));
        } else {
            weightless.push_back(static_cast<int>(i));
        }
    }
    // The bins come back in positions of `sized`, so they must be mapped before the weightless
    // items, which already carry the caller's positions, are added.
    auto result = Stages(sized, capacity, knownBound, limits, budget).Run();
    for (auto& bin : result.bins) {
        for (int& item : bin) {
            item = original[item];
        }
    }
    if (!weightless.empty()) {
        if (result.bins.empty()) {
            result.bins.emplace_back();
        }
        auto& first = result.bins.front();
        first.insert(first.end(), weightless.begin(), weightless.end());
        // Matters when no item has a size: the one bin opened for them is needed, and a bound of
        // zero would leave it unproven.
        result.lowerBound = std::max<int64_t>(result.lowerBound, 1);
    }
    return result;
}

}  // namespace tarvex::fewest
