#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/FileSetWriter.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "support/BlockingCall.h"
#include "support/FileSizeCap.h"
#include "support/StoppedWriter.h"

namespace tarvex {
namespace {

using test::StoppedWriter;

const FileSetWriter::Failure kFailure{str::BatchListsUnwritable, QStringLiteral("the lists")};

bool Never() {
    return false;
}

// The bytes handed over in pieces of that size, as the lists and the report are made.
FileSetWriter::Producer InPieces(const QByteArray& bytes, qsizetype piece) {
    return [bytes, piece](const ByteSink& write) {
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            write(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        }
    };
}

// Bytes that tell their places apart, so that a piece written twice or out of order shows.
QByteArray Counted(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return bytes;
}

class FileSetWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        Put("old.txt", "old");
        Put("other.txt", "other");
        Put("stale.txt", "stale");
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    void Put(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?");
    }

    // "name=contents" for every entry, hidden ones included; "name/" for a directory.
    QStringList State() const {
        QStringList state;
        for (const QFileInfo& info : QDir(dir_.path())
                                         .entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot,
                                                        QDir::Name)) {
            if (info.isDir()) {
                state << info.fileName() + u'/';
            } else if (!info.isFile()) {
                state << info.fileName() + u'!';
            } else {
                state << info.fileName() + u'=' + QString::fromUtf8(Read(info.fileName()));
            }
        }
        return state;
    }

    // Five renames: two replaced files, a new one, a removal and another replaced file.
    bool WriteFive() const {
        FileSetWriter set;
        set.AddFile(Path("old.txt"), "new", kFailure);
        set.AddFile(Path("other.txt"), "other, new", kFailure);
        set.AddFile(Path("added.txt"), "added", kFailure);
        set.AddRemoval(Path("stale.txt"), kFailure);
        set.AddFile(Path("last.txt"), "last, new", kFailure);
        return set.Write(Never).state == FileSetWriter::Outcome::State::Written;
    }

    QTemporaryDir dir_;
};

TEST_F(FileSetWriterTest, ReplacesAndAddsTheFilesRemovesTheOldOnesAndLeavesTheOthers) {
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile(Path("added.txt"), "", kFailure);
    set.AddRemoval(Path("stale.txt"), kFailure);
    set.AddRemoval(Path("never-there.txt"), kFailure);
    const FileSetWriter::Outcome o = set.Write(Never);
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
    EXPECT_FALSE(o.lateInterrupt);
    EXPECT_EQ(State(), QStringList({"added.txt=", "old.txt=new", "other.txt=other"}));
}

TEST_F(FileSetWriterTest, AReplacedFileKeepsItsPermissions) {
    ASSERT_EQ(chmod(QFile::encodeName(Path("old.txt")).constData(), 0640), 0);
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    ASSERT_EQ(set.Write(Never).state, FileSetWriter::Outcome::State::Written);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(Path("old.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Before anything is put in place: whatever fails, every file stays as it was, with the
// system's own reason in the message.
TEST_F(FileSetWriterTest, AnOutputThatCannotBeWrittenChangesNothing) {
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
        for (const bool produced : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (produced ? ", made as it is written" : ""));
            FileSetWriter set;
            set.AddFile(Path("old.txt"), "new", kFailure);
            set.AddRemoval(Path("stale.txt"), kFailure);
            if (produced) {
                set.AddProducedFile(c.target, InPieces(QByteArray(1000, 'x'), 7),
                                    {str::SaveFailed, c.target});
            } else {
                set.AddFile(c.target, QByteArray(1000, 'x'), {str::SaveFailed, c.target});
            }
            set.AddFile(Path("added.txt"), "added", kFailure);
            FileSetWriter::Outcome o;
            {
                test::FileSizeCap cap(c.sizeCap);
                o = set.Write(Never);
            }
            EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Failed);
            ASSERT_TRUE(o.error.has_value());
            EXPECT_EQ(o.error->StringNumber(), str::SaveFailed);
            EXPECT_EQ(o.error->Args(), QStringList({c.target, c.reason}));
            EXPECT_TRUE(o.notRestored.isEmpty());
            EXPECT_EQ(State(), before);
        }
    }
}

