#pragma once

#include <QByteArray>
#include <QString>

#include "model/RecordSource.h"
#include "model/clsContainers.h"

namespace tarvex {

// The bytes of the container record file. One 128-byte record per container, in list order:
// the capacity as a little-endian double, then the name as a 2-byte byte count and its bytes in
// the local 8-bit encoding (UTF-8), then zero bytes. A record with an empty name ends the list.
class ContainerRecordFile {
public:
    static constexpr qsizetype kMaxNameBytes = 118;

    // The whole file for a list. Throws TarvexError, before anything is written, for the first
    // container that a record cannot hold.
    static QByteArray Encode(const clsContainers& list);

    // Whether a file's bytes hold no container: no bytes, or a first record that ends the list.
    // Bytes that are no record file at all are something.
    static bool HoldsNone(QByteArrayView bytes);

    // The list that a file's bytes hold; path names the file in errors. Throws TarvexError for the
    // first record that cannot be read.
    static clsContainers Decode(const QByteArray& bytes, const QString& path);
    static clsContainers Decode(RecordSource& source);

    // The list that the file at path holds (see RecordSource::Open for a file that is missing or
    // no regular file).
    static clsContainers Load(const QString& path, MissingRecordFile missing);
};

}  // namespace tarvex
