/*
 * Turns a parent array into child lists packed in one array and a preorder numbering, in time
 * linear in the number of nodes. Children are bucketed by parent with a counting pass, then a walk
 * from each root hands out entry and exit positions. Nodes on a parent cycle are reached from no
 * root, so the final count falls short.
 */
#include "search/ForestIndex.h"

namespace tarvex {

void ForestIndex::Assign(const std::vector<int>& parent) {
    const size_t n = parent.size();
    parent_ = parent;
    firstChild_.assign(n + 1, 0);
    children_.assign(n, 0);
    preorder_.assign(n, 0);
    enter_.assign(n, 0);
    leave_.assign(n, 0);
    roots_.clear();
    for (int p : parent) {
        if (p >= 0) {
            // Counted one slot late so that the running sum leaves starts: parents {-1, 0, 0} give
            // {0, 2, 0, 0}, then {0, 2, 2, 2}.
            ++firstChild_[Index(p) + 1];
        }
    }
    for (size_t i = 0; i < n; ++i) {
        firstChild_[i + 1] += firstChild_[i];
    }
    fill_.assign(firstChild_.begin(), firstChild_.end() - 1);
    for (size_t v = 0; v < n; ++v) {
        if (parent[v] >= 0) {
            children_[Index(fill_[Index(parent[v])]++)] = static_cast<int>(v);
        } else {
            roots_.push_back(static_cast<int>(v));
        }
    }
    // Iterative, so that a chain tens of thousands deep needs no deep call stack.
    int next = 0;
    std::vector<std::pair<int, int>>& stack = stack_;
    stack.clear();
    for (int root : roots_) {
        enter_[Index(root)] = next;
        preorder_[Index(next++)] = root;
        stack.emplace_back(root, firstChild_[Index(root)]);
        while (!stack.empty()) {
            auto& [node, child] = stack.back();
            if (child == firstChild_[Index(node) + 1]) {
                leave_[Index(node)] = next;
                stack.pop_back();
                continue;
            }
            // The child cursor must advance before the push below, which may move the stack and
            // leave both references dangling.
            const int c = children_[Index(child++)];
            enter_[Index(c)] = next;
            preorder_[Index(next++)] = c;
            stack.emplace_back(c, firstChild_[Index(c)]);
        }
    }
    complete_ = next == static_cast<int>(n);
}

}  // namespace tarvex
