/*
 * Generates seeded packing instances and counts the discs that different methods need for them. A
 * FewestInstance pairs a folder tree with a disc capacity; EngineDiscs and FpartDiscs take it as
 * it is, while ToProblem turns it into the entity list that the first-fit counts work on. Bare
 * size lists, such as the triplets, go through FlatProblem instead. Each generator takes its draws
 * from one random stream, so adding or reordering draws changes the instance that belongs to a
 * seed.
 */
#include "FewestInstances.h"

#include <QString>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "SizeLaws.h"
#include "engine/DistributionRun.h"
#include "model/clsContainers.h"
#include "search/GreedyPacking.h"

namespace tarvex::bench {

namespace {

Rng FewestRng(uint64_t family, uint64_t seed) {
    // The family number goes into the sequence so that equal seeds give different streams in
    // different families. The seed is split because seed_seq keeps just 32 bits of each value.
    std::seed_seq seq{static_cast<uint32_t>(21), static_cast<uint32_t>(family),
                      static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    return Rng(seq);
}

int64_t Uniform(Rng& rng, int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(rng);
}

std::vector<int64_t> Sizes(const std::vector<fewest::PackingEntity>& entities,
                           const std::vector<int>& which) {
    std::vector<int64_t> sizes;
    for (const int e : which) {
        sizes.push_back(entities[e].size);
    }
    return sizes;
}

// Scales every file by one factor so that the discs the total needs have `slack` bytes free
// together.
FolderTree Tightened(const FolderTree& tree, int64_t capacity, double slack) {
    double total = 0;
    for (const auto& f : tree.Files()) {
        total += f.size;
    }
    const double discs = std::ceil(total / static_cast<double>(capacity));
    // The factor can also enlarge files: a total of 240 on discs of 100 needs 3 discs, and a slack
    // of 6 gives (300 - 6) / 240 = 1.225. Rounding down afterwards leaves slightly more free space
    // than `slack`.
    const double factor = (discs * static_cast<double>(capacity) - slack) / total;
    FolderTree scaled(tree.Folders().front().name);
    // Folder 0 comes from the constructor. The others are added in their old order, so that the
    // parent and folder numbers taken from the old tree fit the new one.
    for (size_t f = 1; f < tree.Folders().size(); ++f) {
        const auto& folder = tree.Folders()[f];
        const QString& parentName = tree.Folders()[folder.parent].name;
        // Stored names are whole paths with a closing slash, whereas AddFolder takes the bare
        // name: "/photos/2010/" below "/photos/" becomes "2010".
        scaled.AddFolder(folder.name.mid(parentName.size()).chopped(1), folder.parent);
    }
    for (const auto& file : tree.Files()) {
        const QString& folderName = tree.Folders()[file.folder].name;
        scaled.AddFile(file.name.mid(folderName.size()), file.folder,
                       std::max(1.0, std::floor(file.size * factor)));
    }
    return scaled;
}

}  // namespace

FewestInstance FewestVideos(uint64_t seed) {
    Rng rng = FewestRng(1, seed);
    FewestInstance instance{FolderTree(QStringLiteral("/videos/")), 4'700'000'000};
    for (int i = 0; i < 80; ++i) {
        // The largest possible video, 4.4e9 bytes, is below the capacity of 4.7e9, so each one
        // fits on a disc by itself.
        instance.tree.AddFile(QStringLiteral("video%1.mkv").arg(i), 0,
                              static_cast<double>(Uniform(rng, 500'000'000, 4'400'000'000)));
    }
    return instance;
}

FewestInstance FewestPhotos(uint64_t seed, bool tight) {
    Rng rng = FewestRng(2, seed);
    FewestInstance instance{FolderTree(QStringLiteral("/photos/")), kBluRay};
    std::vector<int> albums;
    for (int y = 0; y < 10; ++y) {
        // Ten years of 20 albums make 200 albums, numbered in `albums` from 0 to 199.
        const int year = instance.tree.AddFolder(QStringLiteral("%1").arg(2010 + y), 0);
        for (int a = 0; a < 20; ++a) {
            albums.push_back(instance.tree.AddFolder(QStringLiteral("album%1").arg(a), year));
        }
    }
    // Albums of very different sizes: weights log-normal, every album at least one photo.
    std::lognormal_distribution<double> weight(0.0, 0.8);
    std::vector<double> w(albums.size());
    for (double& x : w) {
        x = weight(rng);
    }
    std::discrete_distribution<int> album(w.begin(), w.end());
    for (int i = 0; i < 50'000; ++i) {
        // The first 200 photos go to one album each, which is what guarantees that none stays
        // empty; the rest follow the weights.
        const int a = i < static_cast<int>(albums.size()) ? i : album(rng);
        instance.tree.AddFile(QStringLiteral("IMG_%1.jpg").arg(i), albums[a],
                              static_cast<double>(Uniform(rng, 2'000'000, 8'000'000)));
    }
    // The discs that the total needs are left with about 50 MB free between them, not 50 MB each.
    if (tight) {
        instance.tree = Tightened(instance.tree, instance.capacity, 50e6);
    }
    return instance;
}

FewestInstance FewestTracks(uint64_t seed, bool tight) {
    Rng rng = FewestRng(3, seed);
    FewestInstance instance{FolderTree(QStringLiteral("/music/")), kDvd};
    std::lognormal_distribution<double> albumsOf(1.0, 1.0);
    int tracks = 0;
    for (int artist = 0; tracks < 50'000; ++artist) {
        const int a = instance.tree.AddFolder(QStringLiteral("artist%1").arg(artist), 0);
        // The draw is cut to a whole number and raised by one, so an artist has 1 to 80 albums: a
        // draw of 2.7 gives 3.
        const int albums = std::min(80, 1 + static_cast<int>(albumsOf(rng)));
        for (int b = 0; b < albums && tracks < 50'000; ++b) {
            const int album = instance.tree.AddFolder(QStringLiteral("album%1").arg(b), a);
            const int count = static_cast<int>(Uniform(rng, 8, 16));
            // The count is checked in all three loops, so the tree ends at exactly 50,000 tracks
            // and the last album may be cut short.
            for (int t = 0; t < count && tracks < 50'000; ++t, ++tracks) {
                instance.tree.AddFile(QStringLiteral("%1.flac").arg(t), album,
                                      static_cast<double>(Uniform(rng, 3'000'000, 12'000'000)));
            }
        }
    }
    if (tight) {
        instance.tree = Tightened(instance.tree, instance.capacity, 20e6);
    }
    return instance;
}

FewestInstance FewestMillion(uint64_t seed) {
    Rng rng = FewestRng(4, seed);
    // The sizes are drawn before the tree from the same generator; swapping the two steps would
    // give other instances.
    const auto sizes = LogNormalSizes(1'000'000, 2.0, 1e12, rng);
    return {FolderTree::Random(28'000, 6, sizes, rng), kDvd};
}

// Each group of three adds up to exactly 1000, so the sizes fill n / 3 bins of 1000 without a gap.
// An n that is no multiple of 3 is rounded down to one.
std::vector<int64_t> FalkenauerTriplets(int n, uint64_t seed) {
    Rng rng = FewestRng(5, seed);
    std::vector<int64_t> sizes;
    for (int b = 0; b < n / 3; ++b) {
        const int64_t first = Uniform(rng, 380, 490);
        // Half of the remainder is the upper bound, so the third size is never below the second: a
        // first of 400 allows 250 to 300, and 270 leaves 330. Even the largest first, 490, allows
        // 250 to 255, so the range is never empty.
        const int64_t second = Uniform(rng, 250, (1000 - first) / 2);
        sizes.push_back(first);
        sizes.push_back(second);
        sizes.push_back(1000 - first - second);
    }
    // Without this the three sizes of a group would stand side by side in the list.
    std::shuffle(sizes.begin(), sizes.end(), rng);
    return sizes;
}

fewest::FewestDiscs::Problem ToProblem(const FewestInstance& instance) {
    fewest::FewestDiscs::Problem problem;
    problem.capacity = instance.capacity;
    const auto& folders = instance.tree.Folders();
    const auto& files = instance.tree.Files();
    const int n = static_cast<int>(folders.size());
    // Folders take the entity numbers 0 to n - 1 and files follow from n, so the tree's own folder
    // numbers serve as parent numbers unchanged. Folder sizes start at 0 and are summed up below.
    for (const auto& f : folders) {
        problem.entities.push_back({f.parent, 0, true});
    }
    for (const auto& f : files) {
        problem.entities.push_back({f.folder, static_cast<int64_t>(f.size), false});
    }
    // Files first, then folders deepest first, so every folder adds up complete children.
    for (size_t i = 0; i < files.size(); ++i) {
        problem.entities[files[i].folder].size += problem.entities[n + i].size;
    }
    std::vector<int> order(n);
    for (int f = 0; f < n; ++f) {
        order[f] = f;
    }
    // A folder passes its size on once, so its sub-folders must have been added before: depth 3
    // goes into depth 2 before depth 2 goes into depth 1.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return folders[a].depth > folders[b].depth; });
    for (const int f : order) {
        if (folders[f].parent >= 0) {
            problem.entities[folders[f].parent].size += problem.entities[f].size;
        }
    }
    return problem;
}

fewest::FewestDiscs::Problem FlatProblem(const std::vector<int64_t>& sizes, int64_t capacity) {
    fewest::FewestDiscs::Problem problem;
    problem.capacity = capacity;
    for (const int64_t s : sizes) {
        // A parent of -1 marks an entity that lies in no folder, the same mark that ToProblem
        // tests for.
        problem.entities.push_back({-1, s, false});
    }
    return problem;
}

int64_t FirstFitFiles(const fewest::FewestDiscs::Problem& problem) {
    const fewest::PackingForest forest(problem.entities, problem.capacity);
    return static_cast<int64_t>(fewest::GreedyPacking::FirstFitDecreasing(
                                    Sizes(problem.entities, forest.Atoms()), problem.capacity)
                                    .size());
}

// Works like FirstFitFiles, with the forest's forced units as the items in place of its atoms.
int64_t FirstFitWholeFolders(const fewest::FewestDiscs::Problem& problem) {
    const fewest::PackingForest forest(problem.entities, problem.capacity);
    return static_cast<int64_t>(fewest::GreedyPacking::FirstFitDecreasing(
                                    Sizes(problem.entities, forest.ForcedUnits()), problem.capacity)
                                    .size());
}

int64_t EngineDiscs(const FewestInstance& instance, int method, int64_t discs,
                    double limitSeconds) {
    // The seed is fixed, so the tree does not depend on earlier calls.
    Rng unused(0);
    const clsEntities tree = instance.tree.Entities(CandidateOrder::ScanLevel, unused);
    clsContainers containers;
    for (int64_t d = 0; d < discs; ++d) {
        containers.Add(QStringLiteral("Disc %1").arg(d + 1),
                       static_cast<double>(instance.capacity));
    }
    const auto start = std::chrono::steady_clock::now();
    const auto progress = [&](const RunProgress&) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               limitSeconds;
    };
    const auto result = DistributionRun::Run(containers, tree, static_cast<SortMethod>(method),
                                             "Root", progress, DistributionRun::kNoLimit);
    // A run stopped at the limit and one that leaves entries unplaced both give -1; any other
    // result counts discs that hold the whole tree.
    if (!result || result->Unsorted.Count() > 0) {
        return -1;
    }
    int64_t used = 0;
    for (const auto& r : result->ResultTable) {
        // Containers left empty are not counted, so `discs` may be larger than the number needed.
        used += r.CntnrEnts.Count() > 0 ? 1 : 0;
    }
    return used;
}

int64_t FpartDiscs(const FewestInstance& instance, bool sparse) {
    namespace fs = std::filesystem;
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char pattern[] = "/tmp/tarvex-fpart-XXXXXX";
    if (!mkdtemp(pattern)) {
        return -1;
    }
    const fs::path dir = pattern;
    const auto& folders = instance.tree.Folders();
    std::string command;
    if (sparse) {
        // The tree's own paths below the temporary directory; each file as long as its size,
        // with no block written.
        for (const auto& f : folders) {
            // The leading slash is dropped because joining an absolute path would replace `dir`
            // and create the folder outside the temporary directory.
            fs::create_directories(dir / f.name.toStdString().substr(1));
        }
        for (const auto& f : instance.tree.Files()) {
            const fs::path path = dir / f.name.toStdString().substr(1);
            std::ofstream(path).close();
            fs::resize_file(path, static_cast<uintmax_t>(f.size));
        }
        command = "fpart -s " + std::to_string(instance.capacity) + " -o - " +
                  (dir / folders.front().name.toStdString().substr(1)).string();
    } else {
        std::ofstream list(dir / "sizes");
        for (const auto& f : instance.tree.Files()) {
            list << static_cast<int64_t>(f.size) << ' ' << f.name.toStdString() << '\n';
        }
        // Closed before the command starts, so that fpart reads the complete list and not just
        // what has been flushed.
        list.close();
        command = "fpart -a -s " + std::to_string(instance.capacity) + " -i " +
                  (dir / "sizes").string() + " -o -";
    }
    command += " 2>/dev/null";
    std::set<long> partitions;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, out)) {
            // Every output line adds its leading number to the set, so lines that start with 0, 0
            // and 1 count as 2 partitions.
            partitions.insert(std::strtol(line, nullptr, 10));
        }
        // Output from a command that failed may be incomplete, so it is dropped and the result
        // becomes -1.
        if (pclose(out) != 0) {
            partitions.clear();
        }
    }
    fs::remove_all(dir);
    return partitions.empty() ? -1 : static_cast<int64_t>(partitions.size());
}

std::vector<PublishedInstance> ReadOrLibrary(const std::string& path) {
    std::ifstream in(path);
    int count = 0;
    in >> count;
    std::vector<PublishedInstance> instances;
    // A file that cannot be opened leaves the count at 0 and gives an empty list.
    for (int p = 0; p < count && in; ++p) {
        PublishedInstance instance;
        std::string capacity;
        int n = 0;
        in >> instance.name >> capacity >> n >> instance.published;
        // The triplet files write sizes and capacity with one decimal.
        const double scale = capacity.find('.') != std::string::npos ? 10.0 : 1.0;
        // The scale found from the capacity holds for the sizes too: "100.0" becomes 1000 and
        // "49.5" becomes 495. Rounding to the nearest whole number keeps a product just below an
        // integer from losing a unit.
        instance.capacity = std::llround(std::stod(capacity) * scale);
        for (int i = 0; i < n; ++i) {
            std::string size;
            in >> size;
            instance.sizes.push_back(std::llround(std::stod(size) * scale));
        }
        instances.push_back(std::move(instance));
    }
    return instances;
}

}  // namespace tarvex::bench
