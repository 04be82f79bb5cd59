/*
 * Drives the result button of the main window from the click to the written report. A test starts
 * the window, loads containers and a tree, gives dialogs_ its answers to the question and the save
 * dialog, and clicks after that, because the answers are needed while the click is handled.
 * State().ListsChanged ties the tests together: it is true after a load, false after a completed
 * run, and decides whether the next click asks and computes or reports the stored Result again.
 * Refusals, a No and a cancelled run have to leave it true, with an empty result table. The last
 * two tests look at a run while it is still going.
 */
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "report/ResultReport.h"
#include "support/BlockingCall.h"
#include "support/NamesAndErrors.h"
#include "support/TreeBuilder.h"
#include "ui/MainFixture.h"
#include "ui/RunProgressDialog.h"

namespace tarvex::test {
namespace {

using test::Names;

// An upper bound in milliseconds, not a delay: qWaitFor returns as soon as its condition holds, so
// a passing test does not use up the minute.
constexpr int kDeadlineMs = 60000;

// Expected bytes come from the same builder the program's reports are compared with, so these
// comparisons check which result and format reached the file. The layout itself is pinned
// separately by the startsWith checks.
QByteArray Report(const DistributionResult& result, ReportFormat format) {
    return ResultReport::Build(result, format, InterfaceStrings());
}

class MainResult : public MainFixture {
protected:
    // Sixty elements of uneven sizes and one container that takes about half of them: a search
    // that runs far longer than any test would wait.
    void LoadEndlessRun() {
        TreeBuilder tree;
        double total = 0;
        // For i = 1 the size is 1000003 + 7919 + 0.1 = 1007922.1. At i = 13 the product 102947
        // wraps to 2944 and gives 1002947.1, so the sizes do not simply grow with i.
        for (int i = 1; i <= 60; ++i) {
            // Tenths make every sum inexact, which leaves only the exhaustive search.
            const double size = 1000003 + (i * 7919) % 100003 + 0.1;
            tree.Element(QStringLiteral("e%1").arg(i), size);
            total += size;
        }
        clsContainers cntnrs;
        // Half the total cannot hold all sixty elements, so the run has to choose among subsets
        // instead of taking everything.
        cntnrs.Add("Big", total / 2 + 0.5);
        LoadLists(cntnrs, tree.Build());
    }
};

TEST_F(MainResult, RefusesWithoutContainersOrWithoutEntities) {
    Start();
    struct Case {
        const char* name;
        bool containers;
        bool entities;
        const char* message;
    };
    // With both lists empty the containers are complained about first; the message about groups
    // and elements needs containers to be present. A tree that holds just its root counts as
    // empty.
    const Case cases[] = {
        {"nothing", false, false, "There is no containers."},
        {"entities alone", false, true, "There is no containers."},
        {"containers and the root alone", true, false, "There is no groups or elements."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLists(c.containers ? ExampleContainers() : clsContainers(),
                  c.entities ? ExampleTree() : TreeBuilder().Build());
        // Messages pile up over the cases, so each case is measured against the count before its
        // own click.
        const size_t before = dialogs_.Messages().size();
        ClickResult();
        ASSERT_EQ(dialogs_.Messages().size(), before + 1);
        EXPECT_EQ(dialogs_.Messages().back().text, QString::fromLatin1(c.message));
        // A refusal is not a run: the lists still count as changed, and a later click has to
        // compute.
        EXPECT_TRUE(State().ListsChanged);
    }
    // Checked once after the loop, which covers all three cases: none of them got as far as the
    // question or the save dialog.
    EXPECT_TRUE(dialogs_.Questions().isEmpty());
    EXPECT_TRUE(dialogs_.SaveRequests().empty());
}

TEST_F(MainResult, NoToTheQuestionComputesAndWritesNothing) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    dialogs_.AnswerQuestion(false);
    ClickResult();
    EXPECT_EQ(dialogs_.Questions(),
              QStringList({"This process can take a few minutes. Do you want to continue?"}));
    EXPECT_TRUE(dialogs_.SaveRequests().empty());
    EXPECT_TRUE(dialogs_.Opened().isEmpty());
    EXPECT_TRUE(State().Result.ResultTable.empty());
    // Still true, so the next click would ask again instead of reporting an empty result.
    EXPECT_TRUE(State().ListsChanged);
    EXPECT_FALSE(QFile::exists(Path("result.txt")));
}

TEST_F(MainResult, CancelOfTheSaveDialogWritesResultTxtAsTextAndOpensIt) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    dialogs_.AnswerQuestion(true);
    // nullopt stands for a cancelled save dialog. It does not cancel the report: the run is
    // already done, and the report goes to the default name.
    dialogs_.AnswerSaveFile(std::nullopt);
    ClickResult();

