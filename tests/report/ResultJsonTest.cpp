/*
 * Checks the JSON that ResultJson::Build makes from a distribution result, the list forms of its
 * tree and the entries a scan left out. The tests fill a DistributionResult by hand with entities
 * of a TreeBuilder tree, so no distribution run takes part, and parse the bytes back before
 * comparing them. One test fixes the whole document for a plain tree, the other only how entities
 * are marked as listed and empty when ListForms is also given names of groups.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "report/ResultJson.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

TEST(ResultJson, HoldsTheContainersInOrderAndTheUnsortedEntitiesWithTheirKinds) {
    // Type 5 is neither group nor element, so "odd" is expected as kind "other" with its number
    // under "type"; the two known kinds carry no such key.
    clsEntities tree = test::TreeBuilder()
                           .Group("Docs", {}, 1.5)
                           .Element("a.txt", 0.5)
                           .Entity(5, "odd", 7, {}, false)
                           .Build();
    DistributionResult result;
    // A braced list in a range-for must hold values of one type, so both tuples spell out a double
    // and a QStringList even where the list is empty.
    for (const auto& [name, capacity, members] :
         {std::tuple{"Big", 10.0, QStringList{"Docs", "a.txt"}},
          std::tuple{"Small", 1.0, QStringList{}}}) {
        CntnrResult r;
        r.Cntnr = std::make_shared<clsContainer>();
        r.Cntnr->SetContainerName(name);
        r.Cntnr->SetContainerCapacity(capacity);
        for (const QString& m : members) {
            r.CntnrEnts.AddEnt(*tree.Item(m));
            r.UsedSize += tree.Item(m)->EntitySize();
        }
        // Big ends with 1.5 + 0.5 = 2 used and 10 - 2 = 8 free, Small with 0 and 1. These sums are
        // exact in binary, so they can be compared without a tolerance.
        r.FreeSize = capacity - r.UsedSize;
        result.ResultTable.push_back(std::move(r));
    }
    result.Unsorted.AddEnt(*tree.Item("odd"));
    const std::vector<LeftOutEntry> leftOut = {
        {"Docs/.git/", "Docs/.git/", LeftOutReason::HiddenDirectory, {}},
        {"Docs/locked/", "Docs/locked/", LeftOutReason::Unreadable, "Permission denied"},
    };

    QJsonParseError error;
    const QJsonObject doc =
        QJsonDocument::fromJson(ResultJson::Build(result, ListForms(tree), leftOut), &error)
            .object();
    // Broken JSON would parse to an empty object; stopping here reports it as a syntax error
    // instead of a mismatch of the whole document.
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject expected{
        {"containers",
         QJsonArray{QJsonObject{{"name", "Big"},
                                {"capacity", 10},
                                {"used", 2},
                                {"free", 8},
                                {"entities", QJsonArray{QJsonObject{{"name", "Docs"},
                                                                    {"kind", "group"},
                                                                    {"size", 1.5},
                                                                    {"listed", "whole"}},
                                                        QJsonObject{{"name", "a.txt"},
                                                                    {"kind", "element"},
                                                                    {"size", 0.5},
                                                                    {"listed", "whole"}}}}},
                    QJsonObject{{"name", "Small"},
                                {"capacity", 1},
                                {"used", 0},
                                {"free", 1},
                                {"entities", QJsonArray{}}}}},
        {"unsorted", QJsonArray{QJsonObject{{"name", "odd"},
                                            {"kind", "other"},
                                            {"type", 5},
                                            {"size", 7},
                                            {"listed", "whole"},
                                            {"empty", false}}}},
        {"leftOut", QJsonArray{QJsonObject{{"name", "Docs/.git/"}, {"reason", "hidden-directory"}},
                               QJsonObject{{"name", "Docs/locked/"},
                                           {"reason", "unreadable"},
                                           {"error", "Permission denied"}}}}};
    // Compares everything at once, so an extra or missing key fails as a wrong value does. The
    // order of array items counts, the order of keys in an object does not.
    EXPECT_EQ(doc, expected);
}

// A scanned tree: the group that holds what the scan left out is listed by its contents, and an
// unsorted group stands for the unsorted entities below it.
TEST(ResultJson, SaysHowTheListsNameEachEntity) {
    clsEntities tree = test::TreeBuilder("Root", KeyRule::Exact)
                           .Group("d/", {}, 7)
                           .Element("d/a", 7, "d/")
                           .Group("u/", {}, 9)
                           .Element("u/b", 9, "u/")
                           .Group("u/e/", "u/", 0)
                           .Group("z/", {}, 0)
                           .Build();
    DistributionResult result;
    CntnrResult r;
    r.Cntnr = std::make_shared<clsContainer>();
    r.CntnrEnts.AddEnt(*tree.Item("d/"));
    result.ResultTable.push_back(std::move(r));
    for (const char* name : {"u/", "u/b", "u/e/", "z/"}) {
        result.Unsorted.AddEnt(*tree.Item(name));
    }
    // The names given to ListForms leave out "d/", and that is the one group expected to be listed
    // by its "contents".
    const QJsonObject doc =
        QJsonDocument::fromJson(
            ResultJson::Build(result, ListForms(tree, {"u/", "u/e/", "z/"}), {}))
            .object();
    // Indexing a missing key or position gives an undefined value and then an empty object, so a
    // wrong structure fails the next check instead of crashing.
    const QJsonObject placed = doc["containers"][0]["entities"][0].toObject();
    EXPECT_EQ(placed["listed"].toString(), "contents");
    QStringList unsorted;
    for (const QJsonValue& v : doc["unsorted"].toArray()) {
        // Puts an entity on one line, such as "u/e/|inside|empty" for the group of size 0 below
        // "u/". A missing "empty" key reads as false and shows as "-".
        unsorted << v["name"].toString() + u'|' + v["listed"].toString() + u'|' +
                        (v["empty"].toBool() ? u"empty"_qs : u"-"_qs);
    }
    EXPECT_EQ(unsorted,
              QStringList({"u/|whole|-", "u/b|inside|-", "u/e/|inside|empty", "z/|whole|empty"}));
    EXPECT_EQ(doc["leftOut"].toArray(), QJsonArray());
}

}  // namespace
}  // namespace tarvex
