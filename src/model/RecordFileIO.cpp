/*
 * Writes a record file through AtomicFileWriter, turning the error that it returns into an
 * exception, and builds errors that point at one record, with the record's number formatted as
 * text for the message.
 */
#include "model/RecordFileIO.h"

#include "base/AtomicFileWriter.h"
#include "base/StringNumbers.h"
#include "settings/NumberText.h"

namespace tarvex {

void RecordFileIO::Write(const QString& path, const QByteArray& bytes) {
    if (std::optional<TarvexError> error = AtomicFileWriter::Write(path, bytes, str::SaveFailed)) {
        throw std::move(*error);
    }
}

TarvexError RecordFileIO::RecordError(int stringNumber, const QString& path, qsizetype recordNumber,
                                      const QStringList& more) {
    return TarvexError(
        stringNumber,
        QStringList{path, NumberText::Format(static_cast<double>(recordNumber))} + more);
}

}  // namespace tarvex