    ASSERT_EQ(dialogs_.SaveRequests().size(), 1u);
    const SaveFileRequest& request = dialogs_.SaveRequests()[0];
    EXPECT_EQ(request.title, "Output file name");
    EXPECT_EQ(request.filters, QStringList({"Text (*.txt)", "HTML (*.htm *.html)"}));
    EXPECT_EQ(request.defaultSuffix, "txt");
    EXPECT_EQ(request.fileName, "result");
    // Filters are numbered from 1 in the order of the list above: 1 is text, 2 is HTML. ResFileExt
    // holds the same number.
    EXPECT_EQ(request.filter, 1);

    const QByteArray report = ReadFile("result.txt");
    EXPECT_EQ(report, Report(State().Result, ReportFormat::Text));
    EXPECT_TRUE(report.startsWith("Container \"Box A (100)\":\r\n"));
    EXPECT_EQ(dialogs_.Opened(), QStringList({Path("result.txt")}));
    EXPECT_EQ(State().ResFileName, Path("result.txt"));
    EXPECT_EQ(State().ResFileExt, 1);
    EXPECT_FALSE(State().ListsChanged);
    EXPECT_TRUE(dialogs_.Messages().empty());
    // The window is disabled and the cursor overridden during a run, so both have to be back to
    // normal once the report is out.
    EXPECT_TRUE(main_->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainResult, TheRunUsesTheSortMethodInForce) {
    struct Case {
        Qt::Key key;
        QStringList boxA, boxB, unsorted;
    };
    // The same lists give different results: method 1 puts b.txt and c.txt into Box A and a.txt
    // into Box B, while method 2 puts the group Docs into Box A whole and leaves Box B empty.
    const Case cases[] = {
        {Qt::Key_1, {"b.txt", "c.txt"}, {"a.txt"}, {"d.txt"}},
        {Qt::Key_2, {"Docs"}, {}, {"c.txt", "d.txt"}},
    };
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // The method is switched with Ctrl+1 or Ctrl+2 in the tree, without loading the lists
        // again.
        QTest::keyClick(Find<QWidget>("TV1"), c.key, Qt::ControlModifier);
        dialogs_.AnswerQuestion(true);
        dialogs_.AnswerSaveFile(std::nullopt);
        ClickResult();
        const DistributionResult& result = State().Result;
        ASSERT_EQ(result.ResultTable.size(), 2u);
        EXPECT_EQ(result.ResultTable[0].Cntnr->ContainerName(), "Box A");
        EXPECT_EQ(Names(result.ResultTable[0].CntnrEnts), c.boxA);
        EXPECT_EQ(Names(result.ResultTable[1].CntnrEnts), c.boxB);
        EXPECT_EQ(Names(result.Unsorted), c.unsorted);
    }
    // Two clicks, two questions: changing the method makes the stored result stale. Otherwise the
    // second click would report the first result without asking.
    EXPECT_EQ(dialogs_.Questions().size(), 2);
}

TEST_F(MainResult, WithoutChangesTheStoredResultIsReportedAgainWithoutQuestion) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    dialogs_.AnswerQuestion(true);
    dialogs_.AnswerSaveFile(SaveFileChoice{Path("first.htm"), 2});
    ClickResult();
    // No answer to a question is prepared here, because the second click must not ask one.
    dialogs_.AnswerSaveFile(SaveFileChoice{Path("second.txt"), 1});
    ClickResult();

