#include "FolderOpening.h"

#include <queue>
#include <set>
#include <utility>

#include "RoomTree.h"

namespace tarvex::search {

std::optional<DiscAssignment> FolderOpening::Fill(const PackingForest& forest, int discs, Rule rule,
                                                  SearchBudget& budget) {
    DiscAssignment assignment(forest, discs);
    if (discs == 0) {
        return forest.ForcedUnits().empty() ? std::optional(assignment) : std::nullopt;
    }
    // Largest first; ties by entity number so that the result does not depend on the heap.
    const auto later = [&](int a, int b) {
        const int64_t sa = forest.At(a).size;
        const int64_t sb = forest.At(b).size;
        return sa != sb ? sa < sb : a > b;
    };
    std::priority_queue<int, std::vector<int>, decltype(later)> queue(later);
    for (const int u : forest.ForcedUnits()) {
        queue.push(u);
    }
    RoomTree first(discs, forest.Capacity());
    std::set<std::pair<int64_t, int>> byFree;  // (free space, disc)
    for (int d = 0; d < discs; ++d) {
        byFree.insert({forest.Capacity(), d});
    }
    while (!queue.empty()) {
        if (budget.Cancelled()) {
            return std::nullopt;
        }
        budget.Tick();
        const int u = queue.top();
        queue.pop();
        const int64_t size = forest.At(u).size;
        int disc = -1;
        if (rule == Rule::FirstFit) {
            disc = first.FirstWithRoom(size);
        } else if (const auto fit = byFree.lower_bound({size, -1}); fit != byFree.end()) {
            disc = fit->second;
        }
        if (disc >= 0) {
            byFree.erase({assignment.Free(disc), disc});
            first.Take(disc, size);
            assignment.Place(u, disc);
            byFree.insert({assignment.Free(disc), disc});
            continue;
        }
        if (!forest.HasChildren(u)) {
            return std::nullopt;
        }
        for (const int c : forest.Children(u)) {
            queue.push(c);
        }
    }
    return assignment;
}

}  // namespace tarvex::search
