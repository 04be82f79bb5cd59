#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "search/FewMembers.h"
#include "search/SearchAnswer.h"
#include "search/SubsetSumTable.h"
#include "search/TakeableForest.h"

namespace tarvex {

class ProgressGate;

// How far meeting in the middle may go before it gives up; the tests make them small to reach
// every way through on forests small enough to check.
struct MeetLimits {
    size_t largestList = size_t{1} << 23;
    int64_t budget = int64_t{1} << 28;            // list entries and table words in all
    int64_t largestTable = int64_t{1} << 27;      // bits
    int64_t tableWork = int64_t{1} << 24;         // nodes times words
    int64_t countWork = int64_t{1} << 25;         // additions for counting the sets below a cap
    size_t largestQuarter = size_t{1} << 21;      // of four lists, each
    int64_t fourListWork = int64_t{1} << 22;      // pair sums four lists may make
    int64_t longFourListWork = int64_t{1} << 30;  // the same, with long sweeps allowed
};

// Exact answers for large sizes by meeting in the middle (Horowitz and Sahni) over the sets of
// nodes of a takeable forest of which none lies above another. The forest falls apart into
// independent subtrees (parts). Parts whose sums stay small go to a table of bits, worked out
// by SubsetSumTable; the others are listed as the sums they can make, in order. One list meets
// the table, or, without a table, two lists of about equal length meet each other, in one pass.
// How long a list grows is told by counting the sets below the cap, not all sets: near a small
// cap most sets are too large. Where the lists would be too long, a group is branched on (taken
// whole, or opened into its children), and without one a leaf (taken, or left out). Gives up
// when a list would grow past its limit or the work past its budget. It answers about the forest
// it is made for, as that forest stands at each call.
class AntichainMeetInMiddle {
public:
    static constexpr int kCountSteps = 256;  // of the sets counted below a cap

    AntichainMeetInMiddle(const TakeableForest& forest, ProgressGate& gate, MeetLimits limits = {})
        : gate_(gate), limits_(limits), forest_(forest), few_(forest), table_(forest) {}

    // Largest: the largest sum with the nodes that make it; Any: some sum, without its nodes.
    enum class Want { Largest, Any };

    // A sum in [lo, hi]: yes with it (and its nodes, for Largest), no when there is none, and
    // unknown when the limits were reached first.
    SearchAnswer LargestIn(int64_t lo, int64_t hi, Want want = Want::Largest);
    // Whether four lists may sweep up to longFourListWork pair sums where no group could be
    // opened instead: worth it where the whole container is a flat list, for which nothing
    // else answers; in a tree the depth-first search with its bounds is often quicker.
    void AllowLongSweeps(bool allow) { longSweeps_ = allow; }
    // The same, only about a forest without groups (all its nodes roots): for a fill to less
    // than one step, rare enough that the depth-first search would walk nearly every highest
    // member of such a question. Within the branches of a tree the short sweeps stay, since
    // each branch would sweep again.
    void AllowLongSweepsWithoutGroups(bool allow) { longSweepsWithoutGroups_ = allow; }
    // Work done by the last call, in list entries and table words.
    int64_t Spent() const { return spent_; }
    // After a no from four lists over the whole forest: the largest sum up to hi there is, with
    // its nodes, since the sweep that proved the no has met it; no otherwise.
    const SearchAnswer& LargestBelow() const { return below_; }

private:
    using Sums = std::vector<int64_t>;

    struct Side {
        std::vector<int> parts;
        std::vector<Sums> prefix;  // prefix[k]: the sums of parts[0..k)
    };

    bool Solve(std::vector<int> parts, int64_t offset, std::vector<int>& taken);
    int PartToBranchOn(const std::vector<int>& listed, uint64_t product) const;
    bool Branch(int r, const std::vector<int>& tabled, const std::vector<int>& listed,
                int64_t offset, std::vector<int>& taken);
    bool MeetTable(const std::vector<int>& listed, const std::vector<int>& tabled, int64_t offset,
                   const std::vector<int>& taken);
    void FillRow(const std::vector<int>& tabled, int64_t top);
    bool MeetLists(Side sides[2], int64_t offset, const std::vector<int>& taken);
    std::optional<bool> MeetFour(const std::vector<int>& parts, int64_t offset,
                                 const std::vector<int>& taken, bool top);
    // How long the longer of two lists may grow, from the sets there are or from those counted
    // below the cap; a count is close, so it gets less leeway than the number of sets.
    struct Split {
        uint64_t longer = 1;
        bool counted = false;
        bool Fits(size_t largest) const { return longer <= (counted ? largest : 4 * largest); }
    };

    uint64_t Listed(const std::vector<int>& parts, int64_t cap);
    Split Deal(const std::vector<int>& parts, int64_t cap, Side sides[2]);
    bool CountPart(int root, int64_t cap, std::vector<double>& counts);
    void Keep(int64_t offset, int64_t sum, const std::vector<int>& taken, const Side* side,
              int64_t sideSum, const std::vector<int>* tabled, int64_t tableSum, const Side* other,
              int64_t otherSum);
    uint64_t Estimate(int v) const { return estimate_[static_cast<size_t>(v)]; }
    // Whether a node has children to be opened into.
    bool Opens(int v) const {
        return forest_.Forest().ChildrenBegin(v) != forest_.Forest().ChildrenEnd(v);
    }
    // The largest sum a node's subtree can make.
    int64_t Range(int v) const { return forest_.Best(v); }
    void Measure();
    bool ListSide(Side& side, int64_t cap, int64_t floor, bool keepAll);
    bool PartSums(int root, int64_t cap, Sums& sums);
    bool Combine(const Sums& a, const Sums& b, int64_t cap, Sums& out);
    void MergeRuns(Sums& sums);
    std::vector<std::pair<int, int64_t>> Shares(const Side& side, int64_t sum);
    void Rebuild(const Side& side, int64_t sum, std::vector<int>& nodes);
    void RebuildPart(int root, int64_t sum, std::vector<int>& nodes);
    bool Spend(int64_t work);
    Sums Spare();
    void Recycle(Sums& sums);
    void Recycle(Side& side);

    static constexpr size_t kSpares = 8;

    ProgressGate& gate_;
    MeetLimits limits_;
    const TakeableForest& forest_;
    FewMembers few_;
    int64_t lo_ = 0;
    int64_t hi_ = 0;
    int64_t spent_ = 0;
    int64_t countWork_ = 0;
    Want want_ = Want::Largest;
    bool rebuilding_ = false;         // the limits were checked while the sums were listed
    std::vector<uint64_t> estimate_;  // per node: how many sets its subtree holds
    SearchAnswer best_;               // the best sum kept so far, as the answer stands
    SearchAnswer below_;              // see LargestBelow
    bool top_ = false;                // the next Solve is about the whole forest
    bool longSweeps_ = false;
    bool longSweepsWithoutGroups_ = false;
    SubsetSumTable table_;
    std::vector<uint64_t> row_;      // the sums of the tabled parts rowMadeOf_ up to rowTop_
    std::vector<int> rowMadeOf_;     // sorted
    int64_t rowTop_ = -1;            // -1: row_ holds nothing of this question
    std::vector<int> rowParts_;      // scratch: the parts asked for, sorted
    std::vector<Sums> spare_;        // lists' memory, kept for the next lists
    std::vector<size_t> bounds_;     // where the runs Combine merges end
    Sums merged_;                    // one level of MergeRuns
    std::vector<double> convolved_;  // the product of two counts, while it is made
};

}  // namespace tarvex
