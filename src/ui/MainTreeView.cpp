#include <QTreeWidget>

#include "settings/StringNumbers.h"
#include "ui/Main.h"

namespace tarvex {

// Rebuilds the tree view from Ents. For now it shows the root node alone.
void Main::FillTree() {
    TV1->clear();
    const QString rootName = Text(str::Root);
    auto* root = new QTreeWidgetItem(TV1, QStringList{rootName});
    root->setData(0, kNodeKeyRole, rootName);
    root->setIcon(0, IL1.Image(ImageList::kRoot));
    TV1->setCurrentItem(root);
}

}  // namespace tarvex
