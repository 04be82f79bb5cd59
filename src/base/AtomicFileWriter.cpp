/*
 * Hands a single file to a FileSetWriter, which does the staging and renaming, with a short lock
 * wait and a callback that always answers false.
 */
#include "base/AtomicFileWriter.h"

#include "base/FileSetWriter.h"

namespace tarvex {

std::optional<TarvexError> AtomicFileWriter::Write(const QString& path, const QByteArray& bytes,
                                                   int failureNumber) {
    FileSetWriter writer;
    writer.SetLockWait(FileSetWriter::kShortLockWait);
    writer.WaitForReaders(false);
    writer.AddFile(path, bytes, {failureNumber, path});
    FileSetWriter::Outcome outcome = writer.Write([] { return false; });
    // Every state but Written returns the outcome's error.
    return outcome.state == FileSetWriter::Outcome::State::Written ? std::nullopt
                                                                   : std::move(outcome.error);
}

}  // namespace tarvex