    EXPECT_EQ(dialogs_.Questions().size(), 1);
    ASSERT_EQ(dialogs_.SaveRequests().size(), 2u);
    // The last name is offered again with the filter it was saved under.
    EXPECT_EQ(dialogs_.SaveRequests()[1].fileName, Path("first.htm"));
    EXPECT_EQ(dialogs_.SaveRequests()[1].filter, 2);
    // Both files are compared with the one stored Result, so the second differs from the first in
    // format alone.
    EXPECT_EQ(ReadFile("first.htm"), Report(State().Result, ReportFormat::Html));
    EXPECT_EQ(ReadFile("second.txt"), Report(State().Result, ReportFormat::Text));
    EXPECT_EQ(dialogs_.Opened(), QStringList({Path("first.htm"), Path("second.txt")}));
    EXPECT_FALSE(State().ListsChanged);
}

TEST_F(MainResult, TheFormatFollowsTheChosenFilterNotTheName) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    dialogs_.AnswerQuestion(true);
    // Name and filter contradict each other on purpose: the suffix says text, filter 2 says HTML.
    dialogs_.AnswerSaveFile(SaveFileChoice{Path("out.txt"), 2});
    ClickResult();
    const QByteArray report = ReadFile("out.txt");
    EXPECT_TRUE(report.startsWith("<HTML>\r\n"));
    EXPECT_EQ(report, Report(State().Result, ReportFormat::Html));
    EXPECT_EQ(State().ResFileExt, 2);
}

TEST_F(MainResult, AReportThatCannotBeWrittenIsToldAndNotOpened) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    dialogs_.AnswerQuestion(true);
    // The test does not create the directory none, so the file cannot be opened for writing.
    dialogs_.AnswerSaveFile(SaveFileChoice{Path("none/out.txt"), 1});
    ClickResult();
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages()[0].text.contains(Path("none/out.txt")));
    EXPECT_TRUE(dialogs_.Opened().isEmpty());
    // The run itself succeeded, so its result stays valid and another click can write it elsewhere
    // without computing again. The FIFO test below relies on this.
    EXPECT_FALSE(State().ListsChanged);
}

