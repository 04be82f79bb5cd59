#pragma once

namespace tarvex::bench {

// The order in which a tree's entities are listed, which is the order of the candidates.
enum class CandidateOrder {
    // Every folder (parents before children), then the files folder by folder: a tree typed in
    // folders first, or a record file written by another program.
    FoldersFirst,
    // As the catalogue scan lists a directory: the start directory, then level by level the
    // files of every folder of the level before the level's sub-folders, names in byte order.
    ScanLevel,
    // Drawn at random among the orders that put every folder before its contents.
    RandomPreorder,
};

const char* OrderName(CandidateOrder order);

}  // namespace tarvex::bench
