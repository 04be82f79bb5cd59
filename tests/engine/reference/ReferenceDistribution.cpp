/*
 * Fills containers one at a time, largest capacity first, with the combination of candidates that
 * leaves the least free space. Run checks the input, copies the members without the root into
 * CandEnts and sorts the containers. For each container SearchContainer then returns the best
 * cells, SetOfCells turns them into entities, and Withdraw shrinks CandEnts before the next
 * container is tried. CandEnts and Fl are the state carried from one container to the next, and
 * what remains in CandEnts is returned as Unsorted.
 */
#include "reference/ReferenceDistribution.h"

#include <unordered_set>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "reference/CombArr.h"
#include "reference/ReferenceTreeOperations.h"
#include "settings/NumberText.h"

namespace tarvex::reference {

namespace {

// A parent chain or a walk over flagged children that returns to where it began never ends.
void RefuseCycles(const clsEntities& Ents) {
    for (const EntityPtr& e : Ents) {
        // Starting the set with e itself catches an entity that is its own parent.
        std::unordered_set<const clsEntity*> walked{e.get()};
        for (EntityPtr p = e->ParEnt(); p; p = p->ParEnt()) {
            if (!walked.insert(p.get()).second) {
                throw TarvexError(str::TreeCycle, {e->EntityName()});
            }
        }
        // The result is dropped; the call is made for its throw. It goes down by name and
        // HasChildren flag, so it can meet a cycle that the ParEnt pointers do not show.
        AllEntChildren(*e, Ents);
    }
}

std::vector<CntnrResult> AddCntnrsInRes(const clsContainers& Cntnrs) {
    std::vector<CntnrResult> table(static_cast<size_t>(Cntnrs.Count()));
    for (int i = 1; i <= Cntnrs.Count(); ++i) {
        table[static_cast<size_t>(i - 1)].Cntnr = Cntnrs.Item(i);
    }
    const size_t count = table.size();
    // Selection sort into descending capacity. The bound i + 1 < count also holds for an empty
    // table, where count - 1 would wrap round. The swap can reverse equal capacities: 5a, 5b, 7
    // becomes 7, 5b, 5a.
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t max = i;
        for (size_t j = i; j < count; ++j) {
            if (table[j].Cntnr->ContainerCapacity() > table[max].Cntnr->ContainerCapacity()) {
                max = j;
            }
        }
        std::swap(table[i], table[max]);
    }
    return table;
}

// Adds up the smallest candidates until the next one overruns the largest capacity and returns how
// many fitted. Sizes 5, 2, 4 with capacity 7 give 2: 2 + 4 = 6 fits, 5 more makes 11. An exact fit
// still counts.
int32_t ComputeMaxKol(const clsEntities& CandEnts, double largestCapacity) {
    int32_t MaxKol = 0;
    clsEntities W = MixEnts(CandEnts, clsEntities(), false, CandEnts);
    clsEntities PickEnts;
    while (W.Count() > 0) {
        EntityPtr SmallestEnt = W.Item(1);
        for (const EntityPtr& e : W) {
            if (e->EntitySize() < SmallestEnt->EntitySize()) {
                SmallestEnt = e;
            }
        }
        PickEnts.AddEnt(*SmallestEnt);
        if (largestCapacity - EntsSize(PickEnts) < 0) {
            break;
        }
        ++MaxKol;
        W.Remove(SmallestEnt->EntityName());
    }
    return MaxKol;
}

double MinCandSizeOf(const clsEntities& CandEnts) {
    double MinCandSize = CandEnts.Count() > 0 ? CandEnts.Item(1)->EntitySize() : 0.0;
    for (const EntityPtr& e : CandEnts) {
        if (e->EntitySize() <= MinCandSize) {
            MinCandSize = e->EntitySize();
        }
    }
    return MinCandSize;
}

// The set a combination stands for: its candidates in candidate order, each one left out when
// it is an ancestor or a descendant of one taken before it.
clsEntities SetOfCells(const std::vector<bool>& cells, const clsEntities& CandEnts,
                       const clsEntities& Ents) {
    const int n = static_cast<int>(cells.size());
    clsEntities TrialEnts;
    // Cells run against the candidate order: of three cells, cell 3 stands for Item(1) and cell 1
    // for Item(3). The vector must therefore be as long as CandEnts.
    for (int c = n; c >= 1; --c) {
        if (cells[static_cast<size_t>(c - 1)]) {
            clsEntities PickEnts;
            PickEnts.AddEnt(*CandEnts.Item(n - c + 1));
            TrialEnts = MixEnts(TrialEnts, PickEnts, true, Ents);
        }
    }
    return TrialEnts;
}

std::vector<bool> SearchContainer(double Cap, const clsEntities& CandEnts, const clsEntities& Ents,
                                  int32_t MaxKol, bool& Fl, int SortMethod) {
    // Only a strictly smaller rest replaces the best one, so the first of several equal
    // combinations wins, and the cells stay all false when nothing takes up space.
    double BestFree = Cap;
    const double MinCandSize = MinCandSizeOf(CandEnts);
    const int n = CandEnts.Count();
    CombArr combArr;
    // Run has refused more than 32767 candidates, so the cast keeps the value.
    combArr.SetCombArrSize(static_cast<int16_t>(n));
    combArr.InitCombArr();
    std::vector<bool> BestComb(static_cast<size_t>(n), false);
    std::vector<bool> cells(static_cast<size_t>(n), false);
    while (combArr.FillCombArr(MaxKol, Fl)) {
        if (Fl) {
            continue;
        }
        for (int c = 1; c <= n; ++c) {
            cells[static_cast<size_t>(c - 1)] = combArr.Cell(c);
        }
        const clsEntities TrialEnts = SetOfCells(cells, CandEnts, Ents);
        if (EntsSize(TrialEnts) > Cap) {
            continue;
        }
        const double F = Cap - EntsSize(TrialEnts);
        if (!(F < BestFree)) {
            continue;
        }
        BestFree = F;
        BestComb = cells;
        // Method 2 settles for a rest no larger than the smallest candidate: with capacity 10 and
        // smallest size 3, a set of size 7 ends the search even if an exact 10 would follow.
        if (SortMethod == 2 && BestFree <= MinCandSize) {
            break;
        }
    }
    return BestComb;
}

}  // namespace

