/*
 * Puts a set of files in place in two passes: WriteWhole stores them in a temporary directory,
 * then Write renames them one by one. The temporary directory removes itself and what is left in
 * it when Write returns or throws.
 */
#include "batch/FileSetWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Written and on the disk, so that a rename never puts a file in place that a crash could empty.
bool WriteWhole(const QString& path, const QByteArray& contents, QString& reason) {
    QFile file(path);
    // The order matters: flush hands Qt's buffer to the system, and fsync can only store what has
    // arrived there. NewOnly makes a name given twice fail here, before any rename.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                         file.write(contents) == contents.size() && file.flush() &&
                         fsync(file.handle()) == 0;
    if (!written) {
        // A failed fsync is unknown to QFile, so its reason comes from errno.
        reason = file.error() != QFileDevice::NoError ? file.errorString() : SystemReason();
    }
    return written;
}

}  // namespace

void FileSetWriter::Write(const QString& directory, const std::vector<File>& files) {
    // Inside the target directory, since rename cannot cross file systems.
    QTemporaryDir staging(directory + QStringLiteral("/.tarvex-XXXXXX"));
    if (!staging.isValid()) {
        throw TarvexError(str::BatchListsUnwritable, {directory, staging.errorString()});
    }
    for (const File& f : files) {
        QString reason;
        if (!WriteWhole(staging.filePath(f.name), f.contents, reason)) {
            throw TarvexError(str::BatchListsUnwritable, {directory, reason});
        }
    }
    for (const File& f : files) {
        const QByteArray from = QFile::encodeName(staging.filePath(f.name));
        const QByteArray to = QFile::encodeName(directory + u'/' + f.name);
        // QFile::rename would refuse an existing target; this one replaces it.
        if (std::rename(from.constData(), to.constData()) != 0) {
            throw TarvexError(str::BatchListsUnwritable, {directory, SystemReason()});
        }
    }
}

}  // namespace tarvex
