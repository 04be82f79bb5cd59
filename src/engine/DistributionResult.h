#pragma once

#include <vector>

#include "model/clsContainer.h"
#include "model/clsEntities.h"

namespace tarvex {

// What one container received in a distribution run.
struct CntnrResult {
    ContainerPtr Cntnr;
    clsEntities CntnrEnts;  // copies of the placed entities, in candidate order
    double UsedSize = 0.0;  // sum of the placed sizes, groups at their own size
    double FreeSize = 0.0;  // capacity minus UsedSize
};

// The outcome of a run: one record per container in processing order (largest capacity first),
// and the candidates that fitted nowhere, in candidate order.
struct DistributionResult {
    std::vector<CntnrResult> ResultTable;
    clsEntities Unsorted;
    // The same by position in the tree's order without the root (0 is the first member after
    // the root), each increasing: what a writer needs that reads the tree itself. Per record of
    // ResultTable, and the unsorted.
    std::vector<std::vector<int>> PlacedPositions;
    std::vector<int> UnsortedPositions;
};

}  // namespace tarvex
