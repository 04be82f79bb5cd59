#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/TarvexError.h"

namespace tarvex {

// One entry found by a catalogue scan, in the order the tree receives it.
struct ScanEntry {
    QString name;  // full path; a directory's ends with "/"
    bool isGroup = false;
    int64_t size = 0;  // a file's length in bytes; 0 for a directory
    QString parent;    // name of the directory it was found in; empty for the start directory
};

// What a scan found, in the order the tree receives it, and what it had to leave out.
struct ScanOutcome {
    std::vector<ScanEntry> entries;
    int leftOut = 0;              // entries that could not be read or collide with another's key
    QStringList leftOutExamples;  // the first few of them
    bool cancelled = false;

    // The message that reports the left-out entries: their number and the first few names.
    TarvexError LeftOutMessage() const;
};

// Lists a directory tree level by level for the catalogue scan: first the start directory, then
// all files of a level's directories, directory by directory, before the sub-directories of that
// level; entries of one directory in byte order of their names, so the same directory always
// gives the same tree. Files are regular files and links to them (their length is the target's),
// hidden ones included; sub-directories are real, non-hidden directories (links to directories
// are not followed). Special files and broken links are passed over. An entry that cannot be
// read (a directory that cannot be listed among them), whose name the system's encoding cannot
// carry, or whose name differs only in letter case from one found before is left out and
// counted; what was found before it stays.
class CatalogueScanner {
public:
    // Called every few hundred directory entries read, with the number of files and directories
    // found so far; false stops the scan.
    using Progress = std::function<bool(int found)>;

    // The start directory with a trailing "/".
    static QString Normalized(const QString& startDir);
    // Links to a directory count: the start directory may be one.
    static bool IsDirectory(const QString& startDir);

    // takenNames: names already in the tree (the root's), which no entry may collide with. A
    // cancelled scan returns no entries.
    static ScanOutcome Scan(const QString& startDir, const QStringList& takenNames,
                            const Progress& progress = {});

    static constexpr int kLeftOutExamples = 5;
    // Directory entries read between two calls of the progress callback.
    static constexpr int kEntriesPerProgress = 256;
};

}  // namespace tarvex