// A FIFO as the report file is written into, not replaced; one that nobody reads is an error
// rather than a window that hangs.
TEST_F(MainResult, AReportIntoAFifoIsWrittenIntoIt) {
    ASSERT_TRUE(MakeFifo(Path("report.fifo")));
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    dialogs_.AnswerQuestion(true);
    dialogs_.AnswerSaveFile(SaveFileChoice{Path("report.fifo"), 1});
    {
        // Nobody has the FIFO open for reading yet, and a plain blocking open for writing would
        // wait for a reader. The watchdog must not have been needed to end the click.
        const FifoWatchdog watchdog(Path("report.fifo"));
        ClickResult();
        EXPECT_FALSE(watchdog.Fired());
    }
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages()[0].text.startsWith("The report cannot be written to " +
                                                       Path("report.fifo") + ": "));
    EXPECT_TRUE(dialogs_.Opened().isEmpty());

    // The reader is opened before the second click so that the writer finds one. O_NONBLOCK lets
    // this open return at once although there is no writer yet.
    const int reader =
        open(QFile::encodeName(Path("report.fifo")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    dialogs_.AnswerSaveFile(SaveFileChoice{Path("report.fifo"), 1});
    ClickResult();
    // The read comes after the click on the same thread, so the whole report has to fit into the
    // pipe's buffer meanwhile.
    QByteArray received(64 * 1024, '\0');
    // read returns -1 on failure; raising that to 0 gives an empty array and a plain mismatch
    // below instead of a negative length.
    received.truncate(std::max<ssize_t>(read(reader, received.data(), received.size()), 0));
    close(reader);
    EXPECT_EQ(received, Report(State().Result, ReportFormat::Text));
    EXPECT_EQ(dialogs_.Opened(), QStringList({Path("report.fifo")}));
    // Still there but not a regular file: the report went through the FIFO and did not take its
    // place.
    EXPECT_TRUE(QFileInfo(Path("report.fifo")).exists() &&
                !QFileInfo(Path("report.fifo")).isFile());
}

// The limit comes before the question, which would promise a run, and the message names the
// batch command, which takes any number.
TEST_F(MainResult, ATreeBeyondTheLimitIsRefusedBeforeTheQuestion) {
    Start();
    TreeBuilder tree;
    // One more than the limit of 32767. The root that the builder adds is not counted, since the
    // message speaks of 32768.
    for (int i = 1; i <= 32768; ++i) {
        tree.Element(QStringLiteral("e%1").arg(i), 1);
    }
    LoadLists(ExampleContainers(), tree.Build());
    ClickResult();
    EXPECT_TRUE(dialogs_.Questions().isEmpty());
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].text,
              "There are 32768 groups and elements; the window distributes at most 32767. The "
              "batch command distributes any number: save the lists with F2 and run "
              "tarvex-batch, or let it build the tree itself with tarvex-batch --scan DIR.");
    EXPECT_TRUE(dialogs_.SaveRequests().empty());
    EXPECT_TRUE(State().Result.ResultTable.empty());
    EXPECT_TRUE(State().ListsChanged);
    EXPECT_TRUE(main_->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainResult, ALongRunShowsProgressAndCancelEndsItAsNoWould) {
    Start();
    LoadEndlessRun();
    dialogs_.AnswerQuestion(true);
    // The click returns while the run goes on, which lets the test inspect the window in between.
    QTest::mouseClick(Find<QPushButton>("cmdResult"), Qt::LeftButton);
    ASSERT_TRUE(main_->IsRunning());
    EXPECT_FALSE(main_->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);

    RunProgressDialog* progress = nullptr;
    // The dialog appears once events are processed, which qWaitFor does. Waiting for a text as
    // well avoids reading it before the first progress report arrives.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            progress = main_->findChild<RunProgressDialog*>();
            return progress != nullptr && progress->isVisible() && !progress->Text().isEmpty();
        },
        kDeadlineMs));
    EXPECT_EQ(progress->Text(), "Filling Big (container 1 of 1)");
    EXPECT_TRUE(progress->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The main window is disabled, so a key sent to its tree must have no effect and F1 brings up
    // no message.
    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F1);
    EXPECT_TRUE(dialogs_.Messages().empty());

    QTest::mouseClick(progress->findChild<QPushButton*>("progressCancel"), Qt::LeftButton);
    // Cancel is a request; the run ends some time later, so the state is checked after IsRunning()
    // turns false.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main_->IsRunning(); }, kDeadlineMs));
    EXPECT_TRUE(dialogs_.SaveRequests().empty());
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_TRUE(State().Result.ResultTable.empty());
    EXPECT_TRUE(State().ListsChanged);
    EXPECT_TRUE(main_->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QFile::exists(Path("result.txt")));
}

TEST_F(MainResult, ClosingTheWindowStopsARun) {
    Start();
    LoadEndlessRun();
    dialogs_.AnswerQuestion(true);
    QTest::mouseClick(Find<QPushButton>("cmdResult"), Qt::LeftButton);
    ASSERT_TRUE(main_->IsRunning());
    main_->close();
    // Checked without a wait in between: close() itself has to bring the run to its end before it
    // returns.
    EXPECT_FALSE(main_->IsRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Lets events still queued by the stopped run be delivered; a late one would show up as a save
    // request or a message.
    QTest::qWait(0);
    EXPECT_TRUE(dialogs_.SaveRequests().empty());
    EXPECT_TRUE(dialogs_.Messages().empty());
}

}  // namespace
}  // namespace tarvex::test
