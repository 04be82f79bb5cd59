#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

#include "sources/ScanOutcome.h"
#include "sources/TreeSource.h"

namespace tarvex {

class ExcludePatterns;

struct ScanOptions {
    // A link to a file is sized by its target (copies made with rsync -L, tar -h); links to
    // directories, broken links and links to special files are then left out. Otherwise every
    // link is an entry of its own, sized by its own length, as rsync -a, tar and genisoimage -r
    // store it.
    bool followLinks = false;
    // Names that differ only in letter case are different files: both are kept. Otherwise the
    // second is left out, because the window's tree compares names without regard to case.
    bool exactNames = false;
    // Hidden directories (names starting with ".") are scanned like the others, as rsync and tar
    // take them. Otherwise they are left out, as the window's scan leaves them.
    bool hiddenDirectories = false;
    // A file that this user may not read is left out (as unreadable), since no copy of it could
    // be made; otherwise it is sized like any other.
    bool readableFiles = false;
    // Entries the user asked to leave away, matched by their path below the start directory:
    // such a folder is not entered, and the folder that holds one is incomplete, since a copy of
    // it whole would take it along. They are no left-out entries. Null: none; else it must
    // outlive the scan.
    const ExcludePatterns* excludes = nullptr;
    // Threads beside the caller's that list directories and stat their entries ahead of the
    // scan: the sink still gets every call in the same order, from the caller's thread. 0: the
    // caller's thread does it all.
    int workers = 0;
};

// The source of a tree that lists a directory on disk for the catalogue scan (see TreeSource for
// the order): the start directory, then all files of a level's directories, directory by
// directory, before the sub-directories of that level. Files are regular files and links (see
// ScanOptions), hidden ones included; sub-directories are real directories, hidden ones only
// when the options say so. Everything else below the start directory is left out and named with
// its reason, and the directories above it are incomplete; what was found before it stays.
//
// The walk holds directories by descriptor (openat, fstatat relative to the directory, never the
// whole path again) and reads their entries in large blocks (DirectoryReader); names stay the
// file system's bytes until the sink takes them, and only a directory's own listing is sorted.
// With workers (ScanOptions), the sub-directories of a level are listed in those threads while
// the level's files go to the sink, and a large directory's entries are classified by several.
class CatalogueScanner final : public TreeSource {
public:
    // Called every few hundred directory entries read, with the number of files and directories
    // found so far; false stops the scan.
    using Progress = std::function<bool(int found)>;

    // takenNames: names already in the tree (the root's), which no entry may collide with.
    CatalogueScanner(const QString& startDir, const QStringList& takenNames,
                     const ScanOptions& options = {}, Progress progress = {});

    bool Read(TreeSink& sink) override;

    // The start directory with a trailing "/".
    static QString Normalized(const QString& startDir);
    // Links to a directory count: the start directory may be one.
    static bool IsDirectory(const QString& startDir);

    // The workers (ScanOptions) worth giving a scan on this machine: most of a scan is the
    // system's work per entry, which a few threads share; three keep a sink busy.
    static int Workers();

    // The whole scan as rows (ScanCollector). A cancelled scan returns no entries.
    static ScanOutcome Scan(const QString& startDir, const QStringList& takenNames,
                            const ScanOptions& options = {}, const Progress& progress = {});

    static constexpr int kLeftOutExamples = ScanOutcome::kLeftOutExamples;
    // Directory entries read between two calls of the progress callback.
    static constexpr int kEntriesPerProgress = 256;
    // Entries of a directory read and classified at a time, and how many of them make it worth
    // classifying them in the workers as well (ScanOptions).
    static constexpr int kBlockEntries = 4096;
    static constexpr int kParallelEntries = 1024;
    // Sub-directories a level must hold before the workers list them ahead of the scan.
    static constexpr size_t kAheadDirectories = 4;

private:
    QString startDir_;
    QStringList takenNames_;
    ScanOptions options_;
    Progress progress_;
};

}  // namespace tarvex
