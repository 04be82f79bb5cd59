#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "engine/DistributionResult.h"
#include "engine/DistributionRun.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

// A distribution with as many containers of one medium as the rest needs: the run behaves as if
// k containers "NAME 1" to "NAME k" of that capacity had been given after the others, k being the
// smallest number for which one more would stay empty or nothing would be left.
//
// Containers are filled one after another, and what one receives depends only on its capacity
// and on the candidates still left, so the run is made container by container: each step is a
// run of one container over a tree of the candidates that the steps before it left (every one
// with its nearest remaining ancestor as parent), and the steps of the processing order for k
// media containers that coincide with those for k - 1 are kept, not made again. Only the
// containers that come after the media in processing order (smaller ones) are filled again for
// every k. The step-by-step run equals the whole run when no size is negative or not a number and
// every parent carries its children flag, which holds for every scanned or listed tree; any other
// tree is run whole for each k instead.
class MediaRun {
public:
    struct Medium {
        QString name;
        double capacity = 0.0;
    };

    // Nothing when the progress callback asked to stop; throws as DistributionRun::Run does.
    // Without a medium it is DistributionRun::Run itself. With no other container there is at
    // least one medium container, so that the report names the medium.
    static std::optional<DistributionResult> Run(const clsContainers& given,
                                                 const std::optional<Medium>& medium,
                                                 const clsEntities& tree, SortMethod method,
                                                 const QString& rootName,
                                                 const ProgressCallback& progress = {});

    // The name of the n-th container of a medium (1-based).
    static QString ContainerName(const QString& medium, int n);
};

}  // namespace tarvex