// An output made as it is written comes out byte for byte, in pieces smaller than a block of
// the writer's, across blocks, and larger than one; as a file that is staged and as a stream.
TEST_F(FileSetWriterTest, AProducedOutputIsWrittenAsItsPiecesCome) {
    constexpr qsizetype kMiB = qsizetype{1} << 20;
    const struct {
        qsizetype size;
        qsizetype piece;
    } cases[] = {
        {0, 1}, {10, 3}, {kMiB, kMiB}, {kMiB + 1, kMiB}, {3 * kMiB + 5, 1000}, {5 * kMiB, 2 * kMiB},
    };
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes in pieces of " + std::to_string(c.piece));
        const QByteArray bytes = Counted(c.size);
        const QByteArray streamPath = QFile::encodeName(elsewhere.filePath("stream"));
        const int fd = open(streamPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        FileSetWriter set;
        set.AddProducedFile(Path("old.txt"), InPieces(bytes, c.piece), kFailure);
        set.AddProducedFile(Path("added.txt"), InPieces(bytes, c.piece), kFailure);
        set.AddProducedStream(fd, InPieces(bytes, c.piece), kFailure);
        const FileSetWriter::Outcome o = set.Write(Never);
        close(fd);
        EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
        EXPECT_TRUE(Read("old.txt") == bytes);
        EXPECT_TRUE(Read("added.txt") == bytes);
        QFile stream(elsewhere.filePath("stream"));
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        EXPECT_TRUE(stream.readAll() == bytes);
    }
}

// A producer that fails, before its first byte or part way, in a file that is staged or in the
// stream that comes after the renames: the write fails with its error, or its exception goes on,
// and every file is as it was, with no staging left.
TEST_F(FileSetWriterTest, AProducerThatFailsChangesNothing) {
    const TarvexError refused(str::BatchNameHasLineBreak, {QStringLiteral("a\\nb")});
    const struct {
        const char* what;
        qsizetype before;  // bytes made before the failure
        bool stream;
        bool plainException;
    } cases[] = {
        {"at once", 0, false, false},
        {"part way", 3 << 20, false, false},
        {"in the stream after the renames", 100, true, false},
        {"with another exception", 100, false, true},
        {"with another exception in the stream", 100, true, true},
    };
    const QStringList before = State();
    const int stream = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(stream, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileSetWriter::Producer failing = [&c, &refused](const ByteSink& write) {
            InPieces(Counted(c.before), 4096)(write);
            if (c.plainException) {
                throw std::runtime_error("failed");
            }
            throw refused;
        };
        FileSetWriter set;
        set.AddFile(Path("old.txt"), "new", kFailure);
        set.AddRemoval(Path("stale.txt"), kFailure);
        set.AddProducedFile(Path("added.txt"), InPieces("added", 2), kFailure);
        if (c.stream) {
            set.AddProducedStream(stream, failing, kFailure);
        } else {
            set.AddProducedFile(Path("failing.txt"), failing, kFailure);
        }
        if (c.plainException) {
            EXPECT_THROW(set.Write(Never), std::runtime_error);
        } else {
            const FileSetWriter::Outcome o = set.Write(Never);
            EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Failed);
            ASSERT_TRUE(o.error.has_value());
            EXPECT_EQ(o.error->StringNumber(), refused.StringNumber());
            EXPECT_EQ(o.error->Args(), refused.Args());
            EXPECT_TRUE(o.notRestored.isEmpty());
        }
        EXPECT_EQ(State(), before);
    }
    close(stream);
}

// Ctrl+C while an output is being made: the next step sees it, and nothing is put in place.
TEST_F(FileSetWriterTest, AnInterruptWhileAnOutputIsMadeChangesNothing) {
    const QStringList before = State();
    bool interrupted = false;
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddProducedFile(
        Path("made.txt"),
        [&interrupted](const ByteSink& write) {
            write("half");
            interrupted = true;
            write(" and the rest");
        },
        kFailure);
    set.AddProducedFile(Path("added.txt"), InPieces("added", 2), kFailure);
    const FileSetWriter::Outcome o = set.Write([&interrupted] { return interrupted; });
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Cancelled);
    EXPECT_EQ(State(), before);
}

