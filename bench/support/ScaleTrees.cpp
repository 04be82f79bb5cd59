/*
 * Generates trees and plain size lists from seeded random streams. Each generator that draws gets
 * its own Rng from ScaleRng, takes sizes from SizeLaws or from a distribution of its own, and puts
 * files into a FolderTree, where folder 0 is the start directory. FlatFiles draws nothing and only
 * turns given sizes into a tree. The order of the draws is part of the result: moving one changes
 * the tree that a seed gives.
 */
#include "ScaleTrees.h"

#include <algorithm>
#include <random>

#include "SizeLaws.h"

namespace tarvex::bench {

namespace {

// One stream per family and seed; the numbers differ from those of BenchInstances, so that no
// scale tree repeats another benchmark's draws.
Rng ScaleRng(uint64_t family, uint64_t seed) {
    // A seed_seq keeps 32 bits of each value, so the seed goes in as two halves; of the family
    // only the low 32 bits count.
    std::seed_seq seq{0x5ca1eu, static_cast<uint32_t>(family), static_cast<uint32_t>(seed),
                      static_cast<uint32_t>(seed >> 32)};
    return Rng(seq);
}

// A family passed to RandomTree or FlatSizes should differ from these, or the same seed starts the
// same stream.
constexpr uint64_t kOneFolderFamily = 101;
constexpr uint64_t kMusicFamily = 102;
constexpr uint64_t kResidueFamily = 103;

// "track", 3, 2 and ".mp3" give track03.mp3; a number wider than `width` is kept whole.
QString Numbered(const char* stem, int number, int width, const char* suffix = "") {
    return QString::fromLatin1(stem) + QStringLiteral("%1").arg(number, width, 10, QChar(u'0')) +
           QString::fromLatin1(suffix);
}

}  // namespace

FolderTree RandomTree(int files, int folders, int depth, double sigma, double total,
                      uint64_t family, uint64_t seed) {
    Rng rng = ScaleRng(family, seed);
    const std::vector<double> sizes = LogNormalSizes(files, sigma, total, rng);
    return FolderTree::Random(folders, depth, sizes, rng);
}

FolderTree OneFolder(int files, double low, double high, uint64_t seed) {
    Rng rng = ScaleRng(kOneFolderFamily, seed);
    const std::vector<double> sizes = UniformSizes(files, low, high, rng);
    FolderTree tree;
    for (int i = 0; i < files; ++i) {
        tree.AddFile(Numbered("f", i, 6, ".dat"), 0, sizes[static_cast<size_t>(i)]);
    }
    return tree;
}

FolderTree MusicLibrary(int tracks, uint64_t seed) {
    Rng rng = ScaleRng(kMusicFamily, seed);
    const auto draw = [&rng](int64_t low, int64_t high) {
        return static_cast<double>(std::uniform_int_distribution<int64_t>(low, high)(rng));
    };
    FolderTree tree;
    int made = 0;
    for (int artist = 1; made < tracks; ++artist) {
        const int a = tree.AddFolder(Numbered("artist", artist, 5), 0);
        const int albums = static_cast<int>(draw(1, 12));
        // `made` is tested before the album folder is added, so no album holds a cover alone. With
        // 10 tracks and a first album of 8, the next album gets its cover and 2 tracks; covers do
        // not count as tracks.
        for (int album = 1; album <= albums && made < tracks; ++album) {
            const int b = tree.AddFolder(Numbered("album", album, 2), a);
            tree.AddFile(QStringLiteral("cover.jpg"), b, draw(50000, 300000));
            const int count = static_cast<int>(draw(8, 16));
            for (int t = 1; t <= count && made < tracks; ++t, ++made) {
                tree.AddFile(Numbered("track", t, 2, ".mp3"), b, draw(3000000, 12000000));
            }
        }
    }
    return tree;
}

FolderTree FlatFiles(const std::vector<double>& sizes) {
    FolderTree tree;
    for (size_t i = 0; i < sizes.size(); ++i) {
        tree.AddFile(Numbered("f", static_cast<int>(i), 4, ".dat"), 0, sizes[i]);
    }
    return tree;
}

std::vector<double> ResidueSizes(int n, uint64_t seed) {
    Rng rng = ScaleRng(kResidueFamily, seed);
    std::uniform_int_distribution<int64_t> k(1, 31);
    std::vector<double> sizes(static_cast<size_t>(n));
    for (double& s : sizes) {
        // k = 2 gives 2,000,007; the sum of m such sizes leaves the residue m modulo 1,000,003
        // while m is below it.
        s = static_cast<double>(k(rng) * 1000003 + 1);
    }
    return sizes;
}

std::vector<double> FlatSizes(int n, double low, double high, bool odd, uint64_t family,
                              uint64_t seed) {
    Rng rng = ScaleRng(family, seed);
    std::vector<double> sizes = UniformSizes(n, low, high, rng);
    if (odd) {
        for (double& s : sizes) {
            // Sets the lowest bit: 1000 becomes 1001 and 1001 stays, so an even `high` can be
            // exceeded by one byte.
            s = static_cast<double>(static_cast<int64_t>(s) | 1);
        }
    }
    return sizes;
}

}  // namespace tarvex::bench
