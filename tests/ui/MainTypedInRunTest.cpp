/*
 * Plays one whole session in the main window through its fields and buttons: two containers, a
 * group and four elements are typed in, the lists and the tree are checked, and the report is
 * saved and compared with the worked example. The order of entry matters, since the type and
 * parent chosen for one element stay in force for the next.
 */
#include "support/ReportExamples.h"
#include "ui/EditingFixture.h"

namespace tarvex::test {
namespace {

// Positions in the type list C2.
constexpr int kElement = 0;
constexpr int kGroup = 1;

using MainTypedInRun = EditingFixture;

// Everything typed in through the fields and buttons, from an empty start to the report.
TEST_F(MainTypedInRun, TheExampleTypedInGivesTheWorkedTextReport) {
    Start();
    for (const auto& [name, capacity] : {std::pair{"Box A", "100"}, std::pair{"Box B", "50"}}) {
        Type("T1", name);
        Type("T2", capacity);
        Click("cmdAdd");
    }
    AddEntity("Docs", "", kGroup, "Root");
    // The new group is the parent now; only the name and size change between entries.
    Choose("C2", kElement);
    for (const auto& [name, size] : {std::pair{"a.txt", "30"}, std::pair{"b.txt", "40"}}) {
        Type("T3", name);
        Type("T4", size);
        Click("cmdElAdd");
    }
    // Docs is still the chosen parent, so the root has to be chosen before the last two elements.
    ChooseParent("Root");
    for (const auto& [name, size] : {std::pair{"c.txt", "60"}, std::pair{"d.txt", "200"}}) {
        Type("T3", name);
        Type("T4", size);
        Click("cmdElAdd");
    }
    ASSERT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(Items("C1"), QStringList({"Box A (100)", "Box B (50)"}));
    // Docs was entered first but sorts after the elements, and its 70 is 30 + 40.
    EXPECT_EQ(Take().tree, QStringList({
                               "Root [open]",
                               "  Element \"c.txt\" (60)",
                               "  Element \"d.txt\" (200)",
                               "  Group \"Docs\" (70) [open]",
                               "    Element \"a.txt\" (30)",
                               "    Element \"b.txt\" (40)",
                           }));

    // The answers must be waiting before the click, because the dialogs ask for them while it is
    // being handled.
    dialogs_.AnswerQuestion(true);
    dialogs_.AnswerSaveFile(SaveFileChoice{Path("report.txt"), 1});
    ClickResult();
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(ReadFile("report.txt"), ReportExamples::FirstMethodText());
    EXPECT_EQ(dialogs_.Opened(), QStringList({Path("report.txt")}));
    // Making the report clears the mark that was set from the start.
    EXPECT_FALSE(State().ListsChanged);
}

}  // namespace
}  // namespace tarvex::test