// /dev/full takes the report after the files are renamed; its failure puts them all back.
TEST_F(FileSetWriterTest, AFailureAfterTheRenamesPutsTheOldFilesBack) {
    const QStringList before = State();
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile(Path("added.txt"), "added", kFailure);
    set.AddRemoval(Path("stale.txt"), kFailure);
    set.AddFile("/dev/full", "the report", {str::ReportWriteFailed, "/dev/full"});
    const FileSetWriter::Outcome o = set.Write(Never);
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Failed);
    ASSERT_TRUE(o.error.has_value());
    EXPECT_EQ(o.error->Args(), QStringList({"/dev/full", "No space left on device"}));
    EXPECT_TRUE(o.notRestored.isEmpty());
    EXPECT_EQ(State(), before);
}

TEST_F(FileSetWriterTest, AFileThatCannotBePutBackIsNamed) {
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile("/dev/full", "the report", {str::ReportWriteFailed, "/dev/full"});
    // Once the new file is in place, its kept old copy disappears from the staging directory.
    const auto interrupted = [&] {
        if (Read("old.txt") == "new") {
            for (const QString& staging :
                 QDir(dir_.path()).entryList({".tarvex-*"}, QDir::Dirs | QDir::Hidden)) {
                QDir(Path(staging)).removeRecursively();
            }
        }
        return false;
    };
    const FileSetWriter::Outcome o = set.Write(interrupted);
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Failed);
    EXPECT_EQ(o.notRestored, QStringList({Path("old.txt")}));
    EXPECT_EQ(State(), QStringList({"old.txt=new", "other.txt=other", "stale.txt=stale"}));
}

TEST_F(FileSetWriterTest, AnInterruptBeforeTheRenamesChangesNothingAndOneAfterThemComesTooLate) {
    const QStringList before = State();
    {
        SCOPED_TRACE("before");
        FileSetWriter set;
        set.AddFile(Path("old.txt"), "new", kFailure);
        set.AddRemoval(Path("stale.txt"), kFailure);
        const FileSetWriter::Outcome o = set.Write([] { return true; });
        EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Cancelled);
        EXPECT_EQ(State(), before);
    }
    {
        SCOPED_TRACE("after");
        FileSetWriter set;
        set.AddFile(Path("old.txt"), "new", kFailure);
        set.AddFile(Path("second.txt"), "2", kFailure);
        const FileSetWriter::Outcome o = set.Write([&] { return Read("old.txt") == "new"; });
        EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
        EXPECT_TRUE(o.lateInterrupt);
        EXPECT_EQ(State(), QStringList({"old.txt=new", "other.txt=other", "second.txt=2",
                                        "stale.txt=stale"}));
    }
}

