#pragma once

#include <QString>

#include <vector>

#include "model/clsEntities.h"

namespace tarvex {

// The parents of a tree that a file names by their names, as both forms of the entity list store
// them (the record file and the long form). A parent is found by exact name, first among the
// earlier members, then among the later ones, so that a group stored after its children (as an
// edit leaves it) keeps them; a name that matches nothing, or a link that would close a cycle,
// attaches the member to the root, the first member.
class ParentLinks {
public:
    // parentNames holds the parent's name of each member in position order; the first member's
    // entry is not read, and noParent stands for none.
    static void Resolve(const clsEntities& ents, const std::vector<QString>& parentNames,
                        const QString& noParent);
};

}  // namespace tarvex
