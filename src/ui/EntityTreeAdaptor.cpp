#include "ui/EntityTreeAdaptor.h"

#include "model/TreeIndex.h"
#include "settings/NumberText.h"
#include "ui/ImageList.h"

namespace tarvex {

QString EntityTreeAdaptor::ImageKey(int16_t entityType) {
    switch (entityType) {
        case kRootType:
            return ImageList::kRoot;
        case kElementType:
            return ImageList::kElement;
        case kGroupType:
            return ImageList::kGroup;
        default:
            return {};
    }
}

QString EntityTreeAdaptor::NodeText(const clsEntity& e, const Labels& labels) {
    QString prefix;
    if (e.IsElement()) {
        prefix = labels.element;
    } else if (e.IsGroup()) {
        prefix = labels.group;
    }
    return prefix + QStringLiteral(" \"") + e.EntityName() + QStringLiteral("\" (") +
           NumberText::Format(e.EntitySize()) + u')';
}

// Depth first, each parent's children in collection order, as a recursive fill would add them.
// Every entity has one parent name, so no node is reached twice and a chain of parents that
// loops never meets the root. A node was found among the children of its parent's exact name,
// so that name is its parent's key.
std::vector<EntityTreeAdaptor::Node> EntityTreeAdaptor::Nodes(const clsEntities& Ents,
                                                              const Labels& labels) {
    const TreeIndex index(Ents);
    std::vector<Node> nodes;
    nodes.reserve(static_cast<size_t>(Ents.Count()) + 1);
    double total = 0.0;
    for (int child : index.ChildrenOf(labels.root)) {
        total += index.Member(child).EntitySize();
    }
    nodes.push_back({labels.root, QString(), labels.root, ImageList::kRoot, false, total});
    index.Walk(labels.root, [&](int member, int) {
        const clsEntity& e = index.Member(member);
        nodes.push_back({e.EntityName(), e.ParEnt()->EntityName(), NodeText(e, labels),
                         ImageKey(e.EntityType()), e.IsElement(), e.EntitySize()});
        return e.HasChildren() ? TreeIndex::Step::Into : TreeIndex::Step::Over;
    });
    return nodes;
}

}  // namespace tarvex
