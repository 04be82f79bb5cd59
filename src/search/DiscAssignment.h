#pragma once

#include <cstdint>
#include <vector>

#include "GreedyPacking.h"
#include "PackingForest.h"
#include "SearchBudget.h"

namespace tarvex::fewest {

// Which units of the forest lie on which disc, with the passes that polish a packing without
// adding a disc: closing folders whose contents ended up together, and moving units forward so
// that the first discs are the fullest.
class DiscAssignment {
public:
    DiscAssignment(const PackingForest& forest, int discs);
    // `bins` lists positions in `units`.
    DiscAssignment(const PackingForest& forest, const std::vector<int>& units, const Bins& bins);

    void Place(int entity, int disc);
    int Discs() const { return static_cast<int>(fill_.size()); }
    int64_t Free(int disc) const { return forest_->Capacity() - fill_[disc]; }

    // Deepest first, every folder whose children are all units on one disc that also has room
    // for the folder's own share becomes a unit itself.
    void CloseFolders();
    // Discs in order of fill, fullest first; each then takes the largest unit from a later disc
    // that fits in what it has free, as long as one does. Discs left empty are dropped.
    void MoveForward(SearchBudget& budget);

    // The units of every disc, fullest disc first (ties by disc number).
    std::vector<std::vector<int>> UnitsByFill(std::vector<int64_t>* fills) const;
    // Folders above a unit or above an entity too large for a disc: the folders opened.
    std::vector<int> OpenedFolders() const;

private:
    std::vector<int> Units() const;
    void SortByFill();

    const PackingForest* forest_;
    std::vector<int> discOf_;  // per entity: its disc when it is a unit, else -1
    std::vector<int64_t> fill_;
};

}  // namespace tarvex::fewest
