#include "base/AtomicFileWriter.h"

#include <QSaveFile>

namespace tarvex {

std::optional<QString> AtomicFileWriter::Write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that a short write shows in the count of written bytes.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; written && done < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + done, bytes.size() - done);
        written = count > 0;
        done += count;
    }
    // Without commit() the temporary file is removed and the old file stays.
    if (!written || !file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

}  // namespace tarvex
