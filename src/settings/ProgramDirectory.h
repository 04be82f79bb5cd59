#pragma once

#include <QString>

namespace tarvex {

// The directory of the running program, and where the files that the program keeps "next to
// itself" live. A copy run from its build folder, or from any other directory it may write to,
// keeps them there. An installed copy keeps the settings file and language files under
// $XDG_CONFIG_HOME/tarvex and the record files and the default report under
// $XDG_DATA_HOME/tarvex instead (~/.config/tarvex and ~/.local/share/tarvex when the variables
// are unset): a copy whose directory it cannot write to, and any copy that finds the installed
// share/tarvex beside its directory (bin/), whoever runs it, so that root does not write into
// the prefix's bin/. Tests point it elsewhere with SetOverride.
class ProgramDirectory {
public:
    enum class Access { AsFound, Writable, ReadOnly };

    // Absolute path without a trailing "/" (except for the file-system root).
    static QString Path();
    // Whether the program may write into its directory, looked at once per directory.
    static bool IsWritable();
    // Whether the program's directory has share/tarvex beside it, as an installation has.
    static bool IsInstalled();

    // Where the settings file and plain-named language files live.
    static QString ConfigPath();
    // Where the plain-named record files and the default report live; created when it is not the
    // program's directory and does not exist yet.
    static QString DataPath();

    static QString ConfigFilePath(const QString& fileName);
    static QString DataFilePath(const QString& fileName);

    // An empty text restores the real directory. access says whether the overriding directory
    // counts as writable; AsFound asks the file system.
    static void SetOverride(const QString& directory, Access access = Access::AsFound);
};

}  // namespace tarvex
