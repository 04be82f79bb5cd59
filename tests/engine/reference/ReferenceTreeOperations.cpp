/*
 * Answers questions about the entity tree (ancestors, descendants, sums, merged sets) by plain
 * scans that match entities by name. Walks down need the HasChildren flag below the first level,
 * while walks up follow the ParEnt pointers; both throw TreeCycle instead of running on. MixEnts
 * with ParCh calls AllEntChildren, which itself calls MixEnts only without ParCh, so the two do
 * not recurse into each other endlessly.
 */
#include "reference/ReferenceTreeOperations.h"

#include <unordered_set>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex::reference {

namespace {

// A recursion deeper than the collection has members repeats itself: the tree has a cycle.
void GuardDepth(int depth, const clsEntities& home, const clsEntity& at) {
    // With three members, depths 0 to 4 pass and depth 5 throws.
    if (depth > home.Count() + 1) {
        throw TarvexError(str::TreeCycle, {at.EntityName()});
    }
}

clsEntities AllEntChildrenAt(const clsEntity& ParentEnt, const clsEntities& HomeEnts, int depth) {
    GuardDepth(depth, HomeEnts, ParentEnt);
    clsEntities direct;
    for (const EntityPtr& e : HomeEnts) {
        if (e->ParEnt() && e->ParEnt()->EntityName() == ParentEnt.EntityName()) {
            direct.AddEnt(*e);
        }
    }
    clsEntities result = MixEnts(direct, clsEntities(), false, HomeEnts);
    for (const EntityPtr& c : direct) {
        // A child without the flag is not descended into, even if other members name it as their
        // parent.
        if (c->HasChildren()) {
            result = MixEnts(result, AllEntChildrenAt(*c, HomeEnts, depth + 1), false, HomeEnts);
        }
    }
    // Direct children come first, deeper ones after them: for A holding x, followed by B, the
    // result is A, B, x.
    return MixEnts(direct, result, false, HomeEnts);
}

void CalcTotalSizesAt(clsEntities& ChEnts, clsEntities& Ents, int depth) {
    for (const EntityPtr& g : ChEnts) {
        if (g->EntityType() != kGroupType) {
            continue;
        }
        GuardDepth(depth, Ents, *g);
        // Sizes are written to the member of that name in Ents. A group without the flag keeps
        // this zero.
        Ents.Item(g->EntityName())->SetEntitySize(0.0);
        if (!g->HasChildren()) {
            continue;
        }
        // Nested groups must have their totals before the sum below reads them.
        if (IsGroupsInCln(EntChildren(*g, Ents))) {
            clsEntities children = EntChildren(*g, Ents);
            CalcTotalSizesAt(children, Ents, depth + 1);
        }
        Ents.Item(g->EntityName())->SetEntitySize(EntChildren(*g, Ents).TotalSize());
    }
}

}  // namespace

// With TGIA only elements count. A group of size 5 holding one element of size 5 gives 5 instead
// of 10.
double EntsSize(const clsEntities& WorkEnts, bool TGIA) {
    double sum = 0.0;
    for (const EntityPtr& e : WorkEnts) {
        if (!TGIA) {
            sum += e->EntitySize();
        } else if (e->EntityType() == kElementType) {
            sum += e->EntitySize();
        }
    }
    return sum;
}

// Takes over Ents1 unchecked, then appends from Ents2 what is not yet there by name. With ParCh,
// relatives of anything already in the result are skipped too, including entities just added from
// Ents2, so the order of Ents2 decides which relative stays.
clsEntities MixEnts(const clsEntities& Ents1, const clsEntities& Ents2, bool ParCh,
                    const clsEntities& Ents) {
    clsEntities result;
    for (const EntityPtr& e : Ents1) {
        result.AddEnt(*e);
    }
    for (const EntityPtr& x : Ents2) {
        const bool present = IsEntInEnts(*x, result);
        bool related = false;
        if (ParCh && !present) {
            for (const EntityPtr& y : result) {
                if (IsEntInEnts(*x, AllEntChildren(*y, Ents)) ||
                    IsEntInEnts(*x, AllEntParents(*y, Ents))) {
                    related = true;
                }
            }
        }
        if (!present && !related) {
            result.AddEnt(*x);
        }
    }
    return result;
}

bool IsEntInEnts(const clsEntity& WorkEnt, const clsEntities& WorkEnts) {
    bool found = false;
    for (const EntityPtr& e : WorkEnts) {
        if (e->EntityName() == WorkEnt.EntityName()) {
            found = true;
        }
    }
    return found;
}

// Starts from the member of HomeEnts with this name, not from ChildEnt itself, and returns the
// nearest parent first.
clsEntities AllEntParents(const clsEntity& ChildEnt, const clsEntities& HomeEnts) {
    EntityPtr m;
    for (const EntityPtr& e : HomeEnts) {
        if (!m && e->EntityName() == ChildEnt.EntityName()) {
            m = e;
        }
    }
    if (!m) {
        throw TarvexError(str::MissingKey, {ChildEnt.EntityName()});
    }
    clsEntities result;
    std::unordered_set<const clsEntity*> walked{m.get()};
    EntityPtr at = m;
    while (at->ParEnt()) {
        if (!walked.insert(at->ParEnt().get()).second) {
            throw TarvexError(str::TreeCycle, {at->EntityName()});
        }
        at = result.AddEnt(*at->ParEnt());
    }
    return result;
}

clsEntities AllEntChildren(const clsEntity& ParentEnt, const clsEntities& HomeEnts) {
    return AllEntChildrenAt(ParentEnt, HomeEnts, 0);
}

clsEntities EntChildren(const clsEntity& ParentEnt, const clsEntities& Ents) {
    clsEntities result;
    for (const EntityPtr& e : Ents) {
        if (e->ParEnt() && e->ParEnt()->EntityName() == ParentEnt.EntityName()) {
            result.AddEnt(*e);
        }
    }
    return result;
}

bool IsGroupsInCln(const clsEntities& ChEnts) {
    bool found = false;
    for (const EntityPtr& e : ChEnts) {
        if (e->EntityType() == kGroupType) {
            found = true;
        }
    }
    return found;
}

clsEntities& CalcTotalSizes(clsEntities& ChEnts, clsEntities& Ents) {
    CalcTotalSizesAt(ChEnts, Ents, 0);
    return ChEnts;
}

}  // namespace tarvex::reference
