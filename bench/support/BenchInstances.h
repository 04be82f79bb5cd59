#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "CandidateOrder.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

// The generated distribution problems of the benchmarks, one generator per family. Every
// generator is deterministic in its arguments (the seed included), sizes are whole bytes, and
// group sizes are computed as the window computes them.
namespace tarvex::bench {

// A distribution problem: the containers and the tree, as the window would hand them over.
struct Instance {
    clsContainers containers;
    clsEntities tree;
};

// Box A (100), Box B (50); Docs holding a.txt (30) and b.txt (40); c.txt (60) and d.txt (200).
Instance DocsExample();

// n files directly under the root with whole sizes uniform in [low, high], and three containers
// of a third of the total each.
Instance FlatUniform(int n, double low, double high, uint64_t seed);

// n video files directly under the root, sizes uniform in [5e8, 4e9], onto as many discs of
// `disc` bytes as their total needs, and one more.
Instance VideoCollection(int n, double disc, uint64_t seed);

// A directory tree of log-normal file sizes of spread sigma, scaled to add up to `total`, files in
// folders drawn at random up to four levels below a start directory.
struct DirectoryShape {
    int files = 2000;
    int folders = 100;
    double sigma = 2.0;
    double total = 0.0;
    CandidateOrder order{};
    // Every size rounded up to a multiple of 4096, as a file system allocates it.
    bool blocks = false;
    std::vector<double> capacities;
};
Instance DirectoryTree(const DirectoryShape& shape, uint64_t seed);

// Four discs of 4.7e9, and the mixed set 25e9, 8.5e9, 2 x 4.7e9, 7e8.
std::vector<double> FourDvds();
std::vector<double> MixedDiscs();

// A scanned tree shaped like the system's C header folder, 10,000 files in all: 6,800 headers in
// 700 folders up to six levels deep (sizes as HeaderSizes gives them, four of them 1 to 5 MB, one
// empty), four folders of 300 headers that are mostly stubs of 18 to 99 bytes, and a vendored
// library configured for 18 platforms in 3 variants each, 54 near-identical copies of 37
// headers in 8 folders. Seventy containers of 2e6 bytes.
Instance HeaderTree(uint64_t seed);

// A scanned folder holding k copies of one folder of 90 header-like files; a copy's file has the
// size of the first copy's, give or take up to 3 bytes. One container of 49 % of the total.
Instance FolderCopies(int k, uint64_t seed);

// A scanned folder holding f folders, each with one file of every size from 1 to 100 bytes (5,050
// bytes a folder), and one container of `capacity`.
Instance IdenticalFolders(int f, double capacity);
// The container of the identical folders for a seed: 20,000, 30,000 up to 100,000 for seeds 1 to
// 9, then drawn from [20,000, 100,000]; never a multiple of 5,050.
double IdenticalFoldersCapacity(uint64_t seed);

// `depth` groups, each inside the previous one, and one element of 1,000 bytes in the last; one
// container of 4,096 bytes.
Instance GroupChain(int depth);

}  // namespace tarvex::bench
