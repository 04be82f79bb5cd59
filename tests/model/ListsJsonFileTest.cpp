/*
 * Sends entity trees and container lists through the JSON form of ListsJsonFile and back, and
 * feeds it documents and paths that it must refuse. Members flattens a tree into rows that compare
 * and print by value, so that two separately built trees can be held against each other. The round
 * trips go through a file or straight from Encode to DecodeEntities. Refusals are caught with
 * ErrorOf and checked by string number and arguments, so a change to the order of a message's
 * arguments shows up here.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "base/StringNumbers.h"
#include "model/ListsJsonFile.h"
#include "support/RecordFileTest.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using test::TreeBuilder;

// A member of a tree as the tests compare it: the parent by name, with "?" in front when ParEnt
// is not the member of that name.
struct Member {
    QString name;
    int type;
    double size;
    bool hasChildren;
    QString parent;
    // Sizes compare exactly, with no tolerance, so a round trip has to bring back the same double,
    // 1e300 included.
    bool operator==(const Member&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints the rows of a failed comparison
// with it; without it they would show as raw bytes.
void PrintTo(const Member& m, std::ostream* os) {
    *os << m.name.toStdString() << " type " << m.type << " size " << m.size << " flag "
        << m.hasChildren << " parent " << m.parent.toStdString();
}

// The rows follow the order of the list, so a tree that comes back with its members in another
// order compares unequal.
std::vector<Member> Members(const clsEntities& ents) {
    std::vector<Member> members;
    for (const EntityPtr& e : ents) {
        QString parent = QStringLiteral("-");
        if (const EntityPtr& p = e->ParEnt()) {
            // This compares pointers, not just names: a parent that has left the list, or whose
            // name now belongs to another entity, shows as "?old" instead of "old".
            parent = ents.Find(p->EntityName()) == p ? p->EntityName() : u'?' + p->EntityName();
        }
        members.push_back(
            {e->EntityName(), e->EntityType(), e->EntitySize(), e->HasChildren(), parent});
    }
    return members;
}

class ListsJsonFileTest : public test::RecordFileTest {};

// What the record file cannot hold: a name and its parent's name beyond 112 bytes, as a photo
// tree with ordinary folder names has them, a container name beyond 118 bytes, and a group
// stored after its children, as an edit leaves it.
TEST_F(ListsJsonFileTest, TreesTheRecordsCannotHoldComeBackTheSame) {
    const QString folder =
        QStringLiteral("/home/me/Pictures/2023/2023-06-15 Family trip to the lake with grandma/");
    // The folder's path takes 71 bytes and the photo's 94, so the name and its parent's name come
    // to 165 bytes, well beyond 112.
    const QString photo = folder + QStringLiteral("IMG_20230615_142233.jpg");
    struct Case {
        const char* what;
        std::function<clsEntities()> tree;
    };
    const Case cases[] = {
        {"long paths",
         [&] {
             return TreeBuilder()
                 .Group(folder)
                 .Element(photo, 4194304, folder)
                 .Element(QString(300, u'ä'), 1.5, folder)
                 .Build();
         }},
        {"names with quotes, line breaks and blanks at the ends",
         [] {
             return TreeBuilder()
                 .Element(QStringLiteral(" \"a\"\nb\t "), 3)
                 .Element(QStringLiteral("c\\d"), 1e300)
                 .Build();
         }},
        {"a group after its children and an odd type",
         [] {
             clsEntities tree = TreeBuilder()
                                    .Group("old")
                                    .Element("x", 1, "old")
                                    .Entity(7, "odd", -2.25, "old", true)
                                    .Build();
             // Holding the pointer keeps the removed group alive, so that the loop below can still
             // recognise its children by the parent they point to.
             const EntityPtr old = tree.Item("old");
             tree.Remove("old");
             // The new group lands behind "x" and "odd", so the document names their parent before
             // the parent's own entry comes, and loading must still link them.
             const EntityPtr renamed = tree.Add(kGroupType, true, tree.Item(1), "new", 0.0, "new");
             for (const EntityPtr& e : tree) {
                 if (e->ParEnt() == old) {
                     e->SetParEnt(renamed);
                 }
             }
             return tree;
         }},
        {"the root alone", [] { return TreeBuilder().Build(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const clsEntities tree = c.tree();
        const QString path = WriteFile("ents.json", ListsJsonFile::Encode(tree));
        // The root name passed here has to be the one TreeBuilder gives, since loading names the
        // root by this argument; another name would change the root's row and the parent in its
        // children's rows.
        EXPECT_EQ(Members(ListsJsonFile::LoadEntities(path, "Root")), Members(tree));
    }

    clsContainers list;
    // The name has 200 characters, beyond the 118 bytes of a record, and the capacity is larger
    // than 32 bits can hold.
    list.Add(QString(200, u'D'), 4700372992.0);
    list.Add("Disc", 0.5);
    // Containers may share a name, unlike entities, and a negative capacity is kept as it is. The
    // loop below therefore compares by position, which counts from 1.
    list.Add("Disc", -1);
    const QString path = WriteFile("cntnrs.json", ListsJsonFile::Encode(list));
    const clsContainers loaded = ListsJsonFile::LoadContainers(path);
    ASSERT_EQ(loaded.Count(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(loaded.Item(i)->ContainerName(), list.Item(i)->ContainerName());
        EXPECT_EQ(loaded.Item(i)->ContainerCapacity(), list.Item(i)->ContainerCapacity());
    }
}

TEST_F(ListsJsonFileTest, TheRootTakesTheRootNameOfThisStartAndAnOverflowedGroupComesBackAsZero) {
    clsEntities tree = TreeBuilder().Group("G").Element("a", 1e308, "G").Build();
    // JSON has no number for infinity. A group's size may be lost this way and reads as 0, while
    // the next test shows an element without a size being refused.
    tree.Item("G")->SetEntitySize(std::numeric_limits<double>::infinity());
    const clsEntities loaded =
        ListsJsonFile::DecodeEntities(ListsJsonFile::Encode(tree), "Wurzel", "ents.json");
    // "G" must hang below "Wurzel" although the document was encoded from a tree whose root had
    // another name.
    EXPECT_EQ(Members(loaded), (std::vector<Member>{{"Wurzel", kRootType, 0.0, true, "-"},
                                                    {"G", kGroupType, 0.0, true, "Wurzel"},
                                                    {"a", kElementType, 1e308, false, "G"}}));
}

TEST_F(ListsJsonFileTest, ADocumentThatIsNoSuchListIsRefusedNamingTheFileAndTheEntry) {
    // This valid root opens every document that the entities helper builds, so the entry under
    // test is number 2, and the second of two like names is number 3. The argument must begin with
    // a comma to follow it. Container documents have no root, so their first entry is number 1.
    const QByteArray root = R"({"name": "Root", "type": 0, "size": 0, "hasChildren": true})";
    const auto entities = [&root](const QByteArray& entries) {
        return R"({"tarvex": "entities", "version": 1, "entities": [)" + root + entries + "]}";
    };
    const auto containers = [](const QByteArray& entries) {
        return R"({"tarvex": "containers", "version": 1, "containers": [)" + entries + "]}";
    };
    struct Case {
        const char* what;
        bool entityFile;
        QByteArray bytes;
        int number;
        QString detail;  // the last argument of the message
        QString entry;   // the number of the entry named, if any
    };
    // Each faulty entry breaks one rule and is valid otherwise, so that the error can only come
    // from that rule. An empty detail or entry means that the argument is not checked.
    const Case cases[] = {
        {"not JSON", true, "{\"tarvex\": ", str::LoadLongFormBroken, {}, {}},
        {"a record file", true, QByteArray(128, '\0'), str::LoadLongFormBroken, {}, {}},
        {"an array", true, "[]", str::LoadLongFormWrongKind, "entities", {}},
        {"containers read as entities",
         true,
         containers(""),
         str::LoadLongFormWrongKind,
         "entities",
         {}},
        {"another version",
         false,
         R"({"tarvex": "containers", "version": 2, "containers": []})",
         str::LoadLongFormWrongKind,
         "containers",
         {}},
        {"an entity without a name", true,
         entities(R"(, {"type": 1, "size": 1, "hasChildren": false, "parent": "Root"})"),
         str::LoadLongFormEntry, "name", "2"},
        {"an element without a size", true,
         entities(R"(, {"name": "a", "type": 1, "size": null, "hasChildren": false,
                         "parent": "Root"})"),
         str::LoadLongFormEntry, "size", "2"},
        {"a type that is no 16-bit whole number", true,
         entities(R"(, {"name": "a", "type": 1.5, "size": 1, "hasChildren": false,
                         "parent": "Root"})"),
         str::LoadLongFormEntry, "type", "2"},
        {"a flag that is no true or false", true,
         entities(R"(, {"name": "a", "type": 1, "size": 1, "hasChildren": 0, "parent": "Root"})"),
         str::LoadLongFormEntry, "hasChildren", "2"},
        {"an entity below the root without a parent", true,
         entities(R"(, {"name": "a", "type": 1, "size": 1, "hasChildren": false})"),
         str::LoadLongFormEntry, "parent", "2"},
        {"a name twice in other letter case", true,
         entities(R"(, {"name": "a", "type": 1, "size": 1, "hasChildren": false, "parent": "Root"},
                     {"name": "A", "type": 1, "size": 2, "hasChildren": false, "parent": "Root"})"),
         str::LoadLongFormDuplicate, "A", "3"},
        {"a capacity that is no number", false, containers(R"({"name": "D", "capacity": "inf"})"),
         str::LoadLongFormEntry, "capacity", "1"},
        {"a container without a name", false, containers(R"({"name": "", "capacity": 1})"),
         str::LoadLongFormEntry, "name", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile("list.json", c.bytes);
        const std::optional<TarvexError> error = ErrorOf([&] {
            if (c.entityFile) {
                ListsJsonFile::LoadEntities(path, "Root");
            } else {
                ListsJsonFile::LoadContainers(path);
            }
        });
        // Stops here when nothing was refused, because reading an empty optional below would be
        // undefined.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), c.number);
        EXPECT_EQ(error->Args().value(0), path);
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(error->Args().last(), c.detail);
        }
        if (!c.entry.isEmpty()) {
            EXPECT_EQ(error->Args().value(1), c.entry);
        }
    }
}

TEST_F(ListsJsonFileTest, AMissingFileOrADirectoryIsRefusedWithoutReading) {
    // If the directory were not made, its case would fail as a missing file instead of testing
    // LoadNotRegular.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.json"));
    const std::pair<QString, int> cases[] = {{PathOf("missing.json"), str::LoadOpenFailed},
                                             {PathOf("folder.json"), str::LoadNotRegular}};
    for (const auto& [path, number] : cases) {
        SCOPED_TRACE(path.toStdString());
        const std::optional<TarvexError> error =
            ErrorOf([&] { ListsJsonFile::LoadEntities(path, "Root"); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), number);
    }
}

}  // namespace
}  // namespace tarvex
