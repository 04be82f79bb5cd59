#pragma once

#include <QString>

#include <cstdint>

#include "engine/DistributionResult.h"
#include "engine/SortMethod.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"
#include "report/ResultOverview.h"

namespace tarvex {

// The working state of the main window for the whole run: both lists, the outcome of the last
// distribution, the sort method, the flags and the file names from the settings.
struct WindowState {
    clsContainers Cntnrs;
    clsEntities Ents;  // the tree, root first
    // ResultTable and Unsorted of the last completed run; empty until the first one.
    DistributionResult Result;
    // What the result view shows of Result, made from the tree as it was when the run ended.
    ResultOverview Overview;
    tarvex::SortMethod SortMethod = tarvex::SortMethod::LeastFree;
    // The lists or the sort method changed since the last report was written.
    bool ListsChanged = false;
    // The lists hold changes that no save has written to the record files. The tree that the
    // start-up scan builds does not count: the scan builds it again.
    bool ListsUnsaved = false;
    // Cleared only while the catalogue scan adds its entries.
    bool Interactive = true;
    QString LngFileName;
    QString CntrsFileName;
    QString EntsFileName;
    QString ResFileName;
    int16_t ResFileExt = 0;  // 2 for HTML, anything else for plain text
};

}  // namespace tarvex
