/*
 * Keeps a division of forest entities over discs and improves it. Two arrays carry the state: the
 * disc of each entity, -1 where it is not placed as a unit itself, and the bytes on each disc;
 * each change has to keep them in step. Closing folders replaces children by their folder, while
 * moving forward shifts units to fuller discs and drops the empty ones. Sorting and moving
 * renumber the discs, so a disc number held from before is no longer valid afterwards.
 */
#include "DiscAssignment.h"

#include <algorithm>
#include <numeric>

namespace tarvex::fewest {

// Keeps a pointer to the forest, which therefore has to outlive this object.
DiscAssignment::DiscAssignment(const PackingForest& forest, int discs)
    : forest_(&forest), discOf_(forest.Size(), -1), fill_(discs, 0) {}

// The bins hold positions in `units`, not entity numbers, hence the lookup before placing.
DiscAssignment::DiscAssignment(const PackingForest& forest, const std::vector<int>& units,
                               const Bins& bins)
    : DiscAssignment(forest, static_cast<int>(bins.size())) {
    for (size_t d = 0; d < bins.size(); ++d) {
        for (const int u : bins[d]) {
            Place(units[u], static_cast<int>(d));
        }
    }
}

// Expects an entity that is on no disc yet: its size is added here without being taken off another
// disc, and room is not checked.
void DiscAssignment::Place(int entity, int disc) {
    discOf_[entity] = disc;
    fill_[disc] += forest_->At(entity).size;
}

std::vector<int> DiscAssignment::Units() const {
    std::vector<int> units;
    for (int i = 0; i < forest_->Size(); ++i) {
        if (discOf_[i] >= 0) {
            units.push_back(i);
        }
    }
    return units;
}

// Puts a folder on a disc as one unit when all its children are units of that disc and its own
// share still fits.
void DiscAssignment::CloseFolders() {
    std::vector<int> folders;
    for (int i = 0; i < forest_->Size(); ++i) {
        if (forest_->HasChildren(i) && discOf_[i] < 0) {
            folders.push_back(i);
        }
    }
    // Deepest first, so that a subfolder closed here already counts as a placed child when its
    // parent's turn comes.
    std::stable_sort(folders.begin(), folders.end(),
                     [&](int a, int b) { return forest_->Depth(a) > forest_->Depth(b); });
    for (const int f : folders) {
        const auto& children = forest_->Children(f);
        const int disc = discOf_[children.front()];
        const bool together = disc >= 0 && std::all_of(children.begin(), children.end(),
                                                       [&](int c) { return discOf_[c] == disc; });
        if (!together || Free(disc) < forest_->OwnShare(f)) {
            continue;
        }
        // The folder now stands for its children in Units(). Their sizes stay in the disc's fill,
        // so only the folder's own share is added.
        for (const int c : children) {
            discOf_[c] = -1;
        }
        discOf_[f] = disc;
        fill_[disc] += forest_->OwnShare(f);
    }
}

// Renumbers the discs from fullest to emptiest, ties keeping their order: fills 3, 9, 5 become 9,
// 5, 3, and old disc 0 becomes disc 2.
void DiscAssignment::SortByFill() {
    std::vector<int> order(fill_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return fill_[a] > fill_[b]; });
    std::vector<int> rank(fill_.size());
    std::vector<int64_t> fill(fill_.size());
    for (size_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = static_cast<int>(r);
        fill[r] = fill_[order[r]];
    }
    for (int& d : discOf_) {
        if (d >= 0) {
            d = rank[d];
        }
    }
    fill_ = std::move(fill);
}

