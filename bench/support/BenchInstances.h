#pragma once

#include <QString>

#include <cstdint>

#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex::bench {

// A distribution problem: the containers and the tree, as the window would hand them over.
struct Instance {
    clsContainers containers;
    clsEntities tree;
};

// Box A (100), Box B (50); Docs holding a.txt (30) and b.txt (40); c.txt (60) and d.txt (200).
Instance DocsExample();

// n elements directly under the root, random whole sizes 1 to 1000, and three containers that
// each hold about a third of the total.
Instance FlatIntegers(int n, uint64_t seed);

// A tree as the catalogue scan builds it from a directory: `folders` folders up to four levels
// deep and `files` files spread over them, listed level by level; log-normal byte sizes with a
// median of 100 kB, spread so that the total is three times 4.7e9; four containers of 4.7e9.
Instance DirectoryTree(int files, int folders, uint64_t seed);

}  // namespace tarvex::bench
