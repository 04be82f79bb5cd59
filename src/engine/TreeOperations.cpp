#include "engine/TreeOperations.h"

#include <QSet>

#include <unordered_set>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "model/TreeIndex.h"

namespace tarvex {

namespace {

TarvexError CycleError(const QString& name) {
    return TarvexError(str::TreeCycle, {name});
}

// Whether a member of a returned collection bears exactly that name. Such members are keyed by
// their names, so the key lookup finds any member of that name.
bool HoldsName(const clsEntities& result, const QString& name) {
    const EntityPtr same = result.Find(name);
    return same && same->EntityName() == name;
}

void AppendUnlessPresent(clsEntities& result, const clsEntity& e) {
    if (!HoldsName(result, e.EntityName())) {
        result.AddEnt(e);
    }
}

// Whether x lies below or above a member of the result in the tree Ents.
bool IsRelated(const clsEntity& x, const clsEntities& result, const clsEntities& Ents) {
    for (const EntityPtr& y : result) {
        if (IsEntInEnts(x, AllEntChildren(*y, Ents)) || IsEntInEnts(x, AllEntParents(*y, Ents))) {
            return true;
        }
    }
    return false;
}

// The descendants in the order of the recursive definition: the direct children, then for each
// flagged child in turn its own descendants. The flagged members come in preorder, each bringing
// its whole family. Descending again into a name that is being expanded would repeat the same
// walk for ever, so that is reported as a cycle.
void CollectDescendants(const clsEntity& parent, const TreeIndex& index, clsEntities& result) {
    const auto appendFamily = [&](const QString& name) {
        for (int c : index.ChildrenOf(name)) {
            AppendUnlessPresent(result, index.Member(c));
        }
    };
    appendFamily(parent.EntityName());
    QSet<QString> expanding{parent.EntityName()};
    index.Walk(
        parent.EntityName(),
        [&](int member, int) {
            const clsEntity& child = index.Member(member);
            if (!child.HasChildren()) {
                return TreeIndex::Step::Over;
            }
            if (expanding.contains(child.EntityName())) {
                throw CycleError(child.EntityName());
            }
            expanding.insert(child.EntityName());
            appendFamily(child.EntityName());
            return TreeIndex::Step::Into;
        },
        [&](int member, int) { expanding.remove(index.Member(member).EntityName()); });
}

// Sizes of groups as CalcTotalSizes computes them, each member group of the tree computed once
// per call: within one call a group's size depends only on the sizes of non-groups and on flags,
// which the call never writes. The walk goes into the groups still to be computed, and a group
// is finished when the walk leaves it, its children done before it.
class GroupSizer {
public:
    explicit GroupSizer(clsEntities& tree) : tree_(tree), index_(tree) {}

    void Compute(const clsEntity& group) {
        if (!Start(group)) {
            return;
        }
        index_.Walk(
            group.EntityName(),
            [this](int member, int) {
                const clsEntity& child = index_.Member(member);
                return NeedsComputing(child) && Start(child) ? TreeIndex::Step::Into
                                                             : TreeIndex::Step::Over;
            },
            [this](int member, int) { Finish(index_.Member(member)); });
        Finish(group);
    }

private:
    bool NeedsComputing(const clsEntity& c) const { return c.IsGroup() && !done_.contains(&c); }

    // Sets the group's size to 0; true when its children are to be added up, false when it is
    // done as it is.
    bool Start(const clsEntity& group) {
        if (inProgress_.contains(group.EntityName())) {
            throw CycleError(group.EntityName());
        }
        clsEntity* target = tree_.Item(group.EntityName()).get();
        target->SetEntitySize(0.0);
        if (!group.HasChildren()) {
            MarkDone(group, target);
            return false;
        }
        inProgress_.insert(group.EntityName());
        targets_.push_back(target);
        return true;
    }

    void Finish(const clsEntity& group) {
        double total = 0.0;
        for (int c : index_.ChildrenOf(group.EntityName())) {
            total += index_.Member(c).EntitySize();
        }
        clsEntity* target = targets_.back();
        targets_.pop_back();
        target->SetEntitySize(total);
        MarkDone(group, target);
        inProgress_.remove(group.EntityName());
    }

    // A group handed in from outside the tree may carry another flag than the tree's member, so
    // only the tree's own members count as done.
    void MarkDone(const clsEntity& group, clsEntity* target) {
        if (target == &group) {
            done_.insert(target);
        }
    }

    clsEntities& tree_;
    TreeIndex index_;
    QSet<const clsEntity*> done_;
    QSet<QString> inProgress_;
    std::vector<clsEntity*> targets_;  // of the groups being computed, innermost last
};

}  // namespace

double EntsSize(const clsEntities& WorkEnts, bool TGIA) {
    double total = 0.0;
    for (const EntityPtr& e : WorkEnts) {
        if (!TGIA || e->IsElement()) {
            total += e->EntitySize();
        }
    }
    return total;
}

clsEntities MixEnts(const clsEntities& Ents1, const clsEntities& Ents2, bool ParCh,
                    const clsEntities& Ents) {
    clsEntities result(Ents1.Rule());
    for (const EntityPtr& e : Ents1) {
        result.AddEnt(*e);
    }
    for (const EntityPtr& x : Ents2) {
        if (!HoldsName(result, x->EntityName()) && !(ParCh && IsRelated(*x, result, Ents))) {
            result.AddEnt(*x);
        }
    }
    return result;
}

clsEntities MixEnts(const clsEntities& Ents1, const clsEntities& Ents2) {
    clsEntities result(Ents1.Rule());
    for (const EntityPtr& e : Ents1) {
        result.AddEnt(*e);
    }
    for (const EntityPtr& x : Ents2) {
        AppendUnlessPresent(result, *x);
    }
    return result;
}

bool IsEntInEnts(const clsEntity& WorkEnt, const clsEntities& WorkEnts) {
    for (const EntityPtr& e : WorkEnts) {
        if (e->EntityName() == WorkEnt.EntityName()) {
            return true;
        }
    }
    return false;
}

clsEntities AllEntParents(const clsEntity& ChildEnt, const clsEntities& HomeEnts) {
    const clsEntity* found = nullptr;
    for (const EntityPtr& e : HomeEnts) {
        if (e->EntityName() == ChildEnt.EntityName()) {
            found = e.get();
            break;
        }
    }
    if (found == nullptr) {
        throw TarvexError(str::MissingKey, {ChildEnt.EntityName()});
    }
    clsEntities result;
    std::unordered_set<const clsEntity*> seen{found};
    for (EntityPtr p = found->ParEnt(); p; p = p->ParEnt()) {
        if (!seen.insert(p.get()).second) {
            throw CycleError(p->EntityName());
        }
        result.AddEnt(*p);
    }
    return result;
}

clsEntities AllEntChildren(const clsEntity& ParentEnt, const clsEntities& HomeEnts) {
    clsEntities result;
    CollectDescendants(ParentEnt, TreeIndex(HomeEnts), result);
    return result;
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
    for (const EntityPtr& e : ChEnts) {
        if (e->IsGroup()) {
            return true;
        }
    }
    return false;
}

clsEntities& CalcTotalSizes(clsEntities& ChEnts, clsEntities& Ents) {
    GroupSizer sizer(Ents);
    for (const EntityPtr& g : ChEnts) {
        if (g->IsGroup()) {
            sizer.Compute(*g);
        }
    }
    return ChEnts;
}

}  // namespace tarvex
