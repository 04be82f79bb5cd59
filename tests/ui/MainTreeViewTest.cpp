/*
 * Checks how a collection of entities becomes the tree of the main window. EntityTreeAdaptor is
 * tested first and alone: it turns the collection into a flat list of nodes, each after its
 * parent. The window tests then load trees made with TreeBuilder and look at what the user gets:
 * sorting, pictures, opened branches, tooltips, scrolling, and the fields that a click or a key
 * fills. Nodes are addressed by the name of their entity, and the root by "Root". Edits go through
 * the real fields and buttons, after which the tree is rebuilt with the root selected.
 */
#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "support/TreeBuilder.h"
#include "ui/DepthIndentDelegate.h"
#include "ui/EditingFixture.h"
#include "ui/EntityTreeAdaptor.h"
#include "ui/ImageList.h"

namespace tarvex {

// GoogleTest finds PrintTo through the namespace of the printed type, so this has to stand in
// tarvex and not in the unnamed namespace below. It makes a failed comparison of node lists
// readable.
void PrintTo(const EntityTreeAdaptor::Node& n, std::ostream* out) {
    *out << "{" << n.key.toStdString() << ", " << n.parentKey.toStdString() << ", "
         << n.text.toStdString() << ", " << n.imageKey.toStdString() << ", " << n.makeVisible
         << ", " << n.size << "}";
}

namespace test {
namespace {

using Node = EntityTreeAdaptor::Node;

// The words that the labels begin with. A type that is neither element nor group has no word, so
// its label begins with the blank before the name, as "odd" shows in the next test.
const EntityTreeAdaptor::Labels kLabels{"Root", "Element", "Group"};

TEST(EntityTreeAdaptor, DescribesTheNodesParentsFirstInCollectionOrder) {
    const clsEntities tree = TreeBuilder()
                                 .Group("Docs")
                                 .Element("a.txt", 30, "Docs")
                                 .Group("Old", "Docs", 12)
                                 .Element("c.txt", 0.5)
                                 .Entity(7, "odd", 3, "", false)
                                 .Build();
    // Sizes are taken as stored: Docs stays at 0 although it holds 30 and 12. The root adds up its
    // direct children, 0 + 0.5 + 3 = 3.5, and its text shows no size. Only the elements ask to be
    // made visible, and the unknown type 7 has no image key.
    const std::vector<Node> expected = {
        {"Root", "", "Root", "Root", false, 3.5},
        {"Docs", "Root", "Group \"Docs\" (0)", "Group", false, 0},
        {"a.txt", "Docs", "Element \"a.txt\" (30)", "Element", true, 30},
        {"Old", "Docs", "Group \"Old\" (12)", "Group", false, 12},
        {"c.txt", "Root", "Element \"c.txt\" (0.5)", "Element", true, 0.5},
        {"odd", "Root", " \"odd\" (3)", "", false, 3},
    };
    EXPECT_EQ(EntityTreeAdaptor::Nodes(tree, kLabels), expected);
}

TEST(EntityTreeAdaptor, GoesDownOnlyThroughFlaggedParentsReachedFromTheRoot) {
    const clsEntities tree = TreeBuilder()
                                 .Entity(kGroupType, "Unflagged", 0, "", false)
                                 .Entity(kElementType, "hidden", 1, "Unflagged", false)
                                 .Entity(kGroupType, "Loose", 0, "-", true)
                                 .Element("cut off", 1, "Loose")
                                 .Build();
    // Unflagged is itself listed, being a child of the root, but without the flag for children the
    // walk does not go into it, so "hidden" is left out. Loose has the flag but is not reached
    // from the root, and "cut off" is lost with it.
    const std::vector<Node> expected = {
        {"Root", "", "Root", "Root", false, 0},
        {"Unflagged", "Root", "Group \"Unflagged\" (0)", "Group", false, 0},
    };
    EXPECT_EQ(EntityTreeAdaptor::Nodes(tree, kLabels), expected);
}

TEST(EntityTreeAdaptor, AChainOfTenThousandGroupsIsDescribedWithoutRecursion) {
    const std::vector<Node> nodes = EntityTreeAdaptor::Nodes(
        TreeBuilder().Chain(10000).Element("e", 1, "g9999").Build(), kLabels);
    // The root, the 10000 groups g0 to g9999 and the element make 10002 nodes. A recursive walk
    // would need a stack frame for each level of this chain. The element is the deepest node and
    // so comes last.
    ASSERT_EQ(nodes.size(), 10002u);
    EXPECT_EQ(nodes.back().parentKey, "g9999");
    EXPECT_TRUE(nodes.back().makeVisible);
}

using MainTreeView = EditingFixture;

TEST_F(MainTreeView, ChildrenAreSortedByTheirFullTextsInTheUsersCollation) {
    Start();
    LoadLists(ExampleContainers(), TreeBuilder()
                                       .Group("a")
                                       .Element("c", 1536)
                                       .Element("b", 0.5)
                                       .Group("x", "a")
                                       .Element("y", 0, "a")
                                       .Element("\"q\"", 2, "a")
                                       .Element("Zeta", 1, "x")
                                       .Element("alpha", 1, "x")
                                       .Element("Beta", 1, "x")
                                       .Element("gamma", 1, "x")
                                       .Build());
    // An element b before a group a: the texts begin with the type.
    EXPECT_EQ(ChildTexts("Root"),
              QStringList({"Element \"b\" (0.5)", "Element \"c\" (1536)", "Group \"a\" (6)"}));
    // Loading has summed the groups: x holds four elements of size 1, and a holds 2 + 0 + 4 = 6.
    // The quotes in the name "q" are shown as they are, inside those of the label.
    EXPECT_EQ(ChildTexts("a"),
              QStringList({"Element \"\"q\"\" (2)", "Element \"y\" (0)", "Group \"x\" (4)"}));
    // Mixed letter case goes by the collation of the user's locale.
    const QStringList mixed = ChildTexts("x");
    // Without the exact count the loop below could pass with nothing to compare.
    ASSERT_EQ(mixed.size(), 4);
    for (qsizetype i = 1; i < mixed.size(); ++i) {
        SCOPED_TRACE(mixed[i].toStdString());
        // Neighbours are compared instead of a fixed list, because the order of alpha, Beta, gamma
        // and Zeta is decided by the locale the test runs in.
        EXPECT_LT(QString::localeAwareCompare(mixed[i - 1], mixed[i]), 0);
    }
    EXPECT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), "Root");
}

TEST_F(MainTreeView, NodesShowTheirTypesImage) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    const ImageList images;
    const std::pair<const char*, QString> cases[] = {
        {"Root", ImageList::kRoot}, {"Docs", ImageList::kGroup}, {"a.txt", ImageList::kElement}};
    for (const auto& [key, image] : cases) {
        SCOPED_TRACE(key);
        ASSERT_NE(Node(key), nullptr);
        // QIcon has no comparison of its own, so both icons are drawn at the same size and
        // compared as images.
        EXPECT_EQ(Node(key)->icon(0).pixmap(16, 16).toImage(),
                  images.Image(image).pixmap(16, 16).toImage());
    }
}

