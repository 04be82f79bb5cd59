/*
 * Runs OutputSet on a real temporary directory: files, removals and directories are queued, and
 * Write then applies them together or puts the old state back, naming what it could not restore.
 * The fixture supplies three files and a textual listing of the directory, which tests compare
 * before and after. Write asks a callback whether it was interrupted, and several tests use that
 * callback to act at a certain moment, recognising the rename by old.txt reading "new". Tests with
 * a FIFO need a second thread, because opening one end blocks until the other is opened.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <functional>
#include <thread>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/OutputSet.h"
#include "support/BlockingCall.h"
#include "support/FileSizeCap.h"

namespace tarvex {
namespace {

// The error number and argument for outputs whose message a test does not look at. On a failure
// the system's reason follows the arguments given here.
const OutputSet::Failure kFailure{str::BatchListsUnwritable, QStringLiteral("the lists")};

// The interrupt callback for runs that are to go through undisturbed.
bool Never() {
    return false;
}

class OutputSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // old.txt is there to be replaced and stale.txt to be removed, while other.txt shows that
        // files outside the set are left alone.
        Put("old.txt", "old");
        Put("other.txt", "other");
        Put("stale.txt", "stale");
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Replaces earlier contents. The file is closed when the function returns, so the bytes are on
    // disk for whatever reads them next.
    void Put(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads as "?", which keeps it apart from an empty one. Interrupt
    // callbacks call this while Write is moving files, so a missing file must not fail the test.
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }

    // "name=contents" for every entry, hidden ones included; "name/" for a directory.
    QStringList State() const {
        QStringList state;
        // Sorted by name, because the tests compare whole lists. Hidden entries are included so
        // that a staging directory left behind shows up, and System brings in FIFOs and devices.
        for (const QFileInfo& info : QDir(dir_.path())
                                         .entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot,
                                                        QDir::Name)) {
            if (info.isDir()) {
                state << info.fileName() + u'/';
            } else if (!info.isFile()) {
                // Neither a directory nor a regular file, such as a FIFO. It is marked without
                // being read, since opening a FIFO here would block.
                state << info.fileName() + u'!';
            } else {
                state << info.fileName() + u'=' + QString::fromUtf8(Read(info.fileName()));
            }
        }
        return state;
    }

    // Deletes the directory and its contents when the fixture is destroyed, so each test starts
    // from the three files of SetUp.
    QTemporaryDir dir_;
};

TEST_F(OutputSetTest, ReplacesAndAddsTheFilesRemovesTheOldOnesAndLeavesTheOthers) {
    OutputSet set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile(Path("added.txt"), "", kFailure);
    set.AddRemoval(Path("stale.txt"), kFailure);
    // Removing a file that does not exist is no failure: the outcome is still Written.
    set.AddRemoval(Path("never-there.txt"), kFailure);
    const OutputSet::Outcome o = set.Write(Never);
    EXPECT_EQ(o.state, OutputSet::Outcome::State::Written);
    EXPECT_FALSE(o.lateInterrupt);
    EXPECT_EQ(State(), QStringList({"added.txt=", "old.txt=new", "other.txt=other"}));
}

TEST_F(OutputSetTest, AReplacedFileKeepsItsPermissions) {
    // A file renamed over the old one brings its own mode, so the old mode has to be carried over.
    // 0640 is set because it differs from the usual defaults 0644 and 0600.
    ASSERT_EQ(chmod(QFile::encodeName(Path("old.txt")).constData(), 0640), 0);
    OutputSet set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    ASSERT_EQ(set.Write(Never).state, OutputSet::Outcome::State::Written);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(Path("old.txt")).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Before anything is put in place: whatever fails, every file stays as it was, with the
// system's own reason in the message.
TEST_F(OutputSetTest, AnOutputThatCannotBeWrittenChangesNothing) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    const struct {
        const char* what;
        QString target;
        rlim_t sizeCap;
        const char* reason;
    } cases[] = {
        {"a missing directory", Path("no/such.txt"), RLIM_INFINITY, "No such file or directory"},
        {"a directory as the target", Path("folder"), RLIM_INFINITY, "Is a directory"},
        {"a file as the directory", Path("other.txt/x"), RLIM_INFINITY, "Not a directory"},
        {"a full disk", Path("big.txt"), 100, "File too large"},
    };
    const QStringList before = State();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutputSet set;
        // The failing target stands between good ones, so outputs queued before and after it must
        // both leave no trace. Under the cap of 100 bytes only its 1000 bytes are too many; "new"
        // and "added" fit.
        set.AddFile(Path("old.txt"), "new", kFailure);
        set.AddRemoval(Path("stale.txt"), kFailure);
        set.AddFile(c.target, QByteArray(1000, 'x'), {str::SaveFailed, c.target});
        set.AddFile(Path("added.txt"), "added", kFailure);
        OutputSet::Outcome o;
        {
            // The cap ends with this block, before the checks below run.
            test::FileSizeCap cap(c.sizeCap);
            o = set.Write(Never);
        }
        EXPECT_EQ(o.state, OutputSet::Outcome::State::Failed);
        ASSERT_TRUE(o.error.has_value());
        EXPECT_EQ(o.error->StringNumber(), str::SaveFailed);
        EXPECT_EQ(o.error->Args(), QStringList({c.target, c.reason}));
        EXPECT_TRUE(o.notRestored.isEmpty());
        EXPECT_EQ(State(), before);
    }
}

// /dev/full takes the report after the files are renamed; its failure puts them all back.
TEST_F(OutputSetTest, AFailureAfterTheRenamesPutsTheOldFilesBack) {
    const QStringList before = State();
    OutputSet set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile(Path("added.txt"), "added", kFailure);
    set.AddRemoval(Path("stale.txt"), kFailure);
    // /dev/full can be opened, but every write to it fails with "No space left on device", so the
    // error comes only once it is written.
    set.AddFile("/dev/full", "the report", {str::ReportWriteFailed, "/dev/full"});
    const OutputSet::Outcome o = set.Write(Never);
    EXPECT_EQ(o.state, OutputSet::Outcome::State::Failed);
    ASSERT_TRUE(o.error.has_value());
    EXPECT_EQ(o.error->Args(), QStringList({"/dev/full", "No space left on device"}));
    EXPECT_TRUE(o.notRestored.isEmpty());
    EXPECT_EQ(State(), before);
}

TEST_F(OutputSetTest, AFileThatCannotBePutBackIsNamed) {
    OutputSet set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    // This write fails and forces the set to restore old.txt, whose copy the callback has deleted
    // by then.
    set.AddFile("/dev/full", "the report", {str::ReportWriteFailed, "/dev/full"});
    // Once the new file is in place, its kept old copy disappears from the staging directory.
    const auto interrupted = [&] {
        if (Read("old.txt") == "new") {
            for (const QString& staging :
                 QDir(dir_.path()).entryList({".tarvex-*"}, QDir::Dirs | QDir::Hidden)) {
                QDir(Path(staging)).removeRecursively();
            }
        }
        // Reports no interrupt, so Write goes on to the failing report instead of being cancelled.
        return false;
    };
    const OutputSet::Outcome o = set.Write(interrupted);
    EXPECT_EQ(o.state, OutputSet::Outcome::State::Failed);
    EXPECT_EQ(o.notRestored, QStringList({Path("old.txt")}));
    // The file that could not be restored keeps its new contents and does not disappear.
    EXPECT_EQ(State(), QStringList({"old.txt=new", "other.txt=other", "stale.txt=stale"}));
}

TEST_F(OutputSetTest, AnInterruptBeforeTheRenamesChangesNothingAndOneAfterThemComesTooLate) {
    const QStringList before = State();
    {
        SCOPED_TRACE("before");
        OutputSet set;
        set.AddFile(Path("old.txt"), "new", kFailure);
        set.AddRemoval(Path("stale.txt"), kFailure);
        // Interrupted from the first time Write asks, when nothing has been renamed yet.
        const OutputSet::Outcome o = set.Write([] { return true; });
        EXPECT_EQ(o.state, OutputSet::Outcome::State::Cancelled);
        EXPECT_EQ(State(), before);
    }
    {
        SCOPED_TRACE("after");
        OutputSet set;
        set.AddFile(Path("old.txt"), "new", kFailure);
        set.AddFile(Path("second.txt"), "2", kFailure);
        // Turns true once old.txt has been replaced. With only regular files in the set, Write
        // still puts second.txt in place and reports the interrupt in lateInterrupt.
        const OutputSet::Outcome o = set.Write([&] { return Read("old.txt") == "new"; });
        EXPECT_EQ(o.state, OutputSet::Outcome::State::Written);
        EXPECT_TRUE(o.lateInterrupt);
        EXPECT_EQ(State(), QStringList({"old.txt=new", "other.txt=other", "second.txt=2",
                                        "stale.txt=stale"}));
    }
}

// A device, a FIFO or a terminal has nothing that a rename could replace: it is written into.
TEST_F(OutputSetTest, TargetsThatAreNoRegularFilesAreWrittenInPlace) {
    ASSERT_TRUE(test::MakeFifo(Path("fifo")));
    ASSERT_TRUE(QFile::link(Path("old.txt"), Path("link.txt")));
    // Character device 1, 3 is the null device on Linux. Creating it takes privileges, so the
    // device part runs only where mknod succeeds.
    const bool device =
        mknod(QFile::encodeName(Path("null")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    QByteArray fromFifo;
    // The reader needs its own thread: its open waits for a writer, and the open in Write waits
    // for a reader.
    std::thread reader([&] {
        QFile fifo(Path("fifo"));
        if (fifo.open(QIODevice::ReadOnly)) {
            fromFifo = fifo.readAll();
        }
    });
    OutputSet set;
    set.AddFile(Path("fifo"), "through the FIFO", kFailure);
    set.AddFile(Path("link.txt"), "through the link", kFailure);
    if (device) {
        set.AddFile(Path("null"), "nowhere", kFailure);
    }
    const OutputSet::Outcome o = set.Write(Never);
    // fromFifo belongs to the reader thread until this join, so it is checked only afterwards.
    reader.join();
    EXPECT_EQ(o.state, OutputSet::Outcome::State::Written);
    EXPECT_EQ(fromFifo, "through the FIFO");
    EXPECT_TRUE(QFileInfo(Path("link.txt")).isSymLink());
    EXPECT_EQ(Read("old.txt"), "through the link");
    struct stat st {};
    // lstat looks at the entry itself, so a regular file or a link put in its place would be
    // noticed.
    ASSERT_EQ(lstat(QFile::encodeName(Path("fifo")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (device) {
        ASSERT_EQ(lstat(QFile::encodeName(Path("null")).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

// Opens the FIFO for reading until the writer is done, so that a writer stuck in it ends.
void ReadUntilDone(const QString& fifo, const std::atomic<bool>& done) {
    if (done) {
        return;
    }
    // With O_NONBLOCK the open for reading returns at once, even without a writer, and it releases
    // a writer blocked in its own open. The descriptor stays open until done is set, so the writer
    // does not lose its reader halfway.
    const int fd = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
}

// Global because a signal handler receives no context. It is set in the handler and read by the
// interrupt callback on the writer thread.
std::atomic<bool> signalled{false};

extern "C" void OnTestSignal(int) {
    signalled = true;
}

// Nobody opens the FIFO for reading: a signal ends the wait, and every file is put back.
TEST_F(OutputSetTest, ASignalWhileAFifoWaitsForAReaderPutsEverythingBack) {
    ASSERT_TRUE(test::MakeFifo(Path("fifo")));
    const QStringList before = State();
    // Zeroed, so SA_RESTART is not set: the signal makes a blocked open return with EINTR instead
    // of resuming it. A handler is needed at all because SIGUSR1 by default ends the process.
    struct sigaction action = {};
    struct sigaction old = {};
    action.sa_handler = OnTestSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
    signalled = false;
    OutputSet set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile(Path("fifo"), "never read", kFailure);
    OutputSet::Outcome o;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // o is written on this thread and read by the test only after the join; done is the only
        // thing polled meanwhile.
        o = set.Write([] { return signalled.load(); });
        done = true;
    });
    // Once the new file is in place, the writer waits for the FIFO: signal it until it ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The signal is repeated every 20 ms, because one that arrives just before the open blocks
    // would not interrupt it. After ten seconds the loop gives up.
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (Read("old.txt") == "new") {
            // Sent to the writer thread itself; a signal to the whole process could be handled by
            // another thread and leave the open blocked.
            pthread_kill(writer.native_handle(), SIGUSR1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Taken before ReadUntilDone, which frees a stuck writer and so makes done true in any case.
    // Without that help the join could hang.
    const bool ended = done;
    ReadUntilDone(Path("fifo"), done);
    writer.join();
    sigaction(SIGUSR1, &old, nullptr);
    ASSERT_TRUE(ended) << "the signal did not end the wait";
    // Cancelled although old.txt had already been replaced: while the FIFO is outstanding, an
    // interrupt still undoes the renames.
    EXPECT_EQ(o.state, OutputSet::Outcome::State::Cancelled);
    EXPECT_EQ(State(), before);
}

// The interrupt came before the FIFO was opened, so no signal can end a wait in it: it must be
// seen all the same, and everything put back.
TEST_F(OutputSetTest, AnInterruptBeforeAFifoIsOpenedIsSeenWithoutASignal) {
    ASSERT_TRUE(test::MakeFifo(Path("fifo")));
    const QStringList before = State();
    OutputSet set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile(Path("fifo"), "never read", kFailure);
    OutputSet::Outcome o;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The condition becomes true through the rename itself and no signal is sent, so Write has
        // to ask again before or while it waits for the FIFO.
        o = set.Write([this] { return Read("old.txt") == "new"; });
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool ended = done;
    ReadUntilDone(Path("fifo"), done);
    writer.join();
    ASSERT_TRUE(ended) << "the interrupt was not seen";
    EXPECT_EQ(o.state, OutputSet::Outcome::State::Cancelled);
    EXPECT_EQ(State(), before);
}

// Sets both the access and the modification time back by whole days; two days are 172800 seconds.
void SetAge(const QString& path, int days) {
    const time_t then = std::time(nullptr) - days * 24 * 60 * 60;
    const utimbuf times{then, then};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST_F(OutputSetTest, StagingLeftByACrashMoreThanADayAgoIsRemoved) {
    for (const char* name : {".tarvex-abc123", ".tarvex-Fresh1", ".tarvex-notours"}) {
        ASSERT_TRUE(QDir(dir_.path()).mkdir(name));
        Put(QString::fromLatin1(name) + "/new-0", "half");
    }
    // Done after the files were put inside, since creating an entry renews the directory's
    // modification time.
    SetAge(Path(".tarvex-abc123"), 2);
    SetAge(Path(".tarvex-notours"), 2);
    OutputSet set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    ASSERT_EQ(set.Write(Never).state, OutputSet::Outcome::State::Written);
    // Only .tarvex-abc123 goes, with six characters after the dash and two days of age.
    // .tarvex-Fresh1 has the same form but is new, and .tarvex-notours is as old but has seven
    // characters.
    EXPECT_EQ(State(), QStringList({".tarvex-Fresh1/", ".tarvex-notours/", "old.txt=new",
                                    "other.txt=other", "stale.txt=stale"}));
}

TEST_F(OutputSetTest, AMissingDirectoryIsMadeAndRemovedAgainWhenNothingIsWritten) {
    const QString lists = Path("lists");
    // The failing round comes first, so the second one also starts without the directory and has
    // to make it again.
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failing" : "written");
        OutputSet set;
        set.AddDirectory(lists, kFailure);
        set.AddFile(lists + "/01-A.txt", "a", kFailure);
        if (fail) {
            set.AddFile(Path("no/such.txt"), "x", kFailure);
        }
        const OutputSet::Outcome o = set.Write(Never);
        EXPECT_EQ(o.state,
                  fail ? OutputSet::Outcome::State::Failed : OutputSet::Outcome::State::Written);
        EXPECT_EQ(QFileInfo(lists).isDir(), !fail);
        if (!fail) {
            // Hidden entries are listed too, so staging left inside the new directory would be
            // found.
            EXPECT_EQ(QDir(lists).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList({"01-A.txt"}));
        }
    }
}

TEST_F(OutputSetTest, ARemovalLeavesAnythingButARegularFileAlone) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("01-dir.txt"));
    ASSERT_TRUE(QFile::link(Path("other.txt"), Path("02-link.txt")));
    OutputSet set;
    set.AddRemoval(Path("01-dir.txt"), kFailure);
    set.AddRemoval(Path("02-link.txt"), kFailure);
    // Skipping them is no failure, and the link is neither removed nor followed.
    ASSERT_EQ(set.Write(Never).state, OutputSet::Outcome::State::Written);
    EXPECT_TRUE(QFileInfo(Path("01-dir.txt")).isDir());
    EXPECT_TRUE(QFileInfo(Path("02-link.txt")).isSymLink());
}

}  // namespace
}  // namespace tarvex
