#pragma once

#include <cstdint>
#include <vector>

namespace tarvex::fewest {

// One entity of the tree to be put on discs: a file, or a folder whose size is at least what its
// children add up to (the difference is its own share, such as a directory entry, which is
// counted only when the folder goes on a disc whole).
struct PackingEntity {
    int parent = -1;  // index of its folder, -1 at the top
    int64_t size = 0;
    bool folder = false;
};

// The checked forest, with the children of every folder and the units that must be opened
// because they are larger than a disc. Construction throws std::invalid_argument with a message
// naming the first entity at fault: a parent that is out of range, not a folder, or the entity
// itself; a cycle of parents; a negative size; a folder smaller than its children; sizes so large
// that their sum could overflow.
class PackingForest {
public:
    PackingForest(std::vector<PackingEntity> entities, int64_t capacity);

    int Size() const { return static_cast<int>(entities_.size()); }
    const PackingEntity& At(int i) const { return entities_[i]; }
    int64_t Capacity() const { return capacity_; }
    const std::vector<int>& Children(int i) const { return children_[i]; }
    bool HasChildren(int i) const { return !children_[i].empty(); }
    int Depth(int i) const { return depth_[i]; }
    // A folder's own share: its size less what its children add up to.
    int64_t OwnShare(int i) const { return ownShare_[i]; }

    // Every folder and file at the top, each folder larger than a disc opened into its children
    // down to what fits: the units of a packing that opens nothing it need not.
    const std::vector<int>& ForcedUnits() const { return forcedUnits_; }
    // The folders that had to be opened that way.
    const std::vector<int>& ForcedOpen() const { return forcedOpen_; }
    // Entities without children larger than a disc: they fit nowhere.
    const std::vector<int>& TooLarge() const { return tooLarge_; }
    // Entities without children that fit on a disc: what is left when every folder is opened.
    const std::vector<int>& Atoms() const { return atoms_; }

private:
    void Check();
    void Split();

    std::vector<PackingEntity> entities_;
    int64_t capacity_;
    std::vector<std::vector<int>> children_;
    std::vector<int> roots_;
    std::vector<int> depth_;
    std::vector<int64_t> ownShare_;
    std::vector<int> forcedUnits_;
    std::vector<int> forcedOpen_;
    std::vector<int> tooLarge_;
    std::vector<int> atoms_;
};

}  // namespace tarvex::fewest
