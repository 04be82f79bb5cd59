#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "base/TarvexError.h"
#include "sources/LeftOutEntry.h"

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

// What a scan or a list gave, in the order the tree receives it, and what it had to leave out:
// the rows that ScanCollector makes of a source's entries.
struct ScanOutcome {
    std::vector<ScanEntry> entries;
    std::vector<LeftOutEntry> leftOut;  // in the order they were met
    std::vector<OutsideLink> linksOutside;
    int excluded = 0;  // entries that the exclude patterns took away, folders counted once
    bool cancelled = false;

    // Left out for a fault (unreadable, a name the tree cannot carry), not by the rules of the
    // scan (hidden directories, special files, links that are not followed).
    static bool IsFault(LeftOutReason reason);
    int Faults() const;
    // The message of the window: the number of faults and the first few names.
    TarvexError LeftOutMessage() const;

    static constexpr int kLeftOutExamples = 5;
};

}  // namespace tarvex
