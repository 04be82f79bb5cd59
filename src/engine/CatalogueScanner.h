#pragma once

#include <QByteArray>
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
    int64_t size = 0;  // a file's length in bytes (a link's own length, unless links are
                       // followed); 0 for a directory
    QString parent;    // name of the directory it was found in; empty for the start directory
    // For a directory: everything that lies below it on disk is in the tree, so that a copy of the
    // whole directory takes exactly what its size counts.
    bool complete = true;
};

// Why something on disk below the start directory is not in the tree.
enum class LeftOutReason {
    HiddenDirectory,    // a directory whose name starts with "."; not scanned
    SpecialFile,        // a device, FIFO or socket, or, when links are followed, a link to one
    DirectoryLink,      // when links are followed: a link to a directory, which is not followed
    BrokenLink,         // when links are followed: a link whose target is missing or a loop
    Unreadable,         // its kind or length, or a directory's listing, cannot be read
    ListingIncomplete,  // reading the directory failed midway; what was read is in the tree
    NameNotUtf8,        // the name's bytes are no valid UTF-8, so no text names the file
    CaseTwin,  // when names are compared without regard to case: it differs from one already in
               // the tree only in letter case
    TooLarge,  // a length beyond what a size counts exactly (2^53 bytes)
    TrailingBackslash,  // for graft lists: a file whose name ends in "\", which genisoimage
                        // cannot read back from a graft point
};

struct LeftOutEntry {
    QString name;     // the full path as the tree would name it; a directory's ends with "/"
    QByteArray path;  // the same path in the file system's bytes
    LeftOutReason reason = LeftOutReason::Unreadable;
    QString error;  // the system's reason, for Unreadable and ListingIncomplete
};

// When links are followed: a link to a file whose target lies outside the start directory.
struct OutsideLink {
    QString name;
    QString target;
};

// What a scan found, in the order the tree receives it, and what it had to leave out.
struct ScanOutcome {
    std::vector<ScanEntry> entries;
    std::vector<LeftOutEntry> leftOut;  // in the order they were met
    std::vector<OutsideLink> linksOutside;
    int excluded = 0;  // entries that ScanOptions::excluded took away, folders counted once
    bool cancelled = false;

    // Left out for a fault (unreadable, a name the tree cannot carry), not by the rules of the
    // scan (hidden directories, special files, links that are not followed).
    static bool IsFault(LeftOutReason reason);
    int Faults() const;
    // The message of the window: the number of faults and the first few names.
    TarvexError LeftOutMessage() const;
};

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
    // Entries the user asked to leave away, by their path below the start directory (without a
    // trailing "/"): such a folder is not entered, and the folder that holds one is incomplete,
    // since a copy of it whole would take it along. They are no left-out entries.
    std::function<bool(const QString& path, bool isDirectory)> excluded = nullptr;
};

// Lists a directory tree level by level for the catalogue scan: first the start directory, then
// all files of a level's directories, directory by directory, before the sub-directories of that
// level; entries of one directory in byte order of their names, so the same directory always
// gives the same tree. Files are regular files and links (see ScanOptions), hidden ones
// included; sub-directories are real directories, hidden ones only when the options say so.
// Everything else below the start directory is left out and named with its reason, and the
// directories above it are marked incomplete; what was found before it stays.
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
                            const ScanOptions& options = {}, const Progress& progress = {});

    static constexpr int kLeftOutExamples = 5;
    // Directory entries read between two calls of the progress callback.
    static constexpr int kEntriesPerProgress = 256;
};

}  // namespace tarvex
