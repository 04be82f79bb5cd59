#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tarvex {

// Writes a set of files into one directory all or nothing: every file goes in full into a hidden
// staging directory inside it first, and only when all of them are there are they renamed into
// place, each rename replacing an old file of that name at once. Other files stay as they are.
class FileSetWriter {
public:
    struct File {
        QString name;  // a plain file name, without "/"
        QByteArray contents;
    };

    // Throws TarvexError (str::BatchListsUnwritable) when the files cannot be written. A failure
    // before the renames leaves the directory as it was; one during them (which takes a failing
    // file system) leaves the files renamed so far, each complete.
    static void Write(const QString& directory, const std::vector<File>& files);
};

}  // namespace tarvex
