#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidget>

#include "base/StringNumbers.h"
#include "settings/NumberText.h"
#include "ui/EntityTreeAdaptor.h"
#include "ui/EntityTreeItem.h"
#include "ui/LabelWidths.h"
#include "ui/Main.h"

namespace tarvex {

namespace {

// The items of the tree before they reach the view, and what it takes to show them.
struct BuiltItems {
    QTreeWidgetItem* root = nullptr;
    std::vector<QTreeWidgetItem*> visible;  // the items whose ancestors are expanded
    QTreeWidgetItem* shown = nullptr;       // the item to bring into view, if any
    int widest = 0;                         // the widest label with its indentation, in pixels
};

// Turns the node descriptions into items, each under its parent's, before any of them reaches
// the view; the first description is the root's. The item of shownKey, if there is one, is
// made visible too.
BuiltItems BuildItems(const std::vector<EntityTreeAdaptor::Node>& nodes, const ImageList& images,
                      LabelWidths& widths, int indentation, const QString& shownKey) {
    struct Placed {
        QTreeWidgetItem* item;
        int depth;
    };
    QHash<QString, Placed> byKey;
    byKey.reserve(static_cast<qsizetype>(nodes.size()));
    BuiltItems built;
    for (const EntityTreeAdaptor::Node& node : nodes) {
        auto* item = new EntityTreeItem(node.text, node.size);
        item->setData(0, Main::kNodeKeyRole, node.key);
        item->setIcon(0, images.Image(node.imageKey));
        int depth = 0;
        if (node.parentKey.isEmpty()) {
            built.root = item;
        } else {
            const Placed parent = byKey.value(node.parentKey);
            parent.item->addChild(item);
            depth = parent.depth + 1;
        }
        byKey.insert(node.key, {item, depth});
        if (node.makeVisible) {
            built.visible.push_back(item);
        }
        if (!shownKey.isEmpty() && node.key == shownKey) {
            built.shown = item;
            built.visible.push_back(item);
        }
        // The root is indented too, since it has the mark that opens and closes it.
        built.widest = std::max(built.widest, (depth + 1) * indentation + widths.Of(node.text));
    }
    return built;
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

void Main::FillTree() {
    BuildTree(QString());
}

// The view is laid out at once, so that the scroll bars take the ranges of the new tree before
// they get their positions back.
void Main::RefillTree(const QString& shownKey) {
    const int vertical = TV1->verticalScrollBar()->value();
    const int horizontal = TV1->horizontalScrollBar()->value();
    QTreeWidgetItem* shown = BuildTree(shownKey);
    TV1->doItemsLayout();
    TV1->verticalScrollBar()->setValue(vertical);
    TV1->horizontalScrollBar()->setValue(horizontal);
    if (shown != nullptr) {
        TV1->scrollToItem(shown, QAbstractItemView::EnsureVisible);
    }
}

// Builds the whole tree again from Ents. The items are made apart from the view and handed to it
// in one piece, with sorting off, and sorted once when it is switched on again.
QTreeWidgetItem* Main::BuildTree(const QString& shownKey) {
    const EntityTreeAdaptor::Labels labels{Text(str::Root), Text(str::ElementType),
                                           Text(str::GroupType)};
    LabelWidths widths(TV1->font());
    const BuiltItems built = BuildItems(EntityTreeAdaptor::Nodes(state_.Ents, labels), IL1, widths,
                                        TV1->indentation(), shownKey);
    const QScopedValueRollback filling(fillingTree_, true);
    TV1->setSortingEnabled(false);
    TV1->clear();
    TV1->addTopLevelItem(built.root);
    TV1->setSortingEnabled(true);
    MakeVisible(built.visible);
    TV1->setCurrentItem(built.root);
    // The picture and the margins around a label, as the view draws the root's.
    const QModelIndex root = TV1->model()->index(0, 0);
    const int widest = built.widest + TV1->sizeHintForIndex(root).width() -
                       QFontMetrics(TV1->font()).horizontalAdvance(built.root->text(0));
    // The column fills the view and grows beyond it to the widest label, so that the view
    // scrolls sideways to what does not fit.
    TV1->header()->setMinimumSectionSize(widest);
    return built.shown;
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

void Main::TV1_CurrentChanged(const QTreeWidgetItem* node) {
    if (!fillingTree_ && node != nullptr) {
        TV1_NodeClick(node);
    }
}

int Main::GroupDepth(const QString& name) const {
    const EntityPtr e = state_.Ents.Find(name);
    if (!e || e->EntityName() != name) {
        return 0;
    }
    // A chain of parents that loops is cut at the size of the tree.
    int depth = 0;
    for (EntityPtr p = e->ParEnt(); p && depth < state_.Ents.Count(); p = p->ParEnt()) {
        ++depth;
    }
    return depth;
}

// The type-list rule: the size field is open for elements only.
void Main::C2_Click() {
    T4->setEnabled(C2->currentIndex() == kElementItem);
}

}  // namespace tarvex