// Goes through the discs from the fullest on and fills each with the largest units that fit from
// the discs after it.
void DiscAssignment::MoveForward(SearchBudget& budget) {
    SortByFill();
    // The units by size, smallest first, and a tree counting those still on a later disc, to
    // find the largest one that fits in O(log n).
    auto units = Units();
    std::stable_sort(units.begin(), units.end(),
                     [&](int a, int b) { return forest_->At(a).size < forest_->At(b).size; });
    const auto n = static_cast<int>(units.size());
    int leaves = 1;
    // With a power of two, every leaf lies on one level and odd nodes are right children, which
    // the climb below relies on.
    while (leaves < n) {
        leaves *= 2;
    }
    std::vector<int> alive(2 * static_cast<size_t>(leaves), 0);
    const auto setAlive = [&](int pos, int value) {
        int node = pos + leaves;
        alive[node] = value;
        for (node /= 2; node >= 1; node /= 2) {
            alive[node] = alive[2 * node] + alive[2 * node + 1];
        }
    };
    std::vector<std::vector<int>> onDisc(fill_.size());
    for (int p = 0; p < n; ++p) {
        alive[leaves + p] = 1;
        onDisc[discOf_[units[p]]].push_back(p);
    }
    for (int node = leaves - 1; node >= 1; --node) {
        alive[node] = alive[2 * node] + alive[2 * node + 1];
    }
    // The last alive position at or before `last`, -1 when none.
    const auto lastAlive = [&](int last) {
        if (last < 0) {
            return -1;
        }
        int node = last + leaves;
        if (alive[node]) {
            return last;
        }
        // Climbs until a left sibling holds something alive, then descends, right child first.
        // With 4 leaves and only position 0 alive, a search from 3 goes 7, 3, over to 2, then down
        // to 4, position 0.
        while (node > 1) {
            if (node % 2 == 1 && alive[node - 1]) {
                node = node - 1;
                while (node < leaves) {
                    node = alive[2 * node + 1] ? 2 * node + 1 : 2 * node;
                }
                return node - leaves;
            }
            node /= 2;
        }
        return -1;
    };
    for (size_t d = 0; d < fill_.size(); ++d) {
        // Units of this disc stop being candidates, leaving those of later discs. A unit moved
        // here is cleared too, so it moves at most once.
        for (const int p : onDisc[d]) {
            setAlive(p, 0);
        }
        while (Free(static_cast<int>(d)) > 0 && !budget.Cancelled()) {
            budget.Tick();
            const int64_t room = Free(static_cast<int>(d));
            // Last position whose size is within the room, -1 when none: sizes 2, 4, 4, 7 and room
            // 5 give 2.
            const int fits = static_cast<int>(std::upper_bound(units.begin(), units.end(), room,
                                                               [&](int64_t r, int u) {
                                                                   return r < forest_->At(u).size;
                                                               }) -
                                              units.begin()) -
                             1;
            const int p = lastAlive(fits);
            if (p < 0) {
                break;
            }
            const int u = units[p];
            fill_[discOf_[u]] -= forest_->At(u).size;
            discOf_[u] = static_cast<int>(d);
            fill_[d] += forest_->At(u).size;
            setAlive(p, 0);
        }
    }
    // Discs emptied by the moves go; what is left is still in order of fill up to the moves, so
    // sort once more.
    std::vector<int> renumber(fill_.size(), -1);
    std::vector<int64_t> kept;
    // Judged by units, not by fill, so a disc holding only units of size zero stays.
    std::vector<bool> used(fill_.size(), false);
    for (const int d : discOf_) {
        if (d >= 0) {
            used[d] = true;
        }
    }
    for (size_t d = 0; d < fill_.size(); ++d) {
        if (used[d]) {
            renumber[d] = static_cast<int>(kept.size());
            kept.push_back(fill_[d]);
        }
    }
    for (int& d : discOf_) {
        if (d >= 0) {
            d = renumber[d];
        }
    }
    fill_ = std::move(kept);
    SortByFill();
}

// Lists the units per disc, fullest first, without renumbering; `fills`, when given, receives the
// fills in that same order.
std::vector<std::vector<int>> DiscAssignment::UnitsByFill(std::vector<int64_t>* fills) const {
    std::vector<int> order(fill_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return fill_[a] > fill_[b]; });
    std::vector<int> rank(fill_.size());
    for (size_t r = 0; r < order.size(); ++r) {
        rank[order[r]] = static_cast<int>(r);
    }
    std::vector<std::vector<int>> discs(fill_.size());
    for (int i = 0; i < forest_->Size(); ++i) {
        if (discOf_[i] >= 0) {
            discs[rank[discOf_[i]]].push_back(i);
        }
    }
    if (fills) {
        fills->clear();
        for (const int d : order) {
            fills->push_back(fill_[d]);
        }
    }
    return discs;
}

std::vector<int> DiscAssignment::OpenedFolders() const {
    std::vector<bool> opened(forest_->Size(), false);
    const auto markAbove = [&](int i) {
        // Stops at a folder already marked, since everything above it was marked then.
        for (int p = forest_->At(i).parent; p >= 0 && !opened[p]; p = forest_->At(p).parent) {
            opened[p] = true;
        }
    };
    for (int i = 0; i < forest_->Size(); ++i) {
        if (discOf_[i] >= 0) {
            markAbove(i);
        }
    }
    for (const int i : forest_->TooLarge()) {
        markAbove(i);
    }
    std::vector<int> folders;
    for (int i = 0; i < forest_->Size(); ++i) {
        if (opened[i]) {
            folders.push_back(i);
        }
    }
    return folders;
}

}  // namespace tarvex::fewest
