#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <thread>

#include "BatchDirectoryFixture.h"

namespace tarvex::test {
namespace {

// photos/ with three files, and the list, record and report files of an earlier run.
class BatchOutputs : public BatchDirectoryFixture {
protected:
    void SetUp() override {
        BatchDirectoryFixture::SetUp();
        MakeFile("photos/a.jpg", 600);
        MakeFile("photos/b.jpg", 300);
        MakeFile("photos/c.jpg", 5000);
        Write("lists/01-Box.txt", "old list\n");
        Write("lists/unsorted.txt", "old unsorted\n");
        MarkLists("lists", {"01-Box.txt", "unsorted.txt"});
        Write("c.typ", "old containers");
        Write("e.typ", "old entities");
        Write("r.txt", "old report");
    }

    static QStringList Plan() {
        return {"--scan", "photos", "--container", "Box=1000", "--lists", "lists"};
    }
    static QStringList Saved() {
        return {"--save", "--containers", "c.typ", "--entities", "e.typ"};
    }

    bool IsFifo(const QString& name) const {
        struct stat st {};
        return lstat(QFile::encodeName(Path(name)).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    // Reads a FIFO to its end on a thread of its own. It is open before the run starts, so that
    // the run finds a reader; it gives up after a while, so that a run that never writes into the
    // FIFO (one that replaced it, say) fails the test instead of hanging it.
    class FifoReader {
    public:
        explicit FifoReader(const QString& path)
            : fd_(open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
              thread_([this] { Drain(); }) {}
        QByteArray Take() {
            thread_.join();
            return bytes_;
        }

    private:
        void Drain() {
            if (fd_ < 0) {
                return;
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            char buffer[4096];
            while (std::chrono::steady_clock::now() < deadline) {
                // No hang-up is seen before a writer has come, only once it has gone.
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 100) <= 0) {
                    continue;
                }
                const ssize_t n = read(fd_, buffer, sizeof buffer);
                if (n > 0) {
                    bytes_.append(buffer, n);
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    break;
                }
            }
            close(fd_);
        }

        const int fd_;
        QByteArray bytes_;
        std::thread thread_;
    };

    // A character device like /dev/null, made in the test's directory, or nothing where devices
    // cannot be made.
    bool MakeNullDevice(const QString& name) const {
        return mknod(QFile::encodeName(Path(name)).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    }

    bool IsCharacterDevice(const QString& name) const {
        struct stat st {};
        return lstat(QFile::encodeName(Path(name)).constData(), &st) == 0 && S_ISCHR(st.st_mode);
    }
};

// A FIFO, a device or standard output has nothing that could be replaced: each is written into
// and stays what it is.
TEST_F(BatchOutputs, OutputsThatAreNoRegularFilesAreWrittenInPlace) {
    const ProgramOutcome plain = Run(Plan());
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    {
        SCOPED_TRACE("the report into a FIFO");
        MakeFifo("report.fifo");
        FifoReader reader(Path("report.fifo"));
        const ProgramOutcome o = Run(Plan() + QStringList{"--output", "report.fifo"});
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_EQ(reader.Take(), plain.out);
        EXPECT_TRUE(IsFifo("report.fifo"));
    }
    for (const char* standardOutput : {"/dev/stdout", "-"}) {
        SCOPED_TRACE(standardOutput);
        const ProgramOutcome o = Run(Plan() + QStringList{"--output", standardOutput});
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_EQ(o.out, plain.out);
        EXPECT_FALSE(QFile::exists(Path("-")));
    }
    const bool device = MakeNullDevice("null");
    if (device) {
        SCOPED_TRACE("the report into a device, as --output /dev/null");
        const ProgramOutcome o = Run(Plan() + QStringList{"--output", "null"});
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_TRUE(IsCharacterDevice("null"));
        EXPECT_EQ(Read("lists/01-Box.txt"), "photos/a.jpg\nphotos/b.jpg\n");
    }
    {
        SCOPED_TRACE("the record files into a FIFO and a device");
        MakeFifo("c.fifo");
        FifoReader reader(Path("c.fifo"));
        const ProgramOutcome o =
            Run(Plan() + QStringList{"--save", "--containers", Path("c.fifo"), "--entities",
                                     device ? Path("null") : Path("e.typ")});
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        const QByteArray containers = reader.Take();
        EXPECT_EQ(containers.size(), 128);
        EXPECT_TRUE(containers.mid(10).startsWith("Box"));
        EXPECT_TRUE(IsFifo("c.fifo"));
        EXPECT_TRUE(!device || IsCharacterDevice("null"));
    }
}

// Whatever the spelling, an output that is an input, or another output, is refused before any
// work, and nothing changes.
TEST_F(BatchOutputs, AnOutputThatIsAnInputOrAnotherOutputIsAUsageError) {
    MakeLink("e.typ", "link.typ");
    ASSERT_EQ(link(QFile::encodeName(Path("e.typ")).constData(),
                   QFile::encodeName(Path("hard.typ")).constData()),
              0);
    Write("lists/notes.txt", "mine");
    const QStringList files = {"--containers", "c.typ", "--entities", "e.typ"};
    const QStringList scanned = {"--scan", "photos", "--container", "Box=1000"};
    const struct {
        const char* what;
        QStringList arguments;
        QString message;
    } cases[] = {
        {"the report over the entity file", files + QStringList{"--output", "e.typ"},
         "The output " + Path("e.typ") + " is the same file as the input " + Path("e.typ")},
        {"one file for both lists, read and saved",
         QStringList{"--containers", "c.typ", "--entities", "c.typ", "--save"},
         "The output " + Path("c.typ") + " is the same file as the input " + Path("c.typ")},
        {"one file for both lists, saved",
         scanned + QStringList{"--save", "--containers", "x.typ", "--entities", "./x.typ"},
         "The outputs " + Path("x.typ") + " and " + Path("x.typ") + " are the same file."},
        {"the report through a link", files + QStringList{"--output", "link.typ"},
         "The output " + Path("link.typ") + " is the same file as the input " + Path("e.typ")},
        {"the report over a hard link", files + QStringList{"--output", "hard.typ"},
         "The output " + Path("hard.typ") + " is the same file as the input " + Path("e.typ")},
        {"the report as a list file",
         scanned + QStringList{"--lists", "lists", "--output", "lists/01-Box.txt"},
         "The file " + Path("lists/01-Box.txt") + " lies in the list directory " + Path("lists")},
        {"the report as the marker of the lists",
         scanned + QStringList{"--lists", "lists", "--output", "lists/.lists.tarvex"},
         "The file " + Path("lists/.lists.tarvex") + " lies in the list directory " +
             Path("lists")},
        {"a record file among the lists",
         QStringList{"--containers", "c.typ", "--entities", "lists/unsorted.txt", "--lists",
                     "lists"},
         "The file " + Path("lists/unsorted.txt") + " lies in the list directory " + Path("lists")},
        {"the report and a record file",
         scanned + QStringList{"--save", "--containers", "c.typ", "--entities", "e.typ", "--output",
                               "c.typ"},
         "The outputs " + Path("c.typ") + " and " + Path("c.typ") + " are the same file."},
    };
    const QStringList before = Listing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramOutcome o = Run(c.arguments);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(o.err.startsWith("tarvex-batch: " + c.message.toUtf8())) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains("Usage: tarvex-batch"));
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_EQ(Listing(), before);
    }
    // Spelled apart, they are apart.
    EXPECT_EQ(
        Run(scanned + QStringList{"--lists", "lists", "--output", "lists/notes.txt"}).exitCode, 0);
}

// The disk fills while the outputs are written: the record files, the lists and the report stay as
// the earlier run left them, and the message gives the system's reason.
TEST_F(BatchOutputs, ADiskThatFillsUpChangesNoOutput) {
    const QStringList before = Listing();
    RunSettings capped;
    capped.childSetup = [] {
        const rlimit cap{300, 300};
        setrlimit(RLIMIT_FSIZE, &cap);
        signal(SIGXFSZ, SIG_IGN);
    };
    const ProgramOutcome o = Run(Plan() + Saved() + QStringList{"--output", "r.txt"}, capped);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.err.contains(": File too large")) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains("Unknown error"));
    EXPECT_EQ(o.err.count('\n'), 1) << o.err.toStdString();
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(Staging().isEmpty());
}

// A name that a list of lines cannot hold (from record files that a run with --null saved) is
// found before anything is written: the lists, the record files and the report of the earlier
// run stay as they were, to standard output nothing goes, and no staging is left.
TEST_F(BatchOutputs, ANameThatNoListCanHoldChangesNoOutput) {
    Write("names.nul", QByteArray("3\t/top/a\nb\0002\t/top/c\0", 20));
    const ProgramOutcome saved =
        Run({"--from-list", "names.nul", "--null", "--container", "Box=1000", "--save",
             "--containers", "named-c.typ", "--entities", "named-e.typ", "--output", "first.txt"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    const QStringList before = Listing();
    const QStringList named = {"--containers", "named-c.typ", "--entities",
                               "named-e.typ",  "--lists",     "lists"};
    const QStringList cases[] = {
        {"--output", "r.txt"},
        {},
        {"--lists-format", "graft", "--format", "json"},
        {"--output", "r.txt", "--format", "html", "--force-lists"},
    };
    for (const QStringList& options : cases) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const ProgramOutcome o = Run(named + options);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.err,
                  "tarvex-batch: The name \"/top/a\\nb\" holds a line break, which a list of one "
                  "name per line cannot carry; give --null for lists separated by NUL bytes.\n");
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_EQ(Listing(), before);
        EXPECT_TRUE(Staging().isEmpty());
    }
}

// A loop over lists/*.txt must not meet a list of an earlier run; files that are not lists stay.
TEST_F(BatchOutputs, TheListsOfAnEarlierRunAreReplacedOrRemovedAndNothingElse) {
    Write("lists/02-Gone.txt", "old\n");
    Write("lists/empty.txt", "old\n");
    Write("lists/left-out.txt", "old\n");
    Write("lists/notes.txt", "mine\n");
    Write("lists/1-short.txt", "mine\n");
    Write("lists/04-mine.txt", "mine\n");
    MakeDir("lists/03-folder.txt");
    MarkLists("lists", {"01-Box.txt", "unsorted.txt", "02-Gone.txt", "empty.txt", "left-out.txt",
                        "03-folder.txt"});
    const ProgramOutcome o = Run(Plan());
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(
        QDir(Path("lists"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({".lists.tarvex", "01-Box.txt", "03-folder.txt", "04-mine.txt", "1-short.txt",
                     "empty.txt", "left-out.txt", "notes.txt", "unsorted.txt"}));
    EXPECT_EQ(Read("lists/04-mine.txt"), "mine\n");
    EXPECT_EQ(Read("lists/01-Box.txt"), "photos/a.jpg\nphotos/b.jpg\n");
    EXPECT_EQ(Read("lists/unsorted.txt"), "photos/c.jpg\n");
    EXPECT_EQ(Read("lists/empty.txt"), "");
    EXPECT_EQ(Read("lists/notes.txt"), "mine\n");

    // A list directory that is missing is made.
    const ProgramOutcome made =
        Run({"--scan", "photos", "--container", "Box=1000", "--lists", "new"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(Read("new/01-Box.txt"), "photos/a.jpg\nphotos/b.jpg\n");
}

void SetAge(const QString& path, int days) {
    const time_t then = std::time(nullptr) - days * 24 * 60 * 60;
    const utimbuf times{then, then};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

// A staging folder is known by its marker, whatever its age: one that a stopped run left is
// removed by the next run into its directory; a folder of such a name that this program did not
// make (no marker) is never touched, however old.
TEST_F(BatchOutputs, OnlyStagingFoldersWithTheirMarkerAreRemovedByTheNextRun) {
    Write("lists/.tarvex-Old123/new-0", "half");
    Write("lists/.tarvex-backup/photo.jpg", "mine");
    Write("lists/.tarvex-photos/photo.jpg", "mine");
    Write("lists/.tarvex-Dead12/.tarvex-staging", "tarvex staging folder\nset 1234\n");
    Write("lists/.tarvex-Dead12/new-0", "half");
    ASSERT_EQ(chmod(QFile::encodeName(Path("lists/.tarvex-Dead12")).constData(), 0700), 0);
    for (const char* old :
         {"lists/.tarvex-Old123", "lists/.tarvex-backup", "lists/.tarvex-photos"}) {
        SetAge(Path(old), 30);
    }
    const ProgramOutcome o = Run(Plan());
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("lists/.tarvex-Dead12")));
    EXPECT_EQ(Read("lists/.tarvex-Old123/new-0"), "half");
    EXPECT_EQ(Read("lists/.tarvex-backup/photo.jpg"), "mine");
    EXPECT_EQ(Read("lists/.tarvex-photos/photo.jpg"), "mine");
}

// The report goes to a FIFO that nobody reads, after the lists are in place: a signal then puts
// every file back and leaves no staging.
TEST_F(BatchOutputs, ASignalWhileTheOutputsAreWrittenLeavesEverythingAsItWas) {
    MakeFifo("report.fifo");
    const QStringList before = Listing();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(TARVEX_BATCH_PATH, Plan() + Saved() + QStringList{"--output", "report.fifo"});
        ASSERT_TRUE(process.waitForStarted());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (process.state() == QProcess::Running && Read("lists/01-Box.txt") == "old list\n" &&
               std::chrono::steady_clock::now() < deadline) {
            QThread::msleep(5);
        }
        ASSERT_EQ(Read("lists/01-Box.txt"), "photos/a.jpg\nphotos/b.jpg\n");
        ::kill(static_cast<pid_t>(process.processId()), signal);
        if (!process.waitForFinished(30000)) {
            const int fd =
                open(QFile::encodeName(Path("report.fifo")).constData(), O_RDONLY | O_NONBLOCK);
            process.waitForFinished();
            close(fd);
            FAIL() << "the signal did not end the wait";
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 130);
        EXPECT_EQ(process.readAllStandardError(),
                  "tarvex-batch: Cancelled. No report was written.\n");
        EXPECT_EQ(Listing(), before);
        EXPECT_TRUE(IsFifo("report.fifo"));
    }
}

// Standard output is full and nobody reads it yet when Ctrl+C comes: the lists are in place, so
// the report is finished, and the cancel is said to have come too late.
TEST_F(BatchOutputs, ACancelThatComesTooLateSaysSo) {
    for (int i = 0; i < 3000; ++i) {
        MakeFile(QStringLiteral("many/f%1").arg(i, 4, 10, QChar('0')), 1);
    }
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    process.start(TARVEX_BATCH_PATH, {"--scan", "many", "--container", "Box=1000", "--lists",
                                      "lists", "--format", "json"});
    ASSERT_TRUE(process.waitForStarted());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (process.state() == QProcess::Running && Read("lists/01-Box.txt") == "old list\n" &&
           std::chrono::steady_clock::now() < deadline) {
        QThread::msleep(5);
    }
    // The JSON is many times what a pipe holds, so the program now waits for a reader.
    QThread::msleep(100);
    ASSERT_EQ(process.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError(),
              "tarvex-batch: The cancel came too late: the run had ended, and every result was "
              "written.\n");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(process.readAllStandardOutput(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(doc["containers"][0]["used"].toDouble(), 1000);
    EXPECT_TRUE(Staging().isEmpty());
}

}  // namespace
}  // namespace tarvex::test