// If Docs holds a and b and only a was placed, a and Docs leave the candidates while b stays for a
// later container.
void ReferenceDistribution::Withdraw(const clsEntities& CntnrEnts, clsEntities& CandEnts,
                                     const QString& RootName) {
    clsEntities TrialEnts = MixEnts(CntnrEnts, clsEntities(), false, CandEnts);
    for (const EntityPtr& e : CntnrEnts) {
        if (e->HasChildren()) {
            TrialEnts = MixEnts(TrialEnts, AllEntChildren(*e, CandEnts), false, CandEnts);
        }
    }
    // The loop removes from CandEnts, so it walks a copy; an entity may already be gone when its
    // turn comes.
    const clsEntities snapshot = MixEnts(CandEnts, clsEntities(), false, CandEnts);
    for (const EntityPtr& e : snapshot) {
        if (!IsEntInEnts(*e, CandEnts) || !IsEntInEnts(*e, TrialEnts)) {
            continue;
        }
        const clsEntities PickEnts = AllEntChildren(*e, CandEnts);
        // Names are gathered first and removed afterwards, because both walks still look things up
        // in CandEnts.
        std::vector<QString> RemoveNames;
        // The walk also ends where a chain stops short of the root.
        for (EntityPtr at = e->ParEnt(); at && at->EntityName() != RootName; at = at->ParEnt()) {
            if (IsEntInEnts(*at, CandEnts)) {
                RemoveNames.push_back(at->EntityName());
            }
        }
        for (const EntityPtr& p : PickEnts) {
            RemoveNames.push_back(p->EntityName());
        }
        for (const QString& name : RemoveNames) {
            CandEnts.Remove(name);
        }
        if (IsEntInEnts(*e, CandEnts)) {
            CandEnts.Remove(e->EntityName());
        }
    }
}

DistributionResult ReferenceDistribution::Run(const clsContainers& Cntnrs, const clsEntities& Ents,
                                              int SortMethod, const QString& RootName) {
    if (Cntnrs.Count() == 0) {
        throw TarvexError(str::NoContainers);
    }
    if (Ents.Count() <= 1) {
        throw TarvexError(str::NoEntities);
    }
    // This must come before the search: the walk up the parents in Withdraw has no cycle check of
    // its own.
    RefuseCycles(Ents);
    clsEntities CandEnts = MixEnts(Ents, clsEntities(), false, Ents);
    CandEnts.Remove(RootName);
    if (CandEnts.Count() > 32767) {
        throw TarvexError(str::TooManyCandidates,
                          {NumberText::Format(static_cast<double>(CandEnts.Count()))});
    }
    DistributionResult result;
    result.ResultTable = AddCntnrsInRes(Cntnrs);
    // The table is sorted, so its front has the largest capacity; this one limit serves all
    // containers.
    const int32_t MaxKol =
        ComputeMaxKol(CandEnts, result.ResultTable.front().Cntnr->ContainerCapacity());
    bool Fl = false;
    for (CntnrResult& record : result.ResultTable) {
        const double Cap = record.Cntnr->ContainerCapacity();
        const std::vector<bool> BestComb =
            SearchContainer(Cap, CandEnts, Ents, MaxKol, Fl, SortMethod);
        // The cells refer to candidates by position, so the set has to be built before Withdraw
        // changes the list.
        record.CntnrEnts = SetOfCells(BestComb, CandEnts, Ents);
        record.UsedSize = EntsSize(record.CntnrEnts);
        record.FreeSize = Cap - record.UsedSize;
        Withdraw(record.CntnrEnts, CandEnts, RootName);
    }
    result.Unsorted = MixEnts(CandEnts, clsEntities(), false, CandEnts);
    return result;
}

}  // namespace tarvex::reference
