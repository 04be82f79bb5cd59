#include "batch/WritablePath.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvex {

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QString WritablePath::DirectoryProblem(const QString& directory) {
    const QByteArray path = QFile::encodeName(directory);
    struct stat st {};
    if (stat(path.constData(), &st) != 0) {
        return Reason(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return Reason(ENOTDIR);
    }
    if (access(path.constData(), W_OK | X_OK) != 0) {
        return Reason(errno);
    }
    return {};
}

QString WritablePath::FileProblem(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return Reason(EISDIR);
    }
    return DirectoryProblem(QFileInfo(path).absolutePath());
}

}  // namespace tarvex