// A device, a FIFO or a terminal has nothing that a rename could replace: it is written into, and
// so is one that a link of this user's leads to.
TEST_F(FileSetWriterTest, TargetsThatAreNoRegularFilesAreWrittenInPlace) {
    ASSERT_TRUE(test::MakeFifo(Path("fifo")));
    ASSERT_TRUE(QFile::link(Path("fifo"), Path("link.fifo")));
    const bool device =
        mknod(QFile::encodeName(Path("null")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // The read end stays open for the whole write: the writer opens the FIFO twice, and a reader
    // that closed at the end of the first text would leave the second open waiting for ever.
    const int readEnd = open(QFile::encodeName(Path("fifo")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    QByteArray fromFifo;
    std::atomic<bool> written{false};
    std::thread reader([&] {
        char buffer[256];
        for (;;) {
            const bool last = written;
            const ssize_t n = read(readEnd, buffer, sizeof buffer);
            if (n > 0) {
                fromFifo.append(buffer, n);
            } else if (last) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    });
    FileSetWriter set;
    set.AddFile(Path("link.fifo"), "through the link, ", kFailure);
    set.AddFile(Path("fifo"), "through the FIFO", kFailure);
    if (device) {
        set.AddFile(Path("null"), "nowhere", kFailure);
    }
    const FileSetWriter::Outcome o = set.Write(Never);
    written = true;
    reader.join();
    close(readEnd);
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
    EXPECT_EQ(fromFifo, "through the link, through the FIFO");
    EXPECT_TRUE(QFileInfo(Path("link.fifo")).isSymLink());
    struct stat st {};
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
    const int fd = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
}

std::atomic<bool> signalled{false};

extern "C" void OnTestSignal(int) {
    signalled = true;
}

// Nobody opens the FIFO for reading: a signal ends the wait, and every file is put back.
TEST_F(FileSetWriterTest, ASignalWhileAFifoWaitsForAReaderPutsEverythingBack) {
    ASSERT_TRUE(test::MakeFifo(Path("fifo")));
    const QStringList before = State();
    struct sigaction action = {};
    struct sigaction old = {};
    action.sa_handler = OnTestSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
    signalled = false;
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile(Path("fifo"), "never read", kFailure);
    FileSetWriter::Outcome o;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        o = set.Write([] { return signalled.load(); });
        done = true;
    });
    // Once the new file is in place, the writer waits for the FIFO: signal it until it ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (Read("old.txt") == "new") {
            pthread_kill(writer.native_handle(), SIGUSR1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool ended = done;
    ReadUntilDone(Path("fifo"), done);
    writer.join();
    sigaction(SIGUSR1, &old, nullptr);
    ASSERT_TRUE(ended) << "the signal did not end the wait";
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Cancelled);
    EXPECT_EQ(State(), before);
}

// The interrupt came before the FIFO was opened, so no signal can end a wait in it: it must be
// seen all the same, and everything put back.
TEST_F(FileSetWriterTest, AnInterruptBeforeAFifoIsOpenedIsSeenWithoutASignal) {
    ASSERT_TRUE(test::MakeFifo(Path("fifo")));
    const QStringList before = State();
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    set.AddFile(Path("fifo"), "never read", kFailure);
    FileSetWriter::Outcome o;
    std::atomic<bool> done{false};
    std::thread writer([&] {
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
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Cancelled);
    EXPECT_EQ(State(), before);
}

void SetAge(const QString& path, int days) {
    const time_t then = std::time(nullptr) - days * 24 * 60 * 60;
    const utimbuf times{then, then};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

// A staging folder is known by its marker, never by its name or its age: a folder called
// .tarvex-backup or .tarvex-abc123 that this program did not make stays, whatever it holds; an
// empty one of this user's, left by a run that ended as it made it, loses nothing when removed.
TEST_F(FileSetWriterTest, OnlyMarkedStagingFoldersAreRemoved) {
    for (const char* name : {".tarvex-abc123", ".tarvex-backup", ".tarvex-Fresh1", ".tarvex-dead12",
                             ".tarvex-empty1"}) {
        ASSERT_TRUE(QDir(dir_.path()).mkdir(name));
        ASSERT_EQ(chmod(QFile::encodeName(Path(name)).constData(), 0700), 0);
        SetAge(Path(name), 30);
    }
    Put(".tarvex-abc123/new-0", "mine");
    Put(".tarvex-backup/photo.jpg", "mine");
    Put(".tarvex-Fresh1/.tarvex-staging", "not the marker");
    Put(".tarvex-dead12/.tarvex-staging", "tarvex staging folder\nset 12ab\n");
    Put(".tarvex-dead12/new-0", "half");
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "new", kFailure);
    ASSERT_EQ(set.Write(Never).state, FileSetWriter::Outcome::State::Written);
    EXPECT_EQ(State(), QStringList({".tarvex-Fresh1/", ".tarvex-abc123/", ".tarvex-backup/",
                                    "old.txt=new", "other.txt=other", "stale.txt=stale"}));
    EXPECT_EQ(Read(".tarvex-abc123/new-0"), "mine");
    EXPECT_EQ(Read(".tarvex-backup/photo.jpg"), "mine");
}

TEST_F(FileSetWriterTest, AMissingDirectoryIsMadeAndRemovedAgainWhenNothingIsWritten) {
    const QString lists = Path("lists");
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failing" : "written");
        FileSetWriter set;
        set.AddDirectory(lists, kFailure);
        set.AddFile(lists + "/01-A.txt", "a", kFailure);
        if (fail) {
            set.AddFile(Path("no/such.txt"), "x", kFailure);
        }
        const FileSetWriter::Outcome o = set.Write(Never);
        EXPECT_EQ(o.state, fail ? FileSetWriter::Outcome::State::Failed
                                : FileSetWriter::Outcome::State::Written);
        EXPECT_EQ(QFileInfo(lists).isDir(), !fail);
        if (!fail) {
            EXPECT_EQ(QDir(lists).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList({"01-A.txt"}));
        }
    }
}

TEST_F(FileSetWriterTest, ARemovalLeavesAnythingButARegularFileAlone) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("01-dir.txt"));
    ASSERT_TRUE(QFile::link(Path("other.txt"), Path("02-link.txt")));
    FileSetWriter set;
    set.AddRemoval(Path("01-dir.txt"), kFailure);
    set.AddRemoval(Path("02-link.txt"), kFailure);
    ASSERT_EQ(set.Write(Never).state, FileSetWriter::Outcome::State::Written);
    EXPECT_TRUE(QFileInfo(Path("01-dir.txt")).isDir());
    EXPECT_TRUE(QFileInfo(Path("02-link.txt")).isSymLink());
}

// What is in an output's place is replaced as an entry, never written through, unless it is a
// device or FIFO of this user's (or a link of this user's to one): a link planted by anybody
// else, or to a regular file, is replaced as a link is, and what it led to stays as it was.
TEST_F(FileSetWriterTest, ALinkInAnOutputsPlaceIsReplacedAndNeverWrittenThrough) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "entries of another user can only be made as root";
    }
    const uid_t other = 65534;
    ASSERT_TRUE(test::MakeFifo(Path("their.fifo")));
    ASSERT_EQ(lchown(QFile::encodeName(Path("their.fifo")).constData(), other, other), 0);
    ASSERT_TRUE(test::MakeFifo(Path("my.fifo")));
    const struct {
        const char* what;
        const char* target;  // what the link leads to, or nullptr for the FIFO itself
        bool othersLink;
    } cases[] = {
        {"a link to a regular file", "old.txt", false},
        {"a link to a regular file of root's, planted by another user", "old.txt", true},
        {"a link that leads nowhere", "nothing-here", false},
        {"a link to another user's FIFO", "their.fifo", false},
        {"another user's link to a FIFO of mine", "my.fifo", true},
        {"another user's FIFO itself", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = c.target == nullptr ? Path("their.fifo") : Path("out.txt");
        if (c.target != nullptr) {
            QFile::remove(out);
            ASSERT_TRUE(QFile::link(Path(c.target), out));
            if (c.othersLink) {
                ASSERT_EQ(lchown(QFile::encodeName(out).constData(), other, other), 0);
            }
        }
        FileSetWriter set;
        set.AddFile(out, "new", kFailure);
        const FileSetWriter::Outcome o = set.Write(Never);
        ASSERT_EQ(o.state, FileSetWriter::Outcome::State::Written);
        EXPECT_FALSE(QFileInfo(out).isSymLink());
        EXPECT_EQ(Read(QFileInfo(out).fileName()), "new");
        EXPECT_EQ(Read("old.txt"), "old");
        EXPECT_FALSE(QFileInfo::exists(Path("nothing-here")));
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(Path("my.fifo")).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// A directory that must be private may not belong to another user, nor be writable by others
// (a group of this user's own counts as private).
TEST_F(FileSetWriterTest, APrivateDirectoryOfAnotherUserOrWritableByOthersIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "directories of another user can only be made as root";
    }
    const group* shared = getgrnam("adm");
    const struct {
        const char* what;
        mode_t mode;
        uid_t owner;
        gid_t group;
        bool refused;
    } cases[] = {
        {"mine, writable by me alone", 0755, 0, 0, false},
        {"mine, writable by my own group", 0775, 0, 0, false},
        {"another user's", 0755, 65534, 65534, true},
        {"writable by everybody", 0777, 0, 0, true},
        {"writable by everybody, sticky", 01777, 0, 0, true},
        {"writable by a group of others", 0775, 0, shared != nullptr ? shared->gr_gid : 65534,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString lists = Path("lists");
        QDir(lists).removeRecursively();
        ASSERT_TRUE(QDir(dir_.path()).mkdir("lists"));
        ASSERT_EQ(chown(QFile::encodeName(lists).constData(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(QFile::encodeName(lists).constData(), c.mode), 0);
        EXPECT_EQ(FileSetWriter::IsPrivate(lists), !c.refused);
        FileSetWriter set;
        set.AddDirectory(lists, kFailure, str::FolderNotPrivate);
        set.AddFile(lists + "/01-A.txt", "a", kFailure);
        const FileSetWriter::Outcome o = set.Write(Never);
        if (c.refused) {
            EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Failed);
            ASSERT_TRUE(o.error.has_value());
            EXPECT_EQ(o.error->StringNumber(), str::FolderNotPrivate);
            EXPECT_EQ(o.error->Args(), QStringList({lists}));
        } else {
            EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
        }
        EXPECT_EQ(QFileInfo::exists(lists + "/01-A.txt"), !c.refused);
    }
}

// As F2 keeps them: the old contents of a replaced regular file become its ".bak", in the same
// all-or-none step; without an old file, or without keepBackup, the ".bak" stays as it was.
TEST_F(FileSetWriterTest, AReplacedFileCanKeepItsOldContentsAsBak) {
    ASSERT_EQ(chmod(QFile::encodeName(Path("old.txt")).constData(), 0640), 0);
    Put("added.txt.bak", "older");
    Put("other.txt.bak", "older");
    {
        FileSetWriter set;
        set.AddFile(Path("old.txt"), "new", kFailure, true);
        set.AddFile(Path("added.txt"), "added", kFailure, true);
        set.AddFile(Path("other.txt"), "other, new", kFailure, false);
        ASSERT_EQ(set.Write(Never).state, FileSetWriter::Outcome::State::Written);
    }
    EXPECT_EQ(State(), QStringList({"added.txt=added", "added.txt.bak=older", "old.txt=new",
                                    "old.txt.bak=old", "other.txt=other, new",
                                    "other.txt.bak=older", "stale.txt=stale"}));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(Path("old.txt.bak")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A failure later in the set leaves the files and their backups as they were.
    const QStringList before = State();
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "newer", kFailure, true);
    set.AddFile("/dev/full", "the report", {str::ReportWriteFailed, "/dev/full"});
    EXPECT_EQ(set.Write(Never).state, FileSetWriter::Outcome::State::Failed);
    EXPECT_EQ(State(), before);
}

// kill -9 between the renames leaves old and new side by side; the next write into the
// directory (or Recover) takes every rename back from the journal first, so that all the old
// entries are there again and the staging is gone.
TEST_F(FileSetWriterTest, AWriteKilledBetweenItsRenamesIsTakenBackByTheNextOne) {
    Put("last.txt", "last");
    const QStringList before = State();
    for (int stop = 1; stop <= 5; ++stop) {
        SCOPED_TRACE(stop);
        {
            StoppedWriter writer(stop, [this] { return WriteFive(); });
            ASSERT_TRUE(writer.Stopped());
            writer.Kill();
        }
        const QStringList killed = State();
        EXPECT_NE(killed, before);  // at least the staging folder is there
        EXPECT_EQ(killed.contains("old.txt=new"), stop > 1);
        const FileSetWriter::Outcome o = FileSetWriter::Recover(dir_.path(), 0, kFailure);
        EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
        EXPECT_EQ(o.recovered, stop > 1 ? QStringList({dir_.path()}) : QStringList());
        EXPECT_EQ(State(), before);
    }
    // A write puts things right first, then writes its own set.
    {
        StoppedWriter writer(4, [this] { return WriteFive(); });
        ASSERT_TRUE(writer.Stopped());
        writer.Kill();
    }
    FileSetWriter set;
    set.AddFile(Path("old.txt"), "third", kFailure);
    const FileSetWriter::Outcome o = set.Write(Never);
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
    EXPECT_EQ(o.recovered, QStringList({dir_.path()}));
    EXPECT_EQ(State(), QStringList({"last.txt=last", "old.txt=third", "other.txt=other",
                                    "stale.txt=stale"}));
}

// One file alone is all or none by its one rename and keeps no journal: killed before it, the old
// file stays, and the staging folder it leaves is removed by the next write (or Recover), which
// has nothing to put back.
TEST_F(FileSetWriterTest, OneFileKilledBeforeItsRenameLeavesTheOldOneAndNoJournal) {
    const QStringList before = State();
    {
        StoppedWriter writer(1, [this] {
            FileSetWriter set;
            set.AddFile(Path("old.txt"), "new", kFailure);
            return set.Write(Never).state == FileSetWriter::Outcome::State::Written;
        });
        ASSERT_TRUE(writer.Stopped());
        const QStringList staging =
            QDir(dir_.path())
                .entryList({FileSetWriter::StagingPrefix() + u'*'},
                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_EQ(staging.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(Path(staging.front() + "/journal")));
        writer.Kill();
    }
    EXPECT_EQ(Read("old.txt"), "old");
    const FileSetWriter::Outcome o = FileSetWriter::Recover(dir_.path(), 0, kFailure);
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
    EXPECT_TRUE(o.recovered.isEmpty());
    EXPECT_EQ(State(), before);
}

// A set over two directories keeps its journal in the first; a write into the second finds the
// journal from there and takes back the renames in both.
TEST_F(FileSetWriterTest, ASetOverTwoDirectoriesIsTakenBackInBoth) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("second"));
    Put("second/list.txt", "old list");
    const QStringList before = State();
    const QByteArray secondBefore = Read("second/list.txt");
    {
        StoppedWriter writer(3, [this] {
            FileSetWriter set;
            set.AddFile(Path("old.txt"), "new", kFailure);
            set.AddFile(Path("second/list.txt"), "new list", kFailure);
            set.AddFile(Path("other.txt"), "other, new", kFailure);
            return set.Write(Never).state == FileSetWriter::Outcome::State::Written;
        });
        ASSERT_TRUE(writer.Stopped());
        writer.Kill();
    }
    EXPECT_EQ(Read("second/list.txt"), "new list");
    FileSetWriter set;
    set.AddFile(Path("second/added.txt"), "added", kFailure);
    const FileSetWriter::Outcome o = set.Write(Never);
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Written);
    EXPECT_EQ(Read("second/list.txt"), secondBefore);
    EXPECT_EQ(Read("second/added.txt"), "added");
    EXPECT_EQ(State(), before);
    EXPECT_EQ(
        QDir(Path("second")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"added.txt", "list.txt"}));
}

