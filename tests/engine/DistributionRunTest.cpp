/*
 * Checks the distribution run on small worked trees, on trees it must refuse, on extreme sizes and
 * on its progress reports. The worked results stand once in kExamples; ExpectResult holds the
 * engine and the literal run to them through the parameterised fixture, and later the engine again
 * with records that share the tree's entities. Where sizes leave the finite range, the literal
 * run's text is the yardstick instead. A test that bends parent links into a ring has to cut them
 * before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "DistributionComparison.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/DistributionRun.h"
#include "engine/TreeOperations.h"
#include "support/NamesAndErrors.h"
#include "support/RandomTrees.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using test::Names;

using test::TreeBuilder;

// Keeps the order of the list, so tests can fetch a container by its number, counted from 1.
clsContainers Boxes(const std::vector<std::pair<const char*, double>>& boxes) {
    clsContainers containers;
    for (const auto& [name, capacity] : boxes) {
        containers.Add(name, capacity);
    }
    return containers;
}

// Box A (100) and Box B (50); Docs holding a.txt (30) and b.txt (40); c.txt (60), d.txt (200).
clsEntities DocsTree() {
    clsEntities tree = TreeBuilder()
                           .Group("Docs")
                           .Element("a.txt", 30, "Docs")
                           .Element("b.txt", 40, "Docs")
                           .Element("c.txt", 60)
                           .Element("d.txt", 200)
                           .Build();
    // The builder was given no size for Docs; this sums its members, 30 + 40 = 70, the size the
    // method 2 example expects in Box A.
    CalcTotalSizes(tree, tree);
    return tree;
}

struct Placed {
    QString container;
    QStringList entities;
    double used;
    double free;
};

// The containers stand in the order they are processed, largest first, not in the order they were
// added; ExpectResult compares them record by record.
struct Expected {
    std::vector<Placed> containers;
    QStringList unsorted;
};

// Containers and tree are functions, so each test that walks the examples builds its own and
// cannot disturb another's.
struct Example {
    const char* what;
    std::function<clsContainers()> containers;
    std::function<clsEntities()> tree;
    int sortMethod;
    Expected expected;
};

enum class Implementation { Engine, Literal };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the enum's namespace;
// without it a parameter would be printed as raw bytes.
void PrintTo(Implementation i, std::ostream* os) {
    *os << (i == Implementation::Engine ? "engine" : "literal");
}

// The worked examples hold for the engine's run and for the literal one alike.
class DistributionExamples : public ::testing::TestWithParam<Implementation> {
protected:
    static DistributionResult Run(const clsContainers& containers, const clsEntities& tree,
                                  int sortMethod, const QString& root) {
        return GetParam() == Implementation::Engine
                   ? test::EngineRun(containers, tree, sortMethod, root)
                   : test::LiteralRun(containers, tree, sortMethod, root);
    }
};

void ExpectResult(const DistributionResult& result, const Expected& expected) {
    // A failed ASSERT leaves only this function, not the calling test; it is needed before the
    // loop, which indexes both lists by the same i.
    ASSERT_EQ(result.ResultTable.size(), expected.containers.size());
    for (size_t i = 0; i < expected.containers.size(); ++i) {
        const CntnrResult& r = result.ResultTable[i];
        SCOPED_TRACE("record " + std::to_string(i + 1));
        EXPECT_EQ(r.Cntnr->ContainerName(), expected.containers[i].container);
        EXPECT_EQ(Names(r.CntnrEnts), expected.containers[i].entities);
        // Sizes are compared exactly, without tolerance; the examples use small whole numbers,
        // whose sums a double holds exactly.
        EXPECT_EQ(r.UsedSize, expected.containers[i].used);
        EXPECT_EQ(r.FreeSize, expected.containers[i].free);
    }
    EXPECT_EQ(Names(result.Unsorted), expected.unsorted);
}

// Root: G (flagged) holding H, whose flag is clear although it holds c. All three of size 5.
// Going down from G stops at H, so G and c do not exclude each other when G comes first; going
// up from c reaches G, so they do when c comes first.
clsEntities UnflaggedMiddle(bool childrenFirst) {
    TreeBuilder b;
    if (childrenFirst) {
        clsEntities staged =
            TreeBuilder().Group("G", "", 5).Group("H", "G", 5).Element("c", 5, "H").Build();
        clsEntities tree;
        // The staged order is Root, G, H, c. Taking 1, 4, 3, 2 keeps the root first but puts c
        // before H and G, so the candidates come child first.
        for (int i : {1, 4, 3, 2}) {
            tree.AddEnt(*staged.Item(i));
        }
        // The links are set anew to members of this tree, so that none of them leads back into the
        // staged one.
        tree.Item("c")->SetParEnt(tree.Item("H"));
        tree.Item("H")->SetParEnt(tree.Item("G"));
        tree.Item("G")->SetParEnt(tree.Item("Root"));
        tree.Item("H")->SetHasChildren(false);
        return tree;
    }
    clsEntities tree =
        TreeBuilder().Group("G", "", 5).Group("H", "G", 5).Element("c", 5, "H").Build();
    tree.Item("H")->SetHasChildren(false);
    return tree;
}

const Example kExamples[] = {
    {"method 1: the least free space wins; equal free space keeps the earlier set",
     [] {
         // Docs (70) leaves 30 of Box A's 100 and a.txt with c.txt leaves 10, but b.txt with c.txt
         // leaves 0 and wins. Docs goes out with its member b.txt, so Box B can only take a.txt,
         // leaving 20.
         return Boxes({{"Box A", 100}, {"Box B", 50}});
     },
     DocsTree,
     1,
     {{{"Box A", {"b.txt", "c.txt"}, 100, 0}, {"Box B", {"a.txt"}, 30, 20}}, {"d.txt"}}},
    {"method 2: stops at the first set leaving no more than the smallest candidate",
     [] {
         // The smallest candidate is a.txt with 30. Docs alone leaves 100 - 70 = 30, which is no
         // more than that, so the search ends before it reaches the exact fit of b.txt and c.txt.
         // Placing Docs takes its members out too, and c.txt (60) is too large for Box B.
         return Boxes({{"Box A", 100}, {"Box B", 50}});
     },
     DocsTree,
     2,
     {{{"Box A", {"Docs"}, 70, 30}, {"Box B", {}, 0, 50}}, {"c.txt", "d.txt"}}},
    {"any method other than 2 is method 1",
     [] {
         return Boxes({{"Box A", 100}, {"Box B", 50}});
     },
     DocsTree,
     7,
     {{{"Box A", {"b.txt", "c.txt"}, 100, 0}, {"Box B", {"a.txt"}, 30, 20}}, {"d.txt"}}},
    {"equal capacities come in the order the selection sort leaves",
     [] {
         // The sort swaps Z (90) with X at the front, which moves X behind Y; Y and X are equal
         // and are not swapped again. A stable sort would give Z, X, Y and fail here.
         return Boxes({{"X", 50}, {"Y", 50}, {"Z", 90}});
     },
     [] { return TreeBuilder().Element("e", 500).Build(); },
     1,
     {{{"Z", {}, 0, 90}, {"Y", {}, 0, 50}, {"X", {}, 0, 50}}, {"e"}}},
    {"nothing fits anywhere: every candidate stays unsorted in candidate order",
     [] {
         // The smallest candidate, a.txt with 30, exceeds both capacities. Docs is listed beside
         // its own members, since nothing was placed that would take either out; the root is no
         // candidate and does not appear.
         return Boxes({{"small", 10}, {"smaller", 5}});
     },
     DocsTree,
     1,
     {{{"small", {}, 0, 10}, {"smaller", {}, 0, 5}}, {"Docs", "a.txt", "b.txt", "c.txt", "d.txt"}}},
    {"entities of size 0 alone never fill a container",
     [] {
         // Both together still leave all 10 free, no better than the empty container, so they stay
         // unsorted; the container of capacity 0 takes nothing either.
         return Boxes({{"one", 10}, {"none", 0}});
     },
     [] { return TreeBuilder().Element("z1", 0).Element("z2", 0).Build(); },
     1,
     {{{"one", {}, 0, 10}, {"none", {}, 0, 0}}, {"z1", "z2"}}},
    {"a descendant behind a cleared flag goes in with its ancestor when it comes later",
     [] {
         // G and c, 5 each, fill the 10 exactly. H is in neither list: it goes out with G, its
         // parent.
         return Boxes({{"Box", 10}});
     },
     [] { return UnflaggedMiddle(false); },
     1,
     {{{"Box", {"G", "c"}, 10, 0}}, {}}},
    {"but not when it comes first: going up finds the ancestor",
     [] {
         // With c first, neither H nor G may join it, so 5 is the best use. G alone would leave
         // the same 5, but c is the earlier set and stays. Both ancestors go out with c, which
         // leaves nothing unsorted.
         return Boxes({{"Box", 10}});
     },
     [] { return UnflaggedMiddle(true); },
     1,
     {{{"Box", {"c"}, 5, 5}}, {}}},
};

TEST_P(DistributionExamples, GiveTheWorkedResults) {
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.what);
        const DistributionResult result =
            Run(example.containers(), example.tree(), example.sortMethod, "Root");
        ExpectResult(result, example.expected);
    }
}

TEST_P(DistributionExamples, RecordsReferToTheContainersAndCopyTheEntities) {
    const clsContainers containers = Boxes({{"Box A", 100}, {"Box B", 50}});
    const clsEntities tree = DocsTree();
    const DistributionResult result = Run(containers, tree, 1, "Root");
    // Box A is the larger container, so it has the first record, and the record must point to the
    // very container that was passed in.
    EXPECT_EQ(result.ResultTable[0].Cntnr, containers.Item(1));
    const EntityPtr& placed = result.ResultTable[0].CntnrEnts.Item("b.txt");
    EXPECT_NE(placed.get(), tree.Item("b.txt").get());
    // The copy's parent link still leads to the original Docs in the tree, not to a copy of it.
    EXPECT_EQ(placed->ParEnt(), tree.Item("Docs"));
}

TEST_P(DistributionExamples, RefuseWhatCannotBeRun) {
    // Gives 0 when nothing is thrown, so a refusal that fails to come shows as a wrong number.
    const auto error = [&](const clsContainers& containers, const clsEntities& tree,
                           const QString& root) {
        try {
            Run(containers, tree, 1, root);
        } catch (const TarvexError& e) {
            return e.StringNumber();
        }
        return 0;
    };
    const clsContainers one = Boxes({{"Box", 10}});
    EXPECT_EQ(error(clsContainers(), DocsTree(), "Root"), str::NoContainers);
    // A tree built from nothing holds just its root, which is no candidate.
    EXPECT_EQ(error(one, TreeBuilder().Build(), "Root"), str::NoEntities);
    EXPECT_EQ(error(one, DocsTree(), "Wurzel"), str::MissingKey);
    clsEntities cyclic = DocsTree();
    // a.txt already has Docs as its parent, so this closes a ring of two.
    cyclic.Item("Docs")->SetParEnt(cyclic.Item("a.txt"));
    EXPECT_EQ(error(one, cyclic, "Root"), str::TreeCycle);
    // Parent links own what they point to, so a ring would keep its entities alive for good unless
    // it is opened.
    test::CutParentLinks(cyclic);
}

// Rings that leave the tree: a parent link to an entity outside the collection whose own link
// comes back, and flagged groups whose parents are outside entities named like each other. The
// literal run would never end on the second, so only the engine is asked.
TEST(DistributionRun, RefusesRingsThroughEntitiesOutsideTheTree) {
    const clsContainers one = Boxes({{"Box", 10}});
    // Makes a flagged entity that belongs to no collection; only the pointers to it keep it alive.
    const auto outside = [](const QString& name, const EntityPtr& parent) {
        auto e = std::make_shared<clsEntity>();
        e->SetEntityName(name);
        e->SetHasChildren(true);
        e->SetParEnt(parent);
        return e;
    };
    clsEntities links = DocsTree();
    const EntityPtr elsewhere = outside("elsewhere", links.Item("a.txt"));
    links.Item("a.txt")->SetParEnt(elsewhere);
    EXPECT_EQ(
        test::ErrorNumber([&] { DistributionRun::Run(one, links, SortMethod::LeastFree, "Root"); }),
        str::TreeCycle);
    // This entity is not in the collection, so its link back to a.txt is cut by hand.
    elsewhere->SetParEnt(nullptr);
    test::CutParentLinks(links);

    clsEntities names = TreeBuilder().Group("G").Group("K").Element("e", 3, "G").Build();
    // No pointers form a ring here, since both outside entities have no parent. By name, though, G
    // lies in K and K lies in G, so a descent that goes by names would circle between them.
    names.Item("G")->SetParEnt(outside("K", nullptr));
    names.Item("K")->SetParEnt(outside("G", nullptr));
    names.Item("K")->SetHasChildren(true);
    EXPECT_EQ(
        test::ErrorNumber([&] { DistributionRun::Run(one, names, SortMethod::LeastFree, "Root"); }),
        str::TreeCycle);
    // Without the flags the descent stops at once, and the tree is run.
    names.Item("K")->SetHasChildren(false);
    EXPECT_EQ(
        test::ErrorNumber([&] { DistributionRun::Run(one, names, SortMethod::LeastFree, "Root"); }),
        0);
    test::CutParentLinks(names);
}

// Sizes near the end of the double range: group sums overflow to infinity or become not a number,
// and no bound holds; the engine then tries every combination it walks, as the counter does.
TEST(DistributionRun, AgreesWithTheLiteralRunBeyondTheFiniteRange) {
    struct Case {
        const char* what;
        std::vector<double> elements;  // the first two in a group
        double capacity;
    };
    // In the first case 1e308 + 1e308 passes the largest double, about 1.8e308, so G is infinite
    // though each member is finite. A capacity of 1.7e308 takes one such member but not both.
    // Negative zeros equal 0.0 yet differ in their bits, which the compared texts show.
    const Case cases[] = {
        {"a group of infinite size", {1e308, 1e308, 5, 3}, 10},
        {"a group that is not a number", {1e308, -1e308, 1e308, 4}, 10},
        {"an infinite capacity", {4, 5, 6}, std::numeric_limits<double>::infinity()},
        {"a capacity that is not a number", {4, 5, 6}, std::nan("")},
        {"the largest capacity", {1e308, 1e308, 3}, 1.7e308},
        {"negative zeros", {-0.0, -0.0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeBuilder b;
        b.Group("G");
        for (size_t i = 0; i < c.elements.size(); ++i) {
            b.Element(QStringLiteral("e%1").arg(i), c.elements[i], i < 2 ? "G" : "");
        }
        clsEntities tree = b.Build();
        CalcTotalSizes(tree, tree);
        for (int method : {1, 2}) {
            // The second box sets a finite capacity beside the unusual one, so the order of
            // processing is compared as well as the choice.
            const clsContainers containers = Boxes({{"Box", c.capacity}, {"Other", 7}});
            EXPECT_EQ(test::Outcome(test::EngineRun, containers, tree, method),
                      test::Outcome(test::LiteralRun, containers, tree, method));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, DistributionExamples,
                         ::testing::Values(Implementation::Engine, Implementation::Literal),
                         [](const ::testing::TestParamInfo<Implementation>& param) {
                             // Names each instance by its implementation instead of its index;
                             // GoogleTest needs these names unique and made of letters, digits and
                             // underscores.
                             return param.param == Implementation::Engine ? "engine" : "literal";
                         });

// A run whose records share the tree's entities gives every worked result, and each entity of
// it, placed or left, is that very member of the tree, which one stepwise run shows as well.
TEST(DistributionRun, SharedRecordsHoldTheTreesOwnEntities) {
    // Looks each entity up by name and compares addresses, so an equal copy fails; this relies on
    // names being unique in the tree.
    const auto expectMembers = [](const clsEntities& listed, const clsEntities& tree) {
        for (const EntityPtr& e : listed) {
            EXPECT_EQ(e.get(), tree.Item(e->EntityName()).get()) << e->EntityName().toStdString();
        }
    };
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.what);
        const clsContainers containers = example.containers();
        const clsEntities tree = example.tree();
        // Calls the engine directly, because EngineRun has no way to ask for shared records; the
        // empty braces stand for no progress callback.
        const std::optional<DistributionResult> result = DistributionRun::Run(
            containers, tree,
            example.sortMethod == 2 ? SortMethod::StopAtSmallest : SortMethod::LeastFree, "Root",
            {}, DistributionRun::kCounterLimit, DistributionRun::Records::Shared);
        ASSERT_TRUE(result.has_value());
        ExpectResult(*result, example.expected);
        for (const CntnrResult& r : result->ResultTable) {
            expectMembers(r.CntnrEnts, tree);
        }
        expectMembers(result->Unsorted, tree);
    }
    const clsContainers containers = Boxes({{"Box A", 100}, {"Box B", 50}});
    const clsEntities tree = DocsTree();
    // Fills just the first of two containers and asks for the result so far, so the records of an
    // unfinished run are checked too.
    const auto partial = [&](DistributionRun::Records records) {
        DistributionRun::Options options;
        options.records = records;
        std::optional<DistributionRun> run =
            DistributionRun::Begin(tree, SortMethod::LeastFree, "Root", options);
        // The fill happens inside the check; && keeps it from being tried on an empty optional.
        EXPECT_TRUE(run.has_value() && run->Fill(containers.Item(1), 1, 2));
        return run->Result();
    };
    const DistributionResult shared = partial(DistributionRun::Records::Shared);
    const DistributionResult copies = partial(DistributionRun::Records::Copies);
    ASSERT_EQ(shared.ResultTable.size(), 1u);
    expectMembers(shared.ResultTable[0].CntnrEnts, tree);
    expectMembers(shared.Unsorted, tree);
    EXPECT_EQ(Names(shared.ResultTable[0].CntnrEnts), Names(copies.ResultTable[0].CntnrEnts));
    EXPECT_EQ(Names(shared.Unsorted), Names(copies.Unsorted));
    // Box A takes b.txt and c.txt, which leaves a.txt and d.txt. An empty list would pass the
    // member check above without testing anything, and Item(1) below needs an entry.
    EXPECT_FALSE(shared.Unsorted.IsEmpty());
    EXPECT_NE(copies.Unsorted.Item(1).get(),
              tree.Item(copies.Unsorted.Item(1)->EntityName()).get());
}

TEST(DistributionRun, RefusesMoreThan32767Candidates) {
    // Hangs the given number of elements of size 1 directly under the root, so the count of
    // candidates equals the argument, without the root.
    const auto flat = [](int count) {
        clsEntities tree = TreeBuilder().Build();
        for (int i = 0; i < count; ++i) {
            tree.Add(kElementType, false, tree.Item(1), QStringLiteral("e%1").arg(i), 1.0,
                     QStringLiteral("e%1").arg(i));
        }
        return tree;
    };
    // At capacity 0 no element of size 1 fits, so at the limit all 32767 candidates must come back
    // unsorted.
    const clsContainers empty = Boxes({{"Box", 0}});
    EXPECT_EQ(
        DistributionRun::Run(empty, flat(32767), SortMethod::LeastFree, "Root")->Unsorted.Count(),
        32767);
    try {
        DistributionRun::Run(empty, flat(32768), SortMethod::LeastFree, "Root");
        // Reached only if the run did not throw.
        FAIL() << "no refusal";
    } catch (const TarvexError& e) {
        EXPECT_EQ(e.StringNumber(), str::TooManyCandidates);
        // The error carries the count that was refused, which is why the exception is caught here
        // instead of only its number being compared.
        EXPECT_EQ(e.Args(), QStringList({"32768"}));
    }
}

// Enough equal candidates that the search takes many steps.
clsEntities ManyCandidates() {
    TreeBuilder b;
    for (int i = 0; i < 40; ++i) {
        // 7919 and 1000 share no factor, so the 40 remainders all differ: i = 1 gives 1000 + 919 +
        // 0.5 = 1919.5 and i = 2 gives 1838. Every size is a multiple of 0.5 from 1000 up to below
        // 2000.
        b.Element(QStringLiteral("e%1").arg(i), 1000 + (i * 7919) % 1000 + 0.5 * (i % 2));
    }
    return b.Build();
}

TEST(DistributionRun, ReportsEachContainerFromStartToEnd) {
    const clsContainers containers = Boxes({{"small", 30}, {"large", 70}});
    std::vector<RunProgress> heard;
    const auto result = DistributionRun::Run(containers, DocsTree(), SortMethod::LeastFree, "Root",
                                             [&](const RunProgress& p) {
                                                 heard.push_back(p);
                                                 // True lets the run go on; false would stop it and
                                                 // leave no result.
                                                 return true;
                                             });
    ASSERT_TRUE(result.has_value());
    // Each of the two containers reports at least its start and its end.
    ASSERT_GE(heard.size(), 4U);
    EXPECT_EQ(heard.front().container, 1);
    // Containers are numbered as they are processed, so the larger one is number 1 although it was
    // added second.
    EXPECT_EQ(heard.front().containerName, "large");
    EXPECT_EQ(heard.front().fraction, 0.0);
    EXPECT_EQ(heard.back().container, 2);
    EXPECT_EQ(heard.back().containerCount, 2);
    EXPECT_EQ(heard.back().fraction, 1.0);
    for (size_t i = 1; i < heard.size(); ++i) {
        // The fraction belongs to one container and begins again with the next, so reports are
        // compared only within the same container.
        if (heard[i].container == heard[i - 1].container) {
            EXPECT_GE(heard[i].fraction, heard[i - 1].fraction);
        }
    }
}

TEST(DistributionRun, StopsWhenTheCallbackSaysSo) {
    // The sizes are multiples of 0.5, so no set can fill 10000.25 exactly; at least 0.25 stays
    // free and no perfect fit can cut the search short.
    const clsContainers containers = Boxes({{"Box", 10000.25}, {"Other", 500}});
    int calls = 0;
    // Answers true to the first report and false to the second.
    const auto stopAtSecond = [&calls](const RunProgress&) { return ++calls < 2; };
    EXPECT_FALSE(DistributionRun::Run(containers, ManyCandidates(), SortMethod::LeastFree, "Root",
                                      stopAtSecond));
    // Exactly two calls show that the run asks no further once it was told to stop.
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tarvex
