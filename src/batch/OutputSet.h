#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "base/TarvexError.h"

namespace tarvex {

// The outputs of one run, written all or none. Every output is first staged in full beside its
// target, in a hidden staging directory (".tarvex-XXXXXX") of the target's directory; every target
// is checked; only then is anything put in place: each staged file is renamed over its target,
// whose old file is kept aside in the staging directory until the end, so that a failure part way
// puts every old file back. Removals of files of an earlier run are renames into the staging
// directory, undone the same way. A target that is no regular file (a device, a FIFO, a terminal)
// or standard output has nothing that could be replaced at once: it is written in place, last,
// once every renamed file is there, and a failure there undoes the renames too.
//
// Staging directories older than a day, left behind by a crash, are removed from the directories
// written to. The reason of every failure is the system's own.
class OutputSet {
public:
    // The message of a failure: TarvexError(number, {label, the system's reason}).
    struct Failure {
        int number = 0;
        QString label;
    };

    // A file to write at target (an absolute path). A target that is a symbolic link is followed:
    // the file it leads to is replaced.
    void AddFile(const QString& target, QByteArray contents, Failure failure);
    // Bytes for an open descriptor (standard output), written in place.
    void AddStream(int fd, QByteArray contents, Failure failure);
    // A directory that the files in it need: made when it is missing, and removed again when
    // nothing is written.
    void AddDirectory(const QString& path, Failure failure);
    // A file of an earlier run to take away, when it is a regular file; anything else there is
    // left alone.
    void AddRemoval(const QString& target, Failure failure);
    // A directory tree put in place whole, replacing a directory of that name: build makes it
    // at the path it is given (which does not exist yet) and returns 0 or the errno.
    void AddTree(const QString& target, std::function<int(const QByteArray& path)> build,
                 Failure failure);
    // A directory tree of an earlier run to take away, when it is a directory.
    void AddTreeRemoval(const QString& target, Failure failure);

    struct Outcome {
        enum class State { Written, Cancelled, Failed };
        State state = State::Written;
        std::optional<TarvexError> error;  // when Failed
        // Files that a failure or a cancel had changed and that could not be put back.
        QStringList notRestored;
        // The interrupt came once the outputs were being put in place, too late to stop them.
        bool lateInterrupt = false;
    };

    // interrupted is asked between the steps: a true answer before the first rename leaves
    // everything as it was (Cancelled); after it, the outputs are finished (lateInterrupt),
    // except for an in-place target whose opening blocks (a FIFO nobody reads), which undoes the
    // renames instead. Blocking system calls end early on a signal when its handler was
    // installed without SA_RESTART.
    Outcome Write(const std::function<bool()>& interrupted);

    // Age after which a staging directory is taken as left behind by a crash.
    static constexpr int kStaleSeconds = 24 * 60 * 60;
    static QString StagingPrefix() { return QStringLiteral(".tarvex-"); }

private:
    enum class Kind { New, Replace, InPlace, Stream, Removal };

    struct Item {
        Kind kind = Kind::New;
        QString target;
        QByteArray contents;
        Failure failure;
        int fd = -1;                 // Stream
        QByteArray placement;        // the path put in place: the target, links resolved
        QByteArray directory;        // where it lies, and so its staging directory
        unsigned mode = 0;           // Replace: the old file's permissions
        QByteArray staged;           // the staged file
        QByteArray keptOld;          // the old file kept aside
        bool oldMovedAside = false;  // keptOld is the old file itself, not a second link
        bool absent = false;         // Removal: there is no regular file to take away
        bool placed = false;         // put in place, and so to be undone on failure
        bool tree = false;           // a directory tree rather than a file
        std::function<int(const QByteArray&)> build;  // makes the staged tree
    };

    struct Directory {
        QString path;
        Failure failure;
        bool created = false;
    };

    class Run;

    Item& Add(Kind kind, const QString& target, QByteArray contents, Failure failure);

    std::vector<Item> items_;
    std::vector<Directory> directories_;
};

}  // namespace tarvex
