#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "BatchDirectoryFixture.h"
#include "base/FileSetWriter.h"
#include "support/TreeBuilder.h"

namespace tarvex::test {
namespace {

constexpr uid_t kOtherUser = 65534;

// photos/ with four files, for runs whose outputs somebody may have tampered with.
class BatchTrust : public BatchDirectoryFixture {
protected:
    void SetUp() override {
        BatchDirectoryFixture::SetUp();
        MakeFile("photos/a.jpg", 600);
        MakeFile("photos/b.jpg", 300);
        MakeFile("photos/trip/c.jpg", 400);
        MakeFile("photos/trip/d.jpg", 250);
        Write("victim", "only root may write this\n");
        ASSERT_EQ(chmod(QFile::encodeName(Path("victim")).constData(), 0600), 0);
    }

    static bool AsRoot() { return geteuid() == 0; }

    void Own(const QString& name, uid_t owner) const {
        ASSERT_EQ(lchown(QFile::encodeName(Path(name)).constData(), owner, owner), 0);
    }

    void Mode(const QString& name, mode_t mode) const {
        ASSERT_EQ(chmod(QFile::encodeName(Path(name)).constData(), mode), 0);
    }

    bool IsLink(const QString& name) const { return QFileInfo(Path(name)).isSymLink(); }
};

// A lists directory that somebody else owns or may write lets them plant a link under a list's
// name: it is refused before any work, and what a planted link leads to stays as it was.
TEST_F(BatchTrust, AListsDirectoryThatOthersCanWriteIsRefused) {
    if (!AsRoot()) {
        GTEST_SKIP() << "directories of another user can only be made as root";
    }
    const struct {
        const char* what;
        uid_t owner;
        mode_t mode;
    } cases[] = {
        {"owned by another user", kOtherUser, 0755},
        {"writable by everybody", 0, 0777},
        {"writable by everybody, sticky as /tmp", 0, 01777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Path("L")).removeRecursively();
        MakeDir("L");
        MakeLink(Path("victim"), "L/01-A.txt");
        Own("L/01-A.txt", kOtherUser);
        // An earlier farm, so that only who may write the directory is wrong with it.
        Write("L/.link-farm.tarvex", "The NN-* folders here are link farms of tarvex-batch.\n");
        MakeLink(Path("victim"), "L/01-A");
        Own("L", c.owner);
        Mode("L", c.mode);
        for (const QStringList& option :
             {QStringList{"--lists", "L", "--force-lists"}, QStringList{"--link-farm", "L"}}) {
            SCOPED_TRACE(option.join(' ').toStdString());
            const ProgramOutcome o =
                Run(QStringList{"--scan", "photos", "--container", "A=1k"} + option);
            EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
            EXPECT_EQ(o.err, "tarvex-batch: The directory " + Path("L").toUtf8() +
                                 " belongs to another user or can be written by others, who "
                                 "could put links into it; give a directory of your own that "
                                 "only you can write.\n");
            EXPECT_EQ(Read("victim"), "only root may write this\n");
            EXPECT_TRUE(IsLink("L/01-A.txt"));
        }
    }
}

// Every output is a new directory entry renamed over the entry in its place: a link there, a
// report's in a folder that others may write or a list's of the user's own, is replaced as a
// link, and what it led to is never written.
TEST_F(BatchTrust, ALinkInAnOutputsPlaceIsReplacedAndNeverWrittenThrough) {
    MakeDir("shared");
    Mode("shared", 01777);
    MakeLink(Path("victim"), "shared/report.txt");
    MakeDir("L");
    MarkLists("L", {"01-A.txt"});
    MakeLink(Path("victim"), "L/01-A.txt");
    if (AsRoot()) {
        Own("shared/report.txt", kOtherUser);
    }
    const ProgramOutcome o = Run({"--scan", "photos", "--container", "A=2k", "--lists", "L",
                                  "--output", "shared/report.txt"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(Read("victim"), "only root may write this\n");
    EXPECT_FALSE(IsLink("shared/report.txt"));
    EXPECT_TRUE(Read("shared/report.txt").startsWith("Container \"A (2000)\":"));
    EXPECT_FALSE(IsLink("L/01-A.txt"));
    EXPECT_EQ(Read("L/01-A.txt"), "photos/\n");
}

// Names of a record file that climb out of the farm, or that would lead through a link the farm
// made itself, are refused, and nothing is made anywhere: not outside the farm, not in it.
TEST_F(BatchTrust, TheLinkFarmNeverWritesOutsideItsFolder) {
    struct {
        const char* what;
        TreeBuilder tree;
        const char* message;
    } cases[] = {
        {"a group and an element that climb out",
         std::move(TreeBuilder()
                       .Group("../../../../tarvex-escape-x/")
                       .Element("../../../../tarvex-escape-y", 10)),
         "../../../../tarvex-escape-y"},
        {"an empty part", std::move(TreeBuilder().Element("trip//c.jpg", 10)), "trip//c.jpg"},
        {"a part that is \".\"", std::move(TreeBuilder().Element("./c.jpg", 10)), "./c.jpg"},
    };
    for (auto& c : cases) {
        c.tree.Build().SaveToFile(Path("e.typ"));
        for (const bool hard : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (hard ? ", hard links" : ""));
            const QStringList before = Listing();
            QStringList arguments = {"--entities", "e.typ",       "--container",
                                     "A=1M",       "--link-farm", "farm"};
            if (hard) {
                arguments << "--hard-links";
            }
            const ProgramOutcome o = Run(arguments);
            EXPECT_EQ(o.exitCode, 1) << o.err.toStdString();
            EXPECT_EQ(o.err, QByteArray("tarvex-batch: The name \"") + c.message +
                                 "\" holds an empty, \".\" or \"..\" part, so the link farm "
                                 "cannot lay it out inside its folder.\n");
            EXPECT_EQ(Listing(), before);
            for (QString up = dir_.path(); up != "/"; up = QFileInfo(up).path()) {
                EXPECT_FALSE(QFileInfo::exists(up + "/tarvex-escape-x"));
                EXPECT_FALSE(QFileInfo::exists(up + "/tarvex-escape-y"));
            }
        }
    }
}

// A folder with files of the user's that no run wrote is no list directory: the run refuses it
// and removes nothing. --force-lists writes the lists there all the same, replacing only the files
// of the names it writes; no later run ever removes a file that no run wrote.
TEST_F(BatchTrust, TheListsNeverRemoveOrEmptyFilesOfTheUsers) {
    Write("book/01-chapter.txt", "chapter one\n");
    Write("book/07-todo.txt", "to do\n");
    Write("book/notes.txt", "notes\n");
    const QStringList before = Listing();
    const QStringList run = {"--scan", "photos", "--container", "A=1k", "--lists", "book"};
    const ProgramOutcome refused = Run(run);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.startsWith("tarvex-batch: The directory " + Path("book").toUtf8() +
                                       " holds files that no run of tarvex-batch wrote there"))
        << refused.err.toStdString();
    EXPECT_EQ(Listing(), before);

    const ProgramOutcome forced = Run(run + QStringList{"--force-lists"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(Read("book/01-chapter.txt"), "chapter one\n");
    EXPECT_EQ(Read("book/07-todo.txt"), "to do\n");
    EXPECT_EQ(Read("book/notes.txt"), "notes\n");
    EXPECT_TRUE(QFileInfo::exists(Path("book/01-A.txt")));

    // The next run, with two containers, then one again: its own lists come and go.
    ASSERT_EQ(
        Run({"--scan", "photos", "--container", "A=1k", "--container", "B=600", "--lists", "book"})
            .exitCode,
        0);
    EXPECT_TRUE(QFileInfo::exists(Path("book/02-B.txt")));
    ASSERT_EQ(Run(run).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(Path("book/02-B.txt")));
    EXPECT_EQ(Read("book/01-chapter.txt"), "chapter one\n");
    EXPECT_EQ(Read("book/07-todo.txt"), "to do\n");

    // A file the user put there since, under a name that a run then writes, is not replaced
    // unless the run is forced.
    Write("book/02-B.txt", "mine now\n");
    const QStringList two = {"--scan",      "photos", "--container", "A=1k",
                             "--container", "B=600",  "--lists",     "book"};
    const ProgramOutcome mine = Run(two);
    EXPECT_EQ(mine.exitCode, 1);
    EXPECT_TRUE(mine.err.contains("such as 02-B.txt")) << mine.err.toStdString();
    EXPECT_EQ(Read("book/02-B.txt"), "mine now\n");
    ASSERT_EQ(Run(two + QStringList{"--force-lists"}).exitCode, 0);
    EXPECT_NE(Read("book/02-B.txt"), "mine now\n");
}

// --save keeps what the record files held as .bak, as F2 does: a save that changes nothing
// leaves the backups alone.
TEST_F(BatchTrust, SaveKeepsTheOldRecordFilesAsBakAsF2Does) {
    const QStringList save = {"--scan",       "photos", "--container", "A=1k", "--save",
                              "--containers", "c.typ",  "--entities",  "e.typ"};
    ASSERT_EQ(Run(save).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(Path("c.typ.bak")));
    const QByteArray first = Read("e.typ");
    MakeFile("photos/new.jpg", 10);
    ASSERT_EQ(Run(save).exitCode, 0);
    EXPECT_EQ(Read("e.typ.bak"), first);
    EXPECT_EQ(Read("c.typ.bak"), Read("c.typ"));
    const QByteArray second = Read("e.typ");
    ASSERT_EQ(Run(save).exitCode, 0);
    EXPECT_EQ(Read("e.typ.bak"), first);
    EXPECT_EQ(Read("e.typ"), second);
}

// A run of tarvex-batch that stops itself just before a chosen rename of its final step, holding
// its locks, so that a test can race it or kill it there without timing anything.
class StoppedRun {
public:
    StoppedRun(const QString& directory, const QStringList& arguments, int rename) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(FileSetWriter::kStopVariable, QString::number(rename));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(directory);
        process_.setReadChannel(QProcess::StandardError);
        process_.start(TARVEX_BATCH_PATH, arguments);
        const QByteArray line = "tarvex: stopped before rename " + QByteArray::number(rename);
        while (!err_.contains(line) && process_.waitForReadyRead(60000)) {
            err_ += process_.readAllStandardError();
        }
        EXPECT_TRUE(err_.contains(line)) << err_.toStdString();
        // The line comes just before the stop: wait for the stop itself, or a SIGCONT sent now
        // would come before it and leave the run stopped for good.
        const QString stat = QStringLiteral("/proc/%1/stat").arg(process_.processId());
        for (int i = 0; i < 6000 && !Stopped(stat); ++i) {
            usleep(10000);
        }
    }
    ~StoppedRun() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
            process_.waitForFinished();
        }
    }
    void Kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        EXPECT_TRUE(process_.waitForFinished(60000));
    }
    int Continue() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
        EXPECT_TRUE(process_.waitForFinished(60000));
        return process_.exitCode();
    }