TEST_F(MainTreeView, EveryElementIsMadeVisibleAndNothingElse) {
    Start();
    struct Case {
        const char* name;
        clsEntities tree;
        QStringList expanded;
    };
    // Making an element visible opens the groups above it up to the root. Sibling and Empty hold
    // no element and stay closed, and in a tree of groups alone even the root does.
    Case cases[] = {
        {"an element two groups down",
         TreeBuilder()
             .Group("G1")
             .Group("G2", "G1")
             .Element("e", 1, "G2")
             .Group("Sibling")
             .Group("Empty", "Sibling")
             .Build(),
         {"Root", "G1", "G2"}},
        {"groups alone", TreeBuilder().Group("G").Group("H", "G").Build(), {}},
        {"the root alone", TreeBuilder().Build(), {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same window takes one tree after the other, so the empty lists after the first case
        // also show that no opened branch is carried over.
        LoadLists(ExampleContainers(), c.tree);
        EXPECT_EQ(ExpandedKeys(), c.expanded);
        EXPECT_EQ(SelectedNodeKey(), "Root");
        EXPECT_EQ(Tree()->currentItem(), Tree()->topLevelItem(0));
    }
}

// What the fields hold after a click on the node. The type and the parent are positions in the
// lists C2 and C3, with -1 for no selection.
struct ClickCase {
    const char* node;
    int type;
    const char* name;
    const char* size;
    bool sizeOpen;
    int parent;
};

TEST_F(MainTreeView, AClickOnANodeFillsTheElementFields) {
    Start();
    LoadLists(ExampleContainers(), TreeBuilder()
                                       .Group("Docs")
                                       .Group("Old", "Docs")
                                       .Element("a.txt", 1536, "Old")
                                       .Element("c.txt", 0.5)
                                       .Build());
    // The parent positions in the cases below count on this order: Root is 0, Docs 1 and Old 2.
    ASSERT_EQ(Items("C3"), QStringList({"Root", "Docs", "Old"}));
    // Both groups show 1536, which comes from a.txt inside Old. The root clears the type, size and
    // parent but still gives its name. The order of the clicks makes the size field open after a
    // group and close again after an element.
    const ClickCase cases[] = {
        {"Old", 1, "Old", "1536", false, 1},   {"a.txt", 0, "a.txt", "1536", true, 2},
        {"c.txt", 0, "c.txt", "0.5", true, 0}, {"Root", -1, "Root", "", false, -1},
        {"Docs", 1, "Docs", "1536", false, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.node);
        ClickNode(c.node);
        EXPECT_EQ(Index("C2"), c.type);
        EXPECT_EQ(Text("T3"), c.name);
        EXPECT_EQ(Text("T4"), c.size);
        EXPECT_EQ(Find<QLineEdit>("T4")->isEnabled(), c.sizeOpen);
        EXPECT_EQ(Index("C3"), c.parent);
        EXPECT_EQ(SelectedNodeKey(), c.node);
    }
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(MainTreeView, AClickOnAnEntityWhoseParentIsNotListedKeepsTheParentSelection) {
    Start();
    // The parent list holds the root and the groups only, so an entity of another type that has
    // children is shown with them but is not listed.
    LoadLists(ExampleContainers(), TreeBuilder()
                                       .Group("Docs")
                                       .Entity(7, "odd", 0, "", true)
                                       .Element("inside", 1, "odd")
                                       .Build());
    ASSERT_EQ(Items("C3"), QStringList({"Root", "Docs"}));
    // Three different selections, among them none at all, show that the old one is really kept and
    // not replaced by a fixed value.
    for (const int chosen : {1, 0, -1}) {
        SCOPED_TRACE(chosen);
        Choose("C3", chosen);
        ClickNode("inside");
        EXPECT_EQ(Text("T3"), "inside");
        EXPECT_EQ(Index("C3"), chosen);
    }
}

// The element fields as the tests compare them.
struct Fields {
    QString name, size;
    int type, parent;
    bool sizeOpen;
    bool operator==(const Fields&) const = default;
};

// Stands beside Fields so that GoogleTest finds it and prints both sets of fields when they
// differ.
void PrintTo(const Fields& f, std::ostream* out) {
    *out << f.name.toStdString() << " " << f.size.toStdString() << " " << f.type << " " << f.parent
         << " " << f.sizeOpen;
}

TEST_F(MainTreeView, SelectingANodeWithTheKeyboardFillsTheFieldsAsAClickDoes) {
    Start();
    LoadLists(ExampleContainers(), TreeBuilder()
                                       .Group("Docs")
                                       .Group("Old", "Docs")
                                       .Element("a.txt", 1536, "Old")
                                       .Element("c.txt", 0.5)
                                       .Build());
    const auto fields = [this] {
        return Fields{Text("T3"), Text("T4"), Index("C2"), Index("C3"),
                      Find<QLineEdit>("T4")->isEnabled()};
    };
    // Starts on an element directly under the root. With the branches opened by a.txt, the rows
    // are Root, c.txt, Docs, Old and a.txt, since the labels of elements sort before those of
    // groups.
    ClickNode("c.txt");
    Tree()->setFocus();
    // Down from c.txt goes into the groups, End to the last node, Home back to the root.
    const std::pair<Qt::Key, const char*> keys[] = {{Qt::Key_Down, "Docs"},
                                                    {Qt::Key_Down, "Old"},
                                                    {Qt::Key_End, "a.txt"},
                                                    {Qt::Key_Home, "Root"},
                                                    {Qt::Key_Down, "c.txt"}};
    for (const auto& [key, node] : keys) {
        SCOPED_TRACE(node);
        QTest::keyClick(Tree(), key);
        ASSERT_EQ(SelectedNodeKey(), node);
        const Fields byKeyboard = fields();
        // The name is overwritten first, so that the click has to fill it again; otherwise the
        // comparison would hold even if the click did nothing. The node is already the current one
        // here, so a click must fill the fields without a change of the current node.
        Type("T3", "typed over");
        ClickNode(node);
        EXPECT_EQ(byKeyboard, fields());
    }
}

TEST_F(MainTreeView, TheProgramsSelectionOfANodeLeavesTheFieldsAlone) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    ClickNode("c.txt");
    AddEntity("e.txt", "5", 0, "Root");
    // Adding rebuilds the tree and selects the root. If that selection acted like a click, the
    // name would read "Root", the size would be empty and both lists would have no selection.
    EXPECT_EQ(SelectedNodeKey(), "Root");
    EXPECT_EQ(Text("T3"), "e.txt");
    EXPECT_EQ(Text("T4"), "5");
    EXPECT_EQ(Index("C2"), 0);
    EXPECT_EQ(Index("C3"), 0);
}

// Two long names that differ only at their ends, two groups down.
clsEntities LongNames() {
    const QString start = QStringLiteral("song from the album of the year, the live recording, ");
    return TreeBuilder()
        .Group("Music")
        .Group("Live", "Music")
        .Element(start + "1", 3, "Live")
        .Element(start + "2", 4, "Live")
        .Build();
}

TEST_F(MainTreeView, EveryNodeHasItsFullLabelAsATooltip) {
    Start();
    LoadLists(ExampleContainers(), LongNames());
    int nodes = 0;
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it, ++nodes) {
        SCOPED_TRACE((*it)->text(0).toStdString());
        // The newline after the label shows that the label is complete and that the size follows
        // on a line of its own.
        EXPECT_TRUE((*it)->toolTip(0).startsWith((*it)->text(0) + u'\n'));
    }
    // The root, two groups and two elements; the count also proves that the loop has run.
    EXPECT_EQ(nodes, 5);
}

// Below the label the size in a readable unit; the root gives the size of the whole tree.
TEST_F(MainTreeView, ANodesTooltipGivesItsSizeInAReadableUnit) {
    Start();
    LoadLists(ExampleContainers(), TreeBuilder()
                                       .Group("Photos")
                                       .Element("a.jpg", 4700372992, "Photos")
                                       .Element("b.jpg", 1536, "Photos")
                                       .Element("c.txt", 700)
                                       .Build());
    // Units go in steps of 1024: 1536 / 1024 is 1.50 KiB, and 700 stays in bytes. The label keeps
    // the exact sum of Photos, 4700372992 + 1536 = 4700374528, where the unit rounds it to 4.38
    // GiB. The root has no size in its label, so its tooltip is where the total can be read.
    const std::pair<const char*, const char*> cases[] = {
        {"Root", "Root\n4.38 GiB"},
        {"Photos", "Group \"Photos\" (4700374528)\n4.38 GiB"},
        {"b.jpg", "Element \"b.jpg\" (1536)\n1.50 KiB"},
        {"c.txt", "Element \"c.txt\" (700)\n700 B"},
    };
    for (const auto& [key, tip] : cases) {
        SCOPED_TRACE(key);
        ASSERT_NE(Node(key), nullptr);
        EXPECT_EQ(Node(key)->toolTip(0), tip);
    }
}

TEST_F(MainTreeView, TheViewScrollsSidewaysToLabelsWiderThanIt) {
    Start();
    QScrollBar* sideways = Tree()->horizontalScrollBar();
    // Short labels: the column fills the view, and there is nothing to scroll to.
    LoadLists(ExampleContainers(), TreeBuilder().Element("a", 1).Element("b", 2).Build());
    // Lets pending events run, so that the column and the scroll bar have settled before they are
    // read.
    QTest::qWait(0);
    EXPECT_EQ(sideways->maximum(), 0);
    EXPECT_EQ(Tree()->columnWidth(0), Tree()->viewport()->width());

    LoadLists(ExampleContainers(), LongNames());
    // The column may widen only after further events, so the test waits for the scroll range to
    // appear. The checks below would be meaningless without it.
    ASSERT_TRUE(QTest::qWaitFor([sideways] { return sideways->maximum() > 0; }));
    const QFontMetrics metrics(Tree()->font());
    // Item() counts from 1: the root, Music and Live come first, so 4 and 5 are the two long
    // elements. The collection is built again just to get their names.
    for (const QTreeWidgetItem* item :
         {Node(LongNames().Item(4)->EntityName()), Node(LongNames().Item(5)->EntityName())}) {
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->text(0).toStdString());
        // The place of the label holds the whole text next to its picture.
        EXPECT_GE(Tree()->visualItemRect(item).width(),
                  Tree()->iconSize().width() + metrics.horizontalAdvance(item->text(0)));
    }
    EXPECT_GT(Tree()->columnWidth(0), Tree()->viewport()->width());
}

