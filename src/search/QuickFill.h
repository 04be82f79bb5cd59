#pragma once

#include <cstdint>
#include <vector>

#include "search/FewMembers.h"
#include "search/SearchAnswer.h"
#include "search/TakeableForest.h"

namespace tarvex {

// A fast constructive answer to "is there a set of nodes, none above another, whose sum lies in
// [lo, hi]?" that often says yes where such sets are plentiful (many small files): the largest
// nodes first, with the smallest leaves kept back to make up the last units exactly by a small
// subset-sum table; where the leaves are too large for such a table but many enough for their sums
// to lie dense, the last units are made up by meeting in the middle over the smallest leaves
// instead. Since one greedy pass often ends with the same large nodes whatever it aims at, it
// also aims at other shares of the reserve, leaves out each of the largest nodes taken in turn,
// and lets the large nodes be folders above reserved leaves. It answers about the forest it is
// made for, as that forest stands at each call; it never says no: Unknown means it found none.
class QuickFill {
public:
    static constexpr int kReserved = 48;            // smallest leaves kept back
    static constexpr int64_t kTableSpan = 1 << 18;  // largest rest the table covers
    static constexpr int kMeetReserved = 32;        // most leaves kept back for meeting
    static constexpr int kLargerReserve = 40;       // the same for the dearer try
    static constexpr int kSparsest = 16;  // a reserve's sum at most this many times 2^count
    static constexpr int kMoreAims = 16;  // other shares of the reserve aimed at
    static constexpr size_t kBanned = 8;  // largest nodes taken, each left out once

    explicit QuickFill(const TakeableForest& forest) : forest_(forest), few_(forest) {}

    // Yes with the node numbers of the set found; without `meeting`, only the table of the
    // smallest leaves makes up the rest.
    SearchAnswer Find(int64_t lo, int64_t hi, bool meeting);
    // A dearer try, for questions that nothing cheaper answers: a reserve of up to
    // kLargerReserve leaves, whose lists are 16 times as long, makes up the rest.
    SearchAnswer FindWithLargerReserve(int64_t lo, int64_t hi);

private:
    bool ProvenEmpty(int64_t lo, int64_t hi);
    SearchAnswer Fill(int64_t lo, int64_t hi, bool meeting);
    void Reserve(size_t count, int64_t span);
    int64_t ReservedSum() const;
    bool ReserveInFolders() const;
    static constexpr int kNoNode = -1;

    SearchAnswer Try(int64_t lo, int64_t hi, int64_t aim, int banned, bool open, bool meeting);
    bool Greedy(int64_t limit, int banned, bool open);
    void Take(int v, int64_t limit);
    // The reserved leaves that make up the rest: yes with them, or no.
    SearchAnswer MakeUp(int64_t lo, int64_t hi) const;
    void SortByWeight();
    SearchAnswer Meet(int64_t lo, int64_t hi, size_t count);
    void ListHalves(int64_t hi);
    struct HalfList;
    void ListHalf(size_t from, size_t to, int64_t hi, HalfList& list);
    SearchAnswer MeetUp(int64_t lo, int64_t hi);

    // A half's entry: the sum above the mask of its leaves, which fits in kMaskBits bits.
    static constexpr int kMaskBits = 20;
    static constexpr uint64_t kMaskOf = (uint64_t{1} << kMaskBits) - 1;
    static_assert(2 * kMaskBits >= kLargerReserve && 2 * kMaskBits >= kMeetReserved);
    using Halves = std::vector<uint64_t>;
    // The sums up to a cap of the subsets of one half of the reserve, in increasing order, and
    // the weights they were made from.
    struct HalfList {
        std::vector<int64_t> weights;
        int64_t cap = 0;
        Halves sums;
        bool valid = false;
    };

    const TakeableForest& forest_;
    FewMembers few_;
    std::vector<int> byWeight_;  // nodes, largest first
    std::vector<int> reserved_;  // the smallest leaves, smallest first
    std::vector<char> state_;    // per node: 0 free, 1 taken, 2 reserved, 3 above a reserved one
    std::vector<int> takenBelow_;
    std::vector<int> taken_;
    int64_t sum_ = 0;
    std::vector<int64_t> tried_;  // sums of the large nodes already made up from the reserve
    mutable std::vector<uint64_t> table_;
    HalfList left_;  // sums of the reserve's subsets, each half
    HalfList right_;
    int64_t listedFor_ = 0;                  // the cap of the halves' lists of the current fill
    bool listed_ = false;                    // whether left_ and right_ hold them yet
    static constexpr size_t kKeptLists = 8;  // earlier lists kept, at most
    static constexpr size_t kKeptLeaves = kMeetReserved / 2;  // of halves this long or shorter
    std::vector<HalfList> kept_;
    size_t nextKept_ = 0;           // the oldest of the kept lists, once there are kKeptLists
    std::vector<int64_t> weights_;  // scratch: one half's weights
    Halves merged_;                 // scratch: one doubling of a list
};

}  // namespace tarvex
