/*
 * Checks the JSON that ResultJson::Build makes from a distribution result put together by hand.
 * The text is parsed and compared as objects, so key order and spacing do not matter, while the
 * order within the arrays does.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "batch/ResultJson.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

TEST(ResultJson, HoldsTheContainersInOrderAndTheUnsortedEntitiesWithTheirKinds) {
    clsEntities tree = test::TreeBuilder()
                           .Group("Docs", {}, 1.5)
                           .Element("a.txt", 0.5)
                           .Entity(5, "odd", 7, {}, false)
                           .Build();
    DistributionResult result;
    for (const auto& [name, capacity, members] :
         {std::tuple{"Big", 10.0, QStringList{"Docs", "a.txt"}},
          std::tuple{"Small", 1.0, QStringList{}}}) {
        CntnrResult r;
        r.Cntnr = std::make_shared<clsContainer>();
        r.Cntnr->SetContainerName(name);
        r.Cntnr->SetContainerCapacity(capacity);
        for (const QString& m : members) {
            r.CntnrEnts.AddEnt(*tree.Item(m));
            // Docs with 1.5 and a.txt with 0.5 make 2 used in Big, leaving 10 - 2 = 8 free. Small
            // has no members and must still appear, with an empty list.
            r.UsedSize += tree.Item(m)->EntitySize();
        }
        r.FreeSize = capacity - r.UsedSize;
        result.ResultTable.push_back(std::move(r));
    }
    // Type 5 is neither group nor element, so it is expected as "other" with the number under
    // "type".
    result.Unsorted.AddEnt(*tree.Item("odd"));

    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(ResultJson::Build(result), &error).object();
    // Text that does not parse would give an empty object, so the parse error is checked first.
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject expected{
        {"containers",
         QJsonArray{
             QJsonObject{
                 {"name", "Big"},
                 {"capacity", 10},
                 {"used", 2},
                 {"free", 8},
                 {"entities",
                  QJsonArray{QJsonObject{{"name", "Docs"}, {"kind", "group"}, {"size", 1.5}},
                             QJsonObject{{"name", "a.txt"}, {"kind", "element"}, {"size", 0.5}}}}},
             QJsonObject{{"name", "Small"},
                         {"capacity", 1},
                         {"used", 0},
                         {"free", 1},
                         {"entities", QJsonArray{}}}}},
        {"unsorted",
         QJsonArray{QJsonObject{{"name", "odd"}, {"kind", "other"}, {"type", 5}, {"size", 7}}}}};
    // An additional key fails too: groups and elements must come without "type".
    EXPECT_EQ(doc, expected);
}

}  // namespace
}  // namespace tarvex
