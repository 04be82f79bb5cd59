/*
 * Builds small named trees, runs the tree operations on them and compares the names that come
 * back, order included. CalcTotalSizes writes into the tree it is given, while the operations that
 * return sets leave the tree alone, so most tests need just one tree. The last test sets the same
 * operations against the literal versions in the reference namespace, on random trees. Errors are
 * compared by number, through ErrorNumber.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/TreeOperations.h"
#include "reference/ReferenceTreeOperations.h"
#include "support/NamesAndErrors.h"
#include "support/RandomTrees.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using test::ErrorNumber;
using test::Names;

using test::TreeBuilder;

// Copies the named members into a new set, in the order of names and with their parent pointers,
// so that ancestry can still be followed from the set. Each name must be a key of tree.
clsEntities Pick(const clsEntities& tree, const QStringList& names) {
    clsEntities set;
    for (const QString& n : names) {
        const clsEntity& e = *tree.Item(n);
        // A name that is there already goes in without a key.
        set.Add(e.EntityType(), e.HasChildren(), e.ParEnt(), e.EntityName(), e.EntitySize(),
                set.ContainsKey(n) ? QString() : n);
    }
    return set;
}

// Root: G holding a (3), b (4) and H; H holding c (5); then x (7) under the root.
clsEntities SmallTree() {
    clsEntities tree = TreeBuilder()
                           .Group("G")
                           .Element("a", 3, "G")
                           .Element("b", 4, "G")
                           .Group("H", "G")
                           .Element("c", 5, "H")
                           .Element("x", 7)
                           .Build();
    // Fills in the group sizes from the bottom up: H becomes 5, then G 3 + 4 + 5 = 12.
    CalcTotalSizes(tree, tree);
    return tree;
}

TEST(TreeOperations, EntsSizeCountsGroupsOnlyWithoutTGIA) {
    clsEntities tree =
        TreeBuilder().Group("G", "", 10).Element("a", 4, "G").Element("b", 6, "G").Build();
    const clsEntities set = Pick(tree, {"G", "a", "b"});
    EXPECT_EQ(EntsSize(clsEntities()), 0.0);
    // Without the flag the group and its elements both count, 10 + 4 + 6 = 20; with it G drops out
    // and 4 + 6 remain.
    EXPECT_EQ(EntsSize(set), 20.0);
    EXPECT_EQ(EntsSize(set, true), 10.0);
}

TEST(TreeOperations, MixEntsMergesByNameInOrder) {
    const clsEntities tree = SmallTree();
    struct Case {
        const char* what;
        QStringList ents1;
        QStringList ents2;
        bool parCh;
        QStringList expected;
    };
    // With ParCh a candidate is dropped when an ancestor or descendant is already in the result,
    // at any depth. For {"a", "G", "H"} a goes in first, G is its parent and stays out, and H, no
    // relative of a in that line, goes in.
    const Case cases[] = {
        {"empty first set", {}, {"b", "x", "a"}, true, {"b", "x", "a"}},
        {"empty second set", {"x", "G"}, {}, true, {"x", "G"}},
        {"a name twice is taken once", {"a"}, {"x", "a", "x"}, false, {"a", "x"}},
        {"a group keeps out its element", {"G"}, {"a", "x"}, true, {"G", "x"}},
        {"a group keeps out a deeper element", {"G"}, {"c"}, true, {"G"}},
        {"an element keeps out its group", {"c"}, {"G", "H", "x"}, true, {"c", "x"}},
        {"a merged member counts for later ones", {}, {"a", "G", "H"}, true, {"a", "H"}},
        {"without ParCh relatives stay", {"G"}, {"a", "c"}, false, {"G", "a", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const clsEntities mixed = MixEnts(Pick(tree, c.ents1), Pick(tree, c.ents2), c.parCh, tree);
        EXPECT_EQ(Names(mixed), c.expected);
    }
}

TEST(TreeOperations, ReturnedMembersAreCopiesSharingTheParent) {
    const clsEntities tree = SmallTree();
    const clsEntities mixed = MixEnts(clsEntities(), Pick(tree, {"a"}), true, tree);
    ASSERT_EQ(mixed.Count(), 1);
    EXPECT_NE(mixed.Item(1).get(), tree.Item("a").get());
    EXPECT_EQ(mixed.Item(1)->ParEnt().get(), tree.Item("G").get());
    // Changing the copy must not reach the tree, although both point to the same parent G.
    mixed.Item(1)->SetEntitySize(99);
    EXPECT_EQ(tree.Item("a")->EntitySize(), 3.0);
}

TEST(TreeOperations, IsEntInEntsComparesNamesExactly) {
    const clsEntities tree = SmallTree();
    EXPECT_FALSE(IsEntInEnts(*tree.Item("a"), clsEntities()));
    clsEntities other;
    // Same size as a, and a name that differs only in case, so a match that ignored case would
    // show here.
    other.Add(kElementType, false, nullptr, "A", 3.0, "A");
    EXPECT_FALSE(IsEntInEnts(*tree.Item("a"), other));
    EXPECT_TRUE(IsEntInEnts(*tree.Item("a"), Pick(tree, {"x", "a"})));
}

TEST(TreeOperations, AllEntParentsRunsUpToTheRoot) {
    const clsEntities tree = SmallTree();
    EXPECT_EQ(Names(AllEntParents(*tree.Item("x"), tree)), QStringList({"Root"}));
    // The nearest parent comes first and Root closes the list; Root itself has no parents to list.
    EXPECT_EQ(Names(AllEntParents(*tree.Item("c"), tree)), QStringList({"H", "G", "Root"}));
    EXPECT_TRUE(AllEntParents(*tree.Item("Root"), tree).IsEmpty());
}

TEST(TreeOperations, AllEntParentsFollowsTheMemberFoundNotTheArgument) {
    const clsEntities tree = SmallTree();
    // Only the name is set, so the path H, G, Root can come only from the tree's own c. In a set
    // without c the lookup fails with MissingKey.
    clsEntity stray;
    stray.SetEntityName("c");
    EXPECT_EQ(Names(AllEntParents(stray, tree)), QStringList({"H", "G", "Root"}));
    EXPECT_EQ(ErrorNumber([&] { AllEntParents(stray, Pick(tree, {"a"})); }), str::MissingKey);
}

TEST(TreeOperations, AllEntChildrenListsLevelByLevelWithinEachChild) {
    const clsEntities tree = TreeBuilder()
                                 .Group("P")
                                 .Group("A", "P")
                                 .Element("B", 1, "P")
                                 .Group("C", "P")
                                 .Element("A1", 1, "A")
                                 .Group("A2", "A")
                                 .Element("A21", 1, "A2")
                                 .Element("C1", 1, "C")
                                 .Build();
    // All direct children come first, then the whole subtree of each child in turn. A plain
    // level-by-level walk would put C1 before A21.
    EXPECT_EQ(Names(AllEntChildren(*tree.Item("P"), tree)),
              QStringList({"A", "B", "C", "A1", "A2", "A21", "C1"}));
    EXPECT_TRUE(AllEntChildren(*tree.Item("B"), tree).IsEmpty());
}

TEST(TreeOperations, AllEntChildrenDescendsOnlyThroughFlaggedChildren) {
    clsEntities tree = SmallTree();
    // H is still listed as a child of G, but the walk no longer enters it, so c is missing.
    tree.Item("H")->SetHasChildren(false);
    EXPECT_EQ(Names(AllEntChildren(*tree.Item("G"), tree)), QStringList({"a", "b", "H"}));
    // The flag of the entity asked about does not matter, only those of its children.
    tree.Item("G")->SetHasChildren(false);
    EXPECT_EQ(Names(AllEntChildren(*tree.Item("G"), tree)), QStringList({"a", "b", "H"}));
    EXPECT_TRUE(AllEntChildren(*tree.Item("x"), tree).IsEmpty());
    const clsEntities withEmptyGroup = TreeBuilder().Group("E").Build();
    EXPECT_TRUE(AllEntChildren(*withEmptyGroup.Item("E"), withEmptyGroup).IsEmpty());
}

TEST(TreeOperations, EntChildrenAndIsGroupsInCln) {
    const clsEntities tree = SmallTree();
    const clsEntities children = EntChildren(*tree.Item("G"), tree);
    // Only direct children: c, which lies under H, is absent. H alone makes IsGroupsInCln true,
    // and the children of H are just the element c.
    EXPECT_EQ(Names(children), QStringList({"a", "b", "H"}));
    EXPECT_TRUE(IsGroupsInCln(children));
    EXPECT_FALSE(IsGroupsInCln(EntChildren(*tree.Item("H"), tree)));
    EXPECT_FALSE(IsGroupsInCln(clsEntities()));
}

TEST(TreeOperations, CalcTotalSizesSumsTheDirectChildren) {
    clsEntities tree = TreeBuilder()
                           .Group("G", "", 99)
                           .Element("a", 3, "G")
                           .Element("b", 4, "G")
                           .Group("H", "G", 42)
                           .Element("c", 5, "H")
                           .Group("E", "G", 8)
                           .Build();
    // Root has a size of its own that the totals must leave untouched.
    tree.Item("Root")->SetEntitySize(1.5);
    // The sizes 99, 42 and 8 given to the groups are replaced, not added to. H takes 5 from c, the
    // empty E falls to 0, and G gets 3 + 4 + 5 + 0 = 12, which needs H and E done before G. The
    // result is the tree passed in, not a copy.
    clsEntities& result = CalcTotalSizes(tree, tree);
    EXPECT_EQ(&result, &tree);
    EXPECT_EQ(tree.Item("H")->EntitySize(), 5.0);
    EXPECT_EQ(tree.Item("E")->EntitySize(), 0.0);
    EXPECT_EQ(tree.Item("G")->EntitySize(), 12.0);
    EXPECT_EQ(tree.Item("Root")->EntitySize(), 1.5);
    // A group without the flag counts as having no children: H falls to 0 although c is still
    // under it, and G to 3 + 4 = 7.
    tree.Item("H")->SetHasChildren(false);
    CalcTotalSizes(tree, tree);
    EXPECT_EQ(tree.Item("H")->EntitySize(), 0.0);
    EXPECT_EQ(tree.Item("G")->EntitySize(), 7.0);
}

TEST(TreeOperations, WalksThatWouldNeverEndAreRefused) {
    clsEntities tree = SmallTree();
    // G's parent is now H, below G: the parent links and the flagged children run in a ring.
    tree.Item("G")->SetParEnt(tree.Item("H"));
    // From a the parents run G, H, G and so on without reaching a root, so the walk has to notice
    // the repeat and throw.
    EXPECT_EQ(ErrorNumber([&] { AllEntParents(*tree.Item("a"), tree); }), str::TreeCycle);
    EXPECT_EQ(ErrorNumber([&] { AllEntChildren(*tree.Item("G"), tree); }), str::TreeCycle);
    EXPECT_EQ(ErrorNumber([&] { CalcTotalSizes(tree, tree); }), str::TreeCycle);
    // With a flag cleared in the ring, the children walk ends.
    tree.Item("H")->SetHasChildren(false);
    EXPECT_EQ(Names(AllEntChildren(*tree.Item("G"), tree)), QStringList({"a", "b", "H"}));
    // Comes last because the checks above need the parent links that form the ring.
    test::CutParentLinks(tree);
}

TEST(TreeOperations, DeepChainsNeedNoDeepRecursion) {
    // The chain is g0 to g29999 with the leaf at its end: one call per level would nest 30000
    // deep. Below g0 lie 29999 groups and the leaf, hence 30000, and the 2.5 has to climb through
    // every level.
    clsEntities tree = TreeBuilder().Chain(30000).Element("leaf", 2.5, "g29999").Build();
    CalcTotalSizes(tree, tree);
    EXPECT_EQ(tree.Item("g0")->EntitySize(), 2.5);
    EXPECT_EQ(AllEntChildren(*tree.Item("g0"), tree).Count(), 30000);
}

// The indexed operations against the literal recursive ones, on generated trees with flags
// that disagree with the tree, groups after their children, free group sizes and empty groups.
TEST(TreeOperations, AgreeWithTheLiteralDefinitions) {
    constexpr uint64_t kSeed = 20240611;
    for (int i = 0; i < 400; ++i) {
        // Each case has its own seed, printed in the trace, so one failing tree can be made again
        // by itself.
        test::RandomTrees gen(kSeed + static_cast<uint64_t>(i));
        test::RandomTreeOptions options = gen.RandomOptions(30);
        options.computedGroupSizes = false;
        SCOPED_TRACE("seed " + std::to_string(kSeed + static_cast<uint64_t>(i)) + ": " +
                     test::Describe(options));
        const clsEntities tree = gen.Tree(options);
        // Both calculations write sizes in place, so each gets its own clone and the source tree
        // stays as generated.
        clsEntities fast = test::CloneTree(tree);
        clsEntities literal = test::CloneTree(tree);
        CalcTotalSizes(fast, fast);
        reference::CalcTotalSizes(literal, literal);
        for (int m = 1; m <= tree.Count(); ++m) {
            // Comparing bits is stricter than ==: 0.0 and -0.0 differ, and a sum added in another
            // order may fail in its last digit.
            EXPECT_EQ(std::bit_cast<uint64_t>(fast.Item(m)->EntitySize()),
                      std::bit_cast<uint64_t>(literal.Item(m)->EntitySize()))
                << fast.Item(m)->EntityName().toStdString();
        }
        // A set with roughly 70 percent of the members: parents, children or the entity asked
        // about may be absent, and both versions must still list the same names in the same order.
        clsEntities home;
        for (const EntityPtr& e : tree) {
            if (gen.Chance(0.7)) {
                home.AddEnt(*e);
            }
        }
        for (const EntityPtr& e : tree) {
            EXPECT_EQ(Names(AllEntChildren(*e, tree)), Names(reference::AllEntChildren(*e, tree)));
            EXPECT_EQ(Names(AllEntChildren(*e, home)), Names(reference::AllEntChildren(*e, home)));
        }
    }
}

}  // namespace
}  // namespace tarvex
