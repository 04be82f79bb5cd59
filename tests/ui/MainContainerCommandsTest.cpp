/*
 * Works the container commands through the window: it types into T1 and T2, chooses in C1 and
 * clicks cmdAdd, cmdEdit or cmdDelete. The results are read back from the list, the fields,
 * State() and the messages shown. Start or StartWith has to come before typing, because it opens
 * the window that the commands act on. Where a command must change nothing, two Take() snapshots
 * around the click are compared.
 */
#include <QComboBox>

#include "support/TreeBuilder.h"
#include "ui/EditingFixture.h"

namespace tarvex::test {
namespace {

using MainContainerCommands = EditingFixture;

// One pair of typed fields and the single message it must give. With the name "12" and the
// capacity "abc" both fields are bad, and the message is about the name.
struct FieldCheck {
    const char* name;
    const char* capacity;
    const char* message;
};

// In the order of the checks: the first that fails is the one reported.
const FieldCheck kFieldChecks[] = {
    {"", "abc", "Field \" Name \" must be not empty."},
    {"", "5", "Field \" Name \" must be not empty."},
    {"12", "abc", "Field \" Name \" must be not number."},
    {"1e3", "5", "Field \" Name \" must be not number."},
    {" 7 ", "5", "Field \" Name \" must be not number."},
    {"Disk", "", "Input error."},
    {"Disk", "abc", "Input error."},
    {"Disk", "1,5,", "Input error."},
};

TEST_F(MainContainerCommands, AddAndEditRefuseBadFieldsWithOneMessageAndChangeNothing) {
    StartWith(ExampleContainers(), ExampleTree());
    for (const char* command : {"cmdAdd", "cmdEdit"}) {
        for (const FieldCheck& c : kFieldChecks) {
            SCOPED_TRACE(std::string(command) + " [" + c.name + "] [" + c.capacity + "]");
            Type("T1", c.name);
            Type("T2", c.capacity);
            // The snapshot follows the typing, so a difference can come only from the click.
            const WindowSnapshot before = Take();
            const qsizetype shown = MessageTexts().size();
            Click(command);
            // Messages pile up over the rows, so the count is compared with the one before the
            // click. ASSERT also keeps back() from running on an empty list.
            ASSERT_EQ(MessageTexts().size(), shown + 1);
            EXPECT_EQ(MessageTexts().back(), c.message);
            EXPECT_EQ(Take(), before);
        }
    }
}

// S23 has no %S, so the quoted caption is put at its end, while in S24 it takes the place of %S.
// The first click meets an empty T1 and gives S23, the second meets "5" and gives S24.
TEST_F(MainContainerCommands, TheEmptyNameTemplateWithoutPlaceholderGetsTheQuotedCaption) {
    // Both files must be on disk before Start, as the window takes its texts from them when it
    // opens.
    WriteFile("Tarvex.ini", "[Language]\nLngFileName=my.lng\n");
    WriteFile("my.lng", "[Strings]\nS23=Missing:\nS24=Number %S here\n");
    Start();
    Click("cmdAdd");
    Type("T1", "5");
    Click("cmdAdd");
    EXPECT_EQ(MessageTexts(), QStringList({"Missing:\" Name \"", "Number \" Name \" here"}));
}

struct AddCase {
    const char* name;
    const char* capacity;
    const char* item;
    const char* shownCapacity;  // T2 afterwards: the stored value written again
};

// A second "Disk" and a negative capacity are accepted, and the spaces around a name are kept.
// Only the capacity is rewritten: "1.50" is stored as 1.5 and T2 then shows "1.5".
TEST_F(MainContainerCommands, AddAppendsSelectsAndShowsTheStoredValues) {
    StartWith(ExampleContainers(), ExampleTree());
    const AddCase cases[] = {
        {"Disk", "700", "Disk (700)", "700"},      {"Disc", "1.50", "Disc (1.5)", "1.5"},
        {" Spare ", " -5 ", " Spare  (-5)", "-5"}, {"Zero", "0", "Zero (0)", "0"},
        {"Disk", "1e3", "Disk (1000)", "1000"},
    };
    // The expected list grows by one item per row, since the rows all add to the same window.
    QStringList items = Items("C1");
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.item);
        Type("T1", c.name);
        Type("T2", c.capacity);
        Click("cmdAdd");
        items << c.item;
        EXPECT_EQ(Items("C1"), items);
        EXPECT_EQ(Index("C1"), items.size() - 1);
        EXPECT_EQ(Text("T1"), c.name);
        EXPECT_EQ(Text("T2"), c.shownCapacity);
        // Item counts from 1, so Item(Count()) is the container just added, while its row in C1 is
        // one less.
        EXPECT_EQ(State().Cntnrs.Item(State().Cntnrs.Count())->ContainerName(), c.name);
        EXPECT_TRUE(State().ListsChanged);
    }
    // The two example containers and the five rows make 7.
    EXPECT_EQ(State().Cntnrs.Count(), 7);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// The list is empty at first, so the selection has to go from no row to row 0.
TEST_F(MainContainerCommands, TheFirstAddedContainerIsSelectedAndShown) {
    Start();
    Type("T1", "Disk");
    Type("T2", "2.50");
    Click("cmdAdd");
    EXPECT_EQ(Items("C1"), QStringList({"Disk (2.5)"}));
    EXPECT_EQ(Index("C1"), 0);
    EXPECT_EQ(Text("T2"), "2.5");
}

// Two containers have the same name and capacity, so a command that looked up its target by value
// could change the wrong one. Row 0 of C1 is Item(1) in the collection. T2 keeps "12.50" here,
// whereas cmdAdd would write the stored value back.
TEST_F(MainContainerCommands, EditChangesTheSelectedPositionAndKeepsWhatWasTyped) {
    clsContainers alike;
    alike.Add("Box", 10);
    alike.Add("Box", 10);
    alike.Add("Other", 5);
    StartWith(alike, ExampleTree());
    Choose("C1", 0);
    Type("T1", "Box");
    Type("T2", "12.50");
    Click("cmdEdit");
    EXPECT_EQ(Items("C1"), QStringList({"Box (12.5)", "Box (10)", "Other (5)"}));
    EXPECT_EQ(Index("C1"), 0);
    EXPECT_EQ(Text("T2"), "12.50");
    EXPECT_EQ(State().Cntnrs.Item(1)->ContainerCapacity(), 12.5);
    EXPECT_EQ(State().Cntnrs.Item(2)->ContainerCapacity(), 10);
    EXPECT_TRUE(State().ListsChanged);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// Delete goes by the selected row and does not check the fields: the typed "12", which Add and
// Edit refuse as a name, does not stop it.
TEST_F(MainContainerCommands, DeleteRemovesTheSelectedOneAndSelectsTheLast) {
    clsContainers three;
    three.Add("A", 1);
    three.Add("B", 2);
    three.Add("C", 3);
    StartWith(three, ExampleTree());
    Choose("C1", 1);
    ASSERT_EQ(Text("T1"), "B");
    Type("T1", "12");
    Click("cmdDelete");
    EXPECT_EQ(Items("C1"), QStringList({"A (1)", "C (3)"}));
    EXPECT_EQ(Index("C1"), 1);
    EXPECT_EQ(Text("T1"), "C");
    EXPECT_EQ(Text("T2"), "3");
    EXPECT_TRUE(State().ListsChanged);

    // The last but one: the toolkit moves the selection to the last item by itself, and the
    // fields must still show it.
    Choose("C1", 0);
    Click("cmdDelete");
    EXPECT_EQ(Items("C1"), QStringList({"C (3)"}));
    EXPECT_EQ(Index("C1"), 0);
    EXPECT_EQ(Text("T1"), "C");

    // With no container left there is nothing to show, so the fields stay as they are: "kept" as
    // typed and "3" from C.
    Type("T1", "kept");
    Click("cmdDelete");
    EXPECT_TRUE(Items("C1").isEmpty());
    EXPECT_EQ(Index("C1"), -1);
    EXPECT_TRUE(State().Cntnrs.IsEmpty());
    EXPECT_EQ(Text("T1"), "kept");
    EXPECT_EQ(Text("T2"), "3");
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// These fields would make Edit report an error if a container were selected, so the silence shows
// that having no container counts before the field checks.
TEST_F(MainContainerCommands, EditAndDeleteWithoutContainersDoNothing) {
    Start();
    Type("T1", "");
    Type("T2", "abc");
    const WindowSnapshot before = Take();
    Click("cmdEdit");
    Click("cmdDelete");
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// Choosing only fills the fields, so the lists must not be marked as changed.
TEST_F(MainContainerCommands, ChoosingAContainerShowsIt) {
    StartWith(ExampleContainers(), ExampleTree());
    Choose("C1", 0);
    EXPECT_EQ(Text("T1"), "Box A");
    EXPECT_EQ(Text("T2"), "100");
    EXPECT_FALSE(State().ListsChanged);
}

}  // namespace
}  // namespace tarvex::test
