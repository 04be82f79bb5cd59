#pragma once

#include <QString>

namespace tarvex {

// Tells, before a long scan or run, whether an output could be written at all, so that a missing
// or read-only directory is reported at once rather than after the work.
class WritablePath {
public:
    // Why no file can be created in directory (the system's reason), or the empty text.
    static QString DirectoryProblem(const QString& directory);
    // Why the file at path can be neither created nor replaced (nor, when it is no regular file,
    // written in place), or the empty text.
    static QString FileProblem(const QString& path);
    // Why the list files cannot be written into directory, which is made when it is missing.
    static QString ListDirectoryProblem(const QString& directory);
};

}  // namespace tarvex
