#pragma once

#include "model/clsEntities.h"

// The tree and working-set operations written out exactly as they are defined, recursion and
// repeated walks included. Slow on purpose: the engine's indexed operations are compared with
// these.
namespace tarvex::reference {

double EntsSize(const clsEntities& WorkEnts, bool TGIA = false);
clsEntities MixEnts(const clsEntities& Ents1, const clsEntities& Ents2, bool ParCh,
                    const clsEntities& Ents);
bool IsEntInEnts(const clsEntity& WorkEnt, const clsEntities& WorkEnts);
clsEntities AllEntParents(const clsEntity& ChildEnt, const clsEntities& HomeEnts);
clsEntities AllEntChildren(const clsEntity& ParentEnt, const clsEntities& HomeEnts);
clsEntities EntChildren(const clsEntity& ParentEnt, const clsEntities& Ents);
bool IsGroupsInCln(const clsEntities& ChEnts);
clsEntities& CalcTotalSizes(clsEntities& ChEnts, clsEntities& Ents);

}  // namespace tarvex::reference
