#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvex {

// Replaces a file by new contents, all or nothing: the bytes go into a temporary file next to
// it, which takes the file's place only once every byte has been written. QSaveFile alone is not
// enough: with its write buffer, a write that fails (a full disk) when commit() flushes the
// buffer goes unnoticed, and the cut-short file replaces the old one. A path that leads to a
// device, a FIFO or a terminal is written into instead, since nothing there could be replaced
// as a whole.
class AtomicFileWriter {
public:
    // Whether path leads to something that is neither a regular file nor a directory.
    static bool IsSpecialFile(const QString& path);

    // The reason when the file could not be written, and the old file, if any, is left as it
    // was; nothing when it was written.
    static std::optional<QString> Write(const QString& path, const QByteArray& bytes);
};

}  // namespace tarvex
