#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "sources/CatalogueScanner.h"
#include "sources/ExcludePatterns.h"

namespace tarvex {

// A tree given as a list of files instead of a directory to scan: records "SIZE<TAB>PATH", one
// per line or, NUL-separated, one per NUL byte, as find DIR -type f -printf '%s\t%p\n' (or
// '%s\t%p\0') prints them. A PATH ending in "/" is a folder of its own, which may be empty.
//
// The tree is the one a scan of those paths would build: its top group is the folder that every
// path lies in (the longest such), its folders come from the paths, and the entries come in the
// scan's order: level by level, all files of a level's folders before their sub-folders, the
// entries of a folder in byte order of their names. A list cannot vouch that a folder holds
// nothing else, so only a listed folder with nothing below it counts as complete.
class FileList {
public:
    // The bytes of FILE, or of standard input for "-", read to their end. Nothing when a signal
    // ended the reading. Throws TarvexError (str::BatchListUnreadable).
    static std::optional<QByteArray> Load(const QString& file, const QString& shownName);

    // Throws TarvexError naming the list and the line (the record, when NUL-separated) of the
    // first bad record. Entries that the patterns match are counted, not kept.
    static ScanOutcome Parse(const QByteArray& bytes, bool nullSeparated, const QString& shownName,
                             const ExcludePatterns& excludes = {});
};

}  // namespace tarvex
