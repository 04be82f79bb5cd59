#pragma once

#include <QString>

#include <string>
#include <vector>

#include "IsolatedRun.h"

namespace tarvex::bench {

// What a measured program reads: a folder that it scans, or a list in find's form.
struct ScaleInput {
    QString path;
    bool list = false;
};

// The whole runs that the scale benchmarks compare, each a child process of its own measured by
// ChildCommand (wall time, peak memory, SIGINT at the limit), writing into a scratch folder that
// is removed afterwards.
class ScaleRun {
public:
    // The batch command measured: TARVEX_BENCH_BATCH when set, else the one of this build.
    static std::string BatchProgram();

    // `tarvex-batch --scan DIR` or `--from-list FILE`, then `containers` (such as
    // "--media", "CD=cd"), `--method`, `--lists` into the scratch folder when `lists` is set, and
    // `--output /dev/null`: loading or scanning, the distribution and the lists. `discs` gets
    // the number of containers whose list is not empty.
    static RunReport Batch(const ScaleInput& input, const std::vector<std::string>& containers,
                           int method, double limit, bool lists, int* discs);

    // `fpart -s SIZE -o PART` on the same folder, or with `-a -i FILE` on the same list:
    // as many partitions of SIZE as it needs, each written to a file; `parts` gets their
    // number.
    static RunReport Fpart(const ScaleInput& input, long long size, double limit, int* parts);

    // The walks alone, their output thrown away: `fpart -n 1 -o - DIR` and
    // `find DIR -printf '%s\t%p\n'`.
    static RunReport FpartWalk(const QString& dir, double limit);
    static RunReport FindWalk(const QString& dir, double limit);
};

}  // namespace tarvex::bench
