#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

#include "base/TarvexError.h"

namespace tarvex {

// The file side of the two record files: a file is a sequence of records of kRecordSize bytes,
// read whole and written whole. Writing never destroys the previous file: the new one replaces it
// only once every byte of it has reached the disk.
class RecordFileIO {
public:
    static constexpr qsizetype kRecordSize = 128;

    // The bytes of the file at path; a missing file is created empty. Throws TarvexError
    // (str::LoadOpenFailed) when the file can neither be read nor created.
    static QByteArray ReadOrCreate(const QString& path);

    // Replaces the file at path by bytes. Throws TarvexError (str::SaveFailed) and leaves the old
    // file as it was when anything fails.
    static void Write(const QString& path, const QByteArray& bytes);

    // Record recordNumber (counting from 1) of a file's bytes, or nothing past the end of the
    // file. Throws TarvexError (str::LoadTruncated) for a record cut short by the end of the file.
    static std::optional<QByteArrayView> RecordAt(const QByteArray& bytes, const QString& path,
                                                  qsizetype recordNumber);

    // An error about one record: the file and the record number are its first two arguments.
    static TarvexError RecordError(int stringNumber, const QString& path, qsizetype recordNumber,
                                   const QStringList& more = {});
};

}  // namespace tarvex
