#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "base/FileSetWriter.h"
#include "base/TarvexError.h"

namespace tarvex {

// The outputs of one run of tarvex-batch, written all or none by a FileSetWriter, with the rules
// of the folders that the command fills with entries of its own: the list directory and the link
// farm. Such a folder keeps a marker file that names the entries the last run wrote there. A run
// replaces those, removes those that it does not write again, and leaves everything else alone;
// it refuses a folder that holds entries and no marker (one that it did not fill) unless forced,
// and, once the folder is locked, an entry that it would replace and that the marker does not
// name. The folder itself must be private: owned by the user and writable by nobody else, so
// that nobody else can plant a link or a file of a list's name in it.
class OutputSet {
public:
    // A folder whose entries the command writes.
    struct Folder {
        QString path;
        QString markerName;
        QByteArray heading;      // the first line of the marker
        bool trees = false;      // its entries are directory trees rather than files
        bool force = false;      // written into even when it holds entries that no run wrote there
        int foreignMessage = 0;  // TarvexError(number, {path, first foreign name})
        FileSetWriter::Failure failure;
        // For a marker of an earlier version, which names nothing: the entries it stood for.
        std::function<bool(const QString& name)> earlierEntry;
    };

    explicit OutputSet(int lockWait) { writer_.SetLockWait(lockWait); }

    FileSetWriter& Writer() { return writer_; }

    // The folder with the entries of this run (whose files or trees the caller adds), and its
    // marker naming them.
    void AddFolder(const Folder& folder, const QStringList& written);

    // Before any work: the folder exists, holds entries, and none of them came from a run (no
    // marker), and it is not forced. Nothing when it may be written.
    static std::optional<TarvexError> Foreign(const Folder& folder);
    // Before any work: the folder exists and is not private.
    static std::optional<TarvexError> NotPrivate(const Folder& folder);

    FileSetWriter::Outcome Write(const std::function<bool()>& interrupted) {
        return writer_.Write(interrupted);
    }

private:
    FileSetWriter writer_;
};

}  // namespace tarvex
