#pragma once

#include <QString>

namespace tarvex {

// The directory of the running program, where the settings file, the default record files and the
// default report live. Tests point it elsewhere with SetOverride.
class ProgramDirectory {
public:
    // Absolute path without a trailing "/" (except for the file-system root).
    static QString Path();
    // The file of that name in the program's directory.
    static QString FilePath(const QString& fileName);
    // An empty text restores the real directory.
    static void SetOverride(const QString& directory);
};

}  // namespace tarvex
