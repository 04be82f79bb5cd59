/*
 * Builds directory trees as two vectors linked by index and turns them into the engine's entities.
 * AddFolder and AddFile record each link on both sides, and Random calls them with parents drawn
 * from the generator. Entities then either passes a list of item numbers to EntitiesInOrder or has
 * ScannedEntities lay the tree out as a scan outcome. A folder has to be added before what it
 * holds, so a parent's index is smaller than its child's.
 */
#include "FolderTree.h"

#include <algorithm>

#include "engine/TreeOperations.h"
#include "sources/CatalogueScanner.h"
#include "sources/ScanTree.h"

namespace tarvex::bench {

FolderTree::FolderTree(const QString& startName) : folders_{{startName, -1, 0, {}, {}}} {}

int FolderTree::AddFolder(const QString& leafName, int parent) {
    const int index = static_cast<int>(folders_.size());
    // The new element is built from p before push_back can move the vector's storage; after that p
    // may dangle, so the parent is looked up by index again.
    const Folder& p = folders_[static_cast<size_t>(parent)];
    folders_.push_back({p.name + leafName + u'/', parent, p.depth + 1, {}, {}});
    folders_[static_cast<size_t>(parent)].subfolders.push_back(index);
    return index;
}

void FolderTree::AddFile(const QString& leafName, int folder, double size) {
    folders_[static_cast<size_t>(folder)].files.push_back(static_cast<int>(files_.size()));
    files_.push_back({folders_[static_cast<size_t>(folder)].name + leafName, folder, size});
}

FolderTree FolderTree::Random(int folders, int maxDepth, const std::vector<double>& sizes,
                              Rng& rng) {
    const auto below = [&rng](int bound) {
        return std::uniform_int_distribution<int>(0, bound - 1)(rng);
    };
    FolderTree tree;
    for (int f = 1; f <= folders; ++f) {
        int parent = 0;
        // Draws again while the chosen folder is already at the depth limit. Folder 0 has depth 0,
        // so a maxDepth of at least 1 leaves a valid parent: for f = 9 the draw is from folders 0
        // to 8, and with maxDepth 1 just folder 0 passes.
        do {
            parent = f <= 8 ? 0 : below(f);
        } while (tree.folders_[static_cast<size_t>(parent)].depth >= maxDepth);
        tree.AddFolder(QStringLiteral("d%1").arg(f), parent);
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        tree.AddFile(QStringLiteral("f%1.dat").arg(i), below(folders + 1), sizes[i]);
    }
    return tree;
}

clsEntities FolderTree::Entities(CandidateOrder order, Rng& rng) const {
    switch (order) {
        case CandidateOrder::FoldersFirst:
            return EntitiesInOrder(FoldersFirstOrder());
        case CandidateOrder::ScanLevel:
            return ScannedEntities();
        case CandidateOrder::RandomPreorder:
            return EntitiesInOrder(RandomPreorder(rng));
    }
    return {};
}

clsEntities FolderTree::ScannedEntities() const {
    // Takes the indices by value, so sorting leaves the folder's own list in creation order.
    // Siblings share their path prefix, so the leaf decides: d10/ comes before d2/.
    const auto byName = [this](std::vector<int> indices, bool ofFolders) {
        std::sort(indices.begin(), indices.end(), [this, ofFolders](int a, int b) {
            const auto name = [this, ofFolders](int i) -> const QString& {
                return ofFolders ? folders_[static_cast<size_t>(i)].name
                                 : files_[static_cast<size_t>(i)].name;
            };
            // The generated names are ASCII, where UTF-16 order is byte order.
            return name(a) < name(b);
        });
        return indices;
    };
    ScanOutcome outcome;
    outcome.entries.push_back({folders_.front().name, true, 0, QString()});
    std::vector<int> level{0};
    while (!level.empty()) {
        std::vector<int> next;
        // Lists the files of the whole level first and its subfolders second; next keeps those
        // subfolders in listed order for the following round.
        for (int f : level) {
            const Folder& folder = folders_[static_cast<size_t>(f)];
            for (int i : byName(folder.files, false)) {
                const File& file = files_[static_cast<size_t>(i)];
                outcome.entries.push_back(
                    {file.name, false, static_cast<int64_t>(file.size), folder.name});
            }
        }
        for (int f : level) {
            const Folder& folder = folders_[static_cast<size_t>(f)];
            for (int s : byName(folder.subfolders, true)) {
                outcome.entries.push_back(
                    {folders_[static_cast<size_t>(s)].name, true, 0, folder.name});
                next.push_back(s);
            }
        }
        level = std::move(next);
    }
    return ScanTree::Build(outcome, QStringLiteral("Root"));
}

clsEntities FolderTree::EntitiesInOrder(const std::vector<int>& order) const {
    clsEntities ents;
    const EntityPtr root = ents.Add(kRootType, true, nullptr, "Root", 0, "Root");
    // A slot stays null until its folder has been added, so the order must name a folder before
    // its subfolders and files.
    std::vector<EntityPtr> groups(folders_.size());
    const auto groupOf = [&](int folder) {
        return folder < 0 ? root : groups[static_cast<size_t>(folder)];
    };
    for (int item : order) {
        if (item >= 0) {
            const Folder& folder = folders_[static_cast<size_t>(item)];
            const EntityPtr parent = groupOf(folder.parent);
            groups[static_cast<size_t>(item)] =
                ents.Add(kGroupType, false, parent, folder.name, 0, folder.name);
            parent->SetHasChildren(true);
        } else {
            // The complement keeps file 0 apart from folder 0: it is stored as -1, and ~(-1) gives
            // 0 again.
            const File& file = files_[static_cast<size_t>(~item)];
            const EntityPtr parent = groups[static_cast<size_t>(file.folder)];
            ents.Add(kElementType, false, parent, file.name, file.size, file.name);
            parent->SetHasChildren(true);
        }
    }
    // Groups went in with size 0, so their totals have to wait until the last file is in.
    CalcTotalSizes(ents, ents);
    return ents;
}

std::vector<int> FolderTree::FoldersFirstOrder() const {
    // Folders are numbered parents first, so their own order will do.
    std::vector<int> order;
    for (size_t f = 0; f < folders_.size(); ++f) {
        order.push_back(static_cast<int>(f));
    }
    for (const Folder& folder : folders_) {
        for (int i : folder.files) {
            order.push_back(~i);
        }
    }
    return order;
}

std::vector<int> FolderTree::RandomPreorder(Rng& rng) const {
    std::vector<int> order;
    // Holds the items whose folder is already in the order. Each round draws one uniformly, fills
    // its gap with the last item and, for a folder, adds its contents, so parents precede children
    // while different subtrees may interleave.
    std::vector<int> ready{0};
    while (!ready.empty()) {
        const size_t pick = std::uniform_int_distribution<size_t>(0, ready.size() - 1)(rng);
        const int item = ready[pick];
        ready[pick] = ready.back();
        ready.pop_back();
        order.push_back(item);
        if (item >= 0) {
            const Folder& folder = folders_[static_cast<size_t>(item)];
            ready.insert(ready.end(), folder.subfolders.begin(), folder.subfolders.end());
            for (int i : folder.files) {
                ready.push_back(~i);
            }
        }
    }
    return order;
}

}  // namespace tarvex::bench
