#pragma once

#include <dirent.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvex {

// The few calls on the file system that the scan, the batch outputs and the record files share:
// the system's own words for an error, and where a path really leads.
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
};

}  // namespace tarvex
