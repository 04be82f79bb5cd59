#include "model/RecordFileIO.h"

#include <QFile>

#include "base/AtomicFileWriter.h"
#include "base/StringNumbers.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

QByteArray CreateEmpty(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw TarvexError(str::LoadOpenFailed, {path, file.errorString()});
    }
    return {};
}

}  // namespace

QByteArray RecordFileIO::ReadOrCreate(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return CreateEmpty(path);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw TarvexError(str::LoadOpenFailed, {path, file.errorString()});
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw TarvexError(str::LoadOpenFailed, {path, file.errorString()});
    }
    return bytes;
}

void RecordFileIO::Write(const QString& path, const QByteArray& bytes) {
    if (const std::optional<QString> reason = AtomicFileWriter::Write(path, bytes)) {
        throw TarvexError(str::SaveFailed, {path, *reason});
    }
}

std::optional<QByteArrayView> RecordFileIO::RecordAt(const QByteArray& bytes, const QString& path,
                                                     qsizetype recordNumber) {
    const qsizetype start = kRecordSize * (recordNumber - 1);
    if (start >= bytes.size()) {
        return std::nullopt;
    }
    if (bytes.size() - start < kRecordSize) {
        throw RecordError(str::LoadTruncated, path, recordNumber);
    }
    return QByteArrayView(bytes).sliced(start, kRecordSize);
}

TarvexError RecordFileIO::RecordError(int stringNumber, const QString& path, qsizetype recordNumber,
                                      const QStringList& more) {
    return TarvexError(
        stringNumber,
        QStringList{path, NumberText::Format(static_cast<double>(recordNumber))} + more);
}

}  // namespace tarvex
