#pragma once

#include <QString>

#include "IsolatedRun.h"
#include "engine/SortMethod.h"

namespace tarvex::bench {

// One run of the batch command in the calling process, from record files to the text report, as
// `tarvex-batch --entities E --containers C --method M --output R` runs it. Once `limit`
// seconds have passed, the process sends itself SIGINT, which the command takes as Ctrl+C. The
// settings are read from `programDir`, the report is written there.
class BatchRun {
public:
    // Standard error is sent to /dev/null for good (the command's progress line is drawn only on
    // a terminal), so call this in a child process.
    static RunReport Measure(const QString& programDir, const QString& entitiesFile,
                             const QString& containersFile, SortMethod method, double limit);
};

}  // namespace tarvex::bench
