#pragma once

#include <cstdint>
#include <string_view>

#include "sources/LeftOutEntry.h"

namespace tarvex {

// Where a source of a tree (see TreeSource) puts what it finds, one entry at a time, in the order
// of the tree. An entry is the folder that holds it, its own name, its kind and its size; the sink
// gives every folder a number by which the entries inside it name it. So a source never needs
// the paths of the tree, and a sink keeps the names as it likes: as full paths (ScanCollector,
// ScanTree), or as a parent and a name segment in one arena.
//
//     class Counting final : public TreeSink {
//     public:
//         int Add(int, std::string_view, Kind kind, int64_t size) override {
//             bytes += size;
//             return kind == Kind::Folder ? folders++ : kNoFolder;
//         }
//         ...
//     };
//
// Names are the file system's bytes: those of entries are valid UTF-8, those of what is left
// out need not be. The full path of a file is its folder's path followed by its name, that of a
// folder the same and "/"; the top folder's name is the whole path of the tree as given, without
// its trailing "/" (empty for "/").
class TreeSink {
public:
    enum class Kind { Folder, File };

    // The folder of the top folder, and of what is left out in its place.
    static constexpr int kNoFolder = -1;

    virtual ~TreeSink() = default;

    // An entry of the tree inside `folder` (what Add returned for it). size: a file's length in
    // bytes, 0 for a folder. Returns the number by which the entries of a folder name it; for a
    // file, anything.
    virtual int Add(int folder, std::string_view name, Kind kind, int64_t size) = 0;
    // Something that lies in `folder` but is not in the tree; error: an errno value, or 0.
    virtual void LeaveOut(int folder, std::string_view name, Kind kind, LeftOutReason reason,
                          int error) = 0;
    // When links are followed: a link to a file, an entry of the tree already, whose target
    // (its canonical path) lies outside the top folder.
    virtual void LinkOutside(int folder, std::string_view name, std::string_view target) = 0;
    // A folder below which something is not in the tree, so that a copy of it whole would take
    // more than its entries count; every other folder is complete. Any time after its Add.
    virtual void Incomplete(int folder) = 0;
    // The tree is whole. excluded: the entries that the exclude patterns took away, a folder
    // with everything in it counted once.
    virtual void End(int excluded) = 0;
};

}  // namespace tarvex
