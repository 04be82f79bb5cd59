#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "engine/DistributionResult.h"
#include "model/clsEntities.h"

namespace tarvex {

// What the window's result view shows of a distribution: each container in processing order with
// its fill and what it received, every placed group with the entities below it as the tree held
// them when the run ended, then the elements that fitted nowhere, as the report lists them. It is
// made once, when a run ends, so that the view shows the stored result whatever happens to the
// lists afterwards.
class ResultOverview {
public:
    struct Entry {
        QString name;
        int16_t type = 0;
        double size = 0.0;
        int parent = -1;  // the position in the same list of the entry it lies below; -1 for none
    };

    struct Container {
        QString name;
        double capacity = 0.0;
        double used = 0.0;
        double free = 0.0;
        // The placed entities in their order, each followed by what lies below it, depth first,
        // children in the tree's order.
        std::vector<Entry> entries;
    };

    // Ents is the tree the run was made from.
    static ResultOverview Build(const DistributionResult& result, const clsEntities& Ents);

    bool IsEmpty() const { return containers.empty(); }

    std::vector<Container> containers;
    std::vector<Entry> unsorted;  // the elements only, as the report has them
    double unsortedTotal = 0.0;
};

}  // namespace tarvex
