/*
 * Indexes the members of a tree once, in the constructor, so that later walks can go from a member
 * to its parent by position. The order of the steps matters: the addresses are sorted first,
 * because filling the parent indices already searches them through IndexOf. The names are then
 * tested for uniqueness, and that result decides whether lookups by name can be answered from the
 * addresses alone or need the table that NamedLike builds on first need.
 */
#include "engine/TreeMembers.h"

#include <algorithm>
#include <functional>

namespace tarvex {

TreeMembers::TreeMembers(const clsEntities& Ents, ProgressGate& gate) : ents_(Ents), gate_(gate) {
    const auto n = static_cast<size_t>(Ents.Count());
    byAddress_.reserve(n);
    // A tree keyed by its names has no name twice, which spares making and hashing every name.
    const bool keyedByNames = Ents.KeyedByNames();
    std::vector<std::pair<size_t, int>> hashes;
    // Left empty for a tree keyed by names, so the loop over hashes below does nothing and unique_
    // stays true.
    hashes.reserve(keyedByNames ? 0 : n);
    int index = 0;
    for (const EntityPtr& e : Ents) {
        gate.Tick();
        byAddress_.push_back(index);
        if (!keyedByNames) {
            hashes.emplace_back(qHash(e->EntityName()), index);
        }
        ++index;
    }
    const auto ticking = [&gate](const auto& a, const auto& b) {
        gate.Tick();
        return a < b;
    };
    // std::less gives a total order even for pointers to unrelated objects, which the built-in <
    // does not promise.
    const std::less<const clsEntity*> before;
    std::sort(byAddress_.begin(), byAddress_.end(), [&](int a, int b) {
        gate.Tick();
        return before(At(a), At(b));
    });
    parentIndex_.reserve(n);
    for (const EntityPtr& e : Ents) {
        gate.Tick();
        const clsEntity* up = e->ParEnt().get();
        const int i = up != nullptr ? IndexOf(up) : kNoParent;
        // IndexOf answers -1 for a stranger, the same value as kNoParent, so the two cases are
        // told apart here.
        parentIndex_.push_back(up != nullptr && i < 0 ? kOutside : i);
    }
    std::sort(hashes.begin(), hashes.end(), ticking);
    for (size_t i = 1; i < hashes.size() && unique_; ++i) {
        // Equal hashes are compared by name: the same name twice, or a collision.
        for (size_t j = i; j-- > 0 && hashes[j].first == hashes[i].first;) {
            if (At(hashes[j].second)->EntityName() == At(hashes[i].second)->EntityName()) {
                unique_ = false;
                break;
            }
        }
    }
}

int TreeMembers::IndexOf(const clsEntity* e) const {
    const std::less<const clsEntity*> before;
    const auto it =
        std::lower_bound(byAddress_.begin(), byAddress_.end(), e,
                         [&](int entry, const clsEntity* key) { return before(At(entry), key); });
    // The search yields the first address not below e, which may belong to another member.
    return it != byAddress_.end() && At(*it) == e ? *it : -1;
}

int TreeMembers::NameParentIndex(int index) const {
    const int up = ParentIndex(index);
    if (unique_ && up != kOutside) {
        return up;
    }
    const clsEntity* named = NameParent(Member(index));
    return named != nullptr ? IndexOf(named) : -1;
}

const clsEntity* TreeMembers::NamedLike(const clsEntity& e) const {
    if (unique_ && IndexOf(&e) >= 0) {
        return &e;
    }
    if (!byName_) {
        byName_.emplace();
        byName_->reserve(ents_.Count());
        for (const EntityPtr& m : ents_) {
            gate_.Tick();
            // insert would replace an earlier entry, and the first bearer of a name must win.
            if (!byName_->contains(m->EntityName())) {
                byName_->insert(m->EntityName(), m.get());
            }
        }
    }
    return byName_->value(e.EntityName(), nullptr);
}

}  // namespace tarvex
