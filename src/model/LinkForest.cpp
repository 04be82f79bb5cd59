/*
 * Keeps a union-find over the nodes. The representative that Find reaches need not be the top of
 * the tree, so Link carries the top along separately.
 */
#include "model/LinkForest.h"

#include <cstddef>
#include <numeric>
#include <utility>

namespace tarvex {

LinkForest::LinkForest(int nodes)
    : set_(static_cast<std::size_t>(nodes)),
      size_(static_cast<std::size_t>(nodes), 1),
      top_(static_cast<std::size_t>(nodes)) {
    std::iota(set_.begin(), set_.end(), 0);
    std::iota(top_.begin(), top_.end(), 0);
}

int LinkForest::Top(int node) {
    return top_[Find(node)];
}

void LinkForest::Link(int child, int parent) {
    int small = Find(child);
    int large = Find(parent);
    // Read before the swap: the parent's top must stay on top even when the child's larger set
    // supplies the representative.
    const int top = top_[large];
    if (size_[small] > size_[large]) {
        std::swap(small, large);
    }
    set_[small] = large;
    size_[large] += size_[small];
    top_[large] = top;
}

int LinkForest::Find(int node) {
    while (set_[node] != node) {
        set_[node] = set_[set_[node]];  // path halving keeps later finds short
        node = set_[node];
    }
    return node;
}

}  // namespace tarvex
