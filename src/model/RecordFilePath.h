#pragma once

#include <QString>

namespace tarvex {

// Where a record file lives: a name without "/" is the file of that name in the program's
// directory (for an installed copy, its data directory); any other name is used as it stands.
class RecordFilePath {
public:
    static QString Resolve(const QString& FN);
};

}  // namespace tarvex
