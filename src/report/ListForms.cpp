#include "report/ListForms.h"

#include "engine/TreeOperations.h"

namespace tarvex {

ListForms::ListForms(const clsEntities& tree) : children_(ChildrenByParentName(tree)) {}

ListForms::ListForms(const clsEntities& tree, QSet<QString> completeGroups) : ListForms(tree) {
    completeGroups_ = std::move(completeGroups);
}

const std::vector<const clsEntity*>& ListForms::ChildrenOf(const clsEntity& e) const {
    static const std::vector<const clsEntity*> none;
    const auto it = children_.constFind(e.EntityName());
    return it == children_.constEnd() ? none : it.value();
}

ListForms::Form ListForms::FormOf(const clsEntity& e) const {
    if (!e.IsGroup()) {
        return Form::Whole;
    }
    if (completeGroups_) {
        return completeGroups_->contains(e.EntityName()) ? Form::Whole : Form::Contents;
    }
    return ChildrenOf(e).empty() ? Form::Whole : Form::Contents;
}

QStringList ListForms::Lines(const clsEntity& e) const {
    if (FormOf(e) == Form::Whole) {
        return {e.EntityName()};
    }
    // Depth first with a stack of its own: scanned trees can be deeper than the call stack.
    struct Frame {
        const std::vector<const clsEntity*>* children;
        size_t next;
    };
    QStringList lines;
    std::vector<Frame> stack{{&ChildrenOf(e), 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.children->size()) {
            stack.pop_back();
            continue;
        }
        const clsEntity& child = *(*top.children)[top.next++];
        if (FormOf(child) == Form::Whole) {
            lines << child.EntityName();
        } else {
            stack.push_back({&ChildrenOf(child), 0});
        }
    }
    return lines;
}

std::vector<EntityPtr> ListForms::OutermostUnsorted(const clsEntities& unsorted) {
    QSet<QString> names;
    for (const EntityPtr& e : unsorted) {
        names.insert(e->EntityName());
    }
    std::vector<EntityPtr> outermost;
    for (const EntityPtr& e : unsorted) {
        bool below = false;
        for (EntityPtr p = e->ParEnt(); p && !below; p = p->ParEnt()) {
            below = names.contains(p->EntityName());
        }
        if (!below) {
            outermost.push_back(e);
        }
    }
    return outermost;
}

}  // namespace tarvex
