/*
 * Drives the command that edits a tree entity through the window's own controls and checks what it
 * does to the entities, the tree and the parent list C3. The tests share one example tree: a node
 * is clicked, the fields are overwritten, and cmdElEdit applies them to the selected entity. A
 * table walks through the refusals first; the tests after it make edits that are accepted and
 * follow the names, totals, flags and order that result. An accepted edit rebuilds the tree and
 * leaves the root selected, so a further edit has to select its node again.
 */
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include "support/TreeBuilder.h"
#include "ui/EditingFixture.h"

namespace tarvex::test {
namespace {

// These are the positions of the type choice that FillElementFields gets. Describe() prints a
// number one higher: an element, 0 here, appears as 1, as in "a.txt 1 clear 30 Papers", and a
// group, 1 here, as 2.
constexpr int kElement = 0;
constexpr int kGroup = 1;
constexpr int kNone = -1;

class MainElementEdit : public EditingFixture {
protected:
    // Root: Docs holding a.txt (30) and the group Sub, which holds s.txt (5); c.txt (60) and the
    // empty group Empty under the root.
    void SetUp() override {
        EditingFixture::SetUp();
        StartWith(ExampleContainers(), TreeBuilder()
                                           .Group("Docs")
                                           .Element("a.txt", 30, "Docs")
                                           .Group("Sub", "Docs")
                                           .Element("s.txt", 5, "Sub")
                                           .Element("c.txt", 60)
                                           .Group("Empty")
                                           .Build());
    }

    // Clicks a node, then fills the fields over what the click put there.
    void Edit(const QString& node, const QString& name, const QString& size, int type,
              const QString& parent) {
        ClickNode(node);
        FillElementFields(name, size, type, parent);
        Click("cmdElEdit");
    }

