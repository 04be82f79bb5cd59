#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QStringList>

#include "batch/MediaRun.h"
#include "engine/TreeOperations.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using test::TreeBuilder;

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
        unsorted << e->EntityName() + u' ' + QString::number(e->EntitySize()) + u' ' +
                        (e->ParEnt() ? e->ParEnt()->EntityName() : QString());
    }
    return rows << "unsorted: " + unsorted.join(", ");
}

// Trees in which the step-by-step run is exact, and trees of record files where it is not (a
// negative size, a parent without its children flag) and the whole run is made for each number
// of media containers: both give what the whole run with the containers given one by one gives.
TEST(MediaRun, EqualsTheRunWithTheMediaContainersGivenOneByOne) {
    const auto proper = [] {
        TreeBuilder b;
        b.Group("D").Group("E", "D").Group("F");
        for (int i = 0; i < 18; ++i) {
            const char* parent = i % 3 == 0 ? "D" : (i % 3 == 1 ? "E" : "F");
            b.Element(QStringLiteral("e%1").arg(i), 10 + (i * 37) % 50, parent);
        }
        clsEntities tree = b.Build();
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
        const int k = static_cast<int>(media->ResultTable.size()) - given.Count();
        EXPECT_GE(k, 2);
        clsContainers oneByOne;
        for (const auto& [name, capacity] : c.given) {
            oneByOne.Add(name, capacity);
        }
        for (int i = 1; i <= k; ++i) {
            oneByOne.Add(MediaRun::ContainerName("Disc", i), 100);
        }
        const std::optional<DistributionResult> whole =
            DistributionRun::Run(oneByOne, tree, c.method, "Root");
        ASSERT_TRUE(whole);
        EXPECT_EQ(Rows(*media), Rows(*whole));
    }
}

}  // namespace
}  // namespace tarvex
