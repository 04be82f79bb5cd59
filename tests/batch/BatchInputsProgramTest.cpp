#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>

#include "BatchDirectoryFixture.h"
#include "model/clsContainers.h"
#include "support/TreeBuilder.h"

namespace tarvex::test {
namespace {

class BatchInputs : public BatchDirectoryFixture {
protected:
    void SetUp() override {
        BatchDirectoryFixture::SetUp();
        clsContainers boxes;
        boxes.Add("Box", 100);
        boxes.SaveToFile(Path("c.typ"));
        TreeBuilder().Element("a.txt", 30).Element("b.txt", 90).Build().SaveToFile(Path("e.typ"));
        MakeFile("photos/a.jpg", 10);
    }

    // A copy of the program, so that a settings file can lie next to it.
    QString CopyProgram(const QString& folder) const {
        EXPECT_TRUE(QDir(dir_.path()).mkpath(folder));
        const QString copy = Path(folder + "/tarvex-batch");
        EXPECT_TRUE(QFile::copy(TARVEX_BATCH_PATH, copy));
        return copy;
    }
};

// A FIFO blocked the command for ever, /dev/zero ate the memory, and a mistyped name left an
// empty file behind: each is now one message naming the file, and nothing is created.
TEST_F(BatchInputs, AnInputThatIsNoRegularFileOrIsMissingIsNamedAndNothingIsCreated) {
    MakeFifo("c.fifo");
    MakeDir("folder.typ");
    // A tree saved with the name aXb, whose X then becomes a byte that is no UTF-8.
    TreeBuilder().Element("aXb", 1).Build().SaveToFile(Path("bad.typ"));
    Write("bad.typ", Read("bad.typ").replace("aXb", QByteArray("a") + '\xff' + 'b'));
    const struct {
        const char* what;
        QStringList arguments;
        QString message;
    } cases[] = {
        {"a FIFO",
         {"--containers", "c.fifo", "--entities", "e.typ"},
         "The file " + Path("c.fifo") + " is not a regular file, so it was not read."},
        {"/dev/zero",
         {"--containers", "c.typ", "--entities", "/dev/zero"},
         "The file /dev/zero is not a regular file, so it was not read."},
        {"a directory",
         {"--containers", "c.typ", "--entities", "folder.typ"},
         "The file " + Path("folder.typ") + " is not a regular file, so it was not read."},
        {"a mistyped entity file",
         {"--containers", "c.typ", "--entities", "nothere.typ"},
         "The file " + Path("nothere.typ") + " cannot be read: No such file or directory."},
        {"--containers meant as --container",
         {"--scan", "photos", "--containers", "D=1000"},
         "The file " + Path("D=1000") + " cannot be read: No such file or directory."},
        {"a name that is no UTF-8",
         {"--containers", "c.typ", "--entities", "bad.typ"},
         "The file " + Path("bad.typ") +
             ", record 2: a name is not valid UTF-8. The file is left as it is."},
    };
    const QStringList before = Listing();
    RunSettings quick;
    quick.timeoutMs = 20000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramOutcome o = Run(c.arguments + QStringList{"--output", "r.txt"}, quick);
        if (!o.finished) {
            ADD_FAILURE() << "the run waited on its input until it was killed";
            continue;
        }
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.err, "tarvex-batch: " + c.message.toUtf8() + "\n");
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_EQ(Listing(), before);
    }
}

// In the C locale a comma groups thousands and is no decimal separator: 1,5 was read as 15 and
// 1,5k as 15000. A capacity below zero makes no sense.
TEST_F(BatchInputs, ACapacityThatIsNoNumberOrNegativeIsAUsageError) {
    const struct {
        const char* capacity;
        const char* message;
    } cases[] = {
        {"X=1,5", "The capacity 1,5 is not a number, or too large."},
        {"X=1,5k", "The capacity 1,5k is not a number, or too large."},
        {"X=-100", "The capacity -100 is negative; a container cannot hold less than nothing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        const ProgramOutcome o = Run({"--scan", "photos", "--container", c.capacity});
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.err.startsWith(QByteArray("tarvex-batch: ") + c.message + "\n"))
            << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty());
    }
    const ProgramOutcome grouped = Run({"--scan", "photos", "--container", "X=1,000"});
    EXPECT_EQ(grouped.exitCode, 0);
    EXPECT_TRUE(grouped.out.startsWith("Container \"X (1000)\":"));
}

// A settings or language file that is a FIFO, a device or larger than 1 MiB is taken as missing:
// the command runs with the built-in texts, at once.
TEST_F(BatchInputs, ASettingsOrLanguageFileThatIsNoRegularFileOrTooLargeIsTakenAsMissing) {
    const QStringList files = {"--containers", Path("c.typ"), "--entities", Path("e.typ")};
    const ProgramOutcome plain = Run(files);
    ASSERT_EQ(plain.exitCode, 0);
    MakeFifo("de.fifo");
    Write("large.lng", "[Strings]\nS40=Summe\n" + QByteArray(1024 * 1024, ';') + "\n");
    const QString withFifo = CopyProgram("fifo");
    MakeFifo("fifo/Tarvex.ini");
    const struct {
        const char* what;
        QStringList arguments;
        QString program;
    } cases[] = {
        {"--language /dev/zero", files + QStringList{"--language", "/dev/zero"}, TARVEX_BATCH_PATH},
        {"--language a FIFO", files + QStringList{"--language", "de.fifo"}, TARVEX_BATCH_PATH},
        {"--language larger than 1 MiB", files + QStringList{"--language", "large.lng"},
         TARVEX_BATCH_PATH},
        {"Tarvex.ini a FIFO", files, withFifo},
    };
    RunSettings quick;
    quick.timeoutMs = 20000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramOutcome o = RunProgram(c.arguments, dir_.path(), c.program, quick);
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_EQ(o.out, plain.out);
        EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
    }
}

}  // namespace
}  // namespace tarvex::test
