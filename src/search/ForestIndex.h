#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tarvex {

// A forest given by a parent per node (-1 for a top node), laid out for constant-time ancestry
// tests and walks in depth-first order: every subtree is one interval of the preorder. Roots and
// children keep the order of their numbers.
class ForestIndex {
public:
    ForestIndex() = default;
    // A layout made once keeps no work buffers.
    explicit ForestIndex(const std::vector<int>& parent) {
        Assign(parent);
        fill_ = {};
        stack_ = {};
    }

    // Lays out another forest in the same buffers: a forest rebuilt for every question of a
    // search costs no allocations once its buffers have grown.
    void Assign(const std::vector<int>& parent);

    int Count() const { return static_cast<int>(parent_.size()); }
    // False when parents run in a circle somewhere, so that some nodes lie under no root; the
    // layout is then incomplete and must not be used.
    bool Complete() const { return complete_; }
    int Parent(int v) const { return parent_[Index(v)]; }

    // True when a lies strictly above b.
    bool IsAncestor(int a, int b) const {
        return enter_[Index(a)] < enter_[Index(b)] && leave_[Index(b)] <= leave_[Index(a)];
    }
    bool Related(int a, int b) const { return a != b && (IsAncestor(a, b) || IsAncestor(b, a)); }

    // Preorder position of v, and one past the preorder position of its last descendant.
    int Enter(int v) const { return enter_[Index(v)]; }
    int Leave(int v) const { return leave_[Index(v)]; }
    // The node at a preorder position.
    int AtPreorder(int i) const { return preorder_[Index(i)]; }

    const int* ChildrenBegin(int v) const { return children_.data() + firstChild_[Index(v)]; }
    const int* ChildrenEnd(int v) const { return children_.data() + firstChild_[Index(v) + 1]; }
    const std::vector<int>& Roots() const { return roots_; }

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    std::vector<int> parent_;
    std::vector<int> firstChild_;
    std::vector<int> children_;
    std::vector<int> roots_;
    std::vector<int> preorder_;
    std::vector<int> enter_;
    std::vector<int> leave_;
    std::vector<int> fill_;                   // while laying out: next free child slot
    std::vector<std::pair<int, int>> stack_;  // while laying out: node, index of its next child
    bool complete_ = true;
};

}  // namespace tarvex
