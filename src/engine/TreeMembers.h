#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "model/clsEntities.h"
#include "search/ProgressGate.h"

namespace tarvex {

// The members of a tree by object, for the walks along parent links that lay out a run: which
// member a link points to, found among the members' addresses, and the member that bears an
// entity's exact name. Where names are unique among the members (they are keys; only members
// added without a key can share one), that member is the entity itself when it is one, and only
// links to entities outside the collection, which odd record files make, are looked up by name
// in a table made the first time one is met. A tree whose links point at its members is thus
// laid out without a table of names; uniqueness is told by sorting the names' hashes.
class TreeMembers {
public:
    // The tree must outlive this. The gate hears of the work.
    TreeMembers(const clsEntities& Ents, ProgressGate& gate);

    static constexpr int kNoParent = -1;
    static constexpr int kOutside = -2;  // a parent link to an entity that is no member

    const clsEntities& Members() const { return ents_; }
    int Count() const { return static_cast<int>(parentIndex_.size()); }
    const clsEntity& Member(int index) const { return *At(index); }
    bool UniqueNames() const { return unique_; }
    // The index of the member a member's parent link points to, or kNoParent, or kOutside.
    int ParentIndex(int index) const { return parentIndex_[static_cast<size_t>(index)]; }
    // The index of the member named like a member's parent, -1 for none.
    int NameParentIndex(int index) const;
    // The member's 0-based position in the collection, -1 for an entity that is no member.
    int IndexOf(const clsEntity* e) const;
    // The first member bearing e's exact name, null when there is none.
    const clsEntity* NamedLike(const clsEntity& e) const;
    // The member named like e's parent: the one among whose children e counts. Null for none.
    const clsEntity* NameParent(const clsEntity& e) const {
        return e.ParEnt() ? NamedLike(*e.ParEnt()) : nullptr;
    }

private:
    // The tree's own pointers, by position: a copy of them would be 8 MB for a million members.
    const clsEntity* At(int index) const {
        return ents_.begin()[static_cast<std::ptrdiff_t>(index)].get();
    }

    const clsEntities& ents_;
    ProgressGate& gate_;
    // The members' indices in the order of their addresses: 4 bytes a member of a tree of
    // millions, where pairs of an address and an index took 16.
    std::vector<int> byAddress_;
    std::vector<int> parentIndex_;
    bool unique_ = true;
    mutable std::optional<QHash<QString, const clsEntity*>> byName_;
};

}  // namespace tarvex
