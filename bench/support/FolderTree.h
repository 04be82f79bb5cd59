#pragma once

#include <QString>

#include <vector>

#include "CandidateOrder.h"
#include "SizeLaws.h"
#include "model/clsEntities.h"

namespace tarvex::bench {

// A directory tree before it becomes entities: folder 0 is the start directory, which the scan
// turns into one group under the root; every other folder and every file names its folder. The
// names are full paths, as the scan gives them.
class FolderTree {
public:
    struct Folder {
        QString name;  // ends with "/"
        int parent;    // -1 for the start directory
        int depth;
        std::vector<int> subfolders;
        std::vector<int> files;
    };
    struct File {
        QString name;
        int folder;
        double size;
    };

    // `folders` folders below the start directory, at most `maxDepth` levels deep (the first
    // eight right below it, every later one below an earlier folder drawn at random), and one
    // file per size, in a folder drawn at random (the start directory included).
    static FolderTree Random(int folders, int maxDepth, const std::vector<double>& sizes, Rng& rng);

    // The start directory only; folders and files are added one by one.
    explicit FolderTree(const QString& startName = QStringLiteral("/bench/"));
    int AddFolder(const QString& leafName, int parent);
    void AddFile(const QString& leafName, int folder, double size);

    // The tree as entities in the given order (RandomPreorder draws from rng), group sizes
    // computed; the scan's order goes through the scan's own tree building.
    clsEntities Entities(CandidateOrder order, Rng& rng) const;

    const std::vector<Folder>& Folders() const { return folders_; }
    const std::vector<File>& Files() const { return files_; }

private:
    clsEntities ScannedEntities() const;
    // Entities in an order of folders (index >= 0) and files (index < 0, file ~index).
    clsEntities EntitiesInOrder(const std::vector<int>& order) const;
    std::vector<int> FoldersFirstOrder() const;
    std::vector<int> RandomPreorder(Rng& rng) const;

    std::vector<Folder> folders_;
    std::vector<File> files_;
};

}  // namespace tarvex::bench
