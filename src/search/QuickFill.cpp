#include "search/QuickFill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "search/BitRow.h"

namespace tarvex {

namespace {

// What a node is to one greedy fill. The reserved state has a name of its own: the class's
// kReserved, the number of leaves kept back, would hide it.
constexpr char kFree = 0;
constexpr char kTaken = 1;
constexpr char kReservedLeaf = 2;
constexpr char kAboveReserved = 3;

}  // namespace

SearchAnswer QuickFill::Find(int64_t lo, int64_t hi, bool meeting) {
    if (ProvenEmpty(lo, hi)) {
        return SearchAnswer::Unknown();
    }
    SortByWeight();
    Reserve(kReserved, kTableSpan);
    SearchAnswer found = Fill(lo, hi, false);
    if (found.Found() || !meeting) {
        return found;
    }
    return Meet(lo, hi, kMeetReserved);
}

SearchAnswer QuickFill::FindWithLargerReserve(int64_t lo, int64_t hi) {
    if (ProvenEmpty(lo, hi)) {
        return SearchAnswer::Unknown();
    }
    SortByWeight();
    return Meet(lo, hi, kLargerReserve);
}

// Where every set in the range has so few members that they are all looked at in a moment, a
// range without one costs no fill: most questions about large files have none, and the fill
// would aim, list its halves and meet for each of them in vain.
bool QuickFill::ProvenEmpty(int64_t lo, int64_t hi) {
    const std::optional<bool> holds = few_.Holds(lo, hi);
    return holds.has_value() && !*holds;
}

void QuickFill::SortByWeight() {
    byWeight_.resize(static_cast<size_t>(forest_.Count()));
    std::iota(byWeight_.begin(), byWeight_.end(), 0);
    std::stable_sort(byWeight_.begin(), byWeight_.end(),
                     [this](int a, int b) { return forest_.Weight(a) > forest_.Weight(b); });
}

// The fill whose rest a reserve of up to `count` of the smallest leaves makes up by meeting in
// the middle.
SearchAnswer QuickFill::Meet(int64_t lo, int64_t hi, size_t count) {
    Reserve(count, std::numeric_limits<int64_t>::max());
    const int64_t reservedSum = ReservedSum();
    if (std::ldexp(1.0, static_cast<int>(reserved_.size())) * kSparsest <
        static_cast<double>(reservedSum)) {
        return SearchAnswer::Unknown();
    }
    // An entry of a half's list keeps its sum above a mask of kMaskBits bits; a reserve that is
    // dense enough always leaves room for it.
    if (reservedSum > int64_t{1} << (64 - kMaskBits)) {
        return SearchAnswer::Unknown();
    }
    // The halves are listed when a rest first asks for them: where the large nodes fall short of
    // every aim by more than the whole reserve, no list is needed.
    listedFor_ = hi;
    listed_ = false;
    return Fill(lo, hi, true);
}

int64_t QuickFill::ReservedSum() const {
    int64_t sum = 0;
    for (int r : reserved_) {
        sum += forest_.Weight(r);
    }
    return sum;
}

// Keeps back up to `count` of the smallest leaves while their sum stays within `span`.
void QuickFill::Reserve(size_t count, int64_t span) {
    const ForestIndex& f = forest_.Forest();
    reserved_.clear();
    int64_t reservedSum = 0;
    for (auto it = byWeight_.rbegin(); it != byWeight_.rend() && reserved_.size() < count; ++it) {
        if (f.ChildrenBegin(*it) == f.ChildrenEnd(*it) &&
            reservedSum <= span - forest_.Weight(*it)) {
            reserved_.push_back(*it);
            reservedSum += forest_.Weight(*it);
        }
    }
}

// Aims the large nodes at leaving about half of what the reserve can make up, then, when meeting
// in the middle, at other shares of it, since each aim leaves another rest; and last at the limit.
// When meeting, the large nodes may then also be folders above reserved leaves, which those
// leaves' sets then do without: the large nodes alone can often not come close enough.
SearchAnswer QuickFill::Fill(int64_t lo, int64_t hi, bool meeting) {
    const int64_t reservedSum = ReservedSum();
    std::vector<int64_t> aims{hi - reservedSum / 2};
    if (meeting) {
        for (int k = 1; k <= kMoreAims / 2; ++k) {
            const int64_t shift = reservedSum / 2 * k / (kMoreAims / 2 + 1);
            aims.push_back(hi - reservedSum / 2 + shift);
            aims.push_back(hi - reservedSum / 2 - shift);
        }
    }
    aims.push_back(hi);
    tried_.clear();
    for (const bool open : {false, true}) {
        // Where no reserved leaf lies in a folder, the fills that open folders are the fills
        // already tried, and so are their make-ups.
        if (open && (!meeting || !ReserveInFolders())) {
            break;
        }
        for (const int64_t aim : aims) {
            if (SearchAnswer found = Try(lo, hi, aim, kNoNode, open, meeting); found.Found()) {
                return found;
            }
        }
        if (!meeting || !Greedy(aims.front(), kNoNode, open)) {
            continue;
        }
        // The largest nodes taken may be the ones that keep the others from coming close.
        const std::vector<int> taken = taken_;
        for (size_t k = 0; k < std::min(taken.size(), kBanned); ++k) {
            if (SearchAnswer found = Try(lo, hi, aims.front(), taken[k], open, meeting);
                found.Found()) {
                return found;
            }
        }
        tried_.clear();
    }
    return SearchAnswer::Unknown();
}

bool QuickFill::ReserveInFolders() const {
    const ForestIndex& f = forest_.Forest();
    return std::any_of(reserved_.begin(), reserved_.end(),
                       [&f](int r) { return f.Parent(r) >= 0; });
}

// One greedy fill with the reserve making up the rest; Unknown when it fails or ends with a sum
// already tried.
SearchAnswer QuickFill::Try(int64_t lo, int64_t hi, int64_t aim, int banned, bool open,
                            bool meeting) {
    if (!Greedy(aim, banned, open) ||
        std::find(tried_.begin(), tried_.end(), sum_) != tried_.end()) {
        return SearchAnswer::Unknown();
    }
    tried_.push_back(sum_);
    SearchAnswer rest = meeting ? MeetUp(lo - sum_, hi - sum_) : MakeUp(lo - sum_, hi - sum_);
    if (!rest.Found()) {
        return SearchAnswer::Unknown();
    }
    std::vector<int> found = taken_;
    found.insert(found.end(), rest.members.begin(), rest.members.end());
    std::sort(found.begin(), found.end());
    return SearchAnswer::Yes(sum_ + rest.sum, std::move(found));
}

// Takes the largest nodes that still fit under the limit and exclude none of those taken, never a
// reserved leaf nor `banned`, and above a reserved leaf only when `open`; false when the limit is
// negative.
bool QuickFill::Greedy(int64_t limit, int banned, bool open) {
    if (limit < 0) {
        return false;
    }
    const ForestIndex& f = forest_.Forest();
    const auto m = static_cast<size_t>(forest_.Count());
    state_.assign(m, kFree);
    takenBelow_.assign(m, 0);
    taken_.clear();
    sum_ = 0;
    for (int r : reserved_) {
        state_[static_cast<size_t>(r)] = kReservedLeaf;
        for (int a = f.Parent(r); a >= 0 && state_[static_cast<size_t>(a)] == kFree;
             a = f.Parent(a)) {
            state_[static_cast<size_t>(a)] = open ? kFree : kAboveReserved;
            if (open) {
                break;
            }
        }
    }
    for (int v : byWeight_) {
        if (v != banned) {
            Take(v, limit);
        }
    }
    return true;
}

// Takes a node if it is free, fits and lies neither above nor below one taken.
void QuickFill::Take(int v, int64_t limit) {
    const ForestIndex& f = forest_.Forest();
    const auto i = static_cast<size_t>(v);
    if (state_[i] != kFree || takenBelow_[i] != 0 || sum_ + forest_.Weight(v) > limit) {
        return;
    }
    for (int a = f.Parent(v); a >= 0; a = f.Parent(a)) {
        if (state_[static_cast<size_t>(a)] == kTaken) {
            return;
        }
    }
    state_[i] = kTaken;
    taken_.push_back(v);
    sum_ += forest_.Weight(v);
    for (int a = f.Parent(v); a >= 0; a = f.Parent(a)) {
        ++takenBelow_[static_cast<size_t>(a)];
    }
}

// A subset of the reserved leaves with a sum in [lo, hi], from a table of the sums that each
// prefix of them can make.
SearchAnswer QuickFill::MakeUp(int64_t lo, int64_t hi) const {
    lo = std::max<int64_t>(lo, 0);
    if (lo > hi) {
        return SearchAnswer::No();
    }
    if (lo == 0) {
        return SearchAnswer::Yes(0);
    }
    const int64_t total = ReservedSum();
    if (lo > total) {
        return SearchAnswer::No();
    }
    const int64_t top = std::min(hi, total);
    const size_t words = bitrow::Words(top);
    const size_t rows = reserved_.size() + 1;
    table_.assign(rows * words, 0);
    bitrow::Set(table_.data(), 0);
    for (size_t k = 1; k < rows; ++k) {
        uint64_t* row = table_.data() + k * words;
        const uint64_t* before = row - words;
        std::copy(before, before + words, row);
        bitrow::OrShifted(row, before, forest_.Weight(reserved_[k - 1]), words);
    }
    int64_t s = bitrow::FirstIn(table_.data() + (rows - 1) * words, lo, top);
    if (s < 0) {
        return SearchAnswer::No();
    }
    const int64_t sum = s;
    std::vector<int> picked;
    for (size_t k = rows - 1; k > 0 && s > 0; --k) {
        if (!bitrow::Test(table_.data() + (k - 1) * words, s)) {
            picked.push_back(reserved_[k - 1]);
            s -= forest_.Weight(reserved_[k - 1]);
        }
    }
    return SearchAnswer::Yes(sum, std::move(picked));
}

// The sums of the subsets of each half of the reserve up to hi, each list in increasing order,
// with a mask of the leaves behind each sum. A larger sum never makes up a rest, which is at
// most hi, so the lists leave such sums out: the sets of large leaves are the most. A list
// depends on its half's weights and its cap alone, and a later question often keeps back leaves
// of the same weights, so the last few lists of short halves are kept and used again where
// their weights come back and their cap is no lower.
void QuickFill::ListHalves(int64_t hi) {
    const size_t half = reserved_.size() / 2;
    ListHalf(0, half, hi, left_);
    ListHalf(half, reserved_.size(), hi, right_);
}

// Each leaf doubles the list: the sums so far merged with the same sums plus the leaf, as far
// as these stay within the cap. An entry is its sum above its mask, so that one comparison
// orders by sum and then by mask, and on equal sums the entry without the leaf comes first.
void QuickFill::ListHalf(size_t from, size_t to, int64_t hi, HalfList& list) {
    weights_.clear();
    int64_t total = 0;
    for (size_t k = from; k < to; ++k) {
        weights_.push_back(forest_.Weight(reserved_[k]));
        total += weights_.back();
    }
    // Where every sum of the half is within hi, the cap changes nothing; the reserve's sums leave
    // room for the mask.
    const int64_t cap = std::min(hi, total);
    const auto serves = [this, cap](const HalfList& kept) {
        return kept.valid && kept.cap >= cap && kept.weights == weights_;
    };
    if (serves(list)) {
        return;
    }
    for (HalfList& kept : kept_) {
        if (serves(kept)) {
            std::swap(list, kept);
            return;
        }
    }
    // The list given up may serve a later question again: the questions about one container
    // go back and forth between prefixes. The oldest kept one makes room, and its memory is
    // used for the new list.
    if (list.valid && list.weights.size() <= kKeptLeaves) {
        if (kept_.size() < kKeptLists) {
            kept_.push_back(std::move(list));
            list = HalfList{};
        } else {
            std::swap(list, kept_[nextKept_]);
            nextKept_ = (nextKept_ + 1) % kKeptLists;
        }
    }
    list.weights = weights_;
    list.cap = cap;
    list.valid = true;
    Halves& out = list.sums;
    out.assign(1, 0);
    out.reserve(size_t{1} << (to - from));
    for (size_t k = 0; k < weights_.size(); ++k) {
        if (weights_[k] > cap) {
            continue;
        }
        const uint64_t add = (static_cast<uint64_t>(weights_[k]) << kMaskBits) | (uint64_t{1} << k);
        const size_t n = out.size();
        const uint64_t* a = out.data();
        // The entries that stay within the cap with the leaf added: all of them where the cap
        // is the half's whole sum.
        const uint64_t last = (static_cast<uint64_t>(cap - weights_[k]) << kMaskBits) | kMaskOf;
        const size_t m =
            cap == total ? n : static_cast<size_t>(std::upper_bound(a, a + n, last) - a);
        merged_.resize(n + m);
        uint64_t* o = merged_.data();
        size_t i = 0;
        size_t j = 0;
        // One entry of the merge, without a branch.
        const auto next = [&] {
            const uint64_t x = a[i];
            const uint64_t y = a[j] + add;
            const bool shifted = y < x;
            *o++ = shifted ? y : x;
            i += shifted ? 0 : 1;
            j += shifted ? 1 : 0;
        };
        if (m == n) {
            // Every shifted entry lies above the one it comes from, so the shifted ones run out
            // last.
            while (i < n) {
                next();
            }
        } else {
            while (i < n && j < m) {
                next();
            }
            o = std::copy(a + i, a + n, o);
        }
        for (; j < m; ++j) {
            *o++ = a[j] + add;
        }
        out.swap(merged_);
    }
}

// A subset of the reserved leaves with a sum in [lo, hi], none below a node taken: going up the
// left list, the largest right sum that still fits only moves down, so one sweep over both lists
// answers.
SearchAnswer QuickFill::MeetUp(int64_t lo, int64_t hi) {
    lo = std::max<int64_t>(lo, 0);
    if (lo > hi) {
        return SearchAnswer::No();
    }
    if (!listed_) {
        if (lo > ReservedSum()) {
            return SearchAnswer::No();
        }
        ListHalves(listedFor_);
        listed_ = true;
    }
    const auto sum = [](uint64_t entry) { return static_cast<int64_t>(entry >> kMaskBits); };
    // A rest beyond the two largest sums together is met by no pair, and the sweep would pass
    // over the whole left list to tell: the large nodes often fall short of their aim by more
    // than the reserve makes up.
    if (lo > sum(left_.sums.back()) + sum(right_.sums.back())) {
        return SearchAnswer::No();
    }
    const ForestIndex& f = forest_.Forest();
    const size_t half = reserved_.size() / 2;
    uint32_t barred[2] = {0, 0};  // leaves of each half below a node taken
    for (size_t k = 0; k < reserved_.size(); ++k) {
        for (int a = f.Parent(reserved_[k]); a >= 0; a = f.Parent(a)) {
            if (state_[static_cast<size_t>(a)] == kTaken) {
                barred[k < half ? 0 : 1] |= uint32_t{1} << (k < half ? k : k - half);
                break;
            }
        }
    }
    const auto mask = [](uint64_t entry) { return static_cast<uint32_t>(entry & kMaskOf); };
    const Halves& right = right_.sums;
    auto j = static_cast<std::ptrdiff_t>(right.size()) - 1;
    const auto at = [&right](std::ptrdiff_t i) { return right[static_cast<size_t>(i)]; };
    for (const uint64_t entry : left_.sums) {
        const int64_t a = sum(entry);
        const uint32_t maskA = mask(entry);
        if ((maskA & barred[0]) != 0) {
            continue;
        }
        while (j >= 0 && (a + sum(at(j)) > hi || (mask(at(j)) & barred[1]) != 0)) {
            --j;
        }
        if (j < 0) {
            break;
        }
        if (a + sum(at(j)) < lo) {
            continue;
        }
        std::vector<int> picked;
        for (size_t k = 0; k < reserved_.size(); ++k) {
            const uint32_t m = k < half ? maskA : mask(at(j));
            if ((m >> (k < half ? k : k - half) & 1U) != 0) {
                picked.push_back(reserved_[k]);
            }
        }
        return SearchAnswer::Yes(a + sum(at(j)), std::move(picked));
    }
    return SearchAnswer::No();
}

}  // namespace tarvex
