#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidget>

#include "base/StringNumbers.h"
#include "settings/NumberText.h"
#include "ui/EntityTreeAdaptor.h"
#include "ui/Main.h"

namespace tarvex {

namespace {

// Turns the node descriptions into items, each under its parent's, before any of them reaches
// the view; the first description is the root's. Fills in the items to make visible.
QTreeWidgetItem* BuildItems(const std::vector<EntityTreeAdaptor::Node>& nodes,
                            const ImageList& images, std::vector<QTreeWidgetItem*>& visible) {
    QHash<QString, QTreeWidgetItem*> byKey;
    byKey.reserve(static_cast<qsizetype>(nodes.size()));
    QTreeWidgetItem* root = nullptr;
    for (const EntityTreeAdaptor::Node& node : nodes) {
        auto* item = new QTreeWidgetItem(QStringList{node.text});
        item->setData(0, Main::kNodeKeyRole, node.key);
        item->setIcon(0, images.Image(node.imageKey));
        if (node.parentKey.isEmpty()) {
            root = item;
        } else {
            byKey.value(node.parentKey)->addChild(item);
        }
        byKey.insert(node.key, item);
        if (node.makeVisible) {
            visible.push_back(item);
        }
    }
    return root;
}

// Expands the ancestors of each item, each ancestor once.
void MakeVisible(const std::vector<QTreeWidgetItem*>& items) {
    QSet<QTreeWidgetItem*> expanded;
    for (QTreeWidgetItem* item : items) {
        for (QTreeWidgetItem* p = item->parent(); p != nullptr && !expanded.contains(p);
             p = p->parent()) {
            p->setExpanded(true);
            expanded.insert(p);
        }
    }
}

}  // namespace

// Builds the whole tree again from Ents. The items are made apart from the view and handed to it
// in one piece, with sorting off, and sorted once when it is switched on again.
void Main::FillTree() {
    const EntityTreeAdaptor::Labels labels{Text(str::Root), Text(str::ElementType),
                                           Text(str::GroupType)};
    std::vector<QTreeWidgetItem*> visible;
    QTreeWidgetItem* root = BuildItems(EntityTreeAdaptor::Nodes(state_.Ents, labels), IL1, visible);
    TV1->setSortingEnabled(false);
    TV1->clear();
    TV1->addTopLevelItem(root);
    TV1->setSortingEnabled(true);
    MakeVisible(visible);
    TV1->setCurrentItem(root);
}

QTreeWidgetItem* Main::SelectedNode() const {
    const QList<QTreeWidgetItem*> selected = TV1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

QString Main::NodeKey(const QTreeWidgetItem& node) {
    return node.data(0, kNodeKeyRole).toString();
}

void Main::TV1_NodeClick(const QTreeWidgetItem* node) {
    const EntityPtr E = state_.Ents.Find(NodeKey(*node));
    if (!E) {
        return;
    }
    if (NodeKey(*node) == Text(str::Root)) {
        C2->setCurrentIndex(-1);
        parents_->Select(-1);
        T3->setText(E->EntityName());
        T4->clear();
        return;
    }
    C2->setCurrentIndex(E->EntityType() - 1);
    T3->setText(E->EntityName());
    T4->setText(NumberText::Format(E->EntitySize()));
    if (E->ParEnt()) {
        // Each matching item is selected in turn, so the last one ends selected.
        const int parent = parents_->LastIndexOf(E->ParEnt()->EntityName());
        if (parent >= 0) {
            parents_->Select(parent);
        }
    }
}

// The type-list rule: the size field is open for elements only.
void Main::C2_Click() {
    T4->setEnabled(C2->currentIndex() == kElementItem);
}

}  // namespace tarvex
