#include "base/AtomicFileWriter.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/SystemFiles.h"

namespace tarvex {

namespace {

// A device, a FIFO or a terminal is written into: renaming a new file over it would replace
// /dev/null for everyone, or a FIFO that someone reads. A FIFO that nobody reads is an error
// rather than a wait that would hang the window.
std::optional<QString> WriteInPlace(const QByteArray& path, const QByteArray& bytes) {
    const int fd = open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return SystemFiles::Reason(errno);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n =
            write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n >= 0) {
            done += n;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    if (close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    return error == 0 ? std::nullopt : std::optional<QString>(SystemFiles::Reason(error));
}

}  // namespace

bool AtomicFileWriter::IsSpecialFile(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

std::optional<QString> AtomicFileWriter::Write(const QString& path, const QByteArray& bytes) {
    if (IsSpecialFile(path)) {
        return WriteInPlace(QFile::encodeName(path), bytes);
    }
    QSaveFile file(path);
    // Unbuffered, so that a short write shows in the count of written bytes.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; written && done < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + done, bytes.size() - done);
        written = count > 0;
        done += count;
    }
    // Without commit() the temporary file is removed and the old file stays.
    if (!written || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

}  // namespace tarvex
