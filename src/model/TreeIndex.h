#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <span>
#include <vector>

#include "model/clsEntities.h"

namespace tarvex {

// The members of an entity collection grouped by the exact name of their parent, each family in
// collection order, and the one walk down a tree that the run, the report, the list forms and the
// tree view make: depth first, in preorder, with an explicit stack, so that deep trees cannot
// exhaust the call stack. Built in one pass; members are named by their 0-based position in the
// collection, which must outlive the index and stay as it was.
//
//     const TreeIndex index(Ents);
//     index.Walk(Root, [&](int member, int depth) {
//         const clsEntity& e = index.Member(member);
//         Show(e, depth);
//         return e.HasChildren() ? TreeIndex::Step::Into : TreeIndex::Step::Over;
//     });
//
// The walk itself guards against nothing: a caller that may meet parents in a circle keeps its
// own watch, through the Leave callback or by stopping.
class TreeIndex {
public:
    // What the walk does after it visited a member.
    enum class Step {
        Into,  // its children next, then its younger siblings
        Over,  // past its children
        Stop,  // the walk ends
    };

    explicit TreeIndex(const clsEntities& members);

    int Count() const { return static_cast<int>(members_.size()); }
    const clsEntity& Member(int member) const { return *members_[static_cast<size_t>(member)]; }
    // The members whose parent bears that exact name, in collection order.
    std::span<const int> ChildrenOf(const QString& parentName) const;

    // Visits the members below the one named `from` (which need not be a member): each is passed
    // to visit(member, depth), depth 0 for the children of `from`, before its children, and the
    // children of each family in collection order; after the children of a member the walk went
    // into, leave(member, depth) follows. False when a visit stopped the walk.
    template <typename Visit, typename Leave>
    bool Walk(const QString& from, Visit&& visit, Leave&& leave) const;
    template <typename Visit>
    bool Walk(const QString& from, Visit&& visit) const {
        return Walk(from, visit, [](int, int) {});
    }

private:
    std::vector<const clsEntity*> members_;
    QHash<QString, std::vector<int>> children_;  // by the exact name of the parent
};

template <typename Visit, typename Leave>
bool TreeIndex::Walk(const QString& from, Visit&& visit, Leave&& leave) const {
    struct Frame {
        std::span<const int> children;
        size_t next;
        int member;  // whose children these are
    };
    // The family of `from` is walked without the stack, which is made only once the walk goes
    // into a member: a walk that stays in one family allocates nothing.
    Frame bottom{ChildrenOf(from), 0, -1};
    std::vector<Frame> above;
    while (true) {
        Frame& top = above.empty() ? bottom : above.back();
        if (top.next == top.children.size()) {
            if (above.empty()) {
                return true;
            }
            const int done = top.member;
            above.pop_back();
            leave(done, static_cast<int>(above.size()));
            continue;
        }
        const int member = top.children[top.next++];
        switch (visit(member, static_cast<int>(above.size()))) {
            case Step::Into:
                above.push_back({ChildrenOf(Member(member).EntityName()), 0, member});
                break;
            case Step::Over:
                break;
            case Step::Stop:
                return false;
        }
    }
}

}  // namespace tarvex