    // Gives the order of the collection, with the root first. It can differ from the order in
    // which the tree shows the same entities.
    QStringList EntityOrder() const {
        QStringList names;
        for (const EntityPtr& e : State().Ents) {
            names << e->EntityName();
        }
        return names;
    }
};

// One refused edit. Most rows leave later fields wrong as well, so the expected message also
// proves which check runs first: the "Root" row has an empty name and no type, yet it must report
// that the root cannot be edited.
struct EditCheck {
    const char* node;  // empty: no node selected
    const char* name;
    const char* size;
    int type;
    const char* parent;
    const char* message;
};

// In the order of the checks.
const EditCheck kEditChecks[] = {
    {"", "x", "1", kElement, "Root", "There is no selected item."},
    {"Root", "", "", kNone, "", "It is impossible to edit \"Root\"."},
    {"a.txt", "", "", kNone, "", "Field \" Name \" must be not empty."},
    {"a.txt", "5", "", kNone, "", "Field \" Name \" must be not number."},
    {"a.txt", "c.txt", "", kNone, "", "Name \"c.txt\" is present yet."},
    {"a.txt", "ROOT", "", kNone, "", "Name \"ROOT\" is present yet."},
    {"Docs", "sub", "", kNone, "", "Name \"sub\" is present yet."},
    {"a.txt", "b.txt", "", kElement, "", "Input error."},
    {"a.txt", "b.txt", "x", kElement, "Root", "Input error."},
    {"a.txt", "b.txt", "1", kNone, "", "Type must be specified before add."},
    {"a.txt", "b.txt", "1", kElement, "", "Parent must be specified before add."},
    {"Docs", "Docs", "1", kElement, "Root", "Type select error."},
    {"Docs", "Docs", "1", kElement, "Sub", "Type select error."},
    {"Docs", "Docs", "", kGroup, "Docs", "Group select error."},
    {"Docs", "Papers", "", kGroup, "Sub", "Group select error."},
    {"Sub", "Sub", "", kGroup, "Sub", "Group select error."},
};

// The rows run in one window without a restart. That works because a refusal changes nothing, so
// each row finds the tree from SetUp().
TEST_F(MainElementEdit, RefusesWithOneMessageAndChangesNothing) {
    for (const EditCheck& c : kEditChecks) {
        SCOPED_TRACE(std::string(c.node) + ": [" + c.name + "] [" + c.size + "] " +
                     std::to_string(c.type) + " [" + c.parent + "]");
        if (c.node[0] != '\0') {
            ClickNode(c.node);
        } else {
            // Ctrl+click on the selected node takes the selection off again, which a plain click
            // would not do.
            ClickNode(SelectedNodeKey(), Qt::ControlModifier);
            ASSERT_EQ(SelectedNodeKey(), "");
        }
        FillElementFields(c.name, c.size, c.type, c.parent);
        // Taken after the fields are filled, so that the typed values do not count as a change
        // made by the command.
        const WindowSnapshot before = Take();
        const qsizetype shown = MessageTexts().size();
        Click("cmdElEdit");
        // Messages add up over the rows, so the count is compared with the one before the click.
        // The assertion also guarantees that back() has an entry to read.
        ASSERT_EQ(MessageTexts().size(), shown + 1);
        EXPECT_EQ(MessageTexts().back(), c.message);
        EXPECT_EQ(Take(), before);
    }
}

TEST_F(MainElementEdit, RenamingAnElementKeepsItsValuesAndMovesItToTheEnd) {
    Edit("a.txt", "z.txt", "30", kElement, "Docs");
    EXPECT_EQ(Describe("z.txt"), "z.txt 1 clear 30 Docs");
    // The edited entity leaves its old place between Docs and Sub and is appended, while the
    // others keep their order.
    EXPECT_EQ(EntityOrder(),
              QStringList({"Root", "Docs", "Sub", "s.txt", "c.txt", "Empty", "z.txt"}));
    // The tree does not follow the collection here: z.txt now comes after Sub in the collection
    // but is still shown before it.
    EXPECT_EQ(ChildTexts("Docs"), QStringList({"Element \"z.txt\" (30)", "Group \"Sub\" (5)"}));
    EXPECT_EQ(SelectedNodeKey(), "Root");
    EXPECT_TRUE(State().ListsChanged);

    // Keeping the name, or changing only its case, is no clash with itself.
    Edit("z.txt", "z.txt", "31", kElement, "Docs");
    Edit("z.txt", "Z.TXT", "31", kElement, "Docs");
    EXPECT_EQ(Describe("Z.TXT"), "Z.TXT 1 clear 31 Docs");
    // The group's size is the total of its subtree: 31 for the element plus 5 for s.txt in Sub
    // gives 36.
    EXPECT_EQ(Describe("Docs"), "Docs 2 set 36 Root");
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(MainElementEdit, ARenamedGroupKeepsItsSubtreeAlsoThroughSaveAndLoad) {
    Edit("Docs", "Papers", "", kGroup, "Root");
    EXPECT_EQ(Describe("Papers"), "Papers 2 set 35 Root");
    // Children name their parent, so a rename of the group has to reach its direct children. s.txt
    // hangs under Sub and is not touched by it.
    EXPECT_EQ(Describe("a.txt"), "a.txt 1 clear 30 Papers");
    EXPECT_EQ(Describe("Sub"), "Sub 2 set 5 Papers");
    // The old item is taken out and the new name appended, so the list no longer follows the order
    // of creation. The renamed group is then the selected item, at index 3.
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Sub", "Empty", "Papers"}));
    EXPECT_EQ(Index("C3"), 3);

    // The second rename starts from a group that already stands behind its children in the
    // collection, which the first one did not.
    Edit("Papers", "Files", "", kGroup, "Root");
    EXPECT_EQ(Describe("a.txt"), "a.txt 1 clear 30 Files");
    EXPECT_EQ(Describe("Sub"), "Sub 2 set 5 Files");
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Sub", "Empty", "Files"}));
    EXPECT_EQ(ChildTexts("Files"), QStringList({"Element \"a.txt\" (30)", "Group \"Sub\" (5)"}));
    EXPECT_EQ(ExpandedKeys(), QStringList({"Root", "Files", "Sub"}));

    // The group now comes after its children in the collection and in the file.
    const WindowSnapshot edited = Take();
    Click("cmdSave");
    Click("cmdLoad");
    // In the file a.txt and Sub now come before Files, the parent they name. Equal trees show that
    // loading copes with a parent that is read later than its children.
    EXPECT_EQ(Take().tree, edited.tree);
    EXPECT_EQ(Take().ents, edited.ents);
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Sub", "Empty", "Files"}));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(MainElementEdit, AGroupRenamedToItsOwnNameKeepsItsParentListItem) {
    Edit("Sub", "Sub", "", kGroup, "Docs");
    // With exactly the same name the item stays where it was, at index 2, instead of moving to the
    // end.
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Sub", "Empty"}));
    EXPECT_EQ(Index("C3"), 2);
    Edit("Sub", "SUB", "", kGroup, "Docs");
    // A change of case is no clash, but it does count as a new name: "Sub" is removed and "SUB"
    // appended at index 3.
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Empty", "SUB"}));
    EXPECT_EQ(Index("C3"), 3);
    EXPECT_EQ(Describe("s.txt"), "s.txt 1 clear 5 SUB");
}

TEST_F(MainElementEdit, AMovedGroupTakesItsSubtreeAlong) {
    Edit("Sub", "Sub", "", kGroup, "Empty");
    EXPECT_EQ(Describe("Sub"), "Sub 2 set 5 Empty");
    // The 5 of s.txt moves with Sub: Empty goes from 0 to 5 and gets its flag, and Docs falls from
    // 35 to 30.
    EXPECT_EQ(Describe("Empty"), "Empty 2 set 5 Root");
    EXPECT_EQ(Describe("Docs"), "Docs 2 set 30 Root");
    EXPECT_EQ(ChildTexts("Sub"), QStringList({"Element \"s.txt\" (5)"}));
}

TEST_F(MainElementEdit, TypesChangeBetweenElementAndChildlessGroup) {
    Edit("c.txt", "c.txt", "", kGroup, "Root");
    // As a group without children c.txt has the size 0; its former 60 is gone, since a group's
    // size comes from its children.
    EXPECT_EQ(Describe("c.txt"), "c.txt 2 clear 0 Root");
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Sub", "Empty", "c.txt"}));
    EXPECT_EQ(Index("C3"), 4);

    Edit("Empty", "Empty", "10", kElement, "Docs");
    EXPECT_EQ(Describe("Empty"), "Empty 1 clear 10 Docs");
    // Docs now totals 30 for a.txt, 5 for Sub and 10 for the former group, which makes 45.
    EXPECT_EQ(Describe("Docs"), "Docs 2 set 45 Root");
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Sub", "c.txt"}));
    // An element leaves the parent list's selection alone.
    EXPECT_EQ(Index("C3"), 1);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(MainElementEdit, MovingTheOnlyChildClearsTheOldParentsFlag) {
    Edit("s.txt", "s.txt", "5", kElement, "Empty");
    // "clear" and "set" tell whether the group has children. Sub loses its last one, so the flag
    // and the total both have to fall back.
    EXPECT_EQ(Describe("Sub"), "Sub 2 clear 0 Docs");
    EXPECT_EQ(Describe("Empty"), "Empty 2 set 5 Root");
    EXPECT_EQ(Describe("Docs"), "Docs 2 set 30 Root");
    // Sub can go now.
    ClickNode("Sub");
    Click("cmdElDelete");
    EXPECT_EQ(Describe("Sub"), "(none)");
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Empty"}));

    // Staying under the same parent keeps its flag set.
    Edit("s.txt", "s2.txt", "5", kElement, "Empty");
    EXPECT_EQ(Describe("Empty"), "Empty 2 set 5 Root");
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(MainElementEdit, EditAfterARebuildFindsTheRootSelected) {
    Edit("a.txt", "a.txt", "31", kElement, "Docs");
    // No node is clicked in between, so the command meets the root that the rebuild selected,
    // whatever the fields still hold.
    Click("cmdElEdit");
    EXPECT_EQ(MessageTexts(), QStringList({"It is impossible to edit \"Root\"."}));
}

TEST_F(MainElementEdit, AKeyboardSelectionFillsTheFieldsSoThatEditTakesTheSelectedEntity) {
    ClickNode("Root");
    Tree()->setFocus();
    // One step down from the root lands on c.txt, although Docs was added before it.
    QTest::keyClick(Tree(), Qt::Key_Down);
    ASSERT_EQ(SelectedNodeKey(), "c.txt");
    ASSERT_EQ(Text("T3"), "c.txt");
    // Just the size is typed. Name, type and parent have to come from the keyboard selection, or
    // the edit would be refused or change another entity.
    Type("T4", "61");
    Click("cmdElEdit");
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(Describe("c.txt"), "c.txt 1 clear 61 Root");
}

}  // namespace
}  // namespace tarvex::test
