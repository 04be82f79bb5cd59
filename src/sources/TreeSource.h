#pragma once

#include "sources/TreeSink.h"

namespace tarvex {

// The sources of a tree, and where each one ends: the one place that draws the way from an input
// to the tree that a run distributes.
//
//   a directory on disk ── CatalogueScanner ──┐
//                                             ├─ ExcludePatterns leave entries away ─► TreeSink
//   a list "SIZE<TAB>PATH" ──── FileList ─────┘
//
//   TreeSink ─► ScanCollector ─► ScanOutcome: rows named by full paths, which the window adds
//           │                    one by one through its element Add, and which the tests read
//           └─► ScanTree ──────► clsEntities named by full paths, with the group sizes: the
//                                batch command's tree, behind a stage of its own
//                                (batch/CarriedEntries) that leaves out what the lists cannot
//                                carry and sizes the files as a disc stores them
//
// A source hands over entries in the tree's order: the top folder first, then level by level the
// files of every folder of the level, folder by folder, before the sub-folders of the level; the
// entries of one folder in byte order of their names, so that the same input always gives the
// same tree. What it cannot take it names with its reason (LeftOutReason) beside the entries,
// and the folders above such an entry it marks as incomplete. A source ends with the sink's End;
// a cancelled one stops without it.
//
// The record files (model/EntityRecordFile, model/ContainerRecordFile) are the fourth way to a
// tree, and no source: they hold the program's own lists as saved (F2, --save), with types,
// flags and parents by name that no path describes, and load straight into clsEntities (F3,
// --entities). A tree from a source becomes a record file only when it is saved.
class TreeSource {
public:
    virtual ~TreeSource() = default;

    // Puts the whole tree into the sink. False when it was cancelled; then the sink holds part of
    // the tree and saw no End. Throws TarvexError for an input that gives no tree (a bad record of
    // a list), before the first entry.
    virtual bool Read(TreeSink& sink) = 0;
};

}  // namespace tarvex
