#pragma once

#include <QHash>
#include <QString>

#include <vector>

#include "model/TreeIndex.h"
#include "model/clsEntities.h"

namespace tarvex {

// The candidates of a run: every entity but the root, in tree order, from which each container's
// choice and its relatives are withdrawn. Positions are those of the first list and stay fixed;
// withdrawn candidates are only marked, so a withdrawal costs about the size of what it takes.
class CandidatePool {
public:
    // Takes every member of the tree but the root, found by its name as a key; throws
    // TarvexError when there is no member under the root's name. The tree must outlive the pool.
    CandidatePool(const clsEntities& Ents, const QString& RootName);

    int InitialCount() const { return static_cast<int>(entities_.size()); }
    const std::vector<EntityPtr>& Entities() const { return entities_; }
    const EntityPtr& Entity(int position) const { return entities_[Index(position)]; }

    // Positions of the candidates still in the list, in order, and a mark per position.
    std::vector<int> Remaining() const;
    const std::vector<char>& Alive() const { return alive_; }

    // Takes the placed candidates (positions in order) out of the list, with the candidates below
    // them (through flagged groups) and, for each of these, the candidates above it along the
    // parent links. Throws TarvexError when a name to withdraw is no longer a candidate.
    void Withdraw(const std::vector<int>& placed);

    // Copies of the remaining candidates, in order.
    clsEntities RemainingEntities() const;

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    // The remaining candidates below the entity at a position, in the order of the recursive
    // definition: direct children first, then each flagged child's own descendants in turn.
    std::vector<int> DescendantsOf(int position);
    void Take(int position);

    QString rootName_;
    KeyRule keyRule_;  // the tree's, so that names differing only in case stay apart
    std::vector<EntityPtr> entities_;
    std::vector<char> alive_;
    QHash<QString, int> positionOf_;     // by exact name
    TreeIndex index_;                    // of the whole tree, root included
    std::vector<int> positionOfMember_;  // -1 for the root
    std::vector<unsigned> seen_;         // stamp per position, for one walk
    unsigned stamp_ = 0;
};

}  // namespace tarvex
