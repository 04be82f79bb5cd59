#include "base/InputFile.h"

#include "base/SystemFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tarvex {

InputFile::InputFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening: opening some devices has effects of its own.
    if (stat(name.constData(), &st) != 0) {
        status_ = errno == ENOENT ? Status::Missing : Status::Failed;
        reason_ = SystemFiles::Reason(errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        status_ = Status::NotRegular;
        return;
    }
    // O_NONBLOCK, so that a FIFO put there since the look above does not block the open.
    fd_ = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        status_ = Status::Failed;
        reason_ = SystemFiles::Reason(errno);
        return;
    }
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        status_ = S_ISREG(st.st_mode) ? Status::Failed : Status::NotRegular;
        reason_ = SystemFiles::Reason(errno);
        close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<qint64>(st.st_size);
    status_ = Status::Open;
}

InputFile::~InputFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

qint64 InputFile::Read(char* buffer, qint64 size) {
    if (fd_ < 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = read(fd_, buffer + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            reason_ = SystemFiles::Reason(errno);
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

std::optional<QByteArray> InputFile::ReadAll(qint64 maxBytes) {
    // One byte more than allowed tells a file that grew past the limit since it was opened.
    QByteArray bytes(std::min(size_, maxBytes) + 1, Qt::Uninitialized);
    qint64 done = 0;
    while (true) {
        const qint64 n = Read(bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            return std::nullopt;
        }
        done += n;
        if (done < bytes.size()) {
            break;
        }
        if (bytes.size() > maxBytes) {
            return std::nullopt;
        }
        bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    bytes.truncate(done);
    return bytes;
}

}  // namespace tarvex
