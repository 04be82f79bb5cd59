/*
 * Runs the built tarvex-batch as a child process and checks what a user sees of it: exit status,
 * standard output, standard error and the files it leaves. A test first saves record files into
 * its temporary directory, then hands their paths to the program and compares the report with the
 * texts of ReportExamples or looks for a message. The expected statuses are 0 for success, 1 for a
 * refusal or failed run, 2 for a usage error and 130 for a cancelled run. Two tests drive QProcess
 * themselves, because one redirects standard output and the other sends a signal during the run.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <random>

#include "ProgramRun.h"
#include "support/ReportExamples.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using Outcome = test::ProgramOutcome;

// Runs the built tarvex-batch (or a copy of it) on record files in a temporary directory.
class BatchProgram : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // ExampleFiles only names these two files, so a test that passes them must call this or save
    // its own first.
    void SaveExample() {
        test::ReportExamples::Containers().SaveToFile(Path("c.typ"));
        ExampleTreeAsLoaded().SaveToFile(Path("e.typ"));
    }

    // As a file holds it before the group sizes are recomputed: Docs without its size.
    static clsEntities ExampleTreeAsLoaded() {
        return test::TreeBuilder()
            .Group("Docs")
            .Element("a.txt", 30, "Docs")
            .Element("b.txt", 40, "Docs")
            .Element("c.txt", 60)
            .Element("d.txt", 200)
            .Build();
    }

    QStringList ExampleFiles() const {
        return {"--containers", Path("c.typ"), "--entities", Path("e.typ")};
    }

    // Static, so it knows nothing of dir_: a test gives either full paths or the working
    // directory. The tests of the defaults pass the program that CopyProgram made.
    static Outcome Run(const QStringList& arguments, const QString& workingDirectory = {},
                       const QString& program = QStringLiteral(TARVEX_BATCH_PATH)) {
        return test::RunProgram(arguments, workingDirectory, program);
    }

    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one. A file that cannot be opened marks the test as failed and yields empty
    // bytes.
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    // An existing file is overwritten, but a missing directory is not made, so a test calls mkdir
    // before it writes below lists/. A failed ASSERT leaves only this function; the calling test
    // goes on.
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A copy of the program in the temporary directory, so that a settings file and default
    // record files can lie next to it.
    QString CopyProgram() const {
        // QFile::copy never overwrites, so a second call in one test would fail. It carries the
        // permissions over, which keeps the copy executable.
        const QString copy = Path("tarvex-batch");
        EXPECT_TRUE(QFile::copy(QStringLiteral(TARVEX_BATCH_PATH), copy));
        return copy;
    }

    // GoogleTest builds a new fixture for each test, so no test sees the files of another; the
    // directory is deleted with the fixture.
    QTemporaryDir dir_;
};

TEST_F(BatchProgram, FirstMethodWritesTheTextExampleToStandardOutput) {
    SaveExample();
    const Outcome o = Run(ExampleFiles() + QStringList{"--method", "1"});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, test::ReportExamples::FirstMethodText());
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
}

TEST_F(BatchProgram, SecondMethodWritesTheHtmlExampleToAFile) {
    SaveExample();
    const Outcome o = Run(ExampleFiles() + QStringList{"--method", "2", "--format", "html",
                                                       "--output", Path("result.htm")});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.isEmpty());
    EXPECT_EQ(Read("result.htm"), test::ReportExamples::SecondMethodHtml());
}

TEST_F(BatchProgram, RelativeFilesAreTakenFromTheWorkingDirectory) {
    SaveExample();
    // No --method is given here, yet the text of the first method is expected: this also pins the
    // default.
    const Outcome o =
        Run({"--containers", "c.typ", "--entities", "e.typ", "--output", "r.txt"}, dir_.path());
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(Read("r.txt"), test::ReportExamples::FirstMethodText());
}

TEST_F(BatchProgram, DefaultsComeFromTheSettingsFileNextToTheProgram) {
    const QString program = CopyProgram();
    ASSERT_TRUE(QDir(dir_.path()).mkdir("lists"));
    test::ReportExamples::Containers().SaveToFile(Path("lists/boxes.typ"));
    ExampleTreeAsLoaded().SaveToFile(Path("lists/files.typ"));
    // The placeholder is spelled in two ways on purpose of the check: both have to lead to the
    // program's directory, whatever the case of the letters. The record files have other names
    // than the defaults, so the run succeeds only if these settings are read.
    Write("Tarvex.ini",
          "[Language]\r\nLngFileName=%TarvexPath%/lists/short.lng\r\n"
          "[Files]\r\nCntnrsFileName=%tarvexpath%/lists/boxes.typ\r\n"
          "EntsFileName=%tarvexpath%/lists/files.typ\r\n");
    // Only S40 is given, and the rest of the report must keep its built-in wording.
    Write("lists/short.lng", "[Strings]\r\nS40=Sum\r\n");
    const Outcome o = Run({}, {}, program);
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, test::ReportExamples::FirstMethodText().replace("Total size", "Sum"));
}

TEST_F(BatchProgram, WithoutSettingsTheDefaultRecordFilesNextToTheProgramAreRead) {
    const QString program = CopyProgram();
    test::ReportExamples::Containers().SaveToFile(Path("TarvexCntnrs.typ"));
    ExampleTreeAsLoaded().SaveToFile(Path("TarvexEnts.typ"));
    const Outcome o = Run({}, {}, program);
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, test::ReportExamples::FirstMethodText());
}

TEST_F(BatchProgram, TheRootTakesTheNameOfTheLanguageFile) {
    SaveExample();
    Write("de.lng", "[Strings]\r\nS22=Wurzel\r\nS43=Nicht verteilt\r\n");
    const Outcome o = Run(ExampleFiles() + QStringList{"--language", Path("de.lng")});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    // The expected report differs from the example only in the text of S43.
    EXPECT_EQ(o.out, test::ReportExamples::FirstMethodText().replace("Not sorted elements",
                                                                     "Nicht verteilt"));
}

// The window stops at 32,767 candidates; the batch command is for trees of any size.
TEST_F(BatchProgram, TakesMoreCandidatesThanTheWindow) {
    SaveExample();
    test::TreeBuilder builder;
    for (int i = 0; i < 32768; ++i) {
        // 32,768 elements are one more than the window takes.
        builder.Element(QStringLiteral("f%1").arg(i), 1);
    }
    builder.Build().SaveToFile(Path("many.typ"));
    const Outcome o = Run({"--containers", Path("c.typ"), "--entities", Path("many.typ")});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("100. Element \"f99 (1)\"."));
    EXPECT_TRUE(o.out.contains("50. Element \"f149 (1)\"."));
}

TEST_F(BatchProgram, RefusalsAndErrorsGoToStandardErrorWithTheirStatus) {
    SaveExample();
    clsContainers().SaveToFile(Path("none.typ"));
    test::TreeBuilder().Build().SaveToFile(Path("root.typ"));
    Write("short.typ", QByteArray(100, '\x05'));
    // A directory under a record file's name cannot be read as a file even by root, whom
    // permission bits would not stop.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.typ"));

    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        QString expectedOnError;
    };
    const QString c = Path("c.typ");
    const QString e = Path("e.typ");
    const Case cases[] = {
        {"no containers",
         {"--containers", Path("none.typ"), "--entities", e},
         1,
         "There is no containers."},
        {"only the root",
         {"--containers", c, "--entities", Path("root.typ")},
         1,
         "There is no groups or elements."},
        {"unreadable file",
         {"--containers", Path("folder.typ"), "--entities", e},
         1,
         Path("folder.typ")},
        {"corrupt file",
         {"--containers", c, "--entities", Path("short.typ")},
         1,
         Path("short.typ")},
        {"unwritable output",
         {"--containers", c, "--entities", e, "--output", Path("no/r.txt")},
         1,
         "The report cannot be written to " + Path("no/r.txt")},
        {"bad option", {"--bogus"}, 2, "Unknown option --bogus."},
        {"bad method", {"--method", "3"}, 2, "The option --method does not take the value 3"},
        {"missing value", {"--format"}, 2, "The option --format needs a value."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Outcome o = Run(k.arguments);
        EXPECT_EQ(o.exitCode, k.exitCode);
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_TRUE(QString::fromUtf8(o.err).contains(k.expectedOnError)) << o.err.toStdString();
        // Compares two truth values, so the usage text must appear with status 2 and must be
        // absent with status 1.
        EXPECT_EQ(o.err.contains("Usage: tarvex-batch"), k.exitCode == 2);
    }
    // The failed --output no/r.txt must not have made the directory.
    EXPECT_FALSE(QFile::exists(Path("no")));
}

TEST_F(BatchProgram, AFullStandardOutputIsAnError) {
    SaveExample();
    QProcess process;
    // On Linux /dev/full opens normally and fails each write with "no space left", so the program
    // has to notice the error when it writes, not when it opens.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(TARVEX_BATCH_PATH), ExampleFiles());
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains(
        "The report cannot be written to standard output: "));
}

TEST_F(BatchProgram, HelpAndVersionGoToStandardOutput) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: tarvex-batch [--containers FILE]"));
    EXPECT_TRUE(help.out.contains("Example: --method 2"));
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Compared in full, so this line has to change together with the program's version.
    EXPECT_EQ(version.out, "tarvex-batch 1.0.47\n");
    EXPECT_TRUE(help.err.isEmpty() && version.err.isEmpty());
}

// Tells whether the process has installed a handler for SIGINT, from the mask of caught signals
// that Linux shows in /proc. False also when the status file cannot be opened.
bool CatchesInterrupt(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            // The mask is hexadecimal, with signal n at bit n - 1. SIGINT is 2, so its bit has the
            // value 2: a mask ending in 2 counts as caught, one ending in 4000 (only signal 15)
            // does not.
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGINT - 1))) != 0;
        }
    }
    return false;
}

// Two hundred sizes of about 10^11 over three containers: no exact search ends on this in a
// human lifetime, so the run is certain to be under way when Ctrl+C comes.
TEST_F(BatchProgram, CtrlCCancelsTheRunAndWritesNothing) {
    clsContainers containers;
    test::TreeBuilder builder;
    // A fixed seed gives the same sizes on every run with the same standard library.
    std::mt19937_64 random(20240617);
    std::uniform_int_distribution<long long> size(100000000000LL, 200000000000LL);
    double total = 0;
    for (int i = 0; i < 200; ++i) {
        const double s = static_cast<double>(size(random));
        builder.Element(QStringLiteral("file%1").arg(i), s);
        total += s;
    }
    for (const char* name : {"A", "B", "C"}) {
        // The three containers together hold only about 1.5 more than the total of some 3 * 10^13,
        // so a full fit would need three almost equal sums.
        containers.Add(name, total / 3 + 0.5);
    }
    containers.SaveToFile(Path("c.typ"));
    builder.Build().SaveToFile(Path("e.typ"));

    QProcess process;
    process.start(QStringLiteral(TARVEX_BATCH_PATH),
                  ExampleFiles() + QStringList{"--output", Path("r.txt")});
    ASSERT_TRUE(process.waitForStarted());
    // Before the handler is in place, SIGINT would end the process by its default action, and the
    // checks for a normal exit with status 130 would fail.
    while (process.state() == QProcess::Running && !CatchesInterrupt(process.processId())) {
        QThread::msleep(10);
    }
    // Must come before the kill: processId() is 0 for a process that is not running, and kill with
    // 0 would signal the test's own process group.
    ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    if (!process.waitForFinished(60000)) {
        // FAIL returns from the test at once, so the child is ended and waited for first.
        process.kill();
        process.waitForFinished();
        FAIL() << "not cancelled";
    }
    // NormalExit shows that the program ended by itself after the signal; 130 is the shell's
    // convention of 128 plus the signal number, here 2.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardError().contains("Cancelled."));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(QFile::exists(Path("r.txt")));
}

}  // namespace
}  // namespace tarvex
