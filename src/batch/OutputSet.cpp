/*
 * Queues a folder and its marker with the writer, and leaves the decision about the entries
 * already there to a preparation step that runs under the lock. That step reads the old marker,
 * refuses foreign entries that stand in the way, and queues the removal of stale ones. Foreign and
 * NotPrivate are early checks that change nothing; they let a run stop before its work, and
 * PrepareFolder looks at the entries again.
 */
#include "batch/OutputSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "base/StringNumbers.h"

namespace tarvex {

namespace {

struct Marker {
    bool present = false;
    bool namesEntries = false;  // written by this version: the entries follow the heading
    QSet<QString> names;
};

Marker ReadMarker(const OutputSet::Folder& folder) {
    Marker marker;
    const QString path = QDir(folder.path).filePath(folder.markerName);
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so isSymLink() is needed for such a
    // marker to count as present.
    if (!info.exists() && !info.isSymLink()) {
        return marker;
    }
    marker.present = true;
    QFile file(path);
    // A marker that is a link, no regular file, over 16 MiB or unreadable is present but names
    // nothing, so WasWritten falls back on earlierEntry for it.
    if (!info.isFile() || info.isSymLink() || info.size() > 16 * 1024 * 1024 ||
        !file.open(QIODevice::ReadOnly)) {
        return marker;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.front() != folder.heading) {
        return marker;
    }
    marker.namesEntries = true;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty()) {
            marker.names.insert(QFile::decodeName(lines[i]));
        }
    }
    return marker;
}

QStringList Entries(const QString& directory) {
    // Hidden and system entries are listed too, so that a dot file or a socket also counts as an
    // entry. Sorting by name settles which foreign entry a message names.
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool IsOurs(const QString& name, const OutputSet::Folder& folder) {
    return name == folder.markerName || name.startsWith(FileSetWriter::StagingPrefix());
}

bool WasWritten(const Marker& marker, const OutputSet::Folder& folder, const QString& name) {
    return marker.namesEntries ? marker.names.contains(name)
                               : marker.present && folder.earlierEntry && folder.earlierEntry(name);
}

// Under the lock: what the last run wrote and this one does not is taken away; an entry of a
// name this run writes that no run wrote is refused.
std::optional<TarvexError> PrepareFolder(FileSetWriter& writer, const OutputSet::Folder& folder,
                                         const QStringList& written) {
    const Marker marker = ReadMarker(folder);
    const QSet<QString> writes(written.begin(), written.end());
    for (const QString& name : Entries(folder.path)) {
        if (IsOurs(name, folder)) {
            continue;
        }
        const bool ours = WasWritten(marker, folder, name);
        // If the marker names a and b and this run writes b and c, a is removed, b is replaced, an
        // unnamed d stays, and an unnamed c already there is refused. Without a marker d is
        // refused as well. Force lifts the refusals, but d still stays, since removal needs an
        // entry that a run wrote.
        if (!ours && !folder.force && (writes.contains(name) || !marker.present)) {
            return TarvexError(folder.foreignMessage, {folder.path, name});
        }
        if (ours && !writes.contains(name)) {
            const QString path = QDir(folder.path).filePath(name);
            if (folder.trees) {
                writer.AddTreeRemoval(path, folder.failure);
            } else {
                writer.AddRemoval(path, folder.failure);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

void OutputSet::AddFolder(const Folder& folder, const QStringList& written) {
    writer_.AddDirectory(folder.path, folder.failure, str::FolderNotPrivate);
    QByteArray marker = folder.heading + '\n';
    for (const QString& name : written) {
        marker += QFile::encodeName(name) + '\n';
    }
    writer_.AddFile(QDir(folder.path).filePath(folder.markerName), marker, folder.failure);
    // The folder and the names are captured by value, so the callback does not depend on the
    // caller's objects when it runs later.
    writer_.AddPreparation([folder, written](FileSetWriter& writer) {
        return PrepareFolder(writer, folder, written);
    });
}

std::optional<TarvexError> OutputSet::NotPrivate(const Folder& folder) {
    const QFileInfo info(folder.path);
    if (info.isDir() && !FileSetWriter::IsPrivate(folder.path)) {
        return TarvexError(str::FolderNotPrivate, {folder.path});
    }
    return std::nullopt;
}

std::optional<TarvexError> OutputSet::Foreign(const Folder& folder) {
    if (!QFileInfo(folder.path).isDir()) {
        return std::nullopt;
    }
    const Marker marker = ReadMarker(folder);
    // Any marker is enough here; whether it names the entries about to be replaced is left to
    // PrepareFolder.
    if (marker.present || folder.force) {
        return std::nullopt;
    }
    for (const QString& name : Entries(folder.path)) {
        if (!IsOurs(name, folder)) {
            return TarvexError(folder.foreignMessage, {folder.path, name});
        }
    }
    return std::nullopt;
}

}  // namespace tarvex
