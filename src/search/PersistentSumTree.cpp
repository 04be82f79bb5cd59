#include "search/PersistentSumTree.h"

#include <algorithm>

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
    size_t next = 0;
    int32_t root = 0;
    for (int v = 0; v <= versions; ++v) {
        for (; next < order.size() && entries[order[next]].version <= v; ++next) {
            const Entry& e = entries[order[next]];
            root = Insert(root, 0, keys_, e.key, e.weight);
        }
        roots_[static_cast<size_t>(v)] = root;
    }
}

int32_t PersistentSumTree::Insert(int32_t node, int lo, int hi, int key, double weight) {
    const auto fresh = static_cast<int32_t>(sum_.size());
    left_.push_back(left_[static_cast<size_t>(node)]);
    right_.push_back(right_[static_cast<size_t>(node)]);
    sum_.push_back(sum_[static_cast<size_t>(node)] + weight);
    if (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (key < mid) {
            const int32_t child = Insert(left_[static_cast<size_t>(node)], lo, mid, key, weight);
            left_[static_cast<size_t>(fresh)] = child;
        } else {
            const int32_t child = Insert(right_[static_cast<size_t>(node)], mid, hi, key, weight);
            right_[static_cast<size_t>(fresh)] = child;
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
        if (from <= lo) {
            return total + sum_[static_cast<size_t>(node)];
        }
        const int mid = lo + (hi - lo) / 2;
        if (from < mid) {
            total += sum_[static_cast<size_t>(right_[static_cast<size_t>(node)])];
            node = left_[static_cast<size_t>(node)];
            hi = mid;
        } else {
            node = right_[static_cast<size_t>(node)];
            lo = mid;
        }
    }
    return total;
}

}  // namespace tarvex
