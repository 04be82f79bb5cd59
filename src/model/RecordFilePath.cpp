/*
 * Decides by one slash where a record file lives: "./a.typ" stays as given, "a.typ" goes through
 * ProgramDirectory.
 */
#include "model/RecordFilePath.h"

#include "settings/ProgramDirectory.h"

namespace tarvex {

QString RecordFilePath::Resolve(const QString& FN) {
    return FN.contains(u'/') ? FN : ProgramDirectory::DataFilePath(FN);
}

}  // namespace tarvex
