/*
 * Checks that ResultOverview::Build turns a distribution result and its tree into flat lists of
 * entries, one per container and one for what stayed unsorted. An entry names its parent by index
 * within its own list, and Lines turns that into indented text to compare. Three tests take their
 * results from DistributionRun; the one on the deep chain fills the result by hand.
 */
#include <gtest/gtest.h>

#include "engine/DistributionRun.h"
#include "engine/TreeOperations.h"
#include "report/ResultOverview.h"
#include "support/ReportExamples.h"
#include "support/TreeBuilder.h"

namespace tarvex::test {
namespace {

// One line per entry: indented two blanks per level, then "name type size".
QStringList Lines(const std::vector<ResultOverview::Entry>& entries) {
    QStringList lines;
    std::vector<int> depth;
    for (const ResultOverview::Entry& e : entries) {
        // Needs a parent to stand before its children in the list, since depth holds only the
        // entries already passed. Parents -1, 0 and 1 in a row give the levels 0, 1 and 2, so the
        // third line starts with four blanks.
        const int d = e.parent < 0 ? 0 : depth[static_cast<size_t>(e.parent)] + 1;
        depth.push_back(d);
        lines << QString(2 * d, u' ') +
                     QStringLiteral("%1 %2 %3").arg(e.name).arg(e.type).arg(e.size);
    }
    return lines;
}

// The smaller box is added first on purpose: the tests expect Box A at the front of the result, so
// the order of adding must not show through.
clsContainers Boxes() {
    clsContainers cntnrs;
    cntnrs.Add("Box B", 50);
    cntnrs.Add("Box A", 100);
    return cntnrs;
}

TEST(ResultOverview, ShowsTheWorkedExampleByEitherSortMethod) {
    struct Case {
        SortMethod method;
        QStringList boxA, boxB, unsorted;
        double unsortedTotal;
    };
    // LeastFree fills Box A exactly with 40 + 60 = 100 and puts the 30 in Box B; only d.txt stays.
    // StopAtSmallest places Docs whole, which leaves 30 free in Box A and 50 in Box B, too little
    // for c.txt, so 60 + 200 = 260 stay unsorted.
    const Case cases[] = {
        {SortMethod::LeastFree, {"b.txt 1 40", "c.txt 1 60"}, {"a.txt 1 30"}, {"d.txt 1 200"}, 200},
        {SortMethod::StopAtSmallest,
         {"Docs 2 70", "  a.txt 1 30", "  b.txt 1 40"},
         {},
         {"c.txt 1 60", "d.txt 1 200"},
         260},
    };
    const clsEntities tree = ReportExamples::Tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(SortMethodNumber(c.method));
        const DistributionResult result = *DistributionRun::Run(Boxes(), tree, c.method, "Root");
        const ResultOverview overview = ResultOverview::Build(result, tree);
        ASSERT_EQ(overview.containers.size(), 2u);
        const ResultOverview::Container& a = overview.containers[0];
        EXPECT_EQ(a.name, "Box A");
        EXPECT_EQ(a.capacity, 100);
        EXPECT_EQ(a.used, result.ResultTable[0].UsedSize);
        EXPECT_EQ(a.free, result.ResultTable[0].FreeSize);
        EXPECT_EQ(Lines(a.entries), c.boxA);
        EXPECT_EQ(overview.containers[1].name, "Box B");
        EXPECT_EQ(Lines(overview.containers[1].entries), c.boxB);
        EXPECT_EQ(Lines(overview.unsorted), c.unsorted);
        EXPECT_EQ(overview.unsortedTotal, c.unsortedTotal);
        EXPECT_FALSE(overview.IsEmpty());
    }
    // The tree passed here still has entities, so an overview is empty by its result and not by
    // its tree.
    EXPECT_TRUE(ResultOverview::Build(DistributionResult(), tree).IsEmpty());
}

TEST(ResultOverview, APlacedGroupHoldsWhatTheTreeShowsBelowIt) {
    clsEntities tree = TreeBuilder()
                           .Group("Music")
                           .Element("intro", 1, "Music")
                           .Group("Live", "Music")
                           .Element("song1", 2, "Live")
                           .Element("song2", 3, "Live")
                           .Group("Empty", "Music")
                           .Entity(kGroupType, "Unflagged", 0, "Music", false)
                           .Entity(kElementType, "hidden", 5, "Unflagged", false)
                           .Build();
    // Gives the groups their sizes before the run: Live gets 2 + 3 = 5 and Music 1 + 5 = 6. The 5
    // of hidden is not in Music's sum, as Unflagged stays at 0.
    CalcTotalSizes(tree, tree);
    clsContainers cntnrs;
    cntnrs.Add("Disc", 100);
    const ResultOverview overview = ResultOverview::Build(
        *DistributionRun::Run(cntnrs, tree, SortMethod::LeastFree, "Root"), tree);
    ASSERT_EQ(overview.containers.size(), 1u);
    // Below a group whose flag is clear the tree shows nothing, so hidden is a candidate of its
    // own, placed after Music.
    EXPECT_EQ(Lines(overview.containers[0].entries),
              QStringList({"Music 2 6", "  intro 1 1", "  Live 2 5", "    song1 1 2",
                           "    song2 1 3", "  Empty 2 0", "  Unflagged 2 0", "hidden 1 5"}));
}

TEST(ResultOverview, KeepsWhatTheTreeHeldWhenTheRunEnded) {
    clsEntities tree = ReportExamples::Tree();
    const DistributionResult result =
        *DistributionRun::Run(Boxes(), tree, SortMethod::StopAtSmallest, "Root");
    const ResultOverview overview = ResultOverview::Build(result, tree);
    // The tree changes only after Build. An overview that looked its entities up later would lose
    // a.txt and show Papers in place of Docs.
    tree.Remove("a.txt");
    tree.Item("Docs")->SetEntityName("Papers");
    EXPECT_EQ(Lines(overview.containers[0].entries),
              QStringList({"Docs 2 70", "  a.txt 1 30", "  b.txt 1 40"}));
}

TEST(ResultOverview, AChainOfTenThousandGroupsBelowAPlacedGroupIsWalkedWithoutRecursion) {
    clsEntities tree = TreeBuilder().Chain(10000).Element("e", 1, "g9999").Build();
    CalcTotalSizes(tree, tree);
    DistributionResult result;
    clsContainers cntnrs;
    cntnrs.Add("Disc", 1);
    result.ResultTable.push_back({cntnrs.Item(1), clsEntities(), 1, 0});
    // Only the top of the chain is entered as placed, so the other 9999 groups and the element
    // must be found through the tree. One nested call per level could exhaust the stack.
    result.ResultTable[0].CntnrEnts.AddEnt(*tree.Item("g0"));
    const ResultOverview overview = ResultOverview::Build(result, tree);
    const std::vector<ResultOverview::Entry>& entries = overview.containers[0].entries;
    ASSERT_EQ(entries.size(), 10001u);
    EXPECT_EQ(entries.back().name, "e");
    // The groups g0 to g9999 take the indices 0 to 9999, so the element comes last, at 10000, with
    // g9999 as its parent.
    EXPECT_EQ(entries.back().parent, 9999);
}

}  // namespace
}  // namespace tarvex::test
