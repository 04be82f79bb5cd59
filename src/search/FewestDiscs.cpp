/*
 * Packs a forest onto discs in up to two rounds and reports how close the count is to a proven
 * lower bound. The first round packs the forced units with their folders whole. If that takes more
 * discs than the bound, a second round packs the atoms alone, and a smaller count there becomes
 * the disc number for which Opened looks for the packing with the fewest folders opened. Finish
 * then polishes the chosen assignment and reads the result from it. Both rounds share one budget
 * and one lower bound, which only rises.
 */
#include "FewestDiscs.h"

#include <algorithm>
#include <optional>

#include "DiscAssignment.h"
#include "FlatPacker.h"
#include "FolderOpening.h"
#include "PackingBounds.h"

namespace tarvex::fewest {

namespace {

// Keeps the order of `entities`, so the positions in the resulting bins can be turned back into
// entities by DiscAssignment.
std::vector<int64_t> SizesOf(const PackingForest& forest, const std::vector<int>& entities) {
    std::vector<int64_t> sizes;
    sizes.reserve(entities.size());
    for (const int e : entities) {
        sizes.push_back(forest.At(e).size);
    }
    return sizes;
}

bool AllAtoms(const PackingForest& forest) {
    return std::none_of(forest.ForcedUnits().begin(), forest.ForcedUnits().end(),
                        [&](int u) { return forest.HasChildren(u); });
}

class Solver {
public:
    Solver(const PackingForest& forest, const FewestDiscs::Limits& limits)
        : forest_(forest), limits_(limits), budget_(limits.cancelled, limits.clock) {}

    FewestDiscs::Result Run() {
        const auto& units = forest_.ForcedUnits();
        const auto& atoms = forest_.Atoms();
        const auto atomSizes = SizesOf(forest_, atoms);
        lowerBound_ = PackingBounds::MartelloToth(atomSizes, forest_.Capacity());
        const bool allAtoms = AllAtoms(forest_);
        // With folders to keep whole, half the exact stage goes to packing them whole; the rest,
        // if they need more discs than the bound, to the files alone.
        FlatPacker::Limits whole;
        whole.exactSeconds = allAtoms ? limits_.exactSeconds : limits_.exactSeconds / 2;
        const double started = budget_.Now();
        const auto packed = FlatPacker::Pack(SizesOf(forest_, units), forest_.Capacity(),
                                             lowerBound_, whole, budget_);
        // Remembered now so that a time limit met in this round still reaches Finish after the
        // second round has used the same budget.
        timeUp_ = budget_.TimeUp();
        if (allAtoms) {
            // A bound for whole folders does not hold once they may be opened. With capacity 10,
            // three folders of 6 need three discs, but their six files of 3 fit on two, so this
            // bound counts only when the units are the files themselves.
            lowerBound_ = std::max(lowerBound_, packed.lowerBound);
        }
        DiscAssignment best(forest_, units, packed.bins);
        if (!allAtoms && static_cast<int64_t>(packed.bins.size()) > lowerBound_ &&
            !budget_.Cancelled()) {
            FlatPacker::Limits alone;
            // Time the first round did not use carries over: of 10 seconds, a first round of 2
            // leaves 8. An overrun gives 0, not a negative limit.
            alone.exactSeconds = std::max(0.0, limits_.exactSeconds - (budget_.Now() - started));
            const auto split =
                FlatPacker::Pack(atomSizes, forest_.Capacity(), lowerBound_, alone, budget_);
            lowerBound_ = std::max(lowerBound_, split.lowerBound);
            // On a tie the whole folders stay, since opening them would save no disc.
            if (split.bins.size() < packed.bins.size() && !budget_.Cancelled()) {
                best = Opened(split.bins);
            }
        }
        return Finish(best);
    }

private:
    // A packing of `bins.size()` discs with as few folders opened as the greedy fill manages,
    // or the files' own packing with its folders closed again where their contents lie together.
    DiscAssignment Opened(const Bins& bins) {
        DiscAssignment fromFiles(forest_, forest_.Atoms(), bins);
        // Folders are closed before counting, here and in offer, so that the candidates are
        // compared by the folders that really have to stay open.
        fromFiles.CloseFolders();
        auto best = std::move(fromFiles);
        auto bestOpened = best.OpenedFolders().size();
        const auto offer = [&](std::optional<DiscAssignment> candidate) {
            if (!candidate) {
                return;
            }
            candidate->CloseFolders();
            const auto opened = candidate->OpenedFolders().size();
            // Strictly fewer, so a tie keeps the earlier candidate; best and bestOpened must
            // change together.
            if (opened < bestOpened) {
                best = std::move(*candidate);
                bestOpened = opened;
            }
        };
        const int discs = static_cast<int>(bins.size());
        offer(FolderOpening::Fill(forest_, discs, FolderOpening::Rule::BestFit, budget_));
        offer(FolderOpening::Fill(forest_, discs, FolderOpening::Rule::FirstFit, budget_));
        offer(FolderOpening::Progressive(forest_, discs, budget_));
        return best;
    }

    FewestDiscs::Result Finish(DiscAssignment& assignment) {
        assignment.MoveForward(budget_);
        // Moving units forward can bring a folder's contents together on one disc, so folders are
        // closed once more before the result is read.
        assignment.CloseFolders();
        FewestDiscs::Result result;
        result.discs = assignment.UnitsByFill(&result.fills);
        result.unplaced = forest_.TooLarge();
        result.openedFolders = assignment.OpenedFolders();
        // Counted after the polish, which drops discs left empty; entities too large for a disc
        // are listed apart and not counted.
        result.count = static_cast<int64_t>(result.discs.size());
        result.lowerBound = lowerBound_;
        result.proven = result.count == lowerBound_;
        // A cancel takes precedence over a time limit when both hold.
        result.stop = budget_.Cancelled()           ? FewestDiscs::Stop::Cancelled
                      : timeUp_ || budget_.TimeUp() ? FewestDiscs::Stop::TimeLimit
                                                    : FewestDiscs::Stop::Finished;
        return result;
    }

    const PackingForest& forest_;
    const FewestDiscs::Limits& limits_;
    SearchBudget budget_;
    int64_t lowerBound_ = 0;
    bool timeUp_ = false;
};

}  // namespace

FewestDiscs::Result FewestDiscs::Solve(const Problem& problem, const Limits& limits) {
    const PackingForest forest(problem.entities, problem.capacity);
    // The solver keeps references to forest and limits, so both must outlive the run; the result
    // holds entity indices and numbers instead.
    return Solver(forest, limits).Run();
}

}  // namespace tarvex::fewest
