#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "search/CandidateRelation.h"
#include "search/ExclusionSet.h"
#include "search/FittingMass.h"
#include "search/PersistentSumTree.h"
#include "search/SearchProblem.h"

namespace tarvex {

// Tells a search in counter order whether the candidates below a position can still complete the
// combination chosen so far into one with a sum in a given range. It searches the largest
// candidates first, where the bounds are tight, so that hopeless branches are found out in a few
// steps where the search in counter order would step through all their small candidates. In a
// proper tree it starts from the topmost candidates and opens a group only when the group itself
// is left out, so nothing is counted twice; a group exactly as large as its children, all of them
// available, is always opened, as its children can make every sum the group makes. It gives up
// after a number of steps and then answers "maybe"; "no" is always certain. Needs sizes that are
// not negative.
class CompletionOracle {
public:
    // exactSums: whether sums of sizes are exact in any order.
    CompletionOracle(const SearchProblem& problem, const CandidateRelation& relation,
                     const FittingMass& mass, bool exactSums);

    // Whether some combination of candidates before t, each one admitted by `admits` (which
    // tests it against the chosen candidates) and excluding none of the others, with at most
    // `most` members, can have a sum between lo and hi. Takes at most `budget` steps and
    // leaves in it the steps not taken.
    template <typename Admits>
    bool MayComplete(int t, double lo, double hi, int64_t most, const Admits& admits,
                     int64_t& budget);

    // After a yes from MayComplete: the highest position of the combination it met, or -1 when
    // it met none (it ran out of steps, or nothing more was needed).
    int HighestMet() const { return highestMet_; }

private:
    struct Frame {
        int rank;  // the next rank to look at
        double sum;
        int64_t count;
        int trying;   // the rank taken in the branch below, -1 when none
        size_t undo;  // length of the undo log when the frame began
        // Where sums are exact: the sizes of the opened candidates from `rank` on. The frame
        // passes the opened ranks one by one, and a group opens only children ranked after
        // it, so this follows without a tree over the ranks.
        double opened;
        // Where sums are exact: the sizes of the topmost candidates before t from `rank` on.
        // The frame passes them in rank order, so each one it passes comes off.
        double roots;
    };

    struct Undo {
        int position;
        bool expanded;  // else taken
    };

    bool UsesTree(const SearchProblem& problem) const;
    // The first rank from `from` on of a topmost candidate before t, or Count() when none.
    int NextRoot(int from, int t) const;
    int NextRoot(int node, int lo, int hi, int from, int t) const;
    int NextOpened(int from) const;
    void MarkOpened(int rank, bool opened);
    double MassFrom(int t, int rank, double opened, double roots) const;
    bool Opened(int rank) const;
    bool Excluded(int position) const;
    void Take(int position);
    // The sizes of the children it opens.
    double Open(int position, int t);
    void RollBack(size_t length);
    void FenwickAdd(int rank, double value);
    double FenwickSumBelow(int rank) const;

    const SearchProblem& p_;
    const FittingMass& mass_;
    int size_ = 0;
    std::vector<int> rankOf_;
    std::vector<std::vector<int>> children_;  // in the tree, when it is used
    std::vector<int> lastChild_;  // per group that its children can stand in for: the last one
                                  // of them; -1 for any other candidate
    PersistentSumTree rootMass_;
    std::vector<int> rootPosition_;  // segment tree over ranks: smallest topmost position below
    int leaves_ = 1;
    std::vector<uint64_t> opened_;       // bit per rank: a child of a left-out group
    std::vector<uint64_t> openedWords_;  // bit per word of opened_: it holds a rank
    // Sizes of the opened ranks, only where sums can be rounded (each frame counts its own
    // otherwise).
    bool exact_ = false;
    std::vector<double> fenwick_;
    double openedTotal_ = 0.0;
    ExclusionSet taken_;  // what the oracle's own branch holds
    std::vector<Undo> log_;
    std::vector<Frame> frames_;
    int highestMet_ = -1;
};

template <typename Admits>
bool CompletionOracle::MayComplete(int t, double lo, double hi, int64_t most, const Admits& admits,
                                   int64_t& budget) {
    highestMet_ = -1;
    if (lo <= 0.0) {
        return true;
    }
    frames_.assign(1, Frame{0, 0.0, 0, -1, 0, 0.0, exact_ ? rootMass_.SumFrom(t, 0) : 0.0});
    bool found = false;
    while (!frames_.empty()) {
        Frame& top = frames_.back();
        if (--budget < 0 || top.sum >= lo) {
            if (top.sum >= lo) {
                const std::vector<int>& met = taken_.Chosen();
                highestMet_ = met.empty() ? -1 : *std::max_element(met.begin(), met.end());
            }
            found = true;
            break;
        }
        if (top.trying >= 0) {
            // Back from taking it: now leave it out, which opens its children.
            top.opened += Open(mass_.PositionAt(top.trying), t);
            top.rank = top.trying + 1;
            top.trying = -1;
        }
        const double room = hi - top.sum;
        const int from = std::max(top.rank, 0);
        if (top.count >= most || top.sum + MassFrom(t, from, top.opened, top.roots) < lo) {
            RollBack(top.undo);
            frames_.pop_back();
            continue;
        }
        const int root = NextRoot(from, t);
        const int rank = std::min(root, NextOpened(from));
        if (rank >= size_ || !(mass_.SizeAt(rank) > 0.0)) {
            RollBack(top.undo);
            frames_.pop_back();
            continue;
        }
        const int position = mass_.PositionAt(rank);
        top.rank = rank + 1;
        if (rank == root) {
            top.roots -= mass_.SizeAt(rank);
        }
        if (Opened(rank)) {
            top.opened -= mass_.SizeAt(rank);
        }
        const bool standIn = lastChild_[static_cast<size_t>(position)] >= 0 &&
                             lastChild_[static_cast<size_t>(position)] < t && most >= t;
        if (standIn || mass_.SizeAt(rank) > room || !admits(position) || Excluded(position)) {
            top.opened += Open(position, t);
            continue;
        }
        top.trying = rank;
        const Frame next{
            rank + 1, top.sum + mass_.SizeAt(rank), top.count + 1, -1, log_.size(), top.opened,
            top.roots};
        Take(position);
        frames_.push_back(next);
    }
    RollBack(0);
    return found;
}

}  // namespace tarvex
