/*
 * Wraps a few system calls in Qt types, with failures returned as values rather than thrown.
 */
#include "base/SystemFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tarvex {

QString SystemFiles::Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

std::optional<QByteArray> SystemFiles::RealPath(const QByteArray& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.constData(), nullptr),
                                                     &std::free);
    if (!real) {
        return std::nullopt;
    }
    return QByteArray(real.get());
}

// Bytes read before an error stay in bytes. A stop also returns 0, so the caller must check for it
// separately.
int SystemFiles::ReadAll(int fd, QByteArray& bytes, bool (*stopped)()) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR) {
            return errno;
        } else if (stopped != nullptr && stopped()) {
            return 0;
        }
    }
}

}  // namespace tarvex
