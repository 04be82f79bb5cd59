/*
 * Checks clsEntities, an ordered collection whose members are reached by position from 1 and,
 * where they have one, by key, and the clsEntity objects it holds. The tests follow the key and
 * the position through adding, removing, putting back, renaming and copying, since the two must
 * keep agreeing. Failures are compared by error number, often followed by a check that the
 * collection is unchanged. The last two tests deal with names built from a parent's name and with
 * the promise that no name repeats.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "model/clsEntities.h"
#include "support/NamesAndErrors.h"

namespace tarvex {
namespace {

using test::ErrorNumber;
using test::Names;

// Members a to d sit at positions 1 to 4, each with its own name as key and without a parent.
// Tests that remove or insert rely on these positions.
clsEntities FourMembers() {
    clsEntities ents;
    for (const char* name : {"a", "b", "c", "d"}) {
        ents.Add(kElementType, false, nullptr, name, 1.0, name);
    }
    return ents;
}

TEST(clsEntity, StartsAsAnEmptyRoot) {
    const clsEntity e;
    EXPECT_EQ(e.EntityType(), kRootType);
    EXPECT_FALSE(e.HasChildren());
    EXPECT_EQ(e.ParEnt(), nullptr);
    EXPECT_TRUE(e.EntityName().isEmpty());
    EXPECT_EQ(e.EntitySize(), 0.0);
}

TEST(clsEntities, TotalSizeCountsEveryKindInOrder) {
    clsEntities ents;
    EXPECT_EQ(ents.TotalSize(), 0.0);
    EntityPtr g = ents.Add(kGroupType, true, nullptr, "G", 10.0, "G");
    ents.Add(kElementType, false, g, "x", 4.0, "x");
    ents.Add(kElementType, false, g, "y", 6.0, "y");
    // The group's own 10 is added to its children's 4 and 6; nothing is left out or rolled up into
    // the parent.
    EXPECT_EQ(ents.TotalSize(), 20.0);
}

TEST(clsEntities, TotalSizeIsNotLimitedTo32767Members) {
    clsEntities ents;
    // 40000 is more than a signed 16-bit counter can hold. Adding 1.0 that often is exact in a
    // double, so the sum can be compared for equality.
    for (int i = 0; i < 40000; ++i) {
        ents.Add(kElementType, false, nullptr, QString::number(i), 1.0);
    }
    EXPECT_EQ(ents.TotalSize(), 40000.0);
}

TEST(clsEntities, KeysFoldLettersBeyondAscii) {
    clsEntities ents;
    ents.Add(kElementType, false, nullptr, "Ärger", 1.0, "Ärger");
    // Ä and ä are one letter to the key, but Ä is not reduced to a plain A.
    EXPECT_EQ(ents.Item("äRGER")->EntityName(), "Ärger");
    EXPECT_FALSE(ents.ContainsKey("Arger"));
}

TEST(clsEntities, DuplicateKeyFailsAndChangesNothing) {
    clsEntities ents;
    ents.Add(kElementType, false, nullptr, "File.txt", 1.0, "File.txt");
    EXPECT_EQ(
        ErrorNumber([&] { ents.Add(kGroupType, false, nullptr, "file.TXT", 2.0, "file.TXT"); }),
        str::DuplicateKey);
    EXPECT_EQ(ents.Count(), 1);
    EXPECT_EQ(ents.Item("FILE.txt")->EntityName(), "File.txt");
}

// A tree of files on Linux: Index.html and index.html are two files and two keys.
TEST(clsEntities, ExactKeysTellLetterCaseApartAndCopiesKeepTheRule) {
    clsEntities ents(KeyRule::Exact);
    ents.Add(kElementType, false, nullptr, "Index.html", 1.0, "Index.html");
    ents.Add(kElementType, false, nullptr, "index.html", 2.0, "index.html");
    EXPECT_EQ(ents.Count(), 2);
    EXPECT_EQ(ents.Item("index.html")->EntitySize(), 2.0);
    // For a key that is not there, Find answers null while Item throws MissingKey.
    EXPECT_EQ(ents.Find("INDEX.html"), nullptr);
    EXPECT_EQ(ErrorNumber([&] { ents.Item("INDEX.HTML"); }), str::MissingKey);
    EXPECT_EQ(ErrorNumber(
                  [&] { ents.Add(kElementType, false, nullptr, "Index.html", 3.0, "Index.html"); }),
              str::DuplicateKey);
    // The copy has to take over the rule: under IgnoreCase the two names would fall on one key.
    const clsEntities copy = ents.Copy();
    EXPECT_EQ(copy.Rule(), KeyRule::Exact);
    EXPECT_EQ(Names(copy), QStringList({"Index.html", "index.html"}));
    ents.Remove("Index.html");
    EXPECT_EQ(Names(ents), QStringList({"index.html"}));
    EXPECT_EQ(clsEntities().Rule(), KeyRule::IgnoreCase);
}

TEST(clsEntities, MissingKeyAndBadPositionFail) {
    clsEntities ents = FourMembers();
    struct Case {
        const char* what;
        std::function<void()> action;
        int expected;
    };
    // One collection serves the whole table, which works because each failing call must leave the
    // four members as they were; the names are compared after every case.
    const Case cases[] = {
        {"Item of a missing key", [&] { ents.Item("zz"); }, str::MissingKey},
        {"Remove of a missing key", [&] { ents.Remove("zz"); }, str::MissingKey},
        {"Item at 0", [&] { ents.Item(0); }, str::PositionOutOfRange},
        {"Item past the end", [&] { ents.Item(5); }, str::PositionOutOfRange},
        {"Remove at -1", [&] { ents.Remove(-1); }, str::PositionOutOfRange},
        {"Remove past the end", [&] { ents.Remove(5); }, str::PositionOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorNumber(c.action), c.expected);
        EXPECT_EQ(Names(ents), QStringList({"a", "b", "c", "d"}));
    }
}

TEST(clsEntities, MemberWithoutKeyIsReachedByPositionOnly) {
    clsEntities ents;
    ents.Add(kElementType, false, nullptr, "a", 1.0, "a");
    // Without the last argument the member gets no key, and its name does not reserve one.
    ents.Add(kElementType, false, nullptr, "b", 2.0);
    EXPECT_EQ(ents.Item(2)->EntityName(), "b");
    EXPECT_FALSE(ents.ContainsKey("b"));
    ents.Add(kElementType, false, nullptr, "b", 3.0, "b");  // the key is still free
    // This takes out the member without a key. The keyed b then moves from position 3 to 2, and
    // its key must follow it there, which the size 3.0 proves.
    ents.Remove(2);
    EXPECT_EQ(Names(ents), QStringList({"a", "b"}));
    EXPECT_EQ(ents.Item("b")->EntitySize(), 3.0);
}

TEST(clsEntities, RemoveClosesTheGapAndFreesTheKey) {
    clsEntities ents = FourMembers();
    ents.Remove(2);
    EXPECT_EQ(Names(ents), QStringList({"a", "c", "d"}));
    EXPECT_EQ(ents.Item(2)->EntityName(), "c");
    EXPECT_EQ(ents.Item(3)->EntityName(), "d");
    EXPECT_FALSE(ents.ContainsKey("b"));
    // c has moved from position 3 to 2 by now, so a key still tied to the old position would take
    // out d instead.
    ents.Remove("C");
    EXPECT_EQ(Names(ents), QStringList({"a", "d"}));
    // The freed key can be used again, and the new b goes to the end rather than to its former
    // place.
    ents.Add(kElementType, false, nullptr, "b", 1.0, "b");
    EXPECT_EQ(Names(ents), QStringList({"a", "d", "b"}));
}

// Taking back a removal puts the very object back where it was, under its name, so that what
// refers to it finds it again.
TEST(clsEntities, InsertPutsTheSameEntityBackAtItsPlace) {
    const struct {
        const char* what;
        int removed;
        QStringList order;
    } cases[] = {
        {"the first", 1, {"a", "b", "c", "d"}},
        {"one in the middle", 3, {"a", "b", "c", "d"}},
        {"the last", 4, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsEntities ents = FourMembers();
        const EntityPtr e = ents.Item(c.removed);
        ents.Remove(c.removed);
        // Positions start at 1, so 0 means that the entity is not in the collection.
        EXPECT_EQ(ents.PositionOf(e), 0);
        ents.Insert(c.removed, e);
        EXPECT_EQ(Names(ents), c.order);
        EXPECT_EQ(ents.PositionOf(e), c.removed);
        // Insert takes no key; it files the entity under its own name, and the default rule finds
        // that name in capitals too.
        EXPECT_EQ(ents.Item(e->EntityName().toUpper()), e);
    }
}

TEST(clsEntities, InsertRefusesATakenKeyAndAPositionPastTheEnd) {
    clsEntities ents = FourMembers();
    auto twin = std::make_shared<clsEntity>();
    // B falls on the key of the member b, so the insert fails although position 1 is valid.
    twin->SetEntityName("B");
    EXPECT_EQ(ErrorNumber([&] { ents.Insert(1, twin); }), str::DuplicateKey);
    auto other = std::make_shared<clsEntity>();
    other->SetEntityName("e");
    // Four members allow positions 1 to 5, where 5 appends. The two refused calls must not leave
    // the key e behind, or the insert at 5 below would fail as a duplicate.
    EXPECT_EQ(ErrorNumber([&] { ents.Insert(6, other); }), str::PositionOutOfRange);
    EXPECT_EQ(ErrorNumber([&] { ents.Insert(0, other); }), str::PositionOutOfRange);
    EXPECT_EQ(Names(ents), QStringList({"a", "b", "c", "d"}));
    ents.Insert(5, other);
    EXPECT_EQ(Names(ents), QStringList({"a", "b", "c", "d", "e"}));
}

TEST(clsEntities, ClearEmptiesTheCollectionAndItsKeys) {
    clsEntities ents = FourMembers();
    ents.Clear();
    EXPECT_EQ(ents.Count(), 0);
    EXPECT_FALSE(ents.ContainsKey("a"));
}

TEST(clsEntities, AddEntCopiesAndSharesTheParent) {
    clsEntities tree;
    EntityPtr root = tree.Add(kRootType, true, nullptr, "Root", 0.0, "Root");
    EntityPtr a = tree.Add(kElementType, false, root, "a", 5.0, "a");
    clsEntities set;
    // The copy is a new object filed under its name, but its parent is the same object as the
    // original's, although root is not a member of set.
    EntityPtr copy = set.AddEnt(*a);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->ParEnt(), root);
    EXPECT_EQ(set.Item("A"), copy);
    copy->SetEntitySize(9.0);
    EXPECT_EQ(a->EntitySize(), 5.0);
}

TEST(clsEntities, ParentOutlivesItsCollection) {
    EntityPtr child;
    {
        // Both tree and g end with this block, so the child's own reference is what keeps the
        // parent G alive afterwards.
        clsEntities tree;
        EntityPtr g = tree.Add(kGroupType, true, nullptr, "G", 0.0, "G");
        child = tree.Add(kElementType, false, g, "x", 1.0, "x");
    }
    ASSERT_NE(child->ParEnt(), nullptr);
    EXPECT_EQ(child->ParEnt()->EntityName(), "G");
}

TEST(clsEntities, RenamingKeepsTheOldKey) {
    clsEntities ents = FourMembers();
    // The key was fixed when the member was added. Setting the name on the entity leaves the key
    // alone, so a still finds it and z does not.
    ents.Item("a")->SetEntityName("z");
    EXPECT_EQ(ents.Item("a")->EntityName(), "z");
    EXPECT_FALSE(ents.ContainsKey("z"));
}

TEST(clsEntities, FindGivesNullForAMissingKey) {
    const clsEntities ents = FourMembers();
    EXPECT_EQ(ents.Find("zz"), nullptr);
    EXPECT_EQ(ents.Find("B")->EntityName(), "b");
}

// A file named below its folder answers its whole name, is found under it, refuses a twin, and
// keeps its name when it is copied or given another parent; its folder's name is what it is
// made from.
TEST(clsEntities, NamesBelowTheParentAreWholeNames) {
    struct Case {
        KeyRule rule;
        const char* lookup;  // another spelling of "/top/sub/Ärger.txt" that the rule finds
    };
    for (const Case& c : {Case{KeyRule::Exact, "/top/sub/Ärger.txt"},
                          Case{KeyRule::IgnoreCase, "/TOP/SUB/äRGER.TXT"}}) {
        SCOPED_TRACE(c.lookup);
        clsEntities ents(c.rule);
        const EntityPtr root = ents.AddNamed(kRootType, nullptr, "Root", 0.0);
        const EntityPtr top = ents.AddNamed(kGroupType, root, "/top/", 0.0);
        const EntityPtr sub = ents.AddNamed(kGroupType, top, "/top/sub/", 0.0);
        // The last argument is just the final part. The whole name is the parent's name followed
        // by it, and the slash between them comes from the end of "/top/sub/".
        const EntityPtr file = ents.AddBelow(kElementType, sub, "Ärger.txt", 7.0);
        EXPECT_EQ(file->EntityName(), "/top/sub/Ärger.txt");
        // The size is that of the whole name, 9 for the folder plus 9 for the part, not of the
        // part alone.
        EXPECT_EQ(file->NameSize(), file->EntityName().size());
        EXPECT_EQ(ents.Find(c.lookup), file);
        EXPECT_EQ(ents.Find("Ärger.txt"), nullptr);
        EXPECT_EQ(ents.Find("/top/sub/"), sub);
        EXPECT_EQ(ErrorNumber([&] { ents.AddBelow(kElementType, sub, "Ärger.txt", 1.0); }),
                  str::DuplicateKey);
        // The same whole name is refused both as folder and part and as a full key given to Add,
        // so the two ways of adding share one set of keys.
        EXPECT_EQ(ErrorNumber([&] {
                      ents.Add(kElementType, false, nullptr, "/top/sub/Ärger.txt", 1.0,
                               "/top/sub/Ärger.txt");
                  }),
                  str::DuplicateKey);
        EXPECT_EQ(ents.Count(), 4);
        const clsEntities copy = ents.Copy();
        EXPECT_EQ(copy.Item(4)->EntityName(), "/top/sub/Ärger.txt");
        EXPECT_EQ(copy.Find(c.lookup), copy.Item(4));
        // Joining the new parent's name with the part would give "/top/Ärger.txt". The name must
        // stay as it was, and the removal below must still find the member by it.
        file->SetParEnt(top);
        EXPECT_EQ(file->EntityName(), "/top/sub/Ärger.txt");
        ents.Remove(c.lookup);
        EXPECT_EQ(ents.Count(), 3);
        EXPECT_EQ(ents.Find(c.lookup), nullptr);
        EXPECT_EQ(ents.Find("/top/"), top);
    }
}

// Only a collection whose every member is keyed by its own name vouches that no name repeats:
// a kept key may be renamed away from its member's name, and a member without a key may bear any
// name.
TEST(clsEntities, KeyedByNamesOnlyWhenEveryMemberIsKeyedByItsName) {
    struct Case {
        const char* what;
        // Runs after the common setup of Root, /f/ and /f/a, and before the answer is read.
        std::function<void(clsEntities&, const EntityPtr& folder)> then;
        bool keyedByNames;
    };
    const std::vector<Case> cases{
        {"names and parts alone", [](clsEntities&, const EntityPtr&) {}, true},
        {"one taken out again",
         [](clsEntities& ents, const EntityPtr&) { ents.Remove(QStringLiteral("/f/a")); }, true},
        {"a kept key",
         [](clsEntities& ents, const EntityPtr&) {
             // The key equals the name here, yet a key passed to Add is enough to turn the answer
             // to false, since a later renaming would part the two.
             ents.Add(kElementType, false, nullptr, "x", 1.0, "x");
         },
         false},
        {"a member without a key",
         [](clsEntities& ents, const EntityPtr& folder) {
             // AddBelow has already added b under its name; AppendShared then adds the same object
             // a second time without a key, so the name really does repeat.
             ents.AppendShared(ents.AddBelow(kElementType, folder, "b", 1.0));
         },
         false},
        {"one put back at a position",
         [](clsEntities& ents, const EntityPtr&) {
             // The entity is held here so that the same object can go back in. The names are still
             // all different afterwards, but the answer is false all the same.
             const EntityPtr a = ents.Item(QStringLiteral("/f/a"));
             ents.Remove(QStringLiteral("/f/a"));
             ents.Insert(1, a);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsEntities ents(KeyRule::Exact);
        const EntityPtr root = ents.AddNamed(kRootType, nullptr, "Root", 0.0);
        const EntityPtr folder = ents.AddNamed(kGroupType, root, "/f/", 0.0);
        ents.AddBelow(kElementType, folder, "a", 1.0);
        c.then(ents, folder);
        EXPECT_EQ(ents.KeyedByNames(), c.keyedByNames);
    }
}

}  // namespace
}  // namespace tarvex
