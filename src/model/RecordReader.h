#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace tarvex {

// Reads the fields of one record of a record file in order. A field that would run past the end
// of the record throws TarvexError (str::LoadLengthsOverrun) naming the file and the record.
class RecordReader {
public:
    // record: the bytes of record number recordNumber (counting from 1) of the file fileName.
    RecordReader(QByteArrayView record, const QString& fileName, qsizetype recordNumber);

    int16_t Int16();
    double Double();
    // A 2-byte byte count and that many bytes in the local 8-bit encoding (UTF-8). Throws
    // TarvexError (str::LoadNameNotUtf8) for bytes that are no valid UTF-8.
    QString Text();

private:
    QByteArrayView Take(qsizetype size);

    QByteArrayView record_;
    const QString& fileName_;
    qsizetype recordNumber_;
    qsizetype used_ = 0;
};

}  // namespace tarvex
