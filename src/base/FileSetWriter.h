#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "base/ByteSink.h"
#include "base/TarvexError.h"

namespace tarvex {

// Writes a set of outputs all or none: regular files, each replaced by a rename (optionally
// keeping the old contents as "<name>.bak"), directory trees, each put in place whole, and
// devices, FIFOs or a stream, written into. It is the one way the program writes files: the
// batch command's outputs, the window's record files (F2) and, one file at a time, through
// AtomicFileWriter, the report and the rest. Every directory that receives an entry is locked for
// the whole write, so that two writers never mix their sets; a second one waits a few seconds,
// then gives up with a message. Every new entry is first written in full into a hidden staging
// folder beside its target (marked as this program's, see StagingFolder), and only when every
// one is complete is anything put in place: each by one rename over the entry itself, which never
// follows a link there (a link in an output's place is replaced, as a link would be), the old
// entry kept in the staging folder until the end. A failure part way puts every old entry back.
//
// The renames are journaled (FileSetJournal): a run that ends among them (kill -9) leaves a
// journal, and the next write into any of its directories takes them back first
// (FileSetRecovery), so that old and new are never left mixed; Recover() does that alone.
//
// A device, a FIFO or a terminal, or a link to one, is written into rather than replaced, when
// it belongs to this user or to root (/dev/null, /dev/stderr); one that another user made is
// replaced like a file. A directory can be required to be private: owned by this user (or root)
// and writable by nobody else, so that nobody else can plant entries in it. The reason of every
// failure is the system's own.
class FileSetWriter {
public:
    // The message of a failure: TarvexError(number, {label, the system's reason}).
    struct Failure {
        int number = 0;
        QString label;
    };

    // Makes a tree in the directory open as parentFd under the name name, which does not exist
    // yet, without leaving that directory; returns 0 or the errno.
    using TreeBuilder = std::function<int(int parentFd, const char* name)>;
    // Called once every directory is locked, before anything is planned: it may look at the
    // directories and add removals there, or stop the write with an error.
    using Preparation = std::function<std::optional<TarvexError>(FileSetWriter& set)>;
    // Makes an output's bytes into write, piece by piece, when the write comes to that output, so
    // that a large output is never held whole: the lists and the report of a million files are
    // about 100 MB. It may throw TarvexError, which fails the write with that error as a
    // failure of the system's would; any other exception leaves everything as it was too and
    // goes on to the caller.
    using Producer = std::function<void(const ByteSink& write)>;

    // A file to write at target (an absolute path). With keepBackup, an old regular file there
    // becomes target + ".bak" in the same step (a failure there names the ".bak").
    void AddFile(const QString& target, QByteArray contents, Failure failure,
                 bool keepBackup = false);
    // A file as AddFile writes it without a backup, its bytes made only when it is staged.
    void AddProducedFile(const QString& target, Producer produce, Failure failure);
    // A file that must not be there yet: one that is (of any kind) stops the write (EEXIST).
    void AddNewFile(const QString& target, QByteArray contents, Failure failure);
    // Bytes for an open descriptor (standard output), written in place.
    void AddStream(int fd, QByteArray contents, Failure failure);
    // The same, its bytes made only when they are written.
    void AddProducedStream(int fd, Producer produce, Failure failure);
    // A directory that the entries in it need: made when it is missing (readable by all,
    // writable by its owner alone), and removed again when nothing is written. With a
    // notPrivateMessage, one that another user owns or can write stops the write with
    // TarvexError(notPrivateMessage, {path}).
    void AddDirectory(const QString& path, Failure failure, int notPrivateMessage = 0);
    // A regular file to take away, when there is one; anything else there is left alone.
    void AddRemoval(const QString& target, Failure failure);
    // A directory tree put in place whole, replacing a directory (or a link) of that name.
    void AddTree(const QString& target, TreeBuilder build, Failure failure);
    // A directory tree to take away, when there is one.
    void AddTreeRemoval(const QString& target, Failure failure);
    void AddPreparation(Preparation prepare);
    // How long a write waits for another writer of one of its directories; 0 gives up at once.
    void SetLockWait(int seconds) { lockWait_ = seconds; }
    // Whether a FIFO that is written into waits for a reader (the default, for a reader started
    // after the command). Without the wait, a FIFO that nobody reads fails the write at once
    // (ENXIO), as a window that must not hang wants it.
    void WaitForReaders(bool wait) { waitForReaders_ = wait; }