private:
    static bool Stopped(const QString& stat) {
        QFile file(stat);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray text = file.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close > 0 && text.mid(close + 2, 1) == "T";
    }

    QProcess process_;
    QByteArray err_;
};

// Three containers and the lists of each: enough renames to stop among them.
QStringList PlanOfThree() {
    return {"--scan", "photos",      "--container", "A=700",   "--container",
            "B=500",  "--container", "C=400",       "--lists", "L"};
}

QStringList PlanOfOne() {
    return {"--scan", "photos", "--container", "All=2k", "--lists", "L"};
}

// The list files of a directory with their contents, the marker included.
QStringList Lists(const BatchDirectoryFixture& fixture, const QString& directory) {
    QStringList lists;
    for (const QString& name :
         QDir(fixture.Path(directory)).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        lists << name + u'=' + QString::fromUtf8(fixture.Read(directory + u'/' + name));
    }
    return lists;
}

// One writer at a time: a second run into the same lists waits as long as --wait says, then
// refuses and changes nothing; one that waits long enough writes its whole plan after the first.
TEST_F(BatchTrust, TwoRunsIntoOneListsDirectoryNeverMixTheirPlans) {
    // What each plan writes alone.
    ASSERT_EQ(Run(PlanOfThree()).exitCode, 0);
    const QStringList three = Lists(*this, "L");
    ASSERT_EQ(Run(PlanOfOne()).exitCode, 0);
    {
        StoppedRun first(dir_.path(), PlanOfThree(), 2);
        const QStringList during = Listing();
        const ProgramOutcome second = Run(PlanOfOne() + QStringList{"--wait", "0"});
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_EQ(second.err, "tarvex-batch: Another run is writing into " + Path("L").toUtf8() +
                                  ", and it did not finish within 0 seconds; nothing was "
                                  "written. Try again once it has finished.\n");
        EXPECT_EQ(Listing(), during);
        EXPECT_EQ(first.Continue(), 0);
    }
    EXPECT_EQ(Lists(*this, "L"), three);
    {
        StoppedRun first(dir_.path(), PlanOfOne(), 2);
        QProcess second;
        second.setWorkingDirectory(dir_.path());
        second.start(TARVEX_BATCH_PATH, PlanOfThree() + QStringList{"--wait", "600"});
        ASSERT_TRUE(second.waitForStarted());
        EXPECT_EQ(first.Continue(), 0);
        ASSERT_TRUE(second.waitForFinished(600000));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    }
    EXPECT_EQ(Lists(*this, "L"), three);
    EXPECT_TRUE(Staging().isEmpty());
}

