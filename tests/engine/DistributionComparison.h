#pragma once

#include <QString>

#include <functional>
#include <string>

#include "engine/DistributionResult.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex::test {

using DistributionFn = std::function<DistributionResult(const clsContainers&, const clsEntities&,
                                                        int, const QString&)>;

// The engine's run (without a callback) and the literal one, behind one signature.
DistributionResult EngineRun(const clsContainers& Cntnrs, const clsEntities& Ents, int SortMethod,
                             const QString& RootName);
// The engine's run given its containers one at a time, asking every container's question about
// prefixes as short as `shortestPrefix` (1: on any tree; the largest int: never).
DistributionResult SteppedRun(const clsContainers& Cntnrs, const clsEntities& Ents, int SortMethod,
                              const QString& RootName, int shortestPrefix);
DistributionResult EngineRunAskingPrefixes(const clsContainers& Cntnrs, const clsEntities& Ents,
                                           int SortMethod, const QString& RootName);
DistributionResult LiteralRun(const clsContainers& Cntnrs, const clsEntities& Ents, int SortMethod,
                              const QString& RootName);

// What a run gave, as one text: each container with its entities, sizes as bit patterns, and
// the unsorted rest; or the number of the error it threw.
std::string Outcome(const DistributionFn& run, const clsContainers& Cntnrs, const clsEntities& Ents,
                    int SortMethod, const QString& RootName = "Root");

}  // namespace tarvex::test
