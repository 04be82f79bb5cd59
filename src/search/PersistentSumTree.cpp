/*
 * Builds a tree root for every version by inserting the entries in order of version, and answers a
 * question by one walk down from the root asked for. An insertion copies the nodes on its path and
 * never changes those of earlier roots. Node 0 stands for every empty subtree: its sum is 0 and
 * both its links lead back to itself.
 */
#include "search/PersistentSumTree.h"

#include <algorithm>
#include <bit>

namespace tarvex {

PersistentSumTree::PersistentSumTree(const std::vector<Entry>& entries, int keys, int versions)
    : keys_(keys) {
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&entries](size_t a, size_t b) {
        return entries[a].version < entries[b].version;
    });
    roots_.assign(static_cast<size_t>(versions) + 1, 0);
    // Each entry copies one node per level on its way down.
    nodes_.reserve(
        1 +
        entries.size() *
            (static_cast<size_t>(std::bit_width(static_cast<unsigned>(std::max(keys, 1)))) + 1));
    size_t next = 0;
    int32_t root = 0;
    for (int v = 0; v <= versions; ++v) {
        // Takes in what is due by version v. A version without new entries gets the same root as
        // the one before.
        for (; next < order.size() && entries[order[next]].version <= v; ++next) {
            const Entry& e = entries[order[next]];
            root = Insert(root, 0, keys_, e.key, e.weight);
        }
        roots_[static_cast<size_t>(v)] = root;
    }
}

int32_t PersistentSumTree::Insert(int32_t node, int lo, int hi, int key, double weight) {
    // The new index is fixed before the recursion appends more nodes. The node is copied by value
    // and later reached by index, because push_back may move the storage.
    const auto fresh = static_cast<int32_t>(nodes_.size());
    Node copy = nodes_[static_cast<size_t>(node)];
    copy.sum += weight;
    nodes_.push_back(copy);
    if (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (key < mid) {
            const int32_t child = Insert(copy.left, lo, mid, key, weight);
            nodes_[static_cast<size_t>(fresh)].left = child;
        } else {
            const int32_t child = Insert(copy.right, mid, hi, key, weight);
            nodes_[static_cast<size_t>(fresh)].right = child;
        }
    }
    return fresh;
}

double PersistentSumTree::SumFrom(int version, int from) const {
    int32_t node = roots_[static_cast<size_t>(version)];
    int lo = 0;
    int hi = keys_;
    double total = 0.0;
    // Walks down towards the first key, adding every right part that lies wholly above it.
    while (node != 0 && from < hi) {
        const Node& here = nodes_[static_cast<size_t>(node)];
        if (from <= lo) {
            return total + here.sum;
        }
        const int mid = lo + (hi - lo) / 2;
        // With 8 keys and from = 5, the walk goes right to [4, 8), adds [6, 8), goes left to [4,
        // 6), then right to [5, 6) and adds that.
        if (from < mid) {
            total += nodes_[static_cast<size_t>(here.right)].sum;
            node = here.left;
            hi = mid;
        } else {
            node = here.right;
            lo = mid;
        }
    }
    return total;
}

}  // namespace tarvex
