/*
 * Spreads a forest of folders over a number of discs, keeping folders whole where it can and
 * replacing a folder by its children where it cannot. Fill does so greedily in one pass, opening a
 * folder at the moment no disc has room for it. Progressive instead chooses a set of folders to
 * open, has the fast stages of FlatPacker pack the resulting units, searches for a short prefix of
 * its opening order that works, and then closes folders again one by one.
 */
#include "FolderOpening.h"

#include <algorithm>
#include <queue>
#include <set>
#include <utility>

#include "FlatPacker.h"
#include "RoomTree.h"

namespace tarvex::fewest {

std::optional<DiscAssignment> FolderOpening::Fill(const PackingForest& forest, int discs, Rule rule,
                                                  SearchBudget& budget) {
    DiscAssignment assignment(forest, discs);
    if (discs == 0) {
        return forest.ForcedUnits().empty() ? std::optional(assignment) : std::nullopt;
    }
    // Largest first; ties by entity number so that the result does not depend on the heap.
    const auto later = [&](int a, int b) {
        // The queue puts on top the unit that is not later than the others, so "later" means
        // smaller, or equal in size with a higher number.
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
            // The disc of the lowest number with enough room, or a negative number when there is
            // none.
            disc = first.FirstWithRoom(size);
        } else if (const auto fit = byFree.lower_bound({size, -1}); fit != byFree.end()) {
            // The tightest disc that still fits. As -1 sorts before every disc number, an exact
            // fit counts: with (3, 1), (5, 0), (5, 2) and size 5, disc 0 is chosen.
            disc = fit->second;
        }
        if (disc >= 0) {
            // The entry is keyed by the free space, so it must go before Place changes that. Both
            // structures are kept up under either rule.
            byFree.erase({assignment.Free(disc), disc});
            first.Take(disc, size);
            assignment.Place(u, disc);
            byFree.insert({assignment.Free(disc), disc});
            continue;
        }
        if (!forest.HasChildren(u)) {
            return std::nullopt;
        }
        // The children join the queue by their own sizes: a folder of 6 facing free spaces of 5
        // and 4 may still go in as 4 and 2.
        for (const int c : forest.Children(u)) {
            queue.push(c);
        }
    }
    return assignment;
}

namespace {

// Packs the units the forest has when the folders marked open are opened, with the fast stages.
class OpenedPacking {
public:
    OpenedPacking(const PackingForest& forest, SearchBudget& budget)
        : forest_(forest), budget_(budget) {}

    // Lists the units in forest order; pushing in reverse makes the first one come off the stack
    // first. Marks inside a closed folder have no effect, as the walk does not enter it. A marked
    // unit without children would vanish from the list, so only folders with children may be
    // marked.
    std::vector<int> Units(const std::vector<bool>& open) const {
        std::vector<int> units;
        std::vector<int> stack(forest_.ForcedUnits().rbegin(), forest_.ForcedUnits().rend());
        while (!stack.empty()) {
            const int u = stack.back();
            stack.pop_back();
            if (open[u]) {
                stack.insert(stack.end(), forest_.Children(u).rbegin(), forest_.Children(u).rend());
            } else {
                units.push_back(u);
            }
        }
        return units;
    }

    // The discs of the best fast packing, or none when it needs more than `discs`.
    std::optional<DiscAssignment> Pack(const std::vector<bool>& open, int64_t discs) {
        const auto units = Units(open);
        std::vector<int64_t> sizes;
        sizes.reserve(units.size());
        for (const int u : units) {
            sizes.push_back(forest_.At(u).size);
        }
        FlatPacker::Limits fast;
        fast.exact = false;
        // Any packing within the discs will do, so the stages need not look for fewer.
        fast.goodEnough = discs;
        const auto packed = FlatPacker::Pack(sizes, forest_.Capacity(), 0, fast, budget_);
        // A cancelled run may come back without bins, which the count alone would accept as a
        // packing.
        if (budget_.Cancelled() || static_cast<int64_t>(packed.bins.size()) > discs) {
            return std::nullopt;
        }
        return DiscAssignment(forest_, units, packed.bins);
    }

private:
    const PackingForest& forest_;
    SearchBudget& budget_;
};

// Each try costs a full run of the fast stages.
constexpr int kReclosingTries = 64;

}  // namespace

std::optional<DiscAssignment> FolderOpening::Progressive(const PackingForest& forest, int64_t discs,
                                                         SearchBudget& budget) {
    // Every folder below the units that fit, parents before their children.
    std::vector<int> order;
    {
        std::vector<int> stack(forest.ForcedUnits().begin(), forest.ForcedUnits().end());
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            if (forest.HasChildren(f)) {
                order.push_back(f);
                stack.insert(stack.end(), forest.Children(f).begin(), forest.Children(f).end());
            }
        }
    }
    // By depth first, so that a prefix of the order does not open a folder while its parent is
    // closed; within a depth the largest come first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (forest.Depth(a) != forest.Depth(b)) {
            return forest.Depth(a) < forest.Depth(b);
        }
        return forest.At(a).size > forest.At(b).size;
    });
    OpenedPacking packing(forest, budget);
    const auto openFirst = [&](size_t k) {
        std::vector<bool> open(forest.Size(), false);
        for (size_t i = 0; i < k; ++i) {
            open[order[i]] = true;
        }
        return open;
    };
    // Doubling, then halving back: the fewest opened in this order that the fast stages manage.
    size_t fits = 0;
    std::optional<DiscAssignment> best;
    // With 5 folders the counts tried are 1, 2, 4, 5; failing with all of them open ends the
    // search.
    for (size_t k = 1;; k = std::min(order.size(), 2 * k)) {
        if (budget.Cancelled()) {
            return std::nullopt;
        }
        if (auto packed = packing.Pack(openFirst(k), discs)) {
            best = std::move(packed);
            fits = k;
            break;
        }
        if (k == order.size()) {
            return std::nullopt;
        }
    }
    // Half of `fits` has already failed, or is zero. From 8, with 4 as the low end, 6 may succeed
    // and 5 fail, which leaves 6. `best` and `fits` change together, so `best` is the packing of
    // that prefix.
    for (size_t low = fits / 2, high = fits; high - low > 1;) {
        const size_t mid = (low + high) / 2;
        if (auto packed = packing.Pack(openFirst(mid), discs)) {
            best = std::move(packed);
            high = fits = mid;
        } else {
            low = mid;
        }
        if (budget.Cancelled()) {
            return std::nullopt;
        }
    }
    // Keep whole again what need not be open, the last opened first; a folder with an open
    // folder inside stays open.
    auto open = openFirst(fits);
    int tries = 0;
    // Going backwards meets the deeper folders first, so once the inner ones are closed their
    // parent can be tried in the same pass. A cancel here only ends the loop, and `best` stands.
    for (size_t i = fits; i-- > 0 && tries < kReclosingTries && !budget.Cancelled();) {
        const int f = order[i];
        const auto& children = forest.Children(f);
        // Closing this one would take the open folders inside it along in a single step. Such
        // skips do not count as tries.
        if (std::any_of(children.begin(), children.end(), [&](int c) { return open[c]; })) {
            continue;
        }
        ++tries;
        open[f] = false;
        if (auto packed = packing.Pack(open, discs)) {
            best = std::move(packed);
        } else {
            // Undone, so that `open` keeps describing the packing in `best`.
            open[f] = true;
        }
    }
    return best;
}

}  // namespace tarvex::fewest