// One writer at a time: a second one that finds the directory locked waits as long as it was told
// to, then gives up and changes nothing; the first one then finishes its own set whole.
TEST_F(FileSetWriterTest, ASecondWriterOfTheSameDirectoryWaitsThenGivesUp) {
    StoppedWriter first(2, [this] { return WriteFive(); });
    ASSERT_TRUE(first.Stopped());
    const QStringList during = State();
    FileSetWriter second;
    second.SetLockWait(0);
    second.AddFile(Path("old.txt"), "second", kFailure);
    second.AddFile(Path("elsewhere.txt"), "second", kFailure);
    const FileSetWriter::Outcome o = second.Write(Never);
    EXPECT_EQ(o.state, FileSetWriter::Outcome::State::Failed);
    ASSERT_TRUE(o.error.has_value());
    EXPECT_EQ(o.error->StringNumber(), str::OutputsLocked);
    EXPECT_EQ(o.error->Args(), QStringList({dir_.path(), "0"}));
    EXPECT_EQ(State(), during);
    EXPECT_EQ(first.Continue(), 0);
    EXPECT_EQ(State(), QStringList({"added.txt=added", "last.txt=last, new", "old.txt=new",
                                    "other.txt=other, new"}));
}

}  // namespace
}  // namespace tarvex