    struct Outcome {
        enum class State { Written, Cancelled, Failed };
        State state = State::Written;
        std::optional<TarvexError> error;  // when Failed
        // Targets that a failure or a cancel had changed and that could not be put back.
        QStringList notRestored;
        // The staging folder that keeps the old entries of notRestored, for the next run.
        QString keptIn;
        // The interrupt came once the outputs were being put in place, too late to stop them.
        bool lateInterrupt = false;
        // Directories where a set that had been stopped part way was put right first.
        QStringList recovered;
    };

    // interrupted is asked between the steps: a true answer before the first rename leaves
    // everything as it was (Cancelled); after it, the outputs are finished (lateInterrupt),
    // except for an in-place target whose opening blocks (a FIFO nobody reads), which puts the
    // renamed entries back instead. Blocking system calls end early on a signal when its handler
    // was installed without SA_RESTART.
    Outcome Write(const std::function<bool()>& interrupted);

    // Puts right what stopped sets left in directory, as a write into it does first.
    static Outcome Recover(const QString& directory, int waitSeconds, const Failure& failure);

    // Whether a directory is private as AddDirectory requires it.
    static bool IsPrivate(const QString& directory);
    // The contents of the regular file at target that a write would replace, read without
    // following a link; nothing for a missing entry or one of another kind (a link, a device, a
    // FIFO), which a backup never keeps.
    static std::optional<QByteArray> ReplacedContents(const QString& target);

    static QString StagingPrefix();
    static QString BackupName(const QString& target) { return target + QStringLiteral(".bak"); }
    static constexpr int kDefaultLockWait = 10;
    // For a program that waits for its user: long enough for another run's final renames, short
    // enough not to leave a window frozen.
    static constexpr int kShortLockWait = 2;
    // For tests: with this variable set to N, the write stops itself (SIGSTOP) just before its
    // N-th rename, after a line "tarvex: stopped before rename N" on standard error, so that a
    // test can look at, race or kill a write at that point without timing.
    static constexpr const char* kStopVariable = "TARVEX_TEST_STOP_BEFORE_RENAME";

private:
    enum class Kind { New, Replace, InPlace, Stream, Removal };

    struct Item {
        Kind kind = Kind::New;
        QString target;
        QByteArray contents;
        Producer produce;  // makes the contents instead, when set
        Failure failure;
        int fd = -1;  // Stream
        bool tree = false;
        TreeBuilder build;
        bool keepBackup = false;
        bool mustBeNew = false;
        // Set by the plan.
        QByteArray parentPath;
        QByteArray name;
        int parentFd = -1;  // the locked directory
        std::optional<unsigned> mode;
        unsigned long oldInode = 0;
        unsigned long newInode = 0;
        bool absent = false;  // Removal: there is nothing to take away
        int folder = -1;      // its staging folder
        int number = -1;
        bool begun = false;  // its rename was tried, and so is undone on failure
    };

    struct Directory {
        QString path;
        Failure failure;
        int notPrivateMessage = 0;
        bool created = false;
    };

    class Run;

    Item& Add(Kind kind, const QString& target, QByteArray contents, Failure failure);

    std::vector<Item> items_;
    std::vector<Directory> directories_;
    std::vector<Preparation> preparations_;
    int lockWait_ = kDefaultLockWait;
    bool waitForReaders_ = true;
};

}  // namespace tarvex
