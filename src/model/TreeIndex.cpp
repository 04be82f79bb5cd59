/*
 * Builds the index in one pass, storing positions rather than pointers in each family.
 */
#include "model/TreeIndex.h"

namespace tarvex {

TreeIndex::TreeIndex(const clsEntities& members) {
    members_.reserve(static_cast<size_t>(members.Count()));
    for (const EntityPtr& e : members) {
        if (e->ParEnt()) {
            // The size before the push_back below is this member's own position: 0 for the first.
            children_[e->ParEnt()->EntityName()].push_back(static_cast<int>(members_.size()));
        }
        members_.push_back(e.get());
    }
}

std::span<const int> TreeIndex::ChildrenOf(const QString& parentName) const {
    const auto it = children_.constFind(parentName);
    if (it == children_.constEnd()) {
        return {};
    }
    return it.value();
}

}  // namespace tarvex
