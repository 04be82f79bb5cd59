/*
 * Builds the benchmark problems, each an entity tree with the containers to fill from it. Flat
 * lists, the small example and the group chain are added to the tree entry by entry, parents
 * first, while the folder-shaped ones are collected in a FolderTree and converted by Entities. The
 * random ones take their draws from a generator fixed by family number and seed, so a seed repeats
 * its instance. One generator serves all the steps of an instance, so adding, dropping or
 * reordering a draw changes what comes after it for every seed.
 */
#include "BenchInstances.h"

#include <algorithm>

#include <QHash>

#include <cmath>
#include <random>

#include "FolderTree.h"
#include "SizeLaws.h"
#include "engine/TreeOperations.h"

namespace tarvex::bench {

namespace {

// One stream per family and seed, so that two families never share their draws.
Rng FamilyRng(uint64_t family, uint64_t seed) {
    // The seed sequence keeps only 32 bits of each value, so both numbers go in as two halves;
    // otherwise seeds that differ only in their upper half would give the same stream.
    std::seed_seq seq{static_cast<uint32_t>(family), static_cast<uint32_t>(family >> 32),
                      static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    return Rng(seq);
}

EntityPtr AddRoot(clsEntities& tree) {
    return tree.Add(kRootType, false, nullptr, "Root", 0, "Root");
}

// Numbers start at 1 and are padded to two digits, so the first name is file01.dat and the
// hundredth file100.dat. The root is marked as having children only once a file goes in, so an
// empty list leaves it unmarked.
void AddFlat(clsEntities& tree, const char* pattern, const std::vector<double>& sizes) {
    const EntityPtr root = AddRoot(tree);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QString name = QString::fromLatin1(pattern).arg(i + 1, 2, 10, QChar(u'0'));
        tree.Add(kElementType, false, root, name, sizes[i], name);
        root->SetHasChildren(true);
    }
}

void AddContainers(clsContainers& containers, const std::vector<double>& capacities) {
    for (size_t i = 0; i < capacities.size(); ++i) {
        containers.Add(QStringLiteral("Disc %1").arg(i + 1), capacities[i]);
    }
}

}  // namespace

// Docs holds 30 + 40 = 70 and fits Box A but not Box B, c.txt with 60 likewise fits only Box A,
// and d.txt with 200 fits neither. The folders go in with size 0, so CalcTotalSizes has to come
// after the last Add.
Instance DocsExample() {
    Instance inst;
    inst.containers.Add("Box A", 100);
    inst.containers.Add("Box B", 50);
    EntityPtr root = inst.tree.Add(kRootType, true, nullptr, "Root", 0, "Root");
    EntityPtr docs = inst.tree.Add(kGroupType, true, root, "Docs", 0, "Docs");
    inst.tree.Add(kElementType, false, docs, "a.txt", 30, "a.txt");
    inst.tree.Add(kElementType, false, docs, "b.txt", 40, "b.txt");
    inst.tree.Add(kElementType, false, root, "c.txt", 60, "c.txt");
    inst.tree.Add(kElementType, false, root, "d.txt", 200, "d.txt");
    CalcTotalSizes(inst.tree, inst.tree);
    return inst;
}

Instance FlatUniform(int n, double low, double high, uint64_t seed) {
    Rng rng = FamilyRng(1, seed);
    const std::vector<double> sizes = UniformSizes(n, low, high, rng);
    Instance inst;
    AddFlat(inst.tree, "file%1.dat", sizes);
    // The three containers together match the total up to rounding, which leaves almost no slack:
    // a sum of 100 gives 33 each, 99 in all.
    const double third = std::round(Sum(sizes) / 3);
    AddContainers(inst.containers, {third, third, third});
    return inst;
}

Instance VideoCollection(int n, double disc, uint64_t seed) {
    Rng rng = FamilyRng(2, seed);
    const std::vector<double> sizes = UniformSizes(n, 5e8, 4e9, rng);
    Instance inst;
    AddFlat(inst.tree, "video%1.mkv", sizes);
    // One disc more than the total needs at least: 22.5e9 bytes on discs of 4.7e9 give 5 + 1 = 6.
    const int discs = static_cast<int>(std::ceil(Sum(sizes) / disc)) + 1;
    AddContainers(inst.containers, std::vector<double>(static_cast<size_t>(discs), disc));
    return inst;
}

std::vector<double> FourDvds() {
    return {4.7e9, 4.7e9, 4.7e9, 4.7e9};
}

std::vector<double> MixedDiscs() {
    return {25e9, 8.5e9, 4.7e9, 4.7e9, 7e8};
}

Instance DirectoryTree(const DirectoryShape& shape, uint64_t seed) {
    Rng rng = FamilyRng(3, seed);
    std::vector<double> sizes = LogNormalSizes(shape.files, shape.sigma, shape.total, rng);
    // Rounding comes before the folders are built, so the tree is made from the rounded sizes,
    // whose sum can exceed the sum before rounding.
    if (shape.blocks) {
        RoundUpToBlocks(sizes, 4096);
    }
    const FolderTree folders = FolderTree::Random(shape.folders, 4, sizes, rng);
    Instance inst;
    inst.tree = folders.Entities(shape.order, rng);
    AddContainers(inst.containers, shape.capacities);
    return inst;
}

namespace {

// The general part of the header tree: folders up to six levels deep, three in ten holding only
// folders, the others a heavy-tailed share of the files.
void AddGeneralHeaders(FolderTree& tree, int folders, int files, Rng& rng) {
    // Position f in index and weight belongs to the f-th folder made here, and position 0 to the
    // top of the tree. The index is needed because AddFolder hands out the numbers that later
    // calls must use as parent.
    std::uniform_real_distribution<double> unit;
    std::normal_distribution<double> normal;
    std::vector<int> index{0};
    std::vector<double> weight{1.0};
    for (int f = 1; f <= folders; ++f) {
        int parent = 0;
        do {
            // The first 30 folders go right under the top. Later ones pick any earlier folder or
            // the top, and draw again while the pick is already at depth 6, so no folder ends up
            // deeper than that.
            parent = f <= 30 ? 0 : std::uniform_int_distribution<int>(0, f - 1)(rng);
        } while (tree.Folders()[static_cast<size_t>(index[static_cast<size_t>(parent)])].depth >=
                 6);
        index.push_back(
            tree.AddFolder(QStringLiteral("lib%1").arg(f), index[static_cast<size_t>(parent)]));
        // A weight of 0 means the distribution below never picks the folder, so it gets no files
        // of its own. The top keeps weight 1 and can receive files too.
        weight.push_back(unit(rng) < 0.3 ? 0.0 : std::exp(1.5 * normal(rng)));
    }
    std::discrete_distribution<int> folderOf(weight.begin(), weight.end());
    std::vector<double> sizes = HeaderSizes(files, 4, rng);
    // One file at random is made empty, so that a size of zero occurs in the tree. The list must
    // hold at least one size, or size() - 1 would wrap around.
    sizes[std::uniform_int_distribution<size_t>(0, sizes.size() - 1)(rng)] = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        tree.AddFile(QStringLiteral("h%1.h").arg(i), index[static_cast<size_t>(folderOf(rng))],
                     sizes[i]);
    }
}

// Folders of a toolkit whose headers are mostly one-line stubs that include the real one.
void AddStubHeaders(FolderTree& tree, int folders, int filesEach, Rng& rng) {
    const int top = tree.AddFolder(QStringLiteral("toolkit"), 0);
    std::uniform_real_distribution<double> unit;
    std::uniform_int_distribution<int> stub(18, 99);
    for (int f = 1; f <= folders; ++f) {
        const int folder = tree.AddFolder(QStringLiteral("Tk%1").arg(f), top);
        // A full set of sizes is drawn for each folder, and about six files in ten then take a
        // stub size of 18 to 99 bytes in place of theirs.
        const std::vector<double> real = HeaderSizes(filesEach, 0, rng);
        for (int i = 0; i < filesEach; ++i) {
            tree.AddFile(QStringLiteral("t%1.h").arg(i), folder,
                         unit(rng) < 0.6 ? stub(rng) : real[static_cast<size_t>(i)]);
        }
    }
}

// A vendored library configured once per platform and variant: the same 37 headers in the same
// five folders every time, identical but for two generated ones that differ by up to 100 bytes.
void AddVendoredCopies(FolderTree& tree, int platforms, Rng& rng) {
    struct Part {
        const char* path;
        int files;
    };
    // The counts add up to the 37 sizes drawn below, and the file counter runs on across the parts
    // as the index into them. A change to a count must be matched there, and it can also move
    // positions 0 and 5, the generated files, to another folder.
    static constexpr Part kParts[] = {{"crypto", 1},
                                      {"include", 1},
                                      {"include/crypto", 2},
                                      {"include/openssl", 26},
                                      {"providers/common/include/prov", 7}};
    const std::vector<double> base = HeaderSizes(37, 0, rng);
    std::uniform_int_distribution<int> delta(-100, 100);
    const int archs = tree.AddFolder(QStringLiteral("archs"), tree.AddFolder("vendored", 0));
    for (int p = 1; p <= platforms; ++p) {
        const int platform = tree.AddFolder(QStringLiteral("platform%1").arg(p), archs);
        for (const char* variant : {"asm", "asm_avx2", "no-asm"}) {
            const int copy = tree.AddFolder(QString::fromLatin1(variant), platform);
            // Maps each path prefix to its folder within this copy, so that include/crypto and
            // include/openssl share one include folder. It starts empty for each variant, or the
            // copies would be merged into the first one's folders.
            QHash<QString, int> made;
            size_t file = 0;
            for (const Part& part : kParts) {
                int folder = copy;
                QString path;
                for (const QString& step : QString::fromLatin1(part.path).split(u'/')) {
                    path += step + u'/';
                    const auto found = made.constFind(path);
                    folder = found != made.cend() ? *found : tree.AddFolder(step, folder);
                    made.insert(path, folder);
                }
                for (int i = 0; i < part.files; ++i, ++file) {
                    const bool generated = file == 0 || file == 5;
                    // Clamped at zero, because a base of 60 bytes with a draw of -100 would
                    // otherwise give a negative size.
                    tree.AddFile(QStringLiteral("v%1.h").arg(file), folder,
                                 generated ? std::max(0.0, base[file] + delta(rng)) : base[file]);
                }
            }
        }
    }
}

}  // namespace

