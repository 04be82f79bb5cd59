#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <span>
#include <vector>

#include "engine/CandidateList.h"
#include "engine/TreeMembers.h"
#include "model/clsEntities.h"
#include "search/ForestIndex.h"
#include "search/ProgressGate.h"
#include "search/SearchProblem.h"

namespace tarvex {

// How the candidates of a run exclude one another, worked out once per run in linear time and
// handed to each container's search for the candidates still left. A merged candidate is left
// out when it lies below one taken before it (found through the children of flagged groups, by
// the parents' names) or above it (along the parent links). In a tree built by the window, a
// scan or a record file the two agree: the forest of the parents' names, with a depth and the
// deepest unflagged entity above each candidate, tells both. Where parent links lead through
// entities whose names say otherwise, the pairs are listed one by one instead.
class CandidateForest {
public:
    // candidates: the tree's members but the root, in tree order, the root having been member
    // rootIndex (0-based). The gate hears of the work, so that a cancel is seen while a large
    // tree is laid out.
    CandidateForest(const TreeMembers& members, const CandidateList& candidates, int rootIndex,
                    ProgressGate& gate);

    // Throws TarvexError when parent links, or the members named by the parents of flagged
    // entities, run in a circle: no walk over such a tree would end.
    static void RefuseCycles(const TreeMembers& members, ProgressGate& gate);

    // In a regular tree: the candidate named as a candidate's parent (-1 for none), the depths
    // of the problem, the has-children flag, and the candidates that name it as parent, in
    // order.
    int Parent(int position) const { return parent_[Index(position)]; }
    int Depth(int position) const { return depth_[Index(position)]; }
    int CutDepth(int position) const { return cutDepth_[Index(position)]; }
    bool Flagged(int position) const { return flagged_[Index(position)] != 0; }
    std::span<const int> Children(int position) const {
        return {forest_.ChildrenBegin(position), forest_.ChildrenEnd(position)};
    }
    bool IsLeaf(int position) const {
        return forest_.ChildrenBegin(position) == forest_.ChildrenEnd(position);
    }

    // Fills the relation of a container's problem in an irregular tree, whose candidates are the
    // given positions of the run's first list (increasing). Linear in all the candidates there
    // were; only odd record files make such trees.
    void Describe(const std::vector<int>& positions, SearchProblem& problem) const;

    int Count() const { return static_cast<int>(parent_.size()); }
    bool Regular() const { return regular_; }

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }
    // Between candidate positions and member indices, the root being no candidate (-1).
    int MemberOf(int position) const { return position < rootIndex_ ? position : position + 1; }
    int PositionOf(int member) const {
        return member < rootIndex_ ? member : (member == rootIndex_ ? -1 : member - 1);
    }
    // The position of the candidate bearing e's exact name, -1 when no candidate does.
    int PositionNamed(const clsEntity& e) const;
    bool ChainsAgree(const CandidateList& candidates, ProgressGate& gate);
    void ListPairs(const CandidateList& candidates, ProgressGate& gate);

    const TreeMembers& members_;
    int rootIndex_;
    // Where names repeat: the last candidate of each name, as the run's lists key them.
    std::optional<QHash<QString, int>> positionOf_;
    std::vector<int> parent_;  // by the parents' names; -1 for a candidate at the top
    std::vector<int> depth_;
    std::vector<int> cutDepth_;
    std::vector<char> flagged_;
    ForestIndex forest_;
    bool regular_ = true;
    // Only when not regular: per candidate k the earlier candidates below which it lies, and
    // per candidate the candidates above it along its parent links.
    std::vector<std::vector<int>> ownersBefore_;
    std::vector<std::vector<int>> ancestors_;
};

}  // namespace tarvex
