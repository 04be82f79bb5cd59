#include "model/RecordFileIO.h"

#include "base/AtomicFileWriter.h"
#include "base/StringNumbers.h"
#include "settings/NumberText.h"

namespace tarvex {

void RecordFileIO::Write(const QString& path, const QByteArray& bytes) {
    if (const std::optional<QString> reason = AtomicFileWriter::Write(path, bytes)) {
        throw TarvexError(str::SaveFailed, {path, *reason});
    }
}

TarvexError RecordFileIO::RecordError(int stringNumber, const QString& path, qsizetype recordNumber,
                                      const QStringList& more) {
    return TarvexError(
        stringNumber,
        QStringList{path, NumberText::Format(static_cast<double>(recordNumber))} + more);
}

}  // namespace tarvex
