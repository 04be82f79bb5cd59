#include "engine/TreeOperations.h"

#include <QHash>
#include <QSet>

#include <vector>

#include "model/TarvexError.h"
#include "settings/StringNumbers.h"

namespace tarvex {

namespace {

// Deeper than any real tree; only a parent chain that runs into itself gets there.
constexpr int kMaxDepth = 5000;

TarvexError CycleError() {
    return TarvexError(str::RunFailed, {QStringLiteral("the tree contains a cycle")});
}

// The members of a collection grouped by the exact name of their parent, each group in
// collection order. Built once per call so that walks over children cost no full scans.
class ChildIndex {
public:
    explicit ChildIndex(const clsEntities& members) {
        for (const EntityPtr& m : members) {
            if (m->ParEnt()) {
                children_[m->ParEnt()->EntityName()].push_back(m.get());
            }
        }
    }

    const std::vector<const clsEntity*>& Of(const QString& parentName) const {
        static const std::vector<const clsEntity*> none;
        const auto it = children_.constFind(parentName);
        return it == children_.constEnd() ? none : it.value();
    }

private:
    QHash<QString, std::vector<const clsEntity*>> children_;
};

// Appends a copy unless a member of that exact name is already there. Result members are keyed
// by their names, so the key lookup finds any member of that name.
void AppendUnlessPresent(clsEntities& result, const clsEntity& e) {
    const EntityPtr same = result.Find(e.EntityName());
    if (same && same->EntityName() == e.EntityName()) {
        return;
    }
    result.AddEnt(e);
}

void CollectDescendants(const clsEntity& parent, const ChildIndex& index, clsEntities& result,
                        int depth) {
    if (depth > kMaxDepth) {
        throw CycleError();
    }
    const auto& direct = index.Of(parent.EntityName());
    for (const clsEntity* c : direct) {
        AppendUnlessPresent(result, *c);
    }
    for (const clsEntity* c : direct) {
        if (c->HasChildren()) {
            CollectDescendants(*c, index, result, depth + 1);
        }
    }
}

// Sizes of groups as CalcTotalSizes computes them, each group computed once per call: within
// one call a group's size depends only on element sizes and flags, which the call never writes.
class GroupSizer {
public:
    explicit GroupSizer(clsEntities& tree) : tree_(tree), index_(tree) {}

    void Compute(const clsEntity& group, int depth = 0) {
        if (depth > kMaxDepth) {
            throw CycleError();
        }
        const EntityPtr& target = tree_.Item(group.EntityName());
        target->SetEntitySize(0.0);
        if (!group.HasChildren()) {
            return;
        }
        const auto& children = index_.Of(group.EntityName());
        for (const clsEntity* c : children) {
            if (c->IsGroup() && !done_.contains(c)) {
                Compute(*c, depth + 1);
            }
        }
        double total = 0.0;
        for (const clsEntity* c : children) {
            total += c->EntitySize();
        }
        target->SetEntitySize(total);
        done_.insert(target.get());
    }

private:
    clsEntities& tree_;
    ChildIndex index_;
    QSet<const clsEntity*> done_;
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
    clsEntities result;
    for (const EntityPtr& e : Ents1) {
        result.AddEnt(*e);
    }
    for (const EntityPtr& x : Ents2) {
        const EntityPtr same = result.Find(x->EntityName());
        if (same && same->EntityName() == x->EntityName()) {
            continue;
        }
        bool related = false;
        if (ParCh) {
            for (const EntityPtr& y : result) {
                if (IsEntInEnts(*x, AllEntChildren(*y, Ents)) ||
                    IsEntInEnts(*x, AllEntParents(*y, Ents))) {
                    related = true;
                    break;
                }
            }
        }
        if (!related) {
            result.AddEnt(*x);
        }
    }
    return result;
}

clsEntities MixEnts(const clsEntities& Ents1, const clsEntities& Ents2) {
    clsEntities result;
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
    for (EntityPtr p = found->ParEnt(); p; p = p->ParEnt()) {
        if (result.Count() > kMaxDepth) {
            throw CycleError();
        }
        result.AddEnt(*p);
    }
    return result;
}

clsEntities AllEntChildren(const clsEntity& ParentEnt, const clsEntities& HomeEnts) {
    clsEntities result;
    CollectDescendants(ParentEnt, ChildIndex(HomeEnts), result, 0);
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
