#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include "support/TreeBuilder.h"
#include "ui/EditingFixture.h"

namespace tarvex::test {
namespace {

constexpr int kElement = 0;
constexpr int kGroup = 1;

// A snapshot without the expansion of the tree's nodes: bringing the changed node into view
// may open its ancestors.
WindowSnapshot WithoutExpansion(WindowSnapshot s) {
    for (QString& line : s.tree) {
        line.remove(QStringLiteral(" [open]"));
    }
    return s;
}

class MainUndo : public EditingFixture {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(Find<QWidget>("TV1"), key, modifiers);
    }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    void RedoWithY() { Key(Qt::Key_Y, Qt::ControlModifier); }

    // Every parent is the member of its name: a step that put back a copy, or left a child with
    // the object an edit replaced, would break this.
    bool ParentsAreMembers() const {
        for (const EntityPtr& e : State().Ents) {
            if (e->ParEnt() && State().Ents.Find(e->ParEnt()->EntityName()) != e->ParEnt()) {
                return false;
            }
        }
        return true;
    }

    void AddContainer() {
        Type("T1", "Box C");
        Type("T2", "70");
        Click("cmdAdd");
    }

    void Edit(const QString& node, const QString& name, const QString& size, int type,
              const QString& parent) {
        ClickNode(node);
        FillElementFields(name, size, type, parent);
        Click("cmdElEdit");
    }
};

struct UndoCase {
    const char* what;
    bool rebuildsTree;              // an undo selects the root, as every rebuild does
    std::function<void()> prepare;  // what comes before the change
    std::function<void()> change;
};

// One change of each kind: an undo gives back exactly the lists and lists of the window before
// it, a redo those after it, and each sets the flag that makes Result compute again.
TEST_F(MainUndo, EachChangeIsTakenBackExactlyAndMadeAgain) {
    const UndoCase cases[] = {
        {"a container added", false,
         [this] {
             Type("T1", "Box C");
             Type("T2", "70");
         },
         [this] { Click("cmdAdd"); }},
        {"the first container edited", false,
         [this] {
             Choose("C1", 0);
             Type("T1", "Box Z");
             Type("T2", "1.5");
         },
         [this] { Click("cmdEdit"); }},
        {"the first container deleted", false, [this] { Choose("C1", 0); },
         [this] { Click("cmdDelete"); }},
        {"an element added to a group", true,
         [this] { FillElementFields("e.txt", "5", kElement, "Docs"); },
         [this] { Click("cmdElAdd"); }},
        {"a group added", true, [this] { FillElementFields("New", "", kGroup, "Root"); },
         [this] { Click("cmdElAdd"); }},
        {"an element deleted", true, [this] { ClickNode("c.txt"); },
         [this] { Click("cmdElDelete"); }},
        {"the last element of a group deleted, which clears its flag", true,
         [this] {
             ClickNode("a.txt");
             Click("cmdElDelete");
             ClickNode("b.txt");
         },
         [this] { Click("cmdElDelete"); }},
        {"an element renamed and resized", true,
         [this] {
             ClickNode("d.txt");
             FillElementFields("z.txt", "7", kElement, "Root");
         },
         [this] { Click("cmdElEdit"); }},
        {"an element moved out of a group", true,
         [this] {
             ClickNode("a.txt");
             FillElementFields("a.txt", "30", kElement, "Root");
         },
         [this] { Click("cmdElEdit"); }},
        {"a group renamed, its children following it", true,
         [this] {
             ClickNode("Docs");
             FillElementFields("Papers", "", kGroup, "Root");
         },
         [this] { Click("cmdElEdit"); }},
        {"an element turned into a group", true,
         [this] {
             ClickNode("c.txt");
             FillElementFields("c", "", kGroup, "Docs");
         },
         [this] { Click("cmdElEdit"); }},
        {"F3 with other record files", true,
         [this] {
             clsContainers other;
             other.Add("Disc", 700);
             other.SaveToFile(Path(kDefaultCntnrsFile));
             TreeBuilder().Element("x", 1).Build().SaveToFile(Path(kDefaultEntsFile));
         },
         [this] { Click("cmdLoad"); }},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartWith(ExampleContainers(), ExampleTree());
        c.prepare();
        WindowSnapshot before = Take();
        c.change();
        WindowSnapshot after = Take();
        ASSERT_TRUE(after.ents != before.ents || after.cntnrs != before.cntnrs);
        ASSERT_TRUE(dialogs_.Messages().empty());
        before.listsChanged = true;
        if (c.rebuildsTree) {
            before.selectedNode = "Root";
        }

        Undo();
        EXPECT_EQ(WithoutExpansion(Take()), WithoutExpansion(before));
        EXPECT_TRUE(ParentsAreMembers());
        Redo();
        EXPECT_EQ(WithoutExpansion(Take()), WithoutExpansion(after));
        EXPECT_TRUE(ParentsAreMembers());
        Undo();
        EXPECT_EQ(WithoutExpansion(Take()), WithoutExpansion(before));
        RedoWithY();
        EXPECT_EQ(WithoutExpansion(Take()), WithoutExpansion(after));
        EXPECT_TRUE(dialogs_.Messages().empty());
    }
}

// Steps that build on each other: a group, an element in it, the group renamed and then moved.
// Undoing all of them gives the lists of the start back, redoing all the lists of the end; the
// later steps find the very objects the earlier ones made.
TEST_F(MainUndo, AChainOfStepsGoesBackToTheStartAndForwardToTheEnd) {
    StartWith(ExampleContainers(), ExampleTree());
    const WindowSnapshot start = Take();
    AddEntity("Trip", "", kGroup, "Root");
    AddEntity("photo.jpg", "2048", kElement, "Trip");
    Edit("Trip", "Trip 2023", "", kGroup, "Root");
    Edit("Trip 2023", "Trip 2023", "", kGroup, "Docs");
    const WindowSnapshot end = Take();
    ASSERT_EQ(Describe("photo.jpg"), "photo.jpg 1 clear 2048 Trip 2023");
    ASSERT_TRUE(dialogs_.Messages().empty());

    for (int i = 0; i < 4; ++i) {
        Undo();
        EXPECT_TRUE(ParentsAreMembers());
    }
    WindowSnapshot expected = start;
    expected.listsChanged = true;
    // The parent list selects what it selected when the first step was made: the Root chosen
    // for the group.
    expected.parentIndex = 0;
    EXPECT_EQ(WithoutExpansion(Take()), WithoutExpansion(expected));
    for (int i = 0; i < 4; ++i) {
        Redo();
        EXPECT_TRUE(ParentsAreMembers());
    }
    EXPECT_EQ(WithoutExpansion(Take()), WithoutExpansion(end));
    EXPECT_EQ(Describe("photo.jpg"), "photo.jpg 1 clear 2048 Trip 2023");
    EXPECT_EQ(Describe("Docs"), "Docs 2 set 2118 Root");

    // A new change after an undo drops what could have been redone.
    Undo();
    AddContainer();
    const WindowSnapshot changed = Take();
    Redo();
    EXPECT_EQ(Take(), changed);
}

// The history knows where the record files were last written or read: undoing back to there
// leaves nothing unsaved, and closing then writes no recovery pair.
TEST_F(MainUndo, UndoingBackToTheSavedListsLeavesNothingUnsaved) {
    StartWith(ExampleContainers(), ExampleTree());
    ASSERT_FALSE(State().ListsUnsaved);
    AddContainer();
    EXPECT_TRUE(State().ListsUnsaved);
    Undo();
    EXPECT_FALSE(State().ListsUnsaved);
    Redo();
    EXPECT_TRUE(State().ListsUnsaved);
    Key(Qt::Key_F2, Qt::NoModifier);
    EXPECT_FALSE(State().ListsUnsaved);
    Undo();
    EXPECT_TRUE(State().ListsUnsaved);
    Redo();
    EXPECT_FALSE(State().ListsUnsaved);
    main_->close();
    EXPECT_FALSE(QFileInfo::exists(Path(kDefaultEntsFile + ".recovery")));
}

// The start is the first state: neither the start-up scan's tree nor a recovery pair loaded at
// the start can be undone, and an undo with nothing to take back changes nothing.
TEST_F(MainUndo, TheStartIsNoStepOfTheHistory) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("D"));
    WriteFile("D/a.txt", "12345");
    WriteFile("Tarvex.ini", QString("[Main]\nStartDir=%1/D/\n").arg(dir_.path()).toUtf8());
    dialogs_.AnswerQuestion(true);
    Start();
    ASSERT_EQ(State().Ents.Count(), 3);
    const WindowSnapshot scanned = Take();
    Undo();
    EXPECT_EQ(Take(), scanned);
    Redo();
    EXPECT_EQ(Take(), scanned);
    EXPECT_FALSE(State().ListsUnsaved);
    EXPECT_TRUE(dialogs_.Messages().empty());
}

