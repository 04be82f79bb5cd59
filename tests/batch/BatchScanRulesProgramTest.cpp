#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include "BatchDirectoryFixture.h"

namespace tarvex::test {
namespace {

using BatchScanRules = BatchDirectoryFixture;

// A backup of a home folder takes its hidden folders along, as rsync and tar do, and ends with
// status 0; --skip-hidden keeps the window's rule: left out, named, status 3.
TEST_F(BatchScanRules, HiddenFoldersCountUnlessSkipped) {
    MakeFile("home/.config/app.ini", 100);
    MakeFile("home/.ssh/id_ed25519", 200);
    MakeFile("home/notes.txt", 300);
    const QStringList run = {"--scan", "home",     "--container", "All=1k",   "--lists",
                             "L",      "--format", "json",        "--output", "r.json"};
    const ProgramOutcome counted = Run(run);
    EXPECT_EQ(counted.exitCode, 0) << counted.err.toStdString();
    EXPECT_TRUE(counted.err.isEmpty());
    EXPECT_EQ(Read("L/01-All.txt"), "home/\n");
    EXPECT_EQ(ReadJson("r.json")["containers"][0]["used"].toDouble(), 600);

    const ProgramOutcome skipped = Run(run + QStringList{"--skip-hidden"});
    EXPECT_EQ(skipped.exitCode, 3);
    EXPECT_EQ(skipped.err,
              "tarvex-batch: Entries on disk left out of the tree, so that no list and no total "
              "holds them: 2.\ntarvex-batch: home/.config/: a hidden directory, not scanned\n"
              "tarvex-batch: home/.ssh/: a hidden directory, not scanned\n");
    EXPECT_EQ(Read("L/01-All.txt"), "home/notes.txt\n");
    EXPECT_EQ(Read("L/left-out.txt"), "home/.config/\nhome/.ssh/\n");
}

// A pattern that makes a regular expression engine give up is matched all the same; one that is
// not valid stops the command as wrong usage, naming it, with one message.
TEST_F(BatchScanRules, ExcludePatternsNeverGiveUpAndInvalidOnesAreWrongUsage) {
    const QString many = QString("*a").repeated(24) + "*c";
    MakeFile("d/" + QString(30, 'a') + "c", 10);
    MakeFile("d/" + QString(30, 'a') + "b", 20);
    const ProgramOutcome o = Run({"--scan", "d", "--container", "All=1k", "--exclude", many,
                                  "--format", "json", "--output", "r.json"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
    const QJsonObject doc = ReadJson("r.json");
    EXPECT_EQ(doc["excluded"].toInt(), 1);
    EXPECT_EQ(doc["containers"][0]["used"].toDouble(), 20);

    const struct {
        const char* pattern;
        const char* message;
    } cases[] = {
        {"[z-a]", "The exclude pattern [z-a] is not valid: the range z-a runs backwards."},
        {"photos/[[:letter:]]*",
         "The exclude pattern photos/[[:letter:]]* is not valid: [:letter:] is no character "
         "class; the classes are alnum, alpha, blank, cntrl, digit, graph, lower, print, punct, "
         "space, upper, xdigit."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const ProgramOutcome bad =
            Run({"--scan", "d", "--container", "All=1k", "--exclude", c.pattern});
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_TRUE(bad.err.startsWith(QByteArray("tarvex-batch: ") + c.message + "\nUsage:"))
            << bad.err.toStdString();
        EXPECT_EQ(bad.err.count("tarvex-batch: "), 1);
        EXPECT_TRUE(bad.out.isEmpty());
    }
}

// No containers at all: the message says how to give them, not that a file is missing.
TEST_F(BatchScanRules, WithoutContainersTheMessageSaysHowToGiveThem) {
    MakeFile("photos/a.jpg", 10);
    MakeDir("bin");
    ASSERT_TRUE(QFile::copy(TARVEX_BATCH_PATH, Path("bin/tarvex-batch")));
    const ProgramOutcome o =
        RunProgram({"--scan", "photos"}, dir_.path(), Path("bin/tarvex-batch"));
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err,
              "tarvex-batch: There are no containers: give --container NAME=CAPACITY or "
              "--media NAME=CAPACITY, or name a container record file with --containers (" +
                  Path("bin/TarvexCntnrs.typ").toUtf8() + " does not exist).\n");
    // A file that is named and missing is still that file's error.
    const ProgramOutcome named = Run({"--scan", "photos", "--containers", "boxes.typ"});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_TRUE(named.err.contains(Path("boxes.typ").toUtf8())) << named.err.toStdString();
    EXPECT_FALSE(named.err.contains("There are no containers"));
}

// Sizes are counted exactly up to 2^53 bytes: a larger one is refused as too large, never
// rounded into a container of 2^53, and a size that is no number is still no number.
TEST_F(BatchScanRules, SizesBeyondWhatIsCountedExactlyAreTooLarge) {
    const struct {
        const char* size;
        const char* message;
    } lines[] = {
        {"9007199254740993",
         "line 1: the size 9007199254740993 is larger than 9007199254740991 bytes (2^53 - 1)"},
        {"9007199254740992",
         "line 1: the size 9007199254740992 is larger than 9007199254740991 bytes (2^53 - 1)"},
        {"1234567890123456789",
         "line 1: the size 1234567890123456789 is larger than 9007199254740991 bytes"},
        {"123456789012345678901234",
         "line 1: the size 123456789012345678901234 is larger than 9007199254740991 bytes"},
        {"99999999999999999999x", "line 1: the size 99999999999999999999x is not a whole number"},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.size);
        Write("list.txt", QByteArray(l.size) + "\td/big\n");
        const ProgramOutcome o =
            Run({"--from-list", "list.txt", "--container", "Max=9007199254740991"});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.contains(l.message)) << o.err.toStdString();
    }
    Write("list.txt", "9007199254740991\td/big\n");
    const ProgramOutcome exact =
        Run({"--from-list", "list.txt", "--container", "Max=9007199254740991", "--format", "json",
             "--output", "r.json"});
    EXPECT_EQ(exact.exitCode, 0) << exact.err.toStdString();
    EXPECT_EQ(ReadJson("r.json")["containers"][0]["used"].toDouble(), 9007199254740991.0);
    for (const char* capacity : {"9007199254740992", "9007199254740993", "9008T"}) {
        SCOPED_TRACE(capacity);
        const ProgramOutcome o =
            Run({"--from-list", "list.txt", "--container", QStringLiteral("Max=%1").arg(capacity)});
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.err.startsWith(QByteArray("tarvex-batch: The capacity ") + capacity +
                                     " is larger than 9007199254740991 bytes"))
            << o.err.toStdString();
    }
}

// A file that the user may not read cannot be copied: it is left out and named, as the folders
// that cannot be read are.
TEST_F(BatchScanRules, AFileThatCannotBeReadIsLeftOut) {
    MakeFile("docs/open.txt", 10);
    MakeFile("docs/secret.txt", 20);
    ASSERT_EQ(chmod(QFile::encodeName(Path("docs/secret.txt")).constData(), 0), 0);
    RunSettings settings;
    if (geteuid() == 0) {
        // Root reads everything: the scan runs as nobody, who may enter the test's directory.
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        settings.childSetup = [] {
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(99);
            }
        };
    }
    const ProgramOutcome o =
        Run({"--scan", "docs", "--container", "All=1k", "--format", "json"}, settings);
    EXPECT_EQ(o.exitCode, 3) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("tarvex-batch: docs/secret.txt: cannot be read: Permission denied"))
        << o.err.toStdString();
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(o.out, &error).object();
    EXPECT_EQ(doc["containers"][0]["used"].toDouble(), 10);
    EXPECT_EQ(doc["leftOut"][0]["name"].toString(), "docs/secret.txt");
    EXPECT_EQ(doc["leftOut"][0]["reason"].toString(), "unreadable");
}

}  // namespace
}  // namespace tarvex::test
