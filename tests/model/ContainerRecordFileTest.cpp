/*
 * Checks that container lists survive being saved and loaded, and that bad files or unstorable
 * lists are refused without side effects. A record is 128 bytes: the capacity as an eight-byte
 * double, a two-byte name length, both lowest byte first, then the name in UTF-8. Most tests build
 * a list with ListOf or a file from Record, run one load or save, and compare through Contents or
 * the raw bytes. The failure tests also check the message number, its arguments and that the
 * earlier list or file is unchanged.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "base/StringNumbers.h"
#include "model/clsContainers.h"
#include "settings/ProgramDirectory.h"
#include "support/BlockingCall.h"
#include "support/RecordFileTest.h"

namespace tarvex {
namespace {

using Containers = std::vector<std::pair<QString, double>>;

// Keeps list order and repeated names, so comparing two results checks order as well as values.
Containers Contents(const clsContainers& list) {
    Containers contents;
    for (const ContainerPtr& c : list) {
        contents.emplace_back(c->ContainerName(), c->ContainerCapacity());
    }
    return contents;
}

clsContainers ListOf(const Containers& contents) {
    clsContainers list;
    for (const auto& [name, capacity] : contents) {
        list.Add(name, capacity);
    }
    return list;
}

using ContainerRecordFileTest = test::RecordFileTest;

// 700.0 is 0x4085E00000000000, which stored lowest byte first ends in E0 85 40. The length 03 00
// is 3, and 42 6F 78 spells Box.
TEST_F(ContainerRecordFileTest, WritesAndReadsTheExampleRecordByteForByte) {
    const QString path = PathOf("cntnrs.typ");
    ListOf({{"Box", 700.0}}).SaveToFile(path);
    EXPECT_EQ(ReadFile(path).toHex(' '),
              Record("00 00 00 00 00 E0 85 40, 03 00, 42 6F 78").toHex(' '));
    clsContainers loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(Contents(loaded), Containers({{"Box", 700.0}}));
}

// Equal names remain separate containers, zero is a valid capacity, and 4.7e9 is more than 32 bits
// hold.
TEST_F(ContainerRecordFileTest, ThreeContainersComeBackInOrder) {
    const Containers three = {{"Disc", 700.5}, {"Disc", 0.0}, {"Größe €", 4.7e9}};
    const QString path = PathOf("cntnrs.typ");
    ListOf(three).SaveToFile(path);
    EXPECT_EQ(ReadFile(path).size(), 384);
    // The list starts with a member to show that loading replaces the contents and does not
    // append.
    clsContainers loaded = ListOf({{"old", 1.0}});
    loaded.LoadFromFile(path);
    EXPECT_EQ(Contents(loaded), three);
}

// Capacity and length take 8 + 2 of the 128 bytes, which leaves 118 for the name. Here 58 two-byte
// letters and "xy" make 116 + 2, and the stored length 76 is hexadecimal for 118.
TEST_F(ContainerRecordFileTest, NameOf118BytesFillsTheRecord) {
    const QString name = QString(58, u'Ä') + QStringLiteral("xy");  // 118 bytes
    const QString path = PathOf("cntnrs.typ");
    ListOf({{name, 1.0}}).SaveToFile(path);
    EXPECT_EQ(ReadFile(path).mid(8, 4).toHex(' '), QByteArray("76 00 c3 84"));
    clsContainers loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(Contents(loaded), Containers({{name, 1.0}}));
}

// A missing file is no error: it is created with no bytes, and the old contents of the list go.
TEST_F(ContainerRecordFileTest, MissingFileIsCreatedEmpty) {
    clsContainers list = ListOf({{"old", 1.0}});
    const QString path = PathOf("new.typ");
    list.LoadFromFile(path);
    EXPECT_EQ(ReadFile(path).size(), 0);
    EXPECT_EQ(list.Count(), 0);
}

// The second record has an empty name and a capacity that is not a number. The load succeeds, so
// the empty name ends the list before that capacity matters, and the valid third record is left
// out.
TEST_F(ContainerRecordFileTest, LoadingStopsAtTheFirstEmptyName) {
    const QString path = WriteFile("cntnrs.typ", Record("00 00 00 00 00 00 F0 3F, 01 00, 41") +
                                                     Record("00 00 00 00 00 00 F8 7F, 00 00, 42") +
                                                     Record("00 00 00 00 00 00 F0 3F, 01 00, 43"));
    clsContainers list;
    list.LoadFromFile(path);
    EXPECT_EQ(Contents(list), Containers({{"A", 1.0}}));
}

TEST_F(ContainerRecordFileTest, BadFileFailsAndKeepsTheContainers) {
    const QByteArray one = Record("00 00 00 00 00 00 F0 3F, 01 00, 41");
    struct Case {
        const char* what;
        QByteArray bytes;
        int number;
        QStringList args;  // after the file name
    };
    // The argument is the number of the bad record, counted from 1: 128 + 127 bytes fail at record
    // 2. Length 77 is hexadecimal for 119, one more than fits. F8 7F ends a NaN and F0 FF negative
    // infinity, and C3 opens a two-byte character that the name length cuts off.
    const std::vector<Case> cases = {
        {"truncated last record", one + one.left(127), str::LoadTruncated, {"2"}},
        {"short file", QByteArray(1, '\0'), str::LoadTruncated, {"1"}},
        {"name of 119 bytes",
         one + Record("00 00 00 00 00 00 F0 3F, 77 00, 41"),
         str::LoadLengthsOverrun,
         {"2"}},
        {"capacity not a number",
         one + one + Record("00 00 00 00 00 00 F8 7F, 01 00, 41"),
         str::LoadCapacityNotFinite,
         {"3"}},
        {"infinite capacity",
         Record("00 00 00 00 00 00 F0 FF, 01 00, 41"),
         str::LoadCapacityNotFinite,
         {"1"}},
        // Saving such a name again would store replacement characters in its place.
        {"name not UTF-8",
         one + Record("00 00 00 00 00 00 F0 3F, 03 00, 41 FF 42"),
         str::LoadNameNotUtf8,
         {"2"}},
        {"name cut inside a character",
         Record("00 00 00 00 00 00 F0 3F, 02 00, 41 C3"),
         str::LoadNameNotUtf8,
         {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two containers of one name must both survive, so a load that cleared or merged the list
        // before failing would show.
        clsContainers list = ListOf({{"kept", 2.0}, {"kept", 3.0}});
        const QString path = WriteFile("bad.typ", c.bytes);
        const auto error = ErrorOf([&] { list.LoadFromFile(path); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), c.number);
        EXPECT_EQ(error->Args(), QStringList{path} + c.args);
        EXPECT_EQ(Contents(list), Containers({{"kept", 2.0}, {"kept", 3.0}}));
    }
}

// A FIFO would block the load for ever and /dev/zero would fill the memory: what is no regular
// file is not read at all.
TEST_F(ContainerRecordFileTest, UnreadableFileFailsAndKeepsTheContainers) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    ASSERT_TRUE(test::MakeFifo(PathOf("fifo.typ")));
    const struct {
        QString path;
        int number;
    } cases[] = {
        {PathOf("folder"), str::LoadNotRegular},
        {PathOf("fifo.typ"), str::LoadNotRegular},
        {"/dev/zero", str::LoadNotRegular},
        {PathOf("missing/cntnrs.typ"), str::LoadOpenFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        clsContainers list = ListOf({{"kept", 2.0}});
        std::optional<TarvexError> error;
        // The load runs under a guard on the FIFO, so an attempt to wait for a writer fails the
        // test and does not hang it.
        EXPECT_TRUE(test::EndsWithoutAWriter(
            PathOf("fifo.typ"), [&] { error = ErrorOf([&] { list.LoadFromFile(c.path); }); }));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), c.number);
        // Only a failed open carries a second argument after the path.
        ASSERT_EQ(error->Args().size(), c.number == str::LoadOpenFailed ? 2 : 1);
        EXPECT_EQ(error->Args()[0], c.path);
        EXPECT_EQ(Contents(list), Containers({{"kept", 2.0}}));
    }
}

TEST_F(ContainerRecordFileTest, UnstorableContainerRefusesTheSaveAndLeavesTheOldFile) {
    const QString name119(119, u'n');
    const QString umlauts(60, u'Ä');  // 60 characters, 120 bytes
    struct Case {
        const char* what;
        Containers contents;
        int number;
        QStringList args;
    };
    // The arguments give the name, its length in bytes and the position in the list. In the first
    // case the third name is too long as well, but the second container is the one reported. An
    // empty name cannot be shown, so only its position is given.
    const std::vector<Case> cases = {
        {"name of 119 bytes",
         {{"ok", 1.0}, {name119, 1.0}, {name119 + u'x', 1.0}},
         str::ContainerNameTooLong,
         {name119, "119", "2"}},
        {"bytes, not characters, count",
         {{umlauts, 1.0}},
         str::ContainerNameTooLong,
         {umlauts, "120", "1"}},
        {"empty name", {{"ok", 1.0}, {"", 1.0}}, str::EmptyNameNotStorable, {"2"}},
        {"capacity not finite",
         {{"ok", 1.0}, {"big", std::numeric_limits<double>::infinity()}},
         str::CapacityNotStorable,
         {"big", "2"}},
    };
    const QString path = PathOf("cntnrs.typ");
    ListOf({{"Old", 5.0}}).SaveToFile(path);
    const QByteArray old = ReadFile(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto error = ErrorOf([&] { ListOf(c.contents).SaveToFile(path); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), c.number);
        EXPECT_EQ(error->Args(), c.args);
        // The refused save must leave the old bytes in place and no further file beside them.
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(Entries(), QStringList{"cntnrs.typ"});
    }
}

TEST_F(ContainerRecordFileTest, DefaultFileLivesInTheProgramDirectory) {
    ProgramDirectory::SetOverride(dir_.path());
    ListOf({{"Box", 700.0}}).SaveToFile();
    clsContainers loaded;
    loaded.LoadFromFile();
    // The override is global to the program and is taken back so that later tests do not inherit
    // it.
    ProgramDirectory::SetOverride(QString());
    EXPECT_EQ(Entries(), QStringList{"TarvexCntnrs.typ"});
    EXPECT_EQ(Contents(loaded), Containers({{"Box", 700.0}}));
}

}  // namespace
}  // namespace tarvex
