#include <QTreeWidget>

#include "settings/StringNumbers.h"
#include "ui/Main.h"

namespace tarvex {

// Empties the tree view and shows the root node, selected; the other entities get no nodes yet.
void Main::FillTree() {
    TV1->clear();
    const QString rootName = Text(str::Root);
    auto* root = new QTreeWidgetItem(TV1, QStringList{rootName});
    root->setData(0, kNodeKeyRole, rootName);
    root->setIcon(0, IL1.Image(ImageList::kRoot));
    TV1->setCurrentItem(root);
}

}  // namespace tarvex
