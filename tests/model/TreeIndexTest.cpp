/*
 * Checks how TreeIndex groups the members of a clsEntities by their parent's name and how it walks
 * the groups depth first. Both tests run a table of cases over the tree from Fixture. The walk
 * test notes name@depth in two callbacks, one on reaching a member and one on leaving it, and
 * compares both lists and the returned flag. The grouping test compares lists of children for the
 * whole tree and for a small set of copies taken from it.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "model/TreeIndex.h"
#include "support/QStringPrinter.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using test::TreeBuilder;
using Step = TreeIndex::Step;

// Root holds Docs (a, Sub (c), b), Music (flag cleared although it holds m) and d, in an order
// where a family's members are not next to each other in the collection.
clsEntities Fixture() {
    clsEntities tree = TreeBuilder()
                           .Group("Docs")
                           .Element("a", 1, "Docs")
                           .Group("Music")
                           .Group("Sub", "Docs")
                           .Element("m", 4, "Music")
                           .Element("d", 5)
                           .Element("c", 3, "Sub")
                           .Element("b", 2, "Docs")
                           .Build();
    // The flag now disagrees with the parent links: m still has Music as its parent. A walk that
    // answers Into for Music reaches m, one that asks HasChildren first passes it by.
    tree.Item("Music")->SetHasChildren(false);
    return tree;
}

struct WalkCase {
    const char* what;
    // The walk starts with the children of this name, not with the name itself, and counts depth
    // from them: Docs is at 0 from Root, a is at 0 from Docs.
    const char* from;
    // What the walk does after each member, by its name.
    std::function<Step(const clsEntity&)> step;
    QStringList visited;  // name@depth, in order
    // A member entered with Into is listed after its last child, or right after its visit if it
    // has none. A member passed with Over is missing here, as a@1 is in the second case. After a
    // stop at c, neither Sub nor Docs is listed, since both were still open.
    QStringList left;     // name@depth, in order
    bool finished;
};

const WalkCase kWalkCases[] = {
    {"into everything: preorder, each family in collection order",
     "Root",
     [](const clsEntity&) { return Step::Into; },
     {"Docs@0", "a@1", "Sub@1", "c@2", "b@1", "Music@0", "m@1", "d@0"},
     {"a@1", "c@2", "Sub@1", "b@1", "Docs@0", "m@1", "Music@0", "d@0"},
     true},
    {"into flagged members only, as the tree view goes",
     "Root",
     [](const clsEntity& e) { return e.HasChildren() ? Step::Into : Step::Over; },
     {"Docs@0", "a@1", "Sub@1", "c@2", "b@1", "Music@0", "d@0"},
     {"Sub@1", "Docs@0"},
     true},
    {"from a member below the root",
     "Docs",
     [](const clsEntity&) { return Step::Into; },
     {"a@0", "Sub@0", "c@1", "b@0"},
     {"a@0", "c@1", "Sub@0", "b@0"},
     true},
    {"a stop ends the walk at once, leaving nothing more",
     "Root",
     [](const clsEntity& e) { return e.EntityName() == "c" ? Step::Stop : Step::Into; },
     {"Docs@0", "a@1", "Sub@1", "c@2"},
     {"a@1"},
     false},
    {"a name that no member bears as its parent has no children",
     "Nobody",
     [](const clsEntity&) { return Step::Into; },
     {},
     {},
     true},
};

TEST(TreeIndex, WalksInPreorderAndLeavesAfterTheChildren) {
    const clsEntities tree = Fixture();
    const TreeIndex index(tree);
    for (const WalkCase& c : kWalkCases) {
        SCOPED_TRACE(c.what);
        QStringList visited;
        QStringList left;
        const auto named = [&index](int member, int depth) {
            return index.Member(member).EntityName() + u'@' + QString::number(depth);
        };
        const bool finished = index.Walk(
            c.from,
            [&](int member, int depth) {
                visited << named(member, depth);
                return c.step(index.Member(member));
            },
            [&](int member, int depth) { left << named(member, depth); });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(finished, c.finished);
    }
}

// The families are those of the parents' names, also where the parent is no member of the
// indexed collection, as in a working set.
TEST(TreeIndex, GroupsMembersByTheirParentsName) {
    const clsEntities tree = Fixture();
    // The copies keep their parents, so the set still has families of Docs, Sub and Root although
    // none of these three is in it. Docs gives b before a because the set's own order counts, not
    // the tree's.
    clsEntities set;
    for (const char* name : {"c", "b", "a", "d"}) {
        set.AddEnt(*tree.Item(name));
    }
    // The last case shows that a parent's name is matched with its letter case: docs finds nothing
    // where Docs finds two.
    const struct {
        const clsEntities* members;
        const char* parent;
        QStringList children;
    } cases[] = {
        {&tree, "Root", {"Docs", "Music", "d"}},
        {&tree, "Docs", {"a", "Sub", "b"}},
        {&tree, "d", {}},
        {&set, "Docs", {"b", "a"}},
        {&set, "Sub", {"c"}},
        {&set, "Root", {"d"}},
        {&set, "docs", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parent) + " in a collection of " +
                     std::to_string(c.members->Count()));
        const TreeIndex index(*c.members);
        ASSERT_EQ(index.Count(), c.members->Count());
        QStringList children;
        for (int member : index.ChildrenOf(c.parent)) {
            children << index.Member(member).EntityName();
        }
        EXPECT_EQ(children, c.children);
    }
}

}  // namespace
}  // namespace tarvex
