#pragma once

#include <QString>

#include <functional>
#include <limits>
#include <optional>

#include "engine/DistributionResult.h"
#include "engine/SortMethod.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

// Where a run stands, for a progress bar.
struct RunProgress {
    int container = 0;       // 1-based position in processing order
    int containerCount = 0;  // number of containers
    QString containerName;
    // Share of the whole run already done, 0 to 1: the finished containers and the part of the
    // current one's search behind it. It never goes back within a run.
    double fraction = 0.0;
};

// Called from the thread that runs the distribution, at least every few tens of milliseconds of
// work; returning false asks the run to stop.
using ProgressCallback = std::function<bool(const RunProgress&)>;

// The distribution behind the Result command: fills the containers largest first, each with the
// combination of candidates that fits and leaves the least free space (SortMethod::LeastFree), or
// stops a container's search at the first such combination whose free space is at most the
// smallest candidate (SortMethod::StopAtSmallest).
class DistributionRun {
public:
    // The window's combination counter is sized by a signed 16-bit count, so the window refuses
    // more candidates than this; the batch command, which has no such counter, takes any number.
    static constexpr int kCounterLimit = 32767;
    static constexpr int kNoLimit = std::numeric_limits<int>::max();

    // Returns nothing when the callback asked to stop. Throws TarvexError when the run cannot be
    // made (more candidates than candidateLimit) or fails.
    static std::optional<DistributionResult> Run(const clsContainers& Cntnrs,
                                                 const clsEntities& Ents, SortMethod method,
                                                 const QString& RootName,
                                                 const ProgressCallback& progress = {},
                                                 int candidateLimit = kCounterLimit);
};

}  // namespace tarvex
