#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "base/TarvexError.h"

namespace tarvex {

// The single-file case of FileSetWriter: a file replaced by new contents, all or nothing, for the
// report, the settings and the language template. The bytes are written in full beside the file
// (in a staging folder of the writer's) and take its place by one rename only then, so that a
// full disk or a crash never leaves a file cut short; a link in the file's place is replaced,
// never written through. A device, a FIFO or a terminal of this user's or root's is written into,
// since nothing there could be replaced as a whole; a FIFO that nobody reads fails at once rather
// than keep a window waiting.
class AtomicFileWriter {
public:
    // Nothing when the file was written; otherwise TarvexError(failureNumber, {path, the
    // system's reason}), or str::OutputsLocked when another writer held its directory, and the
    // old file, if any, is left as it was.
    static std::optional<TarvexError> Write(const QString& path, const QByteArray& bytes,
                                            int failureNumber);
};

}  // namespace tarvex