// Ctrl+Z in a text field takes back the last change of the lists, as everywhere in the window,
// and leaves the field's text alone.
TEST_F(MainUndo, CtrlZInATextFieldUndoesTheListsNotTheText) {
    StartWith(ExampleContainers(), ExampleTree());
    AddContainer();
    auto* field = Find<QLineEdit>("T3");
    field->setFocus();
    Type("T3", "typed");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "typed");
    EXPECT_EQ(Items("C1"), QStringList({"Box A (100)", "Box B (50)"}));
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "typed");
    EXPECT_EQ(Items("C1"), QStringList({"Box A (100)", "Box B (50)", "Box C (70)"}));
}

// The undo keys act when pressed, so that letting Ctrl go before the letter still undoes; a key
// held down takes back one change, not one per repeat.
TEST_F(MainUndo, AnUndoKeyActsOnceWhenPressedWhateverComesFirstWhenItIsLetGo) {
    StartWith(ExampleContainers(), ExampleTree());
    AddContainer();
    Type("T1", "Box D");
    Click("cmdAdd");
    ASSERT_EQ(State().Cntnrs.Count(), 4);
    auto* tree = Find<QWidget>("TV1");
    const auto send = [tree](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
                             bool repeat) {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        QApplication::sendEvent(tree, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, false);
    send(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, false);
    send(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, true);
    send(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, true);
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, false);
    send(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, false);
    EXPECT_EQ(State().Cntnrs.Count(), 3);
    send(QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier, false);
    EXPECT_EQ(State().Cntnrs.Count(), 4);
    EXPECT_TRUE(dialogs_.Messages().empty());
}

}  // namespace
}  // namespace tarvex::test
