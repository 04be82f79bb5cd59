#include "engine/CandidateRelations.h"

#include <QHash>

#include <unordered_map>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

using NameMap = QHash<QString, const clsEntity*>;

// The first member of each exact name.
NameMap MembersByName(const clsEntities& Ents) {
    NameMap byName;
    for (const EntityPtr& e : Ents) {
        if (!byName.contains(e->EntityName())) {
            byName.insert(e->EntityName(), e.get());
        }
    }
    return byName;
}

// The member whose children e counts among: the one named like e's parent.
const clsEntity* NameParent(const clsEntity& e, const NameMap& byName) {
    return e.ParEnt() ? byName.value(e.ParEnt()->EntityName(), nullptr) : nullptr;
}

// Walks up from every member while `keep` holds, one step at a time with `up` (null ends the
// walk), and refuses the first walk that comes back to an entity it has passed.
template <typename Keep, typename Up>
void RefuseReturningWalks(const clsEntities& Ents, Keep keep, Up up) {
    enum class State { Walking, Done };
    std::unordered_map<const clsEntity*, State> state;
    std::vector<const clsEntity*> path;
    for (const EntityPtr& e : Ents) {
        path.clear();
        for (const clsEntity* at = e.get(); at != nullptr && keep(*at); at = up(*at)) {
            const auto it = state.find(at);
            if (it != state.end()) {
                if (it->second == State::Walking) {
                    throw TarvexError(str::TreeCycle, {at->EntityName()});
                }
                break;
            }
            state.emplace(at, State::Walking);
            path.push_back(at);
        }
        for (const clsEntity* p : path) {
            state[p] = State::Done;
        }
    }
}

// Parent links that return to an entity already walked never reach the top.
void RefuseParentCycles(const clsEntities& Ents) {
    RefuseReturningWalks(
        Ents, [](const clsEntity&) { return true; },
        [](const clsEntity& e) { return e.ParEnt().get(); });
}

// A descent through flagged children comes back to where it began exactly when the members
// named by successive parents form a ring of flagged entities.
void RefuseFlaggedCycles(const clsEntities& Ents, const NameMap& byName) {
    RefuseReturningWalks(
        Ents, [](const clsEntity& e) { return e.HasChildren(); },
        [&byName](const clsEntity& e) { return NameParent(e, byName); });
}

}  // namespace

void CandidateRelations::RefuseCycles(const clsEntities& Ents) {
    RefuseParentCycles(Ents);
    RefuseFlaggedCycles(Ents, MembersByName(Ents));
}

CandidateRelations::CandidateRelations(const clsEntities& Ents,
                                       const std::vector<EntityPtr>& candidates) {
    const NameMap byName = MembersByName(Ents);

    QHash<QString, int> position;
    for (size_t i = 0; i < candidates.size(); ++i) {
        position.insert(candidates[i]->EntityName(), static_cast<int>(i));
    }
    ownersBefore_.resize(candidates.size());
    ancestors_.resize(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        const int k = static_cast<int>(i);
        // The candidates whose descendants include k: its parent's namesake, and above that
        // as long as the member passed on the way is flagged.
        for (const clsEntity* owner = NameParent(*candidates[i], byName); owner != nullptr;
             owner = owner->HasChildren() ? NameParent(*owner, byName) : nullptr) {
            const int j = position.value(owner->EntityName(), -1);
            if (j >= 0 && j < k) {
                ownersBefore_[i].push_back(j);
            }
        }
        // The ancestors are those of the tree's member of that name, along the parent links.
        const clsEntity* member = byName.value(candidates[i]->EntityName(), nullptr);
        for (const clsEntity* up = member ? member->ParEnt().get() : nullptr; up != nullptr;
             up = up->ParEnt().get()) {
            const int above = position.value(up->EntityName(), -1);
            if (above >= 0 && above != k) {
                ancestors_[i].push_back(above);
            }
        }
        if (!ownersBefore_[i].empty() || !ancestors_[i].empty()) {
            unrelated_ = false;
        }
    }
}

}  // namespace tarvex
