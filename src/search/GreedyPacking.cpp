/*
 * Packs items into bins in one pass, largest first, without ever moving an item once placed. Both
 * packings share the decreasing order and differ in how they look up a bin: a tree over bins in
 * opening order, or a set ordered by free space. With a budget given, each tick once per item and
 * stop on cancellation, so an empty result for a non-empty list means it was cancelled.
 */
#include "GreedyPacking.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include "RoomTree.h"

namespace tarvex::fewest {

std::vector<int> GreedyPacking::DecreasingOrder(const std::vector<int64_t>& sizes) {
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sizes[a] > sizes[b]; });
    return order;
}

Bins GreedyPacking::FirstFitDecreasing(const std::vector<int64_t>& sizes, int64_t capacity,
                                       SearchBudget* budget) {
    Bins bins;
    if (sizes.empty()) {
        return bins;
    }
    // One bin per item is the most that can be needed, so the tree never runs out of bins.
    RoomTree tree(static_cast<int>(sizes.size()), capacity);
    for (const int item : DecreasingOrder(sizes)) {
        const int bin = tree.FirstWithRoom(sizes[item]);
        tree.Take(bin, sizes[item]);
        // The index just past the opened bins means none of them had room, so a new one starts.
        if (bin == static_cast<int>(bins.size())) {
            bins.emplace_back();
        }
        bins[bin].push_back(item);
        if (budget) {
            budget->Tick();
            if (budget->Cancelled()) {
                return {};
            }
        }
    }
    return bins;
}

Bins GreedyPacking::BestFitDecreasing(const std::vector<int64_t>& sizes, int64_t capacity,
                                      SearchBudget* budget) {
    Bins bins;
    std::set<std::pair<int64_t, int>> byFree;  // (free space, bin)
    std::vector<int64_t> freeOf;
    for (const int item : DecreasingOrder(sizes)) {
        const int64_t s = sizes[item];
        // Finds the least free space that still holds the item; -1 sorts before every bin number,
        // so equal spaces go to the lowest bin. With 3 and 5 free, an item of 4 goes where 5 is
        // free.
        const auto fit = byFree.lower_bound({s, -1});
        int bin;
        if (fit == byFree.end()) {
            bin = static_cast<int>(bins.size());
            bins.emplace_back();
            freeOf.push_back(capacity);
        } else {
            bin = fit->second;
            // Set entries cannot change in place, so the bin leaves the set and returns below with
            // its new free space.
            byFree.erase(fit);
        }
        freeOf[bin] -= s;
        bins[bin].push_back(item);
        byFree.insert({freeOf[bin], bin});
        if (budget) {
            budget->Tick();
            if (budget->Cancelled()) {
                return {};
            }
        }
    }
    return bins;
}

std::vector<int64_t> GreedyPacking::Fills(const Bins& bins, const std::vector<int64_t>& sizes) {
    std::vector<int64_t> fills;
    fills.reserve(bins.size());
    for (const auto& bin : bins) {
        int64_t fill = 0;
        for (const int item : bin) {
            fill += sizes[item];
        }
        fills.push_back(fill);
    }
    return fills;
}

}  // namespace tarvex::fewest
