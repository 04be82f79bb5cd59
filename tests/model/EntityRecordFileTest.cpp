/*
 * Checks how entity trees are written to and read from record files, down to single bytes. A
 * 128-byte record holds the name, size, type, flag and parent name; the two names have a two-byte
 * length each and share 112 bytes. Tests make a tree with TreeBuilder or raw records with Entity
 * and Record, then compare the loaded tree through Members or, where only the links matter,
 * Parents. Loading takes the first record as the root, links the others by parent name and stops
 * at the first empty name. A refused load or save must leave the earlier members or file as they
 * were.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "base/StringNumbers.h"
#include "model/EntityRecordFile.h"
#include "model/clsEntities.h"
#include "settings/ProgramDirectory.h"
#include "support/BlockingCall.h"
#include "support/RecordFileTest.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using test::TreeBuilder;

// What a member of a loaded tree is, for comparing whole trees.
struct Member {
    QString name;
    int type;
    double size;
    bool hasChildren;
    QString parent;  // "-" for none; "?" before it when ParEnt is not the member of that name
    // Sizes are compared exactly, since a saved double has to come back bit for bit; a NaN size
    // would make a member unequal even to itself.
    bool operator==(const Member&) const = default;
};

// GoogleTest finds this function through the namespace of Member, so it must stay beside the type.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Member& m, std::ostream* os) {
    *os << m.name.toStdString() << " type " << m.type << " size " << m.size << " flag "
        << m.hasChildren << " parent " << m.parent.toStdString();
}

std::vector<Member> Members(const clsEntities& ents) {
    std::vector<Member> members;
    for (const EntityPtr& e : ents) {
        QString parent = QStringLiteral("-");
        if (const EntityPtr& p = e->ParEnt()) {
            // Comparing pointers and not just names reveals a child that still refers to an old
            // object whose name a new member has taken.
            parent = ents.Find(p->EntityName()) == p ? p->EntityName() : u'?' + p->EntityName();
        }
        members.push_back(
            {e->EntityName(), e->EntityType(), e->EntitySize(), e->HasChildren(), parent});
    }
    return members;
}

// Shortens a tree to entries such as "a>Docs" in member order, for tests in which sizes and types
// do not matter.
QStringList Parents(const clsEntities& ents) {
    QStringList parents;
    for (const Member& m : Members(ents)) {
        parents << m.name + u'>' + m.parent;
    }
    return parents;
}

class EntityRecordFileTest : public test::RecordFileTest {
protected:
    // An entity record written field by field: name, size, type, flag, parent field.
    static QByteArray Entity(const QString& name, const QString& parent, double size = 0.0,
                             int16_t type = kGroupType, int16_t flag = 0) {
        QByteArray fields;
        QDataStream out(&fields, QIODevice::WriteOnly);
        // QDataStream writes the highest byte first unless told otherwise, while the records keep
        // the lowest byte first.
        out.setByteOrder(QDataStream::LittleEndian);
        // The length is written by hand in two bytes, because streaming a QByteArray directly
        // would put a four-byte length before it.
        const auto text = [&out](const QString& t) {
            const QByteArray bytes = t.toUtf8();
            out << static_cast<quint16>(bytes.size());
            out.writeRawData(bytes.constData(), static_cast<int>(bytes.size()));
        };
        text(name);
        out << size << type << flag;
        text(parent);
        return Record(fields);
    }

    // Goes through a real file in the test directory, so a test can load any bytes, including ones
    // no save would produce.
    clsEntities Load(const QByteArray& bytes, const QString& rootName = QStringLiteral("Root")) {
        clsEntities ents;
        ents.LoadFromFile(rootName, WriteFile(QStringLiteral("ents.typ"), bytes));
        return ents;
    }
};

// The fields in order: length 4 and "Root", size 0.0, type 0, the flag as FF FF for true, and a
// parent field of length 1 holding the character 0, which stands for no parent.
const char* const kRootExample =
    "04 00, 52 6F 6F 74, 00 00 00 00 00 00 00 00, 00 00, FF FF, "
    "01 00, 30";
// The size 1536.0 is 0x4098000000000000, stored lowest byte first; type 2 is a group, and the
// parent field spells Root.
const char* const kDocsExample =
    "04 00, 44 6F 63 73, 00 00 00 00 00 00 98 40, 02 00, FF FF, "
    "04 00, 52 6F 6F 74";

TEST_F(EntityRecordFileTest, WritesAndReadsTheExampleRecordsByteForByte) {
    clsEntities tree = TreeBuilder().Group("Docs", QString(), 1536.0).Build();
    // Docs has no children here. The flag is set by hand to show that it is stored and read as it
    // stands, not worked out from the tree.
    tree.Item("Docs")->SetHasChildren(true);
    const QString path = PathOf("ents.typ");
    tree.SaveToFile(path);
    const QByteArray expected = Record(kRootExample) + Record(kDocsExample);
    EXPECT_EQ(ReadFile(path).toHex(' '), expected.toHex(' '));

    clsEntities loaded;
    loaded.LoadFromFile("Root", path);
    EXPECT_EQ(Members(loaded), (std::vector<Member>{{"Root", kRootType, 0.0, true, "-"},
                                                    {"Docs", kGroupType, 1536.0, true, "Root"}}));
}

TEST_F(EntityRecordFileTest, TreeInParentFirstOrderComesBackTheSame) {
    // 128 bytes less two lengths, the size, the type and the flag (2 + 2 + 8 + 2 + 2) leave 112
    // for both names: 108 + 4 fills them exactly.
    const QString longName(108, u'n');  // with the parent field "Root" exactly 112 bytes
    // The odd members each guard something: a name that is only a byte-order mark must not turn
    // empty, and one that starts with it must not collapse into "Docs". An unknown type and a
    // negative size must pass through unchanged.
    clsEntities tree = TreeBuilder()
                           .Group("Docs")
                           .Element("a.txt", 30.5, "Docs")
                           .Group("Ärger", "Docs", 7.0)
                           .Element("Größe €", 1e300, "Ärger")
                           .Group("Empty")
                           .Element(longName, 0.0)
                           .Element(QString(QChar(0xFEFF)), 1.0, "Docs")  // byte-order mark
                           .Element(QChar(0xFEFF) + QStringLiteral("Docs"), 2.0, "Docs")
                           .Entity(7, "odd type", -2.25, "Docs", true)
                           .Build();
    // A size on a childless group shows that loading keeps stored sizes and does not add them up
    // again.
    tree.Item("Empty")->SetEntitySize(4.0);
    const QString path = PathOf("ents.typ");
    tree.SaveToFile(path);
    EXPECT_EQ(ReadFile(path).size(), 128 * tree.Count());

    clsEntities loaded;
    loaded.LoadFromFile("Root", path);
    EXPECT_EQ(Members(loaded), Members(tree));
    // Lookup ignores letter case beyond ASCII too, while the name keeps its own spelling.
    EXPECT_EQ(loaded.Item("ärger")->EntityName(), "Ärger");
}

TEST_F(EntityRecordFileTest, NamesAreStoredAsUtf8AndCountedInBytes) {
    clsEntities tree = TreeBuilder("Wurzel").Element("Ä", 1.0).Build();
    const QString path = PathOf("ents.typ");
    tree.SaveToFile(path);
    // Skipping 128 bytes passes over the root record. The single letter is stored with length 2,
    // and the parent field repeats the root name with length 6.
    EXPECT_EQ(ReadFile(path).mid(128).toHex(' '),
              Record("02 00, C3 84, 00 00 00 00 00 00 F0 3F, 01 00, 00 00, 06 00, "
                     "57 75 72 7A 65 6C")
                  .toHex(' '));
}

// The name given to the load wins over the stored one. Records whose parent field still says Root,
// such as b, must follow to the renamed root.
TEST_F(EntityRecordFileTest, AnotherRootNameRenamesTheRootAndKeepsItsChildren) {
    clsEntities tree =
        TreeBuilder().Group("Docs").Element("a", 1.0, "Docs").Element("b", 2.0).Build();
    const QString path = PathOf("ents.typ");
    tree.SaveToFile(path);
    clsEntities loaded;
    loaded.LoadFromFile("Wurzel", path);
    EXPECT_EQ(Parents(loaded), QStringList({"Wurzel>-", "Docs>Wurzel", "a>Docs", "b>Wurzel"}));
    EXPECT_FALSE(loaded.ContainsKey("Root"));
    EXPECT_EQ(loaded.Item(1)->EntityType(), kRootType);
}

// The old members are dropped and the root is made from the given name alone, without the children
// flag.
TEST_F(EntityRecordFileTest, MissingFileIsCreatedEmptyAndGivesTheRootAlone) {
    clsEntities ents = TreeBuilder().Element("old", 1.0).Build();
    const QString path = PathOf("new.typ");
    ents.LoadFromFile("Wurzel", path);
    EXPECT_EQ(ReadFile(path).size(), 0);
    EXPECT_EQ(Members(ents), (std::vector<Member>{{"Wurzel", kRootType, 0.0, false, "-"}}));
    // The new root must also be found by key, whatever the letter case.
    EXPECT_EQ(ents.Item("wurzel"), ents.Item(1));
}

// The five bytes at the end would count as a truncated record if they were reached, and B would
// become a member. Neither happens after the empty name in record 3.
TEST_F(EntityRecordFileTest, LoadingStopsAtTheFirstEmptyName) {
    const clsEntities ents = Load(Entity("Root", "0") + Entity("A", "Root") + Record("00 00") +
                                  Entity("B", "Root") + QByteArray(5, 'x'));
    EXPECT_EQ(Parents(ents), QStringList({"Root>-", "A>Root"}));
    // An empty name in the very first record leaves the root alone, under the name given to the
    // load.
    EXPECT_EQ(Parents(Load(Record("00 00, 41") + Entity("A", "Root"), "R")), QStringList{"R>-"});
}

// The type, size and flag of the first record are kept as stored, while its name is replaced and
// its parent field ignored. A names the stored name Top, which no longer exists, and so ends under
// the root just as B does.
TEST_F(EntityRecordFileTest, FirstRecordIsTheRootWhateverItHolds) {
    const clsEntities ents = Load(Entity("Top", "Elsewhere", 12.5, kElementType, 1) +
                                  Entity("A", "Top") + Entity("B", "Root"));
    EXPECT_EQ(Members(ents), (std::vector<Member>{{"Root", kElementType, 12.5, true, "-"},
                                                  {"A", kGroupType, 0.0, false, "Root"},
                                                  {"B", kGroupType, 0.0, false, "Root"}}));
}

TEST_F(EntityRecordFileTest, GroupSavedAfterItsChildrenKeepsThem) {
    clsEntities tree =
        TreeBuilder().Group("Docs").Element("a", 1.0, "Docs").Element("b", 2.0, "Docs").Build();
    // Editing a group re-adds it at the end; its children still refer to the old object.
    const clsEntity edited = *tree.Item("Docs");
    // The copy was taken before the removal. After it a and b point to an object that is no longer
    // a member, so the file can link them to the new Docs only by name.
    tree.Remove("Docs");
    tree.AddEnt(edited);
    const QString path = PathOf("ents.typ");
    tree.SaveToFile(path);
    clsEntities loaded;
    loaded.LoadFromFile("Root", path);
    // Docs now comes after its children in the file, so their parent fields refer to a later
    // record.
    EXPECT_EQ(Parents(loaded), QStringList({"Root>-", "a>Docs", "b>Docs", "Docs>Root"}));
}

// A parent field is matched with earlier records first and with later ones after that, by exact
// letter case. A name that is unknown, is the record's own or would close a cycle falls back to
// the root.
TEST_F(EntityRecordFileTest, ParentFieldsResolveToEarlierThenLaterRecordsWithoutCycles) {
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> records;  // name, parent field
        QStringList parents;
    };
    // In the longest case the links to earlier records, B>A and D>B, stand first. Then A>C is
    // accepted, and C>D would close the ring C, D, B, A, so C goes to the root. In the two-record
    // case B>A stands for the same reason and A falls back.
    const std::vector<Case> cases = {
        {"earlier records, exact letter case",
         {{"Root", "0"}, {"Docs", "Root"}, {"a", "Docs"}, {"b", "docs"}},
         {"Root>-", "Docs>Root", "a>Docs", "b>Root"}},
        {"unknown parent", {{"Root", "0"}, {"A", "Nowhere"}}, {"Root>-", "A>Root"}},
        {"self-reference", {{"Root", "0"}, {"A", "A"}}, {"Root>-", "A>Root"}},
        {"chain of later parents",
         {{"Root", "0"}, {"C", "B"}, {"B", "A"}, {"A", "Root"}},
         {"Root>-", "C>B", "B>A", "A>Root"}},
        {"two-record cycle", {{"Root", "0"}, {"A", "B"}, {"B", "A"}}, {"Root>-", "A>Root", "B>A"}},
        {"cycle closed by a later link through an accepted one",
         {{"Root", "0"}, {"A", "C"}, {"B", "A"}, {"C", "D"}, {"D", "B"}},
         {"Root>-", "A>C", "B>A", "C>Root", "D>B"}},
        {"first record's stored name is no parent",
         {{"Old", "0"}, {"A", "Old"}, {"B", "Root"}},
         {"Root>-", "A>Root", "B>Root"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes;
        for (const auto& [name, parent] : c.records) {
            bytes += Entity(name, parent);
        }
        EXPECT_EQ(Parents(Load(bytes)), c.parents);
    }
}

TEST_F(EntityRecordFileTest, BadFileFailsAndKeepsTheMembers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QByteArray bytes;
        int number;
        QStringList args;  // after the file name
    };
    // The arguments are the record number from 1 and, for duplicates, the name. A second record
    // without a parent clashes with the root's name, so Root is reported and not B. Length 71 is
    // hexadecimal for 113, one over the 112 bytes; a four-byte name with parent length 6D, 109,
    // makes 113 as well. FF FF has to count as 65535 and not as a negative length. The bytes FF
    // and FE never occur in UTF-8, and C0 80 is an overlong form.
    const std::vector<Case> cases = {
        {"duplicate without regard to case",
         Entity("Root", "0") + Entity("Docs", "Root") + Entity("DOCS", "Root"),
         str::LoadDuplicateName,
         {"3", "DOCS"}},
        {"second entity without parent",
         Entity("Root", "0") + Entity("A", "Root") + Entity("B", "0"),
         str::LoadDuplicateName,
         {"3", "Root"}},
        {"truncated last record",
         Entity("Root", "0") + QByteArray(100, 'x'),
         str::LoadTruncated,
         {"2"}},
        {"name runs past the record",
         Entity("Root", "0") + Record("71 00, 41"),
         str::LoadLengthsOverrun,
         {"2"}},
        {"parent field runs past the record",
         Entity("Root", "0") + Entity("A", "Root") +
             Record("04 00, 61 61 61 61, 00 00 00 00 00 00 00 00, 02 00, 00 00, 6D 00"),
         str::LoadLengthsOverrun,
         {"3"}},
        {"largest name length", Record("FF FF"), str::LoadLengthsOverrun, {"1"}},
        {"size not a number",
         Entity("Root", "0") + Entity("A", "Root", nan),
         str::LoadSizeNotFinite,
         {"2"}},
        {"infinite size", Entity("Root", "0", -inf), str::LoadSizeNotFinite, {"1"}},
        // Names that are no valid UTF-8 would come back as replacement characters, be saved so
        // and collide with one another.
        {"name not UTF-8",
         Entity("Root", "0") + Record("03 00, 61 FF 62, 00 00 00 00 00 00 00 00, 01 00, 00 00, "
                                      "04 00, 52 6F 6F 74"),
         str::LoadNameNotUtf8,
         {"2"}},
        {"parent field not UTF-8",
         Entity("Root", "0") + Record("01 00, 61, 00 00 00 00 00 00 00 00, 01 00, 00 00, "
                                      "02 00, C0 80"),
         str::LoadNameNotUtf8,
         {"2"}},
        {"root name not UTF-8",
         Record("02 00, 52 FE, 00 00 00 00 00 00 00 00, 00 00, 00 00, 01 00, 30"),
         str::LoadNameNotUtf8,
         {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsEntities ents = TreeBuilder().Group("Kept").Element("kept.txt", 3.0, "Kept").Build();
        // This is a copy of the values, so a change made to the members before the load failed
        // would show in the comparison.
        const std::vector<Member> before = Members(ents);
        const QString path = WriteFile("bad.typ", c.bytes);
        const auto error = ErrorOf([&] { ents.LoadFromFile("Root", path); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), c.number);
        EXPECT_EQ(error->Args(), QStringList{path} + c.args);
        EXPECT_EQ(Members(ents), before);
    }
}

TEST_F(EntityRecordFileTest, FileThatCannotBeOpenedOrCreatedFailsAndKeepsTheMembers) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    ASSERT_TRUE(test::MakeFifo(PathOf("fifo.typ")));
    const struct {
        QString path;
        int number;
    } cases[] = {
        {PathOf("folder"), str::LoadNotRegular},
        {PathOf("fifo.typ"), str::LoadNotRegular},
        {"/dev/zero", str::LoadNotRegular},
        {PathOf("missing/ents.typ"), str::LoadOpenFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        clsEntities ents = TreeBuilder().Element("kept", 1.0).Build();
        std::optional<TarvexError> error;
        // The guard on the FIFO makes a load that waits for a writer fail the test and not block
        // it.
        EXPECT_TRUE(test::EndsWithoutAWriter(PathOf("fifo.typ"), [&] {
            error = ErrorOf([&] { ents.LoadFromFile("Root", c.path); });
        }));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), c.number);
        // A failed open adds the reason as a second argument; a path that is no regular file is
        // reported by name alone.
        ASSERT_EQ(error->Args().size(), c.number == str::LoadOpenFailed ? 2 : 1);
        EXPECT_EQ(error->Args()[0], c.path);
        EXPECT_FALSE(error->Args().back().isEmpty());
        EXPECT_EQ(Parents(ents), QStringList({"Root>-", "kept>Root"}));
    }
}

// Bytes this process has read from files so far, as the kernel counts them.
qint64 BytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            // The label "rchar:" is six characters long; the number follows it.
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

// The records after the first empty name are never read: a file of a gibibyte whose third record
// ends the list costs what three records cost.
TEST_F(EntityRecordFileTest, LoadingReadsRecordByRecordAndNothingAfterTheEnd) {
    // Record 3 has the empty name that ends the list; record 4 lies behind it and must not be
    // turned into a member.
    const QString path =
        WriteFile("long.typ", Entity("Root", "0") + Entity("a", "Root", 1.0, kElementType) +
                                  Record("00 00") + Record("05 00, 74 61 69 6C 21"));
    QFile file(path);
    // Growing the file by resize writes no data, so the gibibyte costs the test neither time nor,
    // on file systems with sparse files, space.
    ASSERT_TRUE(file.resize(qint64{1} << 30));
    const qint64 before = BytesRead();
    // Without a working counter the test fails here, where a difference of two -1 values would
    // otherwise pass as zero bytes.
    ASSERT_GE(before, 0);
    clsEntities ents;
    ents.LoadFromFile("Root", path);
    // The difference also takes in reading the counter itself, so the limit is 64 KiB and not the
    // 384 bytes of three records.
    const qint64 read = BytesRead() - before;
    EXPECT_EQ(Parents(ents), QStringList({"Root>-", "a>Root"}));
    EXPECT_LT(read, 64 * 1024) << read;
}

// With Refuse a missing file is an error that carries the system's reason, and the directory must
// stay empty.
TEST_F(EntityRecordFileTest, AMissingFileCanBeRefusedInsteadOfCreated) {
    const QString path = PathOf("nothere.typ");
    const auto error =
        ErrorOf([&] { EntityRecordFile::Load(path, "Root", MissingRecordFile::Refuse); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->StringNumber(), str::LoadOpenFailed);
    EXPECT_EQ(error->Args(), QStringList({path, "No such file or directory"}));
    EXPECT_TRUE(Entries().isEmpty());
}

// A load that may still be called off reads a missing file as the root alone and leaves nothing
// behind.
TEST_F(EntityRecordFileTest, AMissingFileCanBeReadAsEmptyWithoutCreatingIt) {
    const clsEntities ents =
        EntityRecordFile::Load(PathOf("nothere.typ"), "Root", MissingRecordFile::ReadAsEmpty);
    EXPECT_EQ(Parents(ents), QStringList({"Root>-"}));
    EXPECT_TRUE(Entries().isEmpty());
}

// Each case saves a good tree, spoils it in memory and saves again to the same path, which must
// fail and leave the first file byte for byte.
TEST_F(EntityRecordFileTest, UnstorableEntryRefusesTheSaveAndLeavesTheOldFile) {
    struct Case {
        const char* what;
        std::function<void(clsEntities&)> spoil;
        int number;
        QStringList args;
    };
    const QString name109(109, u'n');
    const QString umlauts(55, u'Ä');  // 55 characters, 110 bytes
    // Name and parent share 112 bytes: 109 + 4 for Root is 113, and 55 two-byte letters make 110 +
    // 4 = 114. Errors give the name and the byte count, an empty name is reported by its position,
    // and a size that is not finite by the name alone.
    const std::vector<Case> cases = {
        {"name and parent 113 bytes",
         [&](clsEntities& t) { t.Add(kElementType, false, t.Item(1), name109, 1.0, name109); },
         str::EntityNamesTooLong,
         {name109, "113"}},
        {"bytes, not characters, count",
         [&](clsEntities& t) { t.Add(kElementType, false, t.Item(1), umlauts, 1.0, umlauts); },
         str::EntityNamesTooLong,
         {umlauts, "114"}},
        {"the first of two is named",
         [&](clsEntities& t) {
             // b is spoiled before a, yet a must be reported, because it comes first in the tree.
             t.Item("b")->SetEntityName(name109 + u'b');
             t.Item("a")->SetEntityName(name109 + u'a');
         },
         str::EntityNamesTooLong,
         {name109 + u'a', "114"}},
        {"empty name",
         [](clsEntities& t) { t.Item(3)->SetEntityName(QString()); },
         str::EmptyNameNotStorable,
         {"3"}},
        {"size not finite",
         [](clsEntities& t) { t.Item("b")->SetEntitySize(std::nan("")); },
         str::SizeNotStorable,
         {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsEntities tree = TreeBuilder().Element("a", 1.0).Element("b", 2.0).Build();
        const QString path = PathOf("ents.typ");
        tree.SaveToFile(path);
        const QByteArray old = ReadFile(path);
        c.spoil(tree);
        const auto error = ErrorOf([&] { tree.SaveToFile(path); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), c.number);
        EXPECT_EQ(error->Args(), c.args);
        EXPECT_EQ(ReadFile(path), old);
        // No half-written or temporary file may remain beside the old one.
        EXPECT_EQ(Entries(), QStringList{"ents.typ"});
    }
}

TEST_F(EntityRecordFileTest, DefaultFileAndPlainNamesLiveInTheProgramDirectory) {
    ProgramDirectory::SetOverride(dir_.path());
    clsEntities tree = TreeBuilder().Element("a", 1.0).Build();
    tree.SaveToFile();
    clsEntities other;
    // A plain file name is looked up in the program directory too; the file does not exist, so the
    // load creates it there, which the list of entries below confirms.
    other.LoadFromFile("Root", "other.typ");
    clsEntities loaded;
    loaded.LoadFromFile("Root");
    // The override is global to the program, so it is cleared before the results are compared and
    // before another test runs.
    ProgramDirectory::SetOverride(QString());
    QStringList entries = Entries();
    // Sorting makes the comparison independent of the order in which the directory is listed;
    // capitals sort before small letters.
    entries.sort();
    EXPECT_EQ(entries, QStringList({"TarvexEnts.typ", "other.typ"}));
    EXPECT_EQ(Members(loaded), Members(tree));
}

}  // namespace
}  // namespace tarvex
