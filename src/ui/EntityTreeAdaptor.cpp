#include "ui/EntityTreeAdaptor.h"

#include <QHash>

#include "engine/TreeOperations.h"
#include "settings/NumberText.h"
#include "ui/ImageList.h"

namespace tarvex {

namespace {

using Children = std::vector<const clsEntity*>;

}  // namespace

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

// Depth first, each parent's children in collection order, as a recursive fill would add them;
// an explicit stack keeps deep trees off the call stack. Every entity has one parent name, so
// no node is reached twice and a chain of parents that loops never meets the root.
std::vector<EntityTreeAdaptor::Node> EntityTreeAdaptor::Nodes(const clsEntities& Ents,
                                                              const Labels& labels) {
    const QHash<QString, Children> index = ChildrenByParentName(Ents);
    static const Children kNone;
    const auto childrenOf = [&index](const QString& name) -> const Children& {
        const auto it = index.constFind(name);
        return it == index.constEnd() ? kNone : it.value();
    };

    std::vector<Node> nodes;
    nodes.reserve(static_cast<size_t>(Ents.Count()) + 1);
    double total = 0.0;
    for (const clsEntity* e : childrenOf(labels.root)) {
        total += e->EntitySize();
    }
    nodes.push_back({labels.root, QString(), labels.root, ImageList::kRoot, false, total});

    struct Frame {
        const Children* children;
        size_t next;
        const QString* parentKey;
    };
    std::vector<Frame> stack{{&childrenOf(labels.root), 0, &labels.root}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.children->size()) {
            stack.pop_back();
            continue;
        }
        const clsEntity& e = *(*top.children)[top.next++];
        nodes.push_back({e.EntityName(), *top.parentKey, NodeText(e, labels),
                         ImageKey(e.EntityType()), e.IsElement(), e.EntitySize()});
        if (e.HasChildren()) {
            stack.push_back({&childrenOf(e.EntityName()), 0, &e.EntityName()});
        }
    }
    return nodes;
}

}  // namespace tarvex
