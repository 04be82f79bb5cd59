/*
 * Decides whether an entity is listed by its own name or by what lies below it, and gives the
 * resulting names. FormOf makes that choice from the set of complete groups or, without one, from
 * the index alone; ForEachLine applies it to the entity and then to each member it reaches, and
 * Lines collects what comes out. OutermostUnsorted stands apart: it works on parent links and
 * needs no index.
 */
#include "report/ListForms.h"

#include <utility>

namespace tarvex {

ListForms::ListForms(const clsEntities& tree) : index_(tree) {}

ListForms::ListForms(const clsEntities& tree, QSet<QString> completeGroups) : ListForms(tree) {
    completeGroups_ = std::move(completeGroups);
}

std::vector<const clsEntity*> ListForms::ChildrenOf(const clsEntity& e) const {
    std::vector<const clsEntity*> children;
    for (int c : index_.ChildrenOf(e.EntityName())) {
        children.push_back(&index_.Member(c));
    }
    return children;
}

ListForms::Form ListForms::FormOf(const clsEntity& e) const {
    if (!e.IsGroup()) {
        return Form::Whole;
    }
    // A set that is present decides alone, even when it is empty: a group without members that is
    // missing from it is still Contents.
    if (completeGroups_) {
        return completeGroups_->contains(e.EntityName()) ? Form::Whole : Form::Contents;
    }
    return index_.ChildrenOf(e.EntityName()).empty() ? Form::Whole : Form::Contents;
}

QStringList ListForms::Lines(const clsEntity& e) const {
    QStringList lines;
    ForEachLine(e, [&lines](const QString& name) { lines << name; });
    return lines;
}

void ListForms::ForEachLine(const clsEntity& e,
                            const std::function<void(const QString&)>& line) const {
    if (FormOf(e) == Form::Whole) {
        line(e.EntityName());
        return;
    }
    // A group in Contents form gives no line itself and is entered. If it holds one file and a
    // Whole group of ten files, two lines come out.
    index_.Walk(e.EntityName(), [&](int member, int) {
        const clsEntity& child = index_.Member(member);
        if (FormOf(child) == Form::Whole) {
            line(child.EntityName());
            return TreeIndex::Step::Over;
        }
        return TreeIndex::Step::Into;
    });
}

// Only the names of the entities above others matter, so the set holds those among the unsorted
// (the folders of a tree) rather than every unsorted name, which may be a million. Each entity
// above is walked once: those above it were walked with it.
std::vector<EntityPtr> ListForms::OutermostUnsorted(const clsEntities& unsorted) {
    QSet<const clsEntity*> walked;
    QSet<QString> above;
    for (const EntityPtr& e : unsorted) {
        for (const clsEntity* p = e->ParEnt().get(); p != nullptr && !walked.contains(p);
             p = p->ParEnt().get()) {
            walked.insert(p);
            above.insert(p->EntityName());
        }
    }
    walked.clear();
    QSet<QString> names;
    for (const EntityPtr& e : unsorted) {
        if (above.contains(e->EntityName())) {
            names.insert(e->EntityName());
        }
    }
    above.clear();
    std::vector<EntityPtr> outermost;
    outermost.reserve(static_cast<size_t>(unsorted.Count()));
    for (const EntityPtr& e : unsorted) {
        bool below = false;
        // Goes up past parents that are not unsorted themselves: with /a and /a/b/f unsorted but
        // /a/b not, f is dropped on reaching /a.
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
