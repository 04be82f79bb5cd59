#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "base/TarvexError.h"

namespace tarvex {

// The file side of the two record files: a file is a sequence of records of kRecordSize bytes,
// read record by record (RecordSource) and written whole. Writing never destroys the previous
// file: the new one replaces it only once every byte of it has reached the disk.
class RecordFileIO {
public:
    static constexpr qsizetype kRecordSize = 128;

    // Replaces the file at path by bytes. Throws TarvexError (str::SaveFailed) and leaves the old
    // file as it was when anything fails.
    static void Write(const QString& path, const QByteArray& bytes);

    // An error about one record: the file and the record number are its first two arguments.
    static TarvexError RecordError(int stringNumber, const QString& path, qsizetype recordNumber,
                                   const QStringList& more = {});
};

}  // namespace tarvex
