/*
 * Checks MediaRun::Run, which distributes a tree over given containers plus as many equal medium
 * containers as it finds it needs, against DistributionRun::Run over the same containers listed
 * from the start. Rows flattens either result to text, so that two runs compare as string lists.
 * The number of media is worked out as the length of the result table less the given containers.
 * WholeRun builds the reference for a chosen number of media, and ReceivedNothing tells whether
 * one container stayed empty. The last two tests cover a rounding case and a tree with a cycle.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QStringList>

#include <string>

#include "base/StringNumbers.h"
#include "batch/MediaRun.h"
#include "engine/TreeOperations.h"
#include "support/NamesAndErrors.h"
#include "support/RandomTrees.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using test::TreeBuilder;

// Gives one row per container in table order and then an "unsorted:" row, which is there even when
// nothing is left. Sizes are compared as printed, so a difference beyond the printed digits does
// not show.
QStringList Rows(const DistributionResult& r) {
    QStringList rows;
    for (const CntnrResult& c : r.ResultTable) {
        QStringList names;
        for (const EntityPtr& e : c.CntnrEnts) {
            names << e->EntityName() + u' ' + QString::number(e->EntitySize());
        }
        rows << QStringLiteral("%1 (%2) used %3 free %4: %5")
                    .arg(c.Cntnr->ContainerName())
                    .arg(c.Cntnr->ContainerCapacity())
                    .arg(c.UsedSize)
                    .arg(c.FreeSize)
                    .arg(names.join(", "));
    }
    QStringList unsorted;
    for (const EntityPtr& e : r.Unsorted) {
        // The parent's name is added for leftovers, so that two runs also have to agree on where
        // an unsorted entity hangs in the tree.
        unsorted << e->EntityName() + u' ' + QString::number(e->EntitySize()) + u' ' +
                        (e->ParEnt() ? e->ParEnt()->EntityName() : QString());
    }
    return rows << "unsorted: " + unsorted.join(", ");
}

// Proper trees, and trees of record files (a negative size, a parent without its children flag):
// both give what the whole run with the containers given one by one gives.
TEST(MediaRun, EqualsTheRunWithTheMediaContainersGivenOneByOne) {
    const auto proper = [] {
        TreeBuilder b;
        b.Group("D").Group("E", "D").Group("F");
        for (int i = 0; i < 18; ++i) {
            // Each parent gets six elements, E being nested in D. The sizes run from 10 (i = 0) to
            // 58 (i = 4: 148 % 50 = 48) and sum to 641, so a single medium of 100 cannot hold
            // them.
            const char* parent = i % 3 == 0 ? "D" : (i % 3 == 1 ? "E" : "F");
            b.Element(QStringLiteral("e%1").arg(i), 10 + (i * 37) % 50, parent);
        }
        clsEntities tree = b.Build();
        // The groups were added without a size, so their totals are computed from their members
        // before the run.
        CalcTotalSizes(tree, tree);
        return tree;
    };
    const auto negative = [] {
        clsEntities tree = TreeBuilder()
                               .Element("a", 70)
                               .Element("b", -20)
                               .Element("c", 45)
                               .Element("d", 60)
                               .Element("e", 30)
                               .Element("f", 95)
                               .Build();
        return tree;
    };
    const auto unflagged = [] {
        clsEntities tree = TreeBuilder()
                               .Entity(kGroupType, "G", 90, "", false)
                               .Element("g1", 50, "G")
                               .Element("g2", 40, "G")
                               .Element("h", 70)
                               .Element("i", 35)
                               .Build();
        // Cleared only after Build, so that g1 and g2 still have G as their parent while G itself
        // denies having children.
        tree.Item("G")->SetHasChildren(false);
        return tree;
    };
    const struct {
        const char* what;
        std::function<clsEntities()> tree;
        std::vector<std::pair<QString, double>> given;
        SortMethod method;
    } cases[] = {
        {"a proper tree, the medium alone", proper, {}, SortMethod::LeastFree},
        {"a proper tree between other containers",
         proper,
         {{"Big", 200}, {"Same", 100}, {"Small", 30}},
         SortMethod::LeastFree},
        {"a proper tree, method 2",
         proper,
         {{"Same", 100}, {"Small", 30}},
         SortMethod::StopAtSmallest},
        {"a negative size", negative, {{"Small", 40}}, SortMethod::LeastFree},
        {"an unflagged parent", unflagged, {}, SortMethod::LeastFree},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const clsEntities tree = c.tree();
        clsContainers given;
        for (const auto& [name, capacity] : c.given) {
            given.Add(name, capacity);
        }
        const std::optional<DistributionResult> media =
            MediaRun::Run(given, MediaRun::Medium{"Disc", 100}, tree, c.method, "Root");
        ASSERT_TRUE(media);
        // The table has an entry for each container of the run, given ones included: with three
        // given and eight entries, k is 5.
        const int k = static_cast<int>(media->ResultTable.size()) - given.Count();
        // With fewer than two media the case would not show that the run carries on from one
        // medium to the next.
        EXPECT_GE(k, 2);
        clsContainers oneByOne;
        for (const auto& [name, capacity] : c.given) {
            oneByOne.Add(name, capacity);
        }
        // The media follow the given containers and are numbered from 1. Both matter, because the
        // rows contain the names and keep the table order.
        for (int i = 1; i <= k; ++i) {
            oneByOne.Add(MediaRun::ContainerName("Disc", i), 100);
        }
        const std::optional<DistributionResult> whole =
            DistributionRun::Run(oneByOne, tree, c.method, "Root");
        ASSERT_TRUE(whole);
        EXPECT_EQ(Rows(*media), Rows(*whole));
    }
}

// The whole run over the given containers and j media ones.
DistributionResult WholeRun(const clsContainers& given, const MediaRun::Medium& medium,
                            const clsEntities& tree, SortMethod method, int j) {
    clsContainers all;
    for (const ContainerPtr& c : given) {
        all.Add(c->ContainerName(), c->ContainerCapacity());
    }
    for (int i = 1; i <= j; ++i) {
        all.Add(MediaRun::ContainerName(medium.name, i), medium.capacity);
    }
    // value() throws if the run gives no result, which fails the test instead of comparing against
    // nothing.
    return DistributionRun::Run(all, tree, method, "Root").value();
}

// Looks the container up by name. An unknown name is recorded as a failure of its own, since the
// returned true could otherwise pass for an empty container.
bool ReceivedNothing(const DistributionResult& r, const QString& name) {
    for (const CntnrResult& c : r.ResultTable) {
        if (c.Cntnr->ContainerName() == name) {
            return c.CntnrEnts.IsEmpty();
        }
    }
    ADD_FAILURE() << "no container " << name.toStdString();
    return true;
}

// On the generated trees of the differential tests (flat and nested, negative sizes, flags that
// disagree with the tree, members out of order), with media as large as a given container, larger
// than all, a share of the total or nothing: k is the smallest number for which one more medium
// container would stay empty or nothing would be left, each asked of a whole run, and the result
// is the whole run's with k.
TEST(MediaRun, FollowsTheRuleForTheNumberOfMediaOnGeneratedTrees) {
    for (int c = 0; c < 150; ++c) {
        // The seed goes into the trace below, so a failing tree can be generated again. The order
        // of the calls on gen is part of that: moving one changes everything drawn after it.
        const uint64_t seed = 61000 + static_cast<uint64_t>(c);
        test::RandomTrees gen(seed);
        const test::RandomTreeOptions options = gen.RandomOptions(12);
        const clsEntities tree = gen.Tree(options);
        clsContainers given = gen.Containers(tree, options.sizes);
        double total = 0.0;
        for (const EntityPtr& e : tree) {
            // Only elements count, because a group's size would count its members twice, and a
            // negative size counts as zero: 5, -3 and 4 give 9.
            total += e->IsElement() ? std::max(e->EntitySize(), 0.0) : 0.0;
        }
        // Item counts from 1. The capacity is read from a given container here, before the given
        // ones may be dropped below.
        const double capacities[] = {given.Item(1 + gen.Below(given.Count()))->ContainerCapacity(),
                                     total * 2.0, std::round(total / (2 + gen.Below(5))), 0.0};
        const MediaRun::Medium medium{"Disc", capacities[gen.Below(4)]};
        if (gen.Chance(0.3)) {
            given = clsContainers();
        }
        const SortMethod method =
            gen.Chance(0.5) ? SortMethod::LeastFree : SortMethod::StopAtSmallest;
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + test::Describe(options) + ", medium " +
                     std::to_string(medium.capacity) + ", " + std::to_string(given.Count()) +
                     " given");
        const std::optional<DistributionResult> media =
            MediaRun::Run(given, medium, tree, method, "Root");
        ASSERT_TRUE(media);
        const int k = static_cast<int>(media->ResultTable.size()) - given.Count();
        // With no given containers the run is expected to have at least one medium, even one that
        // stays empty; otherwise it may have none.
        const int first = given.IsEmpty() ? 1 : 0;
        ASSERT_GE(k, first);
        const DistributionResult whole = WholeRun(given, medium, tree, method, k);
        EXPECT_EQ(Rows(*media), Rows(whole));
        // For each smaller number the run had to go on: something was still left over, and one
        // more medium did receive something. If k equals first, there is nothing to check here.
        for (int j = first; j < k; ++j) {
            EXPECT_FALSE(WholeRun(given, medium, tree, method, j).Unsorted.IsEmpty()) << j;
            EXPECT_FALSE(ReceivedNothing(WholeRun(given, medium, tree, method, j + 1),
                                         MediaRun::ContainerName("Disc", j + 1)))
                << j + 1;
        }
        // At k at least one reason to stop must hold. The further run with k + 1 media is made
        // only if something is left.
        EXPECT_TRUE(whole.Unsorted.IsEmpty() ||
                    ReceivedNothing(WholeRun(given, medium, tree, method, k + 1),
                                    MediaRun::ContainerName("Disc", k + 1)));
    }
}

// 0.1 + 0.2 + 0.3 exceeds 0.6, but 0.3 + 0.2 + 0.1 does not. MaxKol comes from the largest
// container of the run and all the candidates, so that the medium container after the larger
// one takes all three, as in the whole run, and one medium container is enough.
TEST(MediaRun, AMediumContainerAfterALargerOneHoldsAsManyAsFitTheLargest) {
    const clsEntities tree = TreeBuilder()
                                 .Element("a", 0.3)
                                 .Element("b", 0.2)
                                 .Element("c", 0.1)
                                 .Element("x", 10)
                                 .Build();
    clsContainers given;
    given.Add("Big", 10);
    const MediaRun::Medium medium{"Disc", 0.6};
    const std::optional<DistributionResult> media =
        MediaRun::Run(given, medium, tree, SortMethod::LeastFree, "Root");
    ASSERT_TRUE(media);
    // x fills Big completely, which leaves a, b and c to the medium. The rows are spelled out
    // because a comparison of the two runs alone would miss a mistake they share.
    EXPECT_EQ(Rows(*media),
              QStringList({"Big (10) used 10 free 0: x 10",
                           "Disc 1 (0.6) used 0.6 free 0: a 0.3, b 0.2, c 0.1", "unsorted: "}));
    EXPECT_EQ(Rows(*media), Rows(WholeRun(given, medium, tree, SortMethod::LeastFree, 1)));
}

TEST(MediaRun, RefusesATreeWhoseParentsRunInACircle) {
    clsEntities tree = TreeBuilder().Group("G").Element("a", 3, "G").Element("b", 4).Build();
    // G now has its own member a as parent, so going up from either one never reaches a root.
    tree.Item("G")->SetParEnt(tree.Item("a"));
    EXPECT_EQ(test::ErrorNumber([&] {
                  MediaRun::Run(clsContainers(), MediaRun::Medium{"Disc", 5}, tree,
                                SortMethod::LeastFree, "Root");
              }),
              str::TreeCycle);
    // The circle is cut before the tree goes out of scope, so that G and a do not keep referring
    // to each other.
    test::CutParentLinks(tree);
}

}  // namespace
}  // namespace tarvex
