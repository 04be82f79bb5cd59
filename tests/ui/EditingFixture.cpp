/*
 * Drives the main window through its widgets and reads back what it holds and shows. StartWith
 * comes first, since it opens the window and loads the lists that the typing, choosing and
 * clicking helpers act on. Take gathers the collections, lists and tree into one value that can be
 * compared and printed. A failed ASSERT ends only the helper it stands in, so the calling test
 * runs on unless it checks for the failure.
 */
#include "ui/EditingFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace tarvex::test {

namespace {

// Writes a node before its children, which gives display order. Children of closed nodes are
// listed too, so only the "[open]" mark tells whether they show.
void AddLines(const QTreeWidgetItem* item, int depth, QStringList& lines) {
    lines << QString(depth * 2, u' ') + item->text(0) + (item->isExpanded() ? " [open]" : "");
    for (int i = 0; i < item->childCount(); ++i) {
        AddLines(item->child(i), depth + 1, lines);
    }
}

}  // namespace

void PrintTo(const WindowSnapshot& s, std::ostream* out) {
    const auto list = [out](const char* name, const QStringList& items) {
        *out << "\n  " << name << ": " << items.join(" | ").toStdString();
    };
    list("ents", s.ents);
    list("cntnrs", s.cntnrs);
    list("C1", s.containerList);
    *out << " [" << s.containerIndex << "]";
    list("C3", s.parentList);
    *out << " [" << s.parentIndex << "]";
    list("tree", s.tree);
    *out << "\n  selected: " << s.selectedNode.toStdString() << ", ListsChanged " << s.listsChanged;
}

void EditingFixture::StartWith(const clsContainers& cntnrs, const clsEntities& ents) {
    Start();
    LoadLists(cntnrs, ents);
    // The answers must be in place before the click, which runs Result at once.
    dialogs_.AnswerQuestion(true);
    dialogs_.AnswerSaveFile(std::nullopt);
    ClickResult();
    ASSERT_FALSE(State().ListsChanged);
    // With no message left over from the setup, what MessageTexts returns later comes from the
    // test's own steps.
    ASSERT_TRUE(dialogs_.Messages().empty());
}

void EditingFixture::Type(const char* field, const QString& text) {
    auto* edit = Find<QLineEdit>(field);
    ASSERT_TRUE(edit->isEnabled()) << field;
    // Selecting and deleting first makes the typed keys replace the old text instead of joining
    // it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // Keys pass through the field's own input handling, which may refuse some; the comparison
    // catches text that did not arrive whole.
    ASSERT_EQ(edit->text(), text);
}

void EditingFixture::Choose(const char* list, int index) {
    Find<QComboBox>(list)->setCurrentIndex(index);
}

void EditingFixture::ChooseParent(const QString& name) {
    const int index = name.isEmpty() ? -1 : Find<QComboBox>("C3")->findText(name);
    // findText also returns -1 for an unknown name, which would otherwise pass for choosing none.
    ASSERT_TRUE(name.isEmpty() || index >= 0) << name.toStdString();
    Choose("C3", index);
}

void EditingFixture::Click(const char* button) {
    QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
}

void EditingFixture::FillElementFields(const QString& name, const QString& size, int typeIndex,
                                       const QString& parent) {
    Type("T3", name);
    Choose("C2", 0);
    Type("T4", size);
    Choose("C2", typeIndex);
    ChooseParent(parent);
}

void EditingFixture::AddEntity(const QString& name, const QString& size, int typeIndex,
                               const QString& parent) {
    FillElementFields(name, size, typeIndex, parent);
    Click("cmdElAdd");
}

QTreeWidget* EditingFixture::Tree() const {
    return Find<QTreeWidget>("TV1");
}

QTreeWidgetItem* EditingFixture::Node(const QString& key) const {
    // The iterator enters closed branches too, so a node is found whether or not it is on screen.
    // The key is stored under its own role, apart from the shown text.
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
        if ((*it)->data(0, Main::kNodeKeyRole).toString() == key) {
            return *it;
        }
    }
    return nullptr;
}

void EditingFixture::ClickNode(const QString& key, Qt::KeyboardModifiers modifiers) {
    QTreeWidgetItem* item = Node(key);
    ASSERT_NE(item, nullptr) << key.toStdString();
    // The rectangle below is in viewport coordinates, so the scrolling has to come first. It also
    // opens closed ancestors of the node, which can change what ExpandedKeys and Take report.
    Tree()->scrollToItem(item);
    const QRect place = Tree()->visualItemRect(item);
    ASSERT_FALSE(place.isEmpty()) << key.toStdString();
    // An item view receives its mouse events on the viewport, not on the tree widget itself.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, modifiers, place.center());
}

QStringList EditingFixture::ChildTexts(const QString& key) const {
    QStringList texts;
    const QTreeWidgetItem* item = Node(key);
    // A missing key gives an empty list, just as a node without children does; use Node to tell
    // them apart.
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
        texts << item->child(i)->text(0);
    }
    return texts;
}

QStringList EditingFixture::ExpandedKeys() const {
    QStringList keys;
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
        if ((*it)->isExpanded()) {
            keys << (*it)->data(0, Main::kNodeKeyRole).toString();
        }
    }
    return keys;
}

QString EditingFixture::SelectedNodeKey() const {
    // With several nodes selected only the first is reported, and with none the result is an empty
    // string.
    const QList<QTreeWidgetItem*> selected = Tree()->selectedItems();
    return selected.isEmpty() ? QString()
                              : selected.constFirst()->data(0, Main::kNodeKeyRole).toString();
}

QString EditingFixture::Text(const char* field) const {
    return Find<QLineEdit>(field)->text();
}

int EditingFixture::Index(const char* list) const {
    return Find<QComboBox>(list)->currentIndex();
}

QStringList EditingFixture::MessageTexts() const {
    QStringList texts;
    for (const ScriptedDialogs::Shown& shown : dialogs_.Messages()) {
        texts << shown.text;
    }
    return texts;
}

QString EditingFixture::Describe(const QString& key) const {
    const EntityPtr e = State().Ents.Find(key);
    if (!e) {
        return QStringLiteral("(none)");
    }
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(e->EntityName())
        .arg(e->EntityType())
        .arg(e->HasChildren() ? "set" : "clear")
        .arg(e->EntitySize())
        .arg(e->ParEnt() ? e->ParEnt()->EntityName() : QStringLiteral("-"));
}

WindowSnapshot EditingFixture::Take() const {
    WindowSnapshot s;
    for (const EntityPtr& e : State().Ents) {
        // Describe looks the entity up again, so one that cannot be found by its own name appears
        // as "(none)".
        s.ents << Describe(e->EntityName());
    }
    for (const ContainerPtr& c : State().Cntnrs) {
        s.cntnrs << c->ContainerName() + u' ' + QString::number(c->ContainerCapacity());
    }
    s.containerList = Items("C1");
    s.containerIndex = Index("C1");
    s.parentList = Items("C3");
    s.parentIndex = Index("C3");
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
        AddLines(Tree()->topLevelItem(i), 0, s.tree);
    }
    s.selectedNode = SelectedNodeKey();
    s.listsChanged = State().ListsChanged;
    return s;
}

}  // namespace tarvex::test
