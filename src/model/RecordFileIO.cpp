#include "model/RecordFileIO.h"

#include <QFile>
#include <QSaveFile>

#include "settings/NumberText.h"
#include "settings/StringNumbers.h"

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
    QSaveFile file(path);
    // Unbuffered: a short write (a full disk) shows in the count of written bytes, where the
    // buffered flush of commit() would let it pass.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; written && done < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + done, bytes.size() - done);
        written = count > 0;
        done += count;
    }
    // Without commit() the temporary file is removed and the old file stays.
    if (!written || !file.commit()) {
        throw TarvexError(str::SaveFailed, {path, file.errorString()});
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