TEST_F(MainTreeView, TheParentListIndentsEachGroupByItsDepthAndKeepsItsText) {
    StartWith(
        ExampleContainers(),
        TreeBuilder().Group("Docs").Group("Old", "Docs").Group("Deep", "Old").Group("Top").Build());
    auto* list = Find<QComboBox>("C3");
    const auto* delegate = qobject_cast<const DepthIndentDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Gives the depth of each entry by dividing its indent by the indent of one level. The entries
    // keep their bare names, so the depth has to come from the delegate.
    const auto indents = [&] {
        QList<int> levels;
        for (int i = 0; i < list->count(); ++i) {
            levels << delegate->IndentOf(list->model()->index(i, 0)) / DepthIndentDelegate::kIndent;
        }
        return levels;
    };
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Old", "Deep", "Top"}));
    EXPECT_EQ(indents(), QList<int>({0, 1, 2, 3, 1}));

    // Docs moves under Top, and Old and Deep with it.
    ClickNode("Docs");
    ChooseParent("Top");
    Click("cmdElEdit");
    // The move must have taken place before the new depths mean anything.
    ASSERT_EQ(Describe("Docs"), "Docs 2 set 0 Top");
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs", "Old", "Deep", "Top"}));
    // Docs goes from depth 1 to 2 and takes Old to 3 and Deep to 4. The entries keep their order,
    // so Docs still stands before its new parent Top.
    EXPECT_EQ(indents(), QList<int>({0, 2, 3, 4, 1}));
    ClickNode("Deep");
    ChooseParent("Root");
    Click("cmdElEdit");
    // Only Deep changes this time, from 4 to 1, as it has no group below it.
    EXPECT_EQ(indents(), QList<int>({0, 2, 3, 1, 1}));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// A long tree scrolled to its middle: an edit, and its undo, rebuild the tree without losing
// the place, and the node that changed is in view afterwards (the parent of a deleted one).
TEST_F(MainTreeView, AnEditKeepsThePlaceOfTheTreeWithTheChangedNodeInView) {
    TreeBuilder tree;
    for (int g = 0; g < 40; ++g) {
        // Two digits with a leading zero make the sorted order the numeric one; without it g10
        // would stand before g2.
        const QString group = QStringLiteral("g%1").arg(g, 2, 10, QChar(u'0'));
        tree.Group(group);
        for (int e = 0; e < 10; ++e) {
            tree.Element(group + QStringLiteral("-e%1").arg(e), 1, group);
        }
    }
    // The tree has 441 rows: the root and 40 groups of 11 rows. The rows of g20 begin after the
    // first 221, which puts them near the middle, where each case starts.
    StartWith(ExampleContainers(), tree.Build());
    QScrollBar* scroll = Tree()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 300);
    // Within the height of the view; a label may run past its width.
    const auto inView = [this](const QString& key) {
        const QTreeWidgetItem* item = Node(key);
        // A missing node gets an empty rectangle, which is not valid, and so counts as out of
        // view.
        const QRect place = item == nullptr ? QRect() : Tree()->visualItemRect(item);
        return place.isValid() && place.top() >= 0 &&
               place.bottom() <= Tree()->viewport()->rect().bottom();
    };
    const auto undo = [this] {
        // The key goes to the tree, because a line edit would take Ctrl+Z as the undo of its own
        // text.
        QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_Z, Qt::ControlModifier);
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* shown;  // the node in view afterwards
        bool samePlace;     // the tree above the place did not change
    };
    // The cases build on each other and must stay in this order: each undo takes back the edit
    // just before it, and the rename expects the tree as it was at the start. A new node under g35
    // lies below the view, so the tree may only move down to show it.
    const Case cases[] = {
        {"an element in view deleted",
         [this] {
             ClickNode("g20-e5");
             Click("cmdElDelete");
         },
         "g20", true},
        {"its undo", undo, "g20-e5", true},
        {"an element added far below", [this] { AddEntity("added", "1", 0, "g35"); }, "added",
         false},
        {"its undo", undo, "g35", false},
        {"an element renamed",
         [this] {
             ClickNode("g20-e6");
             FillElementFields("g20-e6 renamed", "1", 0, "g20");
             Click("cmdElEdit");
         },
         "g20-e6 renamed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setValue(scroll->maximum() / 2);
        // The element is missing in just one case, the undo that brings it back.
        ASSERT_TRUE(inView("g20-e5") || !Node("g20-e5"));
        const int place = scroll->value();
        c.edit();
        EXPECT_TRUE(inView(c.shown));
        if (c.samePlace) {
            EXPECT_EQ(scroll->value(), place);
        } else {
            EXPECT_GE(scroll->value(), place);
        }
        // The root is far above the middle, so selecting it must not scroll the tree back to the
        // top.
        EXPECT_EQ(SelectedNodeKey(), "Root");
    }
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(MainTreeView, TheSizeFieldIsOpenOnlyForTheElementType) {
    Start();
    Type("T4", "12");
    // The field opens once after a group and once after no selection at all, and its text has to
    // outlast each closing.
    const std::pair<int, bool> cases[] = {{1, false}, {0, true}, {-1, false}, {0, true}};
    for (const auto& [type, open] : cases) {
        SCOPED_TRACE(type);
        Choose("C2", type);
        EXPECT_EQ(Find<QLineEdit>("T4")->isEnabled(), open);
        EXPECT_EQ(Text("T4"), "12");
    }
}

}  // namespace
}  // namespace test
}  // namespace tarvex
