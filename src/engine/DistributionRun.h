#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "engine/DistributionResult.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

// Where a run stands, for a progress bar.
struct RunProgress {
    int container = 0;       // 1-based position in processing order
    int containerCount = 0;  // number of containers
    QString containerName;
    double fraction = 0.0;  // share of this container's search already covered, 0 to 1
    // A container's search can take more than one pass over the combinations; each pass counts
    // its fraction from 0 again.
    int pass = 1;
};

// Called from the thread that runs the distribution, at least every few tens of milliseconds of
// work; returning false asks the run to stop.
using ProgressCallback = std::function<bool(const RunProgress&)>;

// The distribution behind the Result command: fills the containers largest first, each with the
// combination of candidates that fits and leaves the least free space (sort method 1), or stops a
// container's search at the first such combination whose free space is at most the smallest
// candidate (sort method 2; any other value behaves as 1).
class DistributionRun {
public:
    // Returns nothing when the callback asked to stop. Throws TarvexError when the run cannot be
    // made (more than 32767 candidates) or fails.
    static std::optional<DistributionResult> Run(const clsContainers& Cntnrs,
                                                 const clsEntities& Ents, int SortMethod,
                                                 const QString& RootName,
                                                 const ProgressCallback& progress = {});
};

}  // namespace tarvex
