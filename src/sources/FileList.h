#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "sources/ExcludePatterns.h"
#include "sources/ScanOutcome.h"
#include "sources/TreeSource.h"

namespace tarvex {

// The source of a tree given as a list of files instead of a directory to scan: records
// "SIZE<TAB>PATH", one per line or, NUL-separated, one per NUL byte, as find DIR -type f -printf
// '%s\t%p\n' (or '%s\t%p\0') prints them. A PATH ending in "/" is a folder of its own, which may
// be empty.
//
// The tree is the one a scan of those paths would build: its top folder is the folder that every
// path lies in (the longest such), its folders come from the paths, and the entries come in the
// scan's order (see TreeSource). A list cannot vouch that a folder holds nothing else, so only a
// listed folder with nothing below it counts as complete.
//
// The whole list is read and checked before the first entry goes to the sink. The paths are kept
// as a tree of names (ListedPaths) that point into the list's bytes, each folder once, so that
// a list takes little more memory than its own text.
class FileList final : public TreeSource {
public:
    // The bytes are best moved in: Read lets go of them before it builds the tree.
    FileList(QByteArray bytes, bool nullSeparated, const QString& shownName,
             const ExcludePatterns& excludes = {});

    // Throws TarvexError naming the list and the line (the record, when NUL-separated) of the
    // first bad record. Entries that the patterns match are counted, not kept. Reads the list
    // once: the bytes are gone afterwards.
    bool Read(TreeSink& sink) override;

    // The bytes of FILE, or of standard input for "-", read to their end. Nothing when a signal
    // ended the reading. Throws TarvexError (str::BatchListUnreadable).
    static std::optional<QByteArray> Load(const QString& file, const QString& shownName);

    // The whole list as rows (ScanCollector).
    static ScanOutcome Parse(const QByteArray& bytes, bool nullSeparated, const QString& shownName,
                             const ExcludePatterns& excludes = {});

private:
    QByteArray bytes_;
    bool nullSeparated_;
    QString shownName_;
    ExcludePatterns excludes_;
};

}  // namespace tarvex
