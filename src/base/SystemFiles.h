#pragma once

#include <dirent.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvex {

// The few calls on the file system that the scan, the batch outputs and the record files share:
// the system's own words for an error, where a path really leads, and reading a file whole.
class SystemFiles {
public:
    // Closes a directory stream held in a std::unique_ptr.
    struct DirCloser {
        void operator()(DIR* d) const { closedir(d); }
    };

    // The system's text for an errno value, as the user's locale gives it.
    static QString Reason(int error);
    // The canonical path of an existing file, or nothing.
    static std::optional<QByteArray> RealPath(const QByteArray& path);
    // Reads fd to its end onto bytes, reading again after a signal unless stopped (when given)
    // then says so. Returns 0, or the errno of the read that failed.
    static int ReadAll(int fd, QByteArray& bytes, bool (*stopped)() = nullptr);
};

}  // namespace tarvex
