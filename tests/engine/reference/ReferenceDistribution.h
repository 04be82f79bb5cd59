#pragma once

#include <QString>

#include "engine/DistributionResult.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex::reference {

// The distribution run written out step by step as it is defined: the binary counter over every
// combination, the merge with relatives dropped for each one, the selection sort of the
// containers, the limit on chosen cells and the withdrawal. Exponential and slow on purpose; the
// oracle for the engine's search.
class ReferenceDistribution {
public:
    static DistributionResult Run(const clsContainers& Cntnrs, const clsEntities& Ents,
                                  int SortMethod, const QString& RootName);
    // The withdrawal after one container: the placed entities, the candidates below them and the
    // relatives of these leave the candidate list.
    static void Withdraw(const clsEntities& CntnrEnts, clsEntities& CandEnts,
                         const QString& RootName);
};

}  // namespace tarvex::reference
