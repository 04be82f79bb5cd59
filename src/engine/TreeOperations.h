#pragma once

#include "model/clsEntities.h"

// The operations on entity sets and on the tree that the distribution run, the report, the tree
// view and the element commands are built on. Identity is the exact name (letter case counts);
// every collection returned is new and holds copies (AddEnt) in the order their members were
// found. The tree is passed in as `Ents`. Walks that would never end, because parent links or the
// members named by the parents of flagged entities run in a circle, throw TarvexError (string
// 233) instead.
namespace tarvex {

// Sum of the sizes; with TGIA only elements count.
double EntsSize(const clsEntities& WorkEnts, bool TGIA = false);

// Copies of Ents1, then of every member of Ents2 whose name is not in the result yet and, with
// ParCh, that is neither an ancestor nor a descendant in the tree Ents of a member already in it.
// The result compares its keys as Ents1 does.
clsEntities MixEnts(const clsEntities& Ents1, const clsEntities& Ents2, bool ParCh,
                    const clsEntities& Ents);
clsEntities MixEnts(const clsEntities& Ents1, const clsEntities& Ents2);

bool IsEntInEnts(const clsEntity& WorkEnt, const clsEntities& WorkEnts);

// The ancestors of the first member of HomeEnts named like ChildEnt, nearest first, ending with
// the root. Throws TarvexError when HomeEnts holds no such member.
clsEntities AllEntParents(const clsEntity& ChildEnt, const clsEntities& HomeEnts);

// The descendants of ParentEnt among HomeEnts: the direct children in HomeEnts order, then the
// descendants of each flagged child in turn. Only children whose HasChildren is set are searched.
clsEntities AllEntChildren(const clsEntity& ParentEnt, const clsEntities& HomeEnts);

// Copies of the members of Ents whose parent bears ParentEnt's name, in order.
clsEntities EntChildren(const clsEntity& ParentEnt, const clsEntities& Ents);

bool IsGroupsInCln(const clsEntities& ChEnts);

// Recomputes, in Ents, the size of every group of ChEnts and of the groups below it: the sum of
// the direct children's sizes, 0 for a group whose HasChildren is clear. Elements and the root
// keep their sizes. Linear in the size of the tree. Returns ChEnts.
clsEntities& CalcTotalSizes(clsEntities& ChEnts, clsEntities& Ents);

}  // namespace tarvex
