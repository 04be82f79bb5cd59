#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FolderTree.h"
#include "search/FewestDiscs.h"

// The instances of the fewest-discs benchmarks, and the other packers they are compared with:
// first-fit decreasing, the engine's sort methods 1 and 2, and fpart.
namespace tarvex::bench {

struct FewestInstance {
    FolderTree tree;
    int64_t capacity = 0;
};

inline constexpr int64_t kDvd = 4'700'372'992;
inline constexpr int64_t kBluRay = 25'025'314'816;

// 80 video files uniform in [0.5e9, 4.4e9] right in the start directory, onto 4.7e9 discs.
FewestInstance FewestVideos(uint64_t seed);
// 50,000 photos of 2 to 8 MB in 200 albums of log-normal weights, 20 albums in each of 10 year
// folders, onto BD-R. `tight`: every size scaled by one factor so that the discs the total needs
// are full to within 50 MB altogether, where whole albums rarely fit and a few must be opened.
FewestInstance FewestPhotos(uint64_t seed, bool tight);
// 50,000 tracks of 3 to 12 MB, 8 to 16 to an album, in the album folders of artists with a
// heavy-tailed number of albums, onto DVD-R; `tight` as for the photos, within 20 MB.
FewestInstance FewestTracks(uint64_t seed, bool tight);
// 1,000,000 files of log-normal sizes (sigma 2, 1e12 bytes together) in 28,000 folders up to six
// levels deep, onto DVD-R.
FewestInstance FewestMillion(uint64_t seed);
// Falkenauer's triplets at n items (a multiple of 3), capacity 1000: each bin is made of a first
// item uniform in [380, 490], a second uniform in [250, half of what is left], and a third that
// fills the bin exactly; the fewest bins are n / 3 by construction.
std::vector<int64_t> FalkenauerTriplets(int n, uint64_t seed);

// The tree as the search takes it: folder f is entity f, file i is entity folders + i, folders
// the sum of what they hold.
fewest::FewestDiscs::Problem ToProblem(const FewestInstance& instance);
fewest::FewestDiscs::Problem FlatProblem(const std::vector<int64_t>& sizes, int64_t capacity);

// First-fit decreasing over the files alone and over the whole folders that fit on a disc.
int64_t FirstFitFiles(const fewest::FewestDiscs::Problem& problem);
int64_t FirstFitWholeFolders(const fewest::FewestDiscs::Problem& problem);

// The discs the engine's sort method uses on the same tree, given enough discs (-1 when it was
// cut short by `limitSeconds` or did not place everything).
int64_t EngineDiscs(const FewestInstance& instance, int method, int64_t discs, double limitSeconds);
// The partitions fpart makes of the same sizes, as sparse files made with truncate in a
// temporary directory (`sparse`) or as its list of arbitrary values; -1 when it failed.
int64_t FpartDiscs(const FewestInstance& instance, bool sparse);

// The instances of an OR-Library bin packing file, sizes scaled to whole numbers (the triplet
// files give one decimal).
struct PublishedInstance {
    std::string name;
    int64_t capacity = 0;
    std::vector<int64_t> sizes;
    int64_t published = 0;  // the optimum the file gives
};
std::vector<PublishedInstance> ReadOrLibrary(const std::string& path);

}  // namespace tarvex::bench
