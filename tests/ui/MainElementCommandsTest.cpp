/*
 * Works the commands that add and delete entities in the tree, mostly through the window: T3 holds
 * the name, T4 the size, C2 the type and C3 the parent, and cmdElAdd and cmdElDelete act on them
 * or on the selected node. The results are read from the collection, the parent list, the tree and
 * the messages, since a command has to keep these in step. One test calls AddElementFromFields
 * directly, with Interactive cleared.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "support/TreeBuilder.h"
#include "ui/EditingFixture.h"

namespace tarvex::test {
namespace {

// These are rows of C2, with kNone for no row chosen. Describe prints other numbers: 1 for an
// element and 2 for a group.
constexpr int kElement = 0;
constexpr int kGroup = 1;
constexpr int kNone = -1;

// The window is already open when a test body begins, so tests on this fixture do not call Start.
// Tests that need the root alone use EditingFixture itself.
class MainElementCommands : public EditingFixture {
protected:
    // Root: a group Docs holding a.txt (30); c.txt (60) under the root.
    void SetUp() override {
        EditingFixture::SetUp();
        StartWith(
            ExampleContainers(),
            TreeBuilder().Group("Docs").Element("a.txt", 30, "Docs").Element("c.txt", 60).Build());
    }
};

// The rows show the order name, size, type, parent. Names are compared without regard to case, so
// "A.TXT" clashes with a.txt. A group's size is not checked, which is why the last row gets past
// "abc" and stops at the missing parent.
struct AddCheck {
    const char* name;
    const char* size;
    int type;
    const char* parent;  // empty: none chosen
    const char* message;
};

// In the order of the checks; each row also fails every later check.
const AddCheck kAddChecks[] = {
    {"", "", kNone, "", "Field \" Name \" must be not empty."},
    {"12", "", kNone, "", "Field \" Name \" must be not number."},
    {" -1.5e2 ", "", kNone, "", "Field \" Name \" must be not number."},
    {"Root", "", kNone, "", "Name \"Root\" is present yet."},
    {"A.TXT", "5", kElement, "Root", "Name \"A.TXT\" is present yet."},
    {"docs", "", kNone, "", "Name \"docs\" is present yet."},
    {"new", "", kElement, "", "Input error."},
    {"new", "abc", kElement, "Root", "Input error."},
    {"new", "5", kNone, "", "Type must be specified before add."},
    {"new", "5", kElement, "", "Parent must be specified before add."},
    {"new", "abc", kGroup, "", "Parent must be specified before add."},
};

TEST_F(MainElementCommands, AddRefusesBadFieldsWithOneMessageAndChangesNothing) {
    for (const AddCheck& c : kAddChecks) {
        SCOPED_TRACE(std::string("[") + c.name + "] [" + c.size + "] " + std::to_string(c.type) +
                     " [" + c.parent + "]");
        FillElementFields(c.name, c.size, c.type, c.parent);
        const WindowSnapshot before = Take();
        const qsizetype shown = MessageTexts().size();
        Click("cmdElAdd");
        ASSERT_EQ(MessageTexts().size(), shown + 1);
        EXPECT_EQ(MessageTexts().back(), c.message);
        EXPECT_EQ(Take(), before);
    }
}

TEST_F(MainElementCommands, AnElementAddedUnderTheRootIsShownThere) {
    // This moves the selection off the root, so that finding the root selected afterwards is the
    // work of Add.
    ClickNode("c.txt");
    AddEntity("b.txt", "1.50", kElement, "Root");
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(Describe("b.txt"), "b.txt 1 clear 1.5 Root");
    // The new entity is last in the collection, yet its node comes first among the root's
    // children.
    EXPECT_EQ(State().Ents.Item(State().Ents.Count())->EntityName(), "b.txt");
    EXPECT_EQ(ChildTexts("Root"), QStringList({"Element \"b.txt\" (1.5)", "Element \"c.txt\" (60)",
                                               "Group \"Docs\" (30)"}));
    EXPECT_TRUE(ExpandedKeys().contains("Root"));
    EXPECT_EQ(SelectedNodeKey(), "Root");
    EXPECT_TRUE(State().ListsChanged);
    // The fields are left for the next entry.
    EXPECT_EQ(Text("T3"), "b.txt");
    EXPECT_EQ(Text("T4"), "1.50");
    EXPECT_EQ(Index("C2"), kElement);
    EXPECT_EQ(Index("C3"), 0);
}

using MainElementCommandsOnTheRootAlone = EditingFixture;

TEST_F(MainElementCommandsOnTheRootAlone, TheFirstChildSetsTheParentsFlag) {
    Start();
    // Item counts from 1 and the root is the first entity, so Item(1) is the root.
    ASSERT_FALSE(State().Ents.Item(1)->HasChildren());
    AddEntity("e", "1", kElement, "Root");
    EXPECT_TRUE(State().Ents.Item(1)->HasChildren());
    EXPECT_EQ(ExpandedKeys(), QStringList({"Root"}));
}

TEST_F(MainElementCommands, AGroupJoinsTheParentListAndTakesTheNextEntry) {
    // The size text is ignored for a group, which starts at 0. The new group also becomes the
    // chosen parent, so the song below goes into Music without a choice in C3.
    AddEntity("Music", "not a size", kGroup, "Docs");
    EXPECT_EQ(Describe("Music"), "Music 2 clear 0 Docs");
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Music"}));
    EXPECT_EQ(Index("C3"), 2);

    // C2 still says group from the Add before, so the type has to be set again.
    Choose("C2", kElement);
    Type("T3", "song");
    Type("T4", "7");
    Click("cmdElAdd");
    EXPECT_EQ(Describe("song"), "song 1 clear 7 Music");
    EXPECT_EQ(Describe("Music"), "Music 2 set 7 Docs");
    // The song's 7 goes up through each group above it: Music goes from 0 to 7 and Docs from 30 to
    // 37.
    EXPECT_EQ(Describe("Docs"), "Docs 2 set 37 Root");
    EXPECT_EQ(ExpandedKeys(), QStringList({"Root", "Docs", "Music"}));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// The click puts "Root" into T3 but chooses no type, so once the name is changed the type is the
// next thing missing.
TEST_F(MainElementCommands, AfterAClickOnTheRootAddNamesTheRootThenTheMissingType) {
    ClickNode("Root");
    Click("cmdElAdd");
    Type("T3", "fresh");
    Click("cmdElAdd");
    EXPECT_EQ(MessageTexts(),
              QStringList({"Name \"Root\" is present yet.", "Type must be specified before add."}));
}

TEST_F(MainElementCommands, WithInteractiveClearedAddSkipsTheNameCheckAndTheTree) {
    const QStringList tree = Take().tree;
    main_->SetInteractive(false);
    FillElementFields("Scan", "", kGroup, "Root");
    ASSERT_TRUE(main_->AddElementFromFields(true));
    // Scan can be named as parent at once, because the parent list is filled even while the tree
    // is left alone.
    FillElementFields("f", "5", kElement, "Scan");
    ASSERT_TRUE(main_->AddElementFromFields(false));
    EXPECT_EQ(Describe("f"), "f 1 clear 5 Scan");
    // Sizes wait for the caller, and so does the tree.
    EXPECT_EQ(Describe("Scan"), "Scan 2 set 0 Root");
    EXPECT_EQ(Take().tree, tree);
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Scan"}));
    EXPECT_TRUE(State().ListsChanged);

    // A name in use is not reported as one: the collection refuses the key.
    FillElementFields("C.TXT", "1", kElement, "Root");
    // C.TXT differs from c.txt only in case, which is enough for the collection to refuse it. The
    // failed Add must leave no trace in the lists or fields.
    const WindowSnapshot before = Take();
    EXPECT_FALSE(main_->AddElementFromFields(true));
    EXPECT_EQ(MessageTexts(), QStringList({"The key C.TXT is already in the list."}));
    EXPECT_EQ(Take(), before);
    // The other checks stay.
    FillElementFields("g", "", kElement, "Root");
    EXPECT_FALSE(main_->AddElementFromFields(true));
    EXPECT_EQ(MessageTexts().back(), "Input error.");
}

// The name serves only as the trace text, and the node is the key to click.
struct DeleteRefusal {
    const char* name;
    const char* node;  // empty: no node selected
};

TEST_F(MainElementCommands, DeleteRefusesSilently) {
    const DeleteRefusal refusals[] = {
        {"the root selected", "Root"},
        {"a group with children", "Docs"},
        {"no node selected", ""},
    };
    for (const DeleteRefusal& r : refusals) {
        SCOPED_TRACE(r.name);
        if (r.node[0] != '\0') {
            ClickNode(r.node);
        } else {
            // A click with Control takes the selection off a selected node. It needs one to be
            // selected, which holds because the refused Delete of the row before leaves Docs
            // selected.
            ClickNode(SelectedNodeKey(), Qt::ControlModifier);
            ASSERT_EQ(SelectedNodeKey(), "");
        }
        const WindowSnapshot before = Take();
        Click("cmdElDelete");
        EXPECT_EQ(Take(), before);
    }
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// The root has no children here, so the refusal cannot rest on its having some.
TEST_F(MainElementCommandsOnTheRootAlone, DeleteDoesNothing) {
    Start();
    const WindowSnapshot before = Take();
    Click("cmdElDelete");
    EXPECT_EQ(Take(), before);
}

// Delete goes by the selected node and not by T3, so the typed "changed" neither matters nor is
// lost. With a.txt gone, Docs falls from 30 to 0 and its children flag is cleared, which is what
// lets Docs itself be deleted later.
TEST_F(MainElementCommands, AGroupGoesOnceItsLastChildIsGone) {
    ChooseParent("Docs");
    ClickNode("a.txt");
    Type("T3", "changed");
    Click("cmdElDelete");
    EXPECT_EQ(Describe("a.txt"), "(none)");
    EXPECT_EQ(Describe("Docs"), "Docs 2 clear 0 Root");
    EXPECT_EQ(SelectedNodeKey(), "Root");
    EXPECT_EQ(Text("T3"), "changed");
    EXPECT_TRUE(State().ListsChanged);
    EXPECT_EQ(ExpandedKeys(), QStringList({"Root"}));

    // Delete left the root selected, so pressing it again does nothing.
    const WindowSnapshot before = Take();
    Click("cmdElDelete");
    EXPECT_EQ(Take(), before);

    ClickNode("Docs");
    // The parent is chosen after the click because clicking a node sets C3 too. Docs is then both
    // the node to delete and the chosen parent, so its removal must leave C3 with no choice.
    ChooseParent("Docs");
    Click("cmdElDelete");
    EXPECT_EQ(Describe("Docs"), "(none)");
    EXPECT_EQ(Items("C3"), QStringList({"Root"}));
    EXPECT_EQ(Index("C3"), -1);
    EXPECT_EQ(ChildTexts("Root"), QStringList({"Element \"c.txt\" (60)"}));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(MainElementCommands, DeletingOneOfTwoChildrenKeepsTheFlagAndTheParentList) {
    AddEntity("b.txt", "10", kElement, "Docs");
    AddEntity("Other", "", kGroup, "Root");
    ClickNode("b.txt");
    // Adding Other made that group the chosen parent, so row 1 shows that the click on b.txt has
    // switched C3 to Docs.
    ASSERT_EQ(Index("C3"), 1);
    Click("cmdElDelete");
    // Docs held 30 and 10, so 30 remains, and the flag stays set because a.txt is still there.
    EXPECT_EQ(Describe("Docs"), "Docs 2 set 30 Root");
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Other"}));
    EXPECT_EQ(Index("C3"), 1);
}

}  // namespace
}  // namespace tarvex::test