// The three parts bring 6,800 + 4 x 300 + 18 x 3 x 37 = 9,998 files. They share one generator, so
// their order is part of what a seed means.
Instance HeaderTree(uint64_t seed) {
    Rng rng = FamilyRng(4, seed);
    FolderTree tree(QStringLiteral("/include/"));
    AddGeneralHeaders(tree, 700, 6800, rng);
    AddStubHeaders(tree, 4, 300, rng);
    AddVendoredCopies(tree, 18, rng);
    Instance inst;
    inst.tree = tree.Entities(CandidateOrder::ScanLevel, rng);
    AddContainers(inst.containers, std::vector<double>(70, 2e6));
    return inst;
}

Instance FolderCopies(int k, uint64_t seed) {
    Rng rng = FamilyRng(5, seed);
    const std::vector<double> base = HeaderSizes(90, 0, rng);
    std::uniform_int_distribution<int> delta(-3, 3);
    FolderTree tree(QStringLiteral("/src/"));
    double total = 0;
    for (int c = 1; c <= k; ++c) {
        const int folder = tree.AddFolder(QStringLiteral("copy%1").arg(c, 2, 10, QChar(u'0')), 0);
        for (size_t i = 0; i < base.size(); ++i) {
            // The first copy keeps the base sizes; every other file moves by up to 3 bytes but
            // stays at 1 or more, which makes the copies near twins rather than equal.
            const double size = c == 1 ? base[i] : std::max(1.0, base[i] + delta(rng));
            tree.AddFile(QStringLiteral("h%1.h").arg(i, 2, 10, QChar(u'0')), folder, size);
            total += size;
        }
    }
    Instance inst;
    inst.tree = tree.Entities(CandidateOrder::ScanLevel, rng);
    // Just under half of everything: with two copies and a total of 1,000,000 the container takes
    // 490,000, a little less than a copy of about 500,000.
    AddContainers(inst.containers, {std::round(0.49 * total)});
    return inst;
}

