#pragma once

#include <vector>

namespace tarvex {

// Parent links between numbered nodes, added one at a time, that tell in near constant time
// which node is the top of a node's tree (where walking up the links ends). Loading the entity
// file uses it to refuse a parent link that would close a cycle without walking the tree.
class LinkForest {
public:
    // Nodes 0 to nodes - 1, each at first the top of a tree of its own.
    explicit LinkForest(int nodes);

    int Top(int node);

    // Hangs the tree whose top is child under parent; parent must not be in child's tree.
    void Link(int child, int parent);

private:
    int Find(int node);

    // A union-find structure over the trees: each set is one tree, whose top is kept with the
    // set's representative.
    std::vector<int> set_;
    std::vector<int> size_;
    std::vector<int> top_;
};

}  // namespace tarvex
