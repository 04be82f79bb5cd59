#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "search/AntichainMeetInMiddle.h"
#include "search/ExclusionSet.h"
#include "search/QuickFill.h"
#include "search/SearchAnswer.h"
#include "search/ShortfallMeet.h"
#include "search/SubsetSumTable.h"
#include "search/TakeableForest.h"

namespace tarvex {

class ProgressGate;

// The one question the fast search stands on: is there a set of the candidates before a
// position, allowed by those already chosen, none excluding another, whose sum lies in [lo, hi]?
// Sizes are whole units and not negative; the relation is symmetric. Answered by layers, the
// cheapest first: bounds that say no (the largest sum that can be made, the common divisor), a
// quick fill that says yes where sets are plentiful, then exact answers by a table of sums when
// the limit is small and by meeting in the middle when it is not, and where the lists give up,
// by lists of how far the sets fall short of the largest sum. Only those last ones can fail to
// answer, when their lists would grow too long. Each question builds its takeable forest anew,
// and the layers, made once for that forest, answer about it as it then stands.
// How far the exact layers may go; the tests make them small so that questions stay unknown.
struct DecisionLimits {
    MeetLimits meet{};
    int64_t tableWork = SubsetSumTable::kBudget;  // nodes times words, for a table as a rule
    // The same where the lists gave up: far more than a question usually gets, and still far
    // less than the depth-first search that is left.
    int64_t lastTableWork = SubsetSumTable::kBudget * 16;
    ShortfallLimits shortfall{};  // the lists of shortfalls, after that table
};

class AntichainDecision {
public:
    AntichainDecision(const std::vector<int64_t>& weights, const CandidateRelation& relation,
                      ProgressGate& gate, DecisionLimits limits = {});

    // Some set with a sum in [lo, hi]; the members are candidate positions, left out where
    // finding them would cost more than the answer.
    SearchAnswer Within(int before, const ExclusionSet& chosen, int64_t lo, int64_t hi);
    // The set with the largest sum in [lo, hi], with its members.
    SearchAnswer Largest(int before, const ExclusionSet& chosen, int64_t lo, int64_t hi);
    // See AntichainMeetInMiddle::AllowLongSweeps.
    void AllowLongSweeps(bool allow) { meet_.AllowLongSweeps(allow); }
    // See AntichainMeetInMiddle::AllowLongSweepsWithoutGroups.
    void AllowLongSweepsWithoutGroups(bool allow) { meet_.AllowLongSweepsWithoutGroups(allow); }
    // The smallest number of positions, at most `end`, whose candidates together hold as much as
    // lo (in nodes of at most hi each), or end + 1 when even all of them do not: no prefix
    // shorter than that can have a set.
    int FirstHolding(int end, const ExclusionSet& chosen, int64_t lo, int64_t hi);

private:
    // reduce: roots every set must hold may be taken out; narrow: a wide question about the
    // largest sum may be made narrow first.
    SearchAnswer Ask(int before, const ExclusionSet& chosen, int64_t lo, int64_t hi, bool largest,
                     bool reduce = true, bool narrow = true);
    std::optional<SearchAnswer> Narrowed(int before, const ExclusionSet& chosen, int64_t lo,
                                         int64_t hi);
    static constexpr int64_t kNarrowing = 16;  // how much wider each next window is
    std::optional<SearchAnswer> WithoutForced(int before, const ExclusionSet& chosen, int64_t lo,
                                              int64_t hi, bool largest);
    bool BoundsSayNo(int before, const ExclusionSet& chosen, int64_t lo, int64_t hi);
    SearchAnswer Meet(int64_t lo, int64_t hi, bool largest);
    SearchAnswer LargestByLeftOut(int64_t lo, int64_t hi);
    SearchAnswer Kept(const SearchAnswer& left) const;
    // The layers name the forest's nodes; the decision's callers know candidates.
    SearchAnswer Candidates(SearchAnswer nodes) const;

    TakeableForest forest_;
    QuickFill quick_;
    SubsetSumTable table_;
    AntichainMeetInMiddle meet_;
    ShortfallMeet shortfalls_;
    ExclusionSet reduced_;  // the chosen ones and those every set in range must hold
    ProgressGate& gate_;
    DecisionLimits limits_;
    // The largest sum up to a limit, with its members, that a no from four lists met on the
    // way, and the question it belongs to.
    SearchAnswer remembered_;
    int rememberedBefore_ = -1;
    int64_t rememberedHi_ = 0;
    std::vector<int> rememberedChosen_;
};

}  // namespace tarvex