// Each folder holds files of 1 to 100 bytes, 5,050 in all, so folders and equal-sized files are
// interchangeable between the d folders and many selections reach the same sum.
Instance IdenticalFolders(int f, double capacity) {
    FolderTree tree(QStringLiteral("/scan/"));
    for (int d = 1; d <= f; ++d) {
        const int folder = tree.AddFolder(QStringLiteral("d%1").arg(d, 3, 10, QChar(u'0')), 0);
        for (int s = 1; s <= 100; ++s) {
            tree.AddFile(QStringLiteral("f%1").arg(s), folder, s);
        }
    }
    Rng unused;
    Instance inst;
    inst.tree = tree.Entities(CandidateOrder::ScanLevel, unused);
    AddContainers(inst.containers, {capacity});
    return inst;
}

// Seeds 1 to 9 give the round capacities 20,000 to 100,000, and any other seed, 0 included, draws
// one from that range. Multiples of 5,050 are drawn again because whole folders of
// IdenticalFolders would fill them exactly, as five do at 25,250. None of the round values is such
// a multiple.
double IdenticalFoldersCapacity(uint64_t seed) {
    if (seed >= 1 && seed <= 9) {
        return 10000.0 * static_cast<double>(seed + 1);
    }
    Rng rng = FamilyRng(6, seed);
    std::uniform_int_distribution<int> draw(20000, 100000);
    int capacity = 0;
    do {
        capacity = draw(rng);
    } while (capacity % 5050 == 0);
    return capacity;
}

// Every group holds just the next one, and the last holds a single file of 1,000 bytes, so the
// whole chain stands for the same content at each level. With a depth of 0 the file sits right
// under the root.
Instance GroupChain(int depth) {
    Instance inst;
    EntityPtr parent = AddRoot(inst.tree);
    for (int g = 1; g <= depth; ++g) {
        const QString name = QStringLiteral("g%1").arg(g);
        // Marked before parent moves on to the new group; the innermost one gets its mark after
        // the loop, when the file is about to go in.
        parent->SetHasChildren(true);
        parent = inst.tree.Add(kGroupType, false, parent, name, 0, name);
    }
    parent->SetHasChildren(true);
    inst.tree.Add(kElementType, false, parent, "e", 1000, "e");
    CalcTotalSizes(inst.tree, inst.tree);
    AddContainers(inst.containers, {4096});
    return inst;
}

}  // namespace tarvex::bench
