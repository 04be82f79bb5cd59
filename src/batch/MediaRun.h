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
// This is the rule for k only; the run itself is one DistributionRun, given one more medium
// container at a time. Adding one changes the processing order from where it comes (containers
// smaller than the medium come after all media ones), so the run goes back to that container and
// on from there, and MaxKol changes once, when the first medium container is larger than every
// other; a medium container that stays empty is taken back with the containers after it. So k
// media containers cost about one run, and the result is that of the whole run with them.
// Its records hold the tree's own entities (DistributionRun::Records::Shared): the batch command
// edits nothing after the run, and a copy of every entity would double a large tree.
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
