/*
 * Asks the system with stat and access and creates nothing, so the answer holds for the moment of
 * the call. The file and list directory checks both end in DirectoryProblem, which looks at the
 * directory that would receive the new entry.
 */
#include "batch/WritablePath.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/SystemFiles.h"

namespace tarvex {

QString WritablePath::DirectoryProblem(const QString& directory) {
    const QByteArray path = QFile::encodeName(directory);
    struct stat st {};
    if (stat(path.constData(), &st) != 0) {
        return SystemFiles::Reason(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return SystemFiles::Reason(ENOTDIR);
    }
    // Creating an entry needs search permission on the directory as well as write permission.
    if (access(path.constData(), W_OK | X_OK) != 0) {
        return SystemFiles::Reason(errno);
    }
    return {};
}

QString WritablePath::FileProblem(const QString& path) {
    const QByteArray raw = QFile::encodeName(path);
    struct stat st {};
    if (stat(raw.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return SystemFiles::Reason(EISDIR);
        }
        // A device, a FIFO or a terminal is written in place, not replaced.
        if (!S_ISREG(st.st_mode)) {
            return access(raw.constData(), W_OK) == 0 ? QString() : SystemFiles::Reason(errno);
        }
    }
    // A missing or regular file is judged by its directory alone; the mode of an existing regular
    // file is not looked at.
    return DirectoryProblem(QFileInfo(path).absolutePath());
}

QString WritablePath::ListDirectoryProblem(const QString& directory) {
    struct stat st {};
    // Only a missing directory is judged by its parent, so just the last level may be absent.
    // Other stat errors come up again in DirectoryProblem, which reports them.
    if (stat(QFile::encodeName(directory).constData(), &st) != 0 && errno == ENOENT) {
        return DirectoryProblem(QFileInfo(directory).absolutePath());
    }
    return DirectoryProblem(directory);
}

}  // namespace tarvex
