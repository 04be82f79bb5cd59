/*
 * Grows a tree one entity at a time below the root that the constructor adds. Parents are looked
 * up by name among the entities already there, so calls have to go from the top down.
 */
#include "support/TreeBuilder.h"

namespace tarvex::test {

TreeBuilder::TreeBuilder(const QString& rootName, KeyRule rule) : rootName_(rootName), tree_(rule) {
    tree_.Add(kRootType, false, nullptr, rootName, 0.0, rootName);
}

TreeBuilder& TreeBuilder::Element(const QString& name, double size, const QString& parent) {
    EntityPtr p = ParentOf(parent);
    tree_.Add(kElementType, false, p, name, size, name);
    p->SetHasChildren(true);
    return *this;
}

TreeBuilder& TreeBuilder::Group(const QString& name, const QString& parent, double size) {
    EntityPtr p = ParentOf(parent);
    tree_.Add(kGroupType, false, p, name, size, name);
    p->SetHasChildren(true);
    return *this;
}

TreeBuilder& TreeBuilder::Chain(int depth, const QString& parent) {
    QString above = parent;
    for (int i = 0; i < depth; ++i) {
        const QString name = QStringLiteral("g%1").arg(i);
        Group(name, above);
        // Chain(3, "Docs") puts g0 in Docs, g1 in g0 and g2 in g1. Numbering restarts with each
        // call, so a second chain in one tree repeats the names.
        above = name;
    }
    return *this;
}

TreeBuilder& TreeBuilder::Entity(int16_t type, const QString& name, double size,
                                 const QString& parent, bool hasChildren) {
    // A parent of "-" gives no parent at all, while an empty one means the root. The parent's
    // HasChildren is left as it was.
    tree_.Add(type, hasChildren, parent == QStringLiteral("-") ? nullptr : ParentOf(parent), name,
              size, name);
    return *this;
}

EntityPtr TreeBuilder::ParentOf(const QString& parent) const {
    return tree_.Item(parent.isEmpty() ? rootName_ : parent);
}

}  // namespace tarvex::test
