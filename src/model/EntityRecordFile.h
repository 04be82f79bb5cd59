#pragma once

#include <QByteArray>
#include <QString>

#include "model/RecordSource.h"
#include "model/clsEntities.h"

namespace tarvex {

// The bytes of the entity record file. One 128-byte record per entity, in collection order: the
// name (a 2-byte byte count and its bytes in the local 8-bit encoding, UTF-8), the size as a
// little-endian double, the type and the has-children flag (0 or -1) as 16-bit integers, the
// parent's name as a text ("0" for none), then zero bytes. A record with an empty name ends the
// list.
class EntityRecordFile {
public:
    // Most bytes that the name and the parent's name may take together.
    static constexpr qsizetype kMaxNamesBytes = 112;

    // The whole file for a collection. Throws TarvexError, before anything is written, for the
    // first entity that a record cannot hold.
    static QByteArray Encode(const clsEntities& ents);

    // Whether a file's bytes hold no entity besides the root: no bytes, one record, or a second
    // record that ends the list. Bytes that are no record file at all are something.
    static bool HoldsRootAlone(QByteArrayView bytes);

    // The tree that a file's bytes hold, its first record the root named RootName; path names
    // the file in errors. Throws TarvexError for the first record that cannot be read or added.
    static clsEntities Decode(const QByteArray& bytes, const QString& RootName,
                              const QString& path);
    static clsEntities Decode(RecordSource& source, const QString& RootName);

    // The tree that the file at path holds (see RecordSource::Open for a file that is missing or
    // no regular file).
    static clsEntities Load(const QString& path, const QString& RootName,
                            MissingRecordFile missing);
};

}  // namespace tarvex
