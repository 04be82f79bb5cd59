#pragma once

#include <QString>

#include <functional>

#include "FolderTree.h"

namespace tarvex::bench {

// Generated trees kept between benchmark runs, on disk as real folders of sparse files (every
// file has its length and no blocks, so that terabytes take no space) or as lists in find's
// `SIZE<TAB>PATH` form. Each is made once under a key that names its shape and seed, in a
// child process of its own (the process that measures others must stay small, see
// ChildCommand), and found again by the key; a tree whose making was cut short is made anew.
// The folder is TARVEX_BENCH_CACHE when set, else bench-cache in the build folder.
class TreeCache {
public:
    static QString Root();

    // The folder to scan, `<root>/<key>/tree`, made from `make` when missing. The names of
    // `make`'s tree below its start directory become the paths below that folder.
    static QString OnDisk(const QString& key, const std::function<FolderTree()>& make);

    // The list `<root>/<key>.list`, one line per file with the tree's own names as paths.
    static QString AsList(const QString& key, const std::function<FolderTree()>& make);

    // How many files the list or tree under `key` holds, as written when it was made.
    static long long Files(const QString& key);
};

}  // namespace tarvex::bench
