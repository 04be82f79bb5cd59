/*
 * Builds bins one after another from the counts still left per size. Each round fixes one item of
 * the largest size left, searches depth-first for the further items that leave the least room, and
 * subtracts them from the counts. The rounds end when nothing is left.
 */
#include "MinimumSlackFill.h"

#include <algorithm>

namespace tarvex::fewest {

namespace {

constexpr int64_t kStepsPerBin = 20000;

}  // namespace

std::vector<std::vector<int>> MinimumSlackFill::Pack(const ItemTypes& types, int64_t capacity,
                                                     SearchBudget& budget) {
    const auto m = static_cast<size_t>(types.Types());
    const auto& sizes = types.size;
    std::vector<int> left = types.count;
    std::vector<std::vector<int>> bins;
    std::vector<int> current(m, 0);
    std::vector<int> best(m, 0);
    std::vector<int64_t> after(m + 1, 0);
    size_t first = 0;
    while (true) {
        while (first < m && left[first] == 0) {
            ++first;
        }
        if (first == m) {
            return bins;
        }
        if (budget.Cancelled()) {
            return {};
        }
        --left[first];
        const int64_t room = capacity - sizes[first];
        // after[t] is the total size left in types t and on; after[m] stays 0.
        for (size_t t = m; t-- > first;) {
            after[t] = after[t + 1] + sizes[t] * left[t];
        }
        std::fill(current.begin(), current.end(), 0);
        std::fill(best.begin(), best.end(), 0);
        int64_t bestFree = room;
        int64_t steps = 0;
        const auto walk = [&](auto&& self, size_t t, int64_t free) -> void {
            if (free < bestFree) {
                bestFree = free;
                best = current;
            }
            // Even taking everything left cannot beat the best: with 9 free, 5 still to come and a
            // best of 3, at least 4 stays free. Past the step limit, every further call returns
            // here and the best so far stands.
            if (bestFree == 0 || t == m || ++steps > kStepsPerBin || free - after[t] >= bestFree) {
                return;
            }
            budget.Tick();
            // Items of size zero all fit, and the division must not see them.
            const int most = sizes[t] == 0
                                 ? left[t]
                                 : static_cast<int>(std::min<int64_t>(left[t], free / sizes[t]));
            for (int k = most; k >= 0 && bestFree > 0; --k) {
                current[t] = k;
                self(self, t + 1, free - k * sizes[t]);
            }
            current[t] = 0;
        };
        walk(walk, first, room);
        auto bin = best;
        // The fixed item is not in best and already left the counts, so it is added to the bin
        // only.
        ++bin[first];
        for (size_t t = first; t < m; ++t) {
            left[t] -= best[t];
        }
        bins.push_back(std::move(bin));
    }
}

}  // namespace tarvex::fewest
