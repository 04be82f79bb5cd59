#include "engine/TreeOperations.h"

#include <QHash>
#include <QSet>

#include <unordered_set>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

TarvexError CycleError(const QString& name) {
    return TarvexError(str::TreeCycle, {name});
}

// The members of a collection grouped by the exact name of their parent, each group in
// collection order. Built once per call so that walks over children cost no full scans.
class ChildIndex {
public:
    explicit ChildIndex(const clsEntities& members) : children_(ChildrenByParentName(members)) {}

    const std::vector<const clsEntity*>& Of(const QString& parentName) const {
        static const std::vector<const clsEntity*> none;
        const auto it = children_.constFind(parentName);
        return it == children_.constEnd() ? none : it.value();
    }

private:
    QHash<QString, std::vector<const clsEntity*>> children_;
};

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
// flagged child in turn its own descendants. Walked with an explicit stack so that deep trees
// cannot exhaust the call stack. Descending again into a name that is being expanded would
// repeat the same walk for ever, so that is reported as a cycle.
void CollectDescendants(const clsEntity& parent, const ChildIndex& index, clsEntities& result) {
    struct Frame {
        const std::vector<const clsEntity*>* children;
        size_t next;
        QString name;
    };
    QSet<QString> expanding{parent.EntityName()};
    std::vector<Frame> stack;
    const auto expand = [&](const QString& name) {
        const auto& direct = index.Of(name);
        for (const clsEntity* c : direct) {
            AppendUnlessPresent(result, *c);
        }
        stack.push_back({&direct, 0, name});
    };
    expand(parent.EntityName());
    while (!stack.empty()) {
        Frame& top = stack.back();
        while (top.next < top.children->size() && !(*top.children)[top.next]->HasChildren()) {
            ++top.next;
        }
        if (top.next == top.children->size()) {
            expanding.remove(top.name);
            stack.pop_back();
            continue;
        }
        const clsEntity* child = (*top.children)[top.next++];
        if (expanding.contains(child->EntityName())) {
            throw CycleError(child->EntityName());
        }
        expanding.insert(child->EntityName());
        expand(child->EntityName());
    }
}

// Sizes of groups as CalcTotalSizes computes them, each member group of the tree computed once
// per call: within one call a group's size depends only on the sizes of non-groups and on flags,
// which the call never writes. Walked with an explicit stack, children before their group.
class GroupSizer {
public:
    explicit GroupSizer(clsEntities& tree) : tree_(tree), index_(tree) {}

    void Compute(const clsEntity& group) {
        Start(group);
        while (!stack_.empty()) {
            Frame& top = stack_.back();
            const auto& children = index_.Of(top.group->EntityName());
            while (top.next < children.size() && !NeedsComputing(*children[top.next])) {
                ++top.next;
            }
            if (top.next < children.size()) {
                Start(*children[top.next++]);
                continue;
            }
            double total = 0.0;
            for (const clsEntity* c : children) {
                total += c->EntitySize();
            }
            Finish(top, total);
        }
    }

private:
    struct Frame {
        const clsEntity* group;
        clsEntity* target;
        size_t next;
    };

    bool NeedsComputing(const clsEntity& c) const { return c.IsGroup() && !done_.contains(&c); }

    void Start(const clsEntity& group) {
        if (inProgress_.contains(group.EntityName())) {
            throw CycleError(group.EntityName());
        }
        clsEntity* target = tree_.Item(group.EntityName()).get();
        target->SetEntitySize(0.0);
        Frame frame{&group, target, 0};
        if (!group.HasChildren()) {
            Finish(frame, 0.0, false);
            return;
        }
        inProgress_.insert(group.EntityName());
        stack_.push_back(frame);
    }

    void Finish(const Frame& frame, double total, bool onStack = true) {
        frame.target->SetEntitySize(total);
        // A group handed in from outside the tree may carry another flag than the tree's
        // member, so only the tree's own members count as done.
        if (frame.target == frame.group) {
            done_.insert(frame.target);
        }
        if (onStack) {
            inProgress_.remove(frame.group->EntityName());
            stack_.pop_back();
        }
    }

    clsEntities& tree_;
    ChildIndex index_;
    QSet<const clsEntity*> done_;
    QSet<QString> inProgress_;
    std::vector<Frame> stack_;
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
    CollectDescendants(ParentEnt, ChildIndex(HomeEnts), result);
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

EntChildrenIndex ChildrenByParentName(const clsEntities& Ents) {
    EntChildrenIndex index;
    for (const EntityPtr& e : Ents) {
        if (e->ParEnt()) {
            index[e->ParEnt()->EntityName()].push_back(e.get());
        }
    }
    return index;
}

}  // namespace tarvex
