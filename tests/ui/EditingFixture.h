#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

#include "ui/MainFixture.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvex::test {

// What the window holds and shows of both lists: the collections, the container and parent
// lists with their selections, the tree with its expansion and selection, and ListsChanged.
struct WindowSnapshot {
    QStringList ents;  // "name type flag size parent" in collection order
    QStringList cntnrs;
    QStringList containerList, parentList;
    int containerIndex = -1, parentIndex = -1;
    QStringList tree;  // one line per node in display order, indented by depth
    QString selectedNode;
    bool listsChanged = false;
    bool operator==(const WindowSnapshot&) const = default;
};

void PrintTo(const WindowSnapshot& s, std::ostream* out);

// A main window driven as a user drives it: text typed into the fields, items chosen in the
// lists, clicks on buttons and on tree nodes.
class EditingFixture : public MainFixture {
protected:
    // Starts the window, loads both lists with F3 and runs Result once, so that ListsChanged is
    // clear when the test begins.
    void StartWith(const clsContainers& cntnrs, const clsEntities& ents);

    // Replaces the text of an enabled field by typing.
    void Type(const char* field, const QString& text);
    // Chooses an item of a drop-down list, -1 for none.
    void Choose(const char* list, int index);
    // Chooses the item of C3 with that text; an empty text chooses none.
    void ChooseParent(const QString& name);
    void Click(const char* button);
    // Fills the element fields as a user would: the element type first so that the size can be
    // typed, then the type and parent wanted (typeIndex -1 and an empty parent for none).
    void FillElementFields(const QString& name, const QString& size, int typeIndex,
                           const QString& parent);
    void AddEntity(const QString& name, const QString& size, int typeIndex, const QString& parent);

    QTreeWidget* Tree() const;
    // The node with that key, or null.
    QTreeWidgetItem* Node(const QString& key) const;
    // Scrolls the node into view and clicks it with the mouse.
    void ClickNode(const QString& key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The texts of a node's children in the order the view shows them.
    QStringList ChildTexts(const QString& key) const;
    QStringList ExpandedKeys() const;
    QString SelectedNodeKey() const;

    QString Text(const char* field) const;
    int Index(const char* list) const;
    // The messages shown since the test began.
    QStringList MessageTexts() const;

    WindowSnapshot Take() const;
    // One description of an entity of the tree: "name type flag size parent".
    QString Describe(const QString& key) const;
};

}  // namespace tarvex::test
