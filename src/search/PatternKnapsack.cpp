/*
 * Finds the most valuable content of one bin in one of two ways. Best counts the table cells the
 * problem would need and calls Table when they are few enough, otherwise Search. Both return
 * counts indexed like the sizes passed in. Table reports its value as the upper bound too, while
 * Search falls back on the fractional bound of the whole problem when it is cut short.
 */
#include "PatternKnapsack.h"

#include <algorithm>
#include <numeric>

namespace tarvex::fewest {

namespace {

// Compared with the pieces times capacity + 1: 20 pieces at a capacity of 999,999 still just go to
// the table.
constexpr int64_t kTableCells = 20'000'000;
constexpr int64_t kSearchNodes = 400'000;

struct Piece {
    int type;
    int copies;
    int64_t size;
    double value;
};

// Copies split into pieces of 1, 2, 4, ... so that a 0/1 table covers every count.
std::vector<Piece> Pieces(const std::vector<double>& values, const std::vector<int64_t>& sizes,
                          const std::vector<int>& copies, int64_t capacity) {
    std::vector<Piece> pieces;
    for (size_t t = 0; t < sizes.size(); ++t) {
        if (values[t] <= 0.0 || sizes[t] > capacity) {
            continue;
        }
        // Copies beyond what one bin can hold would only add pieces; a size of 0 has no such limit
        // and must not be divided by. The last piece takes the remainder: 13 copies become 1, 2, 4
        // and 6, which make every count from 0 to 13 and none above.
        int left = copies[t];
        if (sizes[t] > 0) {
            left = static_cast<int>(std::min<int64_t>(left, capacity / sizes[t]));
        }
        for (int k = 1; left > 0; k *= 2) {
            const int take = std::min(k, left);
            pieces.push_back({static_cast<int>(t), take, sizes[t] * take, values[t] * take});
            left -= take;
        }
    }
    return pieces;
}

}  // namespace

PatternKnapsack::Answer PatternKnapsack::Best(const std::vector<double>& values,
                                              const std::vector<int64_t>& sizes,
                                              const std::vector<int>& copies, int64_t capacity,
                                              SearchBudget& budget) {
    const auto pieces = Pieces(values, sizes, copies, capacity);
    if (static_cast<int64_t>(pieces.size()) * (capacity + 1) <= kTableCells) {
        return Table(values, sizes, copies, capacity);
    }
    return Search(values, sizes, copies, capacity, budget);
}

PatternKnapsack::Answer PatternKnapsack::Table(const std::vector<double>& values,
                                               const std::vector<int64_t>& sizes,
                                               const std::vector<int>& copies, int64_t capacity) {
    const auto pieces = Pieces(values, sizes, copies, capacity);
    const auto cells = static_cast<size_t>(capacity + 1);
    std::vector<double> best(cells, 0.0);
    std::vector<std::vector<bool>> taken(pieces.size(), std::vector<bool>(cells, false));
    for (size_t p = 0; p < pieces.size(); ++p) {
        const auto w = static_cast<size_t>(pieces[p].size);
        // Capacities go downwards so that best[c - w] still excludes this piece; going upwards
        // could take the same piece twice.
        for (size_t c = cells; c-- > w;) {
            const double with = best[c - w] + pieces[p].value;
            if (with > best[c]) {
                best[c] = with;
                taken[p][c] = true;
            }
        }
    }
    Answer answer;
    answer.counts.assign(sizes.size(), 0);
    // Since every capacity starts at 0, best[c] means at most c bytes, and the way back can start
    // at the full capacity. Pieces are undone last to first: taken[p][c] tells whether the best
    // fill from pieces 0 to p uses p, and if so the pieces before it had that much less room.
    size_t c = cells - 1;
    for (size_t p = pieces.size(); p-- > 0;) {
        if (taken[p][c]) {
            answer.counts[pieces[p].type] += pieces[p].copies;
            c -= static_cast<size_t>(pieces[p].size);
        }
    }
    answer.value = best.back();
    answer.upper = answer.value;
    return answer;
}

PatternKnapsack::Answer PatternKnapsack::Search(const std::vector<double>& values,
                                                const std::vector<int64_t>& sizes,
                                                const std::vector<int>& copies, int64_t capacity,
                                                SearchBudget& budget) {
    // Types of positive value by value per byte, best first; those of no size go in whole.
    std::vector<int> order;
    Answer answer;
    answer.counts.assign(sizes.size(), 0);
    double free = 0.0;
    for (size_t t = 0; t < sizes.size(); ++t) {
        if (values[t] <= 0.0 || sizes[t] > capacity || copies[t] == 0) {
            continue;
        }
        if (sizes[t] == 0) {
            answer.counts[t] = copies[t];
            free += values[t] * copies[t];
        } else {
            order.push_back(static_cast<int>(t));
        }
    }
    // Cross-multiplying compares the ratios without dividing: value 6 at size 4 comes before value
    // 4 at size 3, since 6 * 3 = 18 exceeds 4 * 4 = 16.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return values[a] * static_cast<double>(sizes[b]) >
               values[b] * static_cast<double>(sizes[a]);
    });
    const auto m = order.size();
    // The fractional fill from position i on with `room` bytes left: an upper bound.
    const auto fractional = [&](size_t i, int64_t room) {
        double v = 0.0;
        for (; i < m && room > 0; ++i) {
            const int t = order[i];
            const int64_t fit = std::min<int64_t>(copies[t], room / sizes[t]);
            v += values[t] * static_cast<double>(fit);
            room -= fit * sizes[t];
            // Only a type with copies left over is cut to fill the rest; if its copies ran out,
            // the next best type goes on. With 10 bytes of room and 5 copies of size 4 and value
            // 6, two fit for 12 and half of a third adds 3, giving 15.
            if (fit < copies[t] && room > 0) {
                v += values[t] * static_cast<double>(room) / static_cast<double>(sizes[t]);
                break;
            }
        }
        return v;
    };
    const double root = fractional(0, capacity);
    // Both count lists follow the positions in `order`, not the types; they are mapped back after
    // the search.
    std::vector<int> current(m, 0);
    std::vector<int> bestCounts(m, 0);
    double bestValue = 0.0;
    int64_t nodes = 0;
    bool complete = true;
    // Depth first, each type taking as many copies as fit first.
    const auto dive = [&](auto&& self, size_t i, int64_t room, double value) -> void {
        if (value > bestValue) {
            bestValue = value;
            bestCounts = current;
        }
        if (i == m || room == 0) {
            return;
        }
        // Clearing `complete` also ends the loops of all the callers up the recursion, so the
        // whole search unwinds with the best content found so far.
        if (++nodes > kSearchNodes || budget.Cancelled()) {
            complete = false;
            return;
        }
        budget.Tick();
        // The small relative margin keeps rounding noise in the sums from passing for an
        // improvement and opening branches that gain nothing.
        if (value + fractional(i, room) <= bestValue * (1.0 + 1e-12)) {
            return;
        }
        const int t = order[i];
        const int most = static_cast<int>(std::min<int64_t>(copies[t], room / sizes[t]));
        // The first descent is the greedy fill by value per byte, which gives the pruning a good
        // value to beat early. Going down to 0 also tries leaving the type out.
        for (int k = most; k >= 0 && complete; --k) {
            current[i] = k;
            self(self, i + 1, room - k * sizes[t], value + values[t] * k);
        }
        // A shallower call may store `current` as the best before this position is set again, so
        // no old count may stay behind.
        current[i] = 0;
    };
    dive(dive, 0, capacity, 0.0);
    for (size_t i = 0; i < m; ++i) {
        answer.counts[order[i]] = bestCounts[i];
    }
    answer.value = bestValue + free;
    answer.upper = complete ? answer.value : root + free;
    return answer;
}

}  // namespace tarvex::fewest
