#pragma once

#include <QByteArray>
#include <QString>

#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

// The long form of the two lists: a JSON document per list, without the limits of the 128-byte
// records (any length of names, any number of entries), for the recovery pair of lists that the
// record files cannot hold. The containers file is {"tarvex": "containers", "version": 1,
// "containers": [{"name", "capacity"}, ...]}; the entities file is {"tarvex": "entities",
// "version": 1, "entities": [{"name", "type", "size", "hasChildren", "parent"}, ...]} in
// collection order, the root first and without a parent. A size that is no finite number (a
// group whose sum overflowed) is written as null; loading recomputes group sizes anyway.
class ListsJsonFile {
public:
    static QByteArray Encode(const clsContainers& list);
    static QByteArray Encode(const clsEntities& ents);

    // The lists that a document holds; path names the file in errors. Throw TarvexError for a
    // document that is no such list and for the first entry that is not valid. The first entity
    // is the root, named RootName; parents are found by name as in the record file.
    static clsContainers DecodeContainers(const QByteArray& bytes, const QString& path);
    static clsEntities DecodeEntities(const QByteArray& bytes, const QString& RootName,
                                      const QString& path);

    // The same from a regular file; a missing or unreadable file throws str::LoadOpenFailed,
    // one of another kind str::LoadNotRegular.
    static clsContainers LoadContainers(const QString& path);
    static clsEntities LoadEntities(const QString& path, const QString& RootName);
};

}  // namespace tarvex