// kill -9 between the renames of the final step leaves old and new lists side by side; the next
// run into the directory puts every old one back before it writes, and says so. One whose own
// report then fails leaves exactly the lists of the run before the killed one.
TEST_F(BatchTrust, ARunKilledAmongItsRenamesIsPutRightByTheNextOne) {
    ASSERT_EQ(Run(PlanOfOne()).exitCode, 0);
    const QStringList before = Listing();
    for (int stop = 2; stop <= 4; ++stop) {
        SCOPED_TRACE(stop);
        {
            StoppedRun killed(dir_.path(), PlanOfThree(), stop);
            killed.Kill();
        }
        EXPECT_TRUE(QFileInfo::exists(Path("L/01-A.txt")));
        EXPECT_NE(Listing(), before);
        const ProgramOutcome o = Run(PlanOfThree() + QStringList{"--output", "/dev/full"});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_TRUE(o.err.startsWith("tarvex-batch: A run into " + Path("L").toUtf8() +
                                     " that was stopped part way has been put right"))
            << o.err.toStdString();
        EXPECT_EQ(Listing(), before);
    }
    {
        StoppedRun killed(dir_.path(), PlanOfThree(), 3);
        killed.Kill();
    }
    ASSERT_EQ(Run(PlanOfThree()).exitCode, 0);
    EXPECT_EQ(QDir(Path("L")).entryList(QDir::Files),
              QStringList({"01-A.txt", "02-B.txt", "03-C.txt", "empty.txt", "left-out.txt",
                           "unsorted.txt"}));
    EXPECT_FALSE(QFileInfo::exists(Path("L/01-All.txt")));
    EXPECT_TRUE(Staging().isEmpty());
}

}  // namespace
}  // namespace tarvex::test
