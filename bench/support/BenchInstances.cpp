#include "BenchInstances.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/TreeOperations.h"

namespace tarvex::bench {

namespace {

constexpr double kDisc = 4.7e9;

struct Folder {
    QString name;
    int parent;  // -1: the root
    int depth;
    std::vector<int> subfolders;
    std::vector<int> files;
};

// Log-normal sizes around a median of 100 kB from fixed normal draws, with the spread chosen
// so that the sizes add up to the target.
std::vector<double> LogNormalSizes(int count, double target, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    std::vector<double> z(static_cast<size_t>(count));
    for (double& v : z) {
        v = normal(rng);
    }
    const auto sizes = [&z](double sigma) {
        std::vector<double> s;
        for (double v : z) {
            s.push_back(std::max(1.0, std::round(1e5 * std::exp(sigma * v))));
        }
        return s;
    };
    const auto total = [](const std::vector<double>& s) {
        double t = 0;
        for (double v : s) {
            t += v;
        }
        return t;
    };
    double low = 0.5;
    double high = 6.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (low + high) / 2;
        (total(sizes(mid)) < target ? low : high) = mid;
    }
    return sizes(low);
}

}  // namespace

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

Instance FlatIntegers(int n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> size(1, 1000);
    Instance inst;
    EntityPtr root = inst.tree.Add(kRootType, true, nullptr, "Root", 0, "Root");
    double total = 0;
    for (int i = 1; i <= n; ++i) {
        const double s = size(rng);
        total += s;
        const QString name = QStringLiteral("item%1").arg(i);
        inst.tree.Add(kElementType, false, root, name, s, name);
    }
    inst.containers.Add("Disc 1", std::round(total * 0.34));
    inst.containers.Add("Disc 2", std::round(total * 0.33));
    inst.containers.Add("Disc 3", std::round(total * 0.33));
    return inst;
}

Instance DirectoryTree(int files, int folders, uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto below = [&rng](int bound) {
        return std::uniform_int_distribution<int>(0, bound - 1)(rng);
    };
    // Folder 0 is the start directory (the root); the others hang below folders of depth < 4.
    std::vector<Folder> tree{{"", -1, 0, {}, {}}};
    for (int f = 1; f <= folders; ++f) {
        int parent = 0;
        do {
            parent = f <= 8 ? 0 : below(f);
        } while (tree[static_cast<size_t>(parent)].depth >= 4);
        const Folder& p = tree[static_cast<size_t>(parent)];
        tree.push_back({p.name + QStringLiteral("dir%1/").arg(f), parent, p.depth + 1, {}, {}});
        tree[static_cast<size_t>(parent)].subfolders.push_back(f);
    }
    const std::vector<double> sizes = LogNormalSizes(files, 3 * kDisc, rng);
    for (int i = 0; i < files; ++i) {
        tree[static_cast<size_t>(below(folders + 1))].files.push_back(i);
    }

    Instance inst;
    std::vector<EntityPtr> entity(tree.size());
    entity[0] = inst.tree.Add(kRootType, false, nullptr, "Root", 0, "Root");
    // Level by level, as the scan lists a directory: first the files of every folder of the
    // level, then their sub-folders.
    std::vector<int> level{0};
    while (!level.empty()) {
        std::vector<int> next;
        for (int f : level) {
            for (int i : tree[static_cast<size_t>(f)].files) {
                const QString name =
                    tree[static_cast<size_t>(f)].name + QStringLiteral("file%1.dat").arg(i);
                inst.tree.Add(kElementType, false, entity[static_cast<size_t>(f)], name,
                              sizes[static_cast<size_t>(i)], name);
                entity[static_cast<size_t>(f)]->SetHasChildren(true);
            }
        }
        for (int f : level) {
            for (int s : tree[static_cast<size_t>(f)].subfolders) {
                entity[static_cast<size_t>(s)] = inst.tree.Add(
                    kGroupType, false, entity[static_cast<size_t>(f)],
                    tree[static_cast<size_t>(s)].name, 0, tree[static_cast<size_t>(s)].name);
                entity[static_cast<size_t>(f)]->SetHasChildren(true);
                next.push_back(s);
            }
        }
        level = std::move(next);
    }
    CalcTotalSizes(inst.tree, inst.tree);
    for (int i = 1; i <= 4; ++i) {
        inst.containers.Add(QStringLiteral("DVD %1").arg(i), kDisc);
    }
    return inst;
}

}  // namespace tarvex::bench
