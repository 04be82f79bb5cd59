#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "batch/MediaRun.h"
#include "engine/DistributionResult.h"
#include "engine/DistributionRun.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

// `--method fewest`: the given containers are filled first as the first sort method fills them,
// then what they leave goes onto the fewest discs of the medium (fewest::FewestDiscs), folders
// kept whole where that costs no disc. The result has the form of every other run's, so that the
// report, the JSON, the lists, the link farm and --save take it as they stand: the containers in
// the order used (the given ones in processing order, then "NAME 1", "NAME 2", ... fullest
// first), each with its units in tree order (a folder placed whole stands for what it holds),
// and unsorted what fits nowhere, with the folders that hold only such entities.
class FewestRun {
public:
    // What the search proves about the discs of the medium.
    struct Proof {
        int64_t lowerBound = 0;
        int64_t count = 0;  // discs of the medium that received something
        bool proven = false;
        QStringList openedFolders;  // in tree order
    };
    struct Outcome {
        DistributionResult result;
        Proof proof;
    };

    // Nothing when cancelled (through `cancelled` or the progress callback). Throws TarvexError
    // for a tree the search cannot take: a size that is no whole number of bytes from 0 up, or a
    // folder smaller than what it holds; and as DistributionRun::Run does.
    static std::optional<Outcome> Run(const clsContainers& given, const MediaRun::Medium& medium,
                                      const clsEntities& tree, const QString& rootName,
                                      double seconds, const std::function<bool()>& cancelled,
                                      const ProgressCallback& progress = {});
};

}  // namespace tarvex
