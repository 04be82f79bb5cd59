#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/CandidateForest.h"
#include "engine/CandidateList.h"
#include "engine/LiveList.h"
#include "engine/LiveSizes.h"
#include "model/TreeIndex.h"
#include "model/clsEntities.h"
#include "search/ProgressGate.h"

namespace tarvex {

// The candidates of a run: every entity but the root, in tree order, from which each container's
// choice and its relatives are withdrawn. Positions are those of the first list and stay fixed.
// The candidates still in play form a LiveList, with the aggregates of their sizes beside it;
// a withdrawal costs what it takes, and a mark taken before it lets the run take it back.
class CandidatePool {
public:
    // Takes every member of the tree but the root, found by its name as a key; throws
    // TarvexError when there is no member under the root's name. The tree must outlive the pool.
    CandidatePool(const clsEntities& Ents, const QString& RootName, ProgressGate& gate);
    // The aggregates refer to the list and the sizes: a pool stays where it was made.
    CandidatePool(const CandidatePool&) = delete;
    CandidatePool& operator=(const CandidatePool&) = delete;

    int InitialCount() const { return static_cast<int>(entities_.size()); }
    // Where the root was among the tree's members (0-based).
    int RootIndex() const { return rootIndex_; }
    const CandidateList& Entities() const { return entities_; }
    const EntityPtr& Entity(int position) const { return entities_[Index(position)]; }
    double Size(int position) const { return sizes_[Index(position)]; }
    const std::vector<double>& Sizes() const { return sizes_; }

    const LiveList& Live() const { return live_; }
    const LiveSizes& LiveAggregates() const { return aggregates_; }
    int Count() const { return live_.Count(); }
    // Positions of the candidates still in the list, in order.
    std::vector<int> Remaining() const;

    // Takes the placed candidates (positions in order) out of the list, with the candidates below
    // them (through flagged groups) and, for each of these, the candidates above it along the
    // parent links. Throws TarvexError when a name to withdraw is no longer a candidate.
    void Withdraw(const std::vector<int>& placed, const CandidateForest& forest);

    // Withdrawals are taken back, latest first, to where a mark was taken.
    size_t Mark() const { return live_.Mark(); }
    void RestoreTo(size_t mark);

    // The remaining candidates, in order: copies, or with `shared` the tree's own entities
    // without keys (see DistributionRun::Records); the gate hears of each.
    clsEntities RemainingEntities(ProgressGate& gate, bool shared = false) const;

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    void WithdrawRegular(const std::vector<int>& placed, const CandidateForest& forest);
    void WithdrawByNames(const std::vector<int>& placed);
    // The candidates still in play below one, through its children and on through flagged ones.
    void AppendBelow(int position, const CandidateForest& forest, std::vector<int>& found) const;
    // The same by the parents' names, in the order of the recursive definition: direct children
    // first, then each flagged child's own descendants in turn.
    std::vector<int> DescendantsOf(int position);
    void Take(int position);

    QString rootName_;
    int rootIndex_ = 0;
    KeyRule keyRule_;  // the tree's, so that names differing only in case stay apart
    CandidateList entities_;
    std::vector<double> sizes_;
    LiveList live_;
    LiveSizes aggregates_;
    // What only the walks by names use; built when a tree first needs them.
    struct ByNames {
        QHash<QString, int> positionOf;     // by exact name
        TreeIndex index;                    // of the whole tree, root included
        std::vector<int> positionOfMember;  // -1 for the root
    };
    const clsEntities& tree_;
    std::unique_ptr<ByNames> byNames_;
    std::vector<unsigned> seen_;  // stamp per position, for one walk
    unsigned stamp_ = 0;
    std::vector<int> scratch_;
};

}  // namespace tarvex
