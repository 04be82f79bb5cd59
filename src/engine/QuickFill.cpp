/*
 * Looks for forest nodes, none above another, whose weights sum into [lo, hi]; it is a heuristic,
 * so an empty result does not prove that there are none. Heavy nodes are taken greedily, and a
 * reserve of light leaves kept back beforehand makes up the difference, first through a table of
 * sums and then, with a new reserve, by meeting in the middle. The steps hand results on through
 * members: the weight order must exist before Reserve, the reserve before Fill, and taken_ and
 * sum_ come from the latest Greedy.
 */
#include "engine/QuickFill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "engine/BitRow.h"

namespace tarvex {

namespace {

constexpr char kFree = 0;
constexpr char kTaken = 1;
constexpr char kReserved = 2;
// Taking a node above a reserved leaf would exclude that leaf, so such nodes are barred from the
// greedy pass.
constexpr char kAboveReserved = 3;

}  // namespace

std::optional<std::vector<int>> QuickFill::Find(const TakeableForest& forest, int64_t lo,
                                                int64_t hi) {
    const int m = forest.Count();
    byWeight_.resize(static_cast<size_t>(m));
    std::iota(byWeight_.begin(), byWeight_.end(), 0);
    // Heaviest first for Greedy; Reserve reads the same order backwards to get the lightest.
    std::stable_sort(byWeight_.begin(), byWeight_.end(),
                     [&forest](int a, int b) { return forest.Weight(a) > forest.Weight(b); });
    Reserve(forest, kReserved, kTableSpan);
    if (auto found = Fill(forest, lo, hi, false)) {
        return found;
    }
    // Only the count limits this reserve, because the work in MeetUp grows with the number of
    // leaves and not with their weights.
    Reserve(forest, kMeetReserved, std::numeric_limits<int64_t>::max());
    int64_t reservedSum = 0;
    for (int r : reserved_) {
        reservedSum += forest.Weight(r);
    }
    // Worth it only when the reserve's subsets outnumber the sums they spread over.
    if (std::ldexp(1.0, static_cast<int>(reserved_.size())) <
        4.0 * static_cast<double>(reservedSum)) {
        // 20 leaves have 1048576 subsets, so a reserve weighing more than 262144 in total ends the
        // search here.
        return std::nullopt;
    }
    return Fill(forest, lo, hi, true);
}

// Keeps back up to `count` of the smallest leaves while their sum stays within `span`.
void QuickFill::Reserve(const TakeableForest& forest, size_t count, int64_t span) {
    const ForestIndex& f = forest.Forest();
    reserved_.clear();
    int64_t reservedSum = 0;
    for (auto it = byWeight_.rbegin(); it != byWeight_.rend() && reserved_.size() < count; ++it) {
        // No leaf lies above another, so any subset of the reserve is allowed. The weight is
        // subtracted from the span rather than added to the sum, which could overflow when the
        // span is the largest int64_t.
        if (f.ChildrenBegin(*it) == f.ChildrenEnd(*it) &&
            reservedSum <= span - forest.Weight(*it)) {
            reserved_.push_back(*it);
            reservedSum += forest.Weight(*it);
        }
    }
}

// First aims the large nodes at leaving about half of what the reserve can make up, then at the
// limit itself.
std::optional<std::vector<int>> QuickFill::Fill(const TakeableForest& forest, int64_t lo,
                                                int64_t hi, bool meeting) {
    int64_t reservedSum = 0;
    for (int r : reserved_) {
        reservedSum += forest.Weight(r);
    }
    // With hi 100 and a reserve of 20 the first aim is 90. If the greedy pass then stops at 88,
    // the reserve has to add between lo - 88 and 12. The first aim can be negative while hi is
    // not, so a refusal moves on to the next aim.
    for (const int64_t aim : {hi - reservedSum / 2, hi}) {
        if (!Greedy(forest, aim)) {
            continue;
        }
        auto rest =
            meeting ? MeetUp(forest, lo - sum_, hi - sum_) : MakeUp(forest, lo - sum_, hi - sum_);
        // A rest that is present but empty means that the greedy nodes alone already lie in the
        // range.
        if (rest) {
            std::vector<int> found = taken_;
            found.insert(found.end(), rest->begin(), rest->end());
            return found;
        }
    }
    return std::nullopt;
}

// Takes the largest free nodes that still fit under the limit and exclude none of those taken;
// false when the limit is negative.
bool QuickFill::Greedy(const TakeableForest& forest, int64_t limit) {
    if (limit < 0) {
        return false;
    }
    const ForestIndex& f = forest.Forest();
    const auto m = static_cast<size_t>(forest.Count());
    state_.assign(m, kFree);
    takenBelow_.assign(m, 0);
    taken_.clear();
    sum_ = 0;
    for (int r : reserved_) {
        state_[static_cast<size_t>(r)] = kReserved;
        // The climb can stop at a marked ancestor, since the climb that marked it has dealt with
        // everything above it.
        for (int a = f.Parent(r); a >= 0 && state_[static_cast<size_t>(a)] == kFree;
             a = f.Parent(a)) {
            state_[static_cast<size_t>(a)] = kAboveReserved;
        }
    }
    for (int v : byWeight_) {
        const auto i = static_cast<size_t>(v);
        // The counter shows a taken node anywhere below at one look; a taken node above has to be
        // searched for along the parent links.
        if (state_[i] != kFree || takenBelow_[i] != 0 || sum_ + forest.Weight(v) > limit) {
            continue;
        }
        bool below = false;
        for (int a = f.Parent(v); a >= 0 && !below; a = f.Parent(a)) {
            below = state_[static_cast<size_t>(a)] == kTaken;
        }
        if (below) {
            continue;
        }
        state_[i] = kTaken;
        taken_.push_back(v);
        sum_ += forest.Weight(v);
        for (int a = f.Parent(v); a >= 0; a = f.Parent(a)) {
            ++takenBelow_[static_cast<size_t>(a)];
        }
    }
    return true;
}

// A subset of the reserved leaves with a sum in [lo, hi], from a table of the sums that each
// prefix of them can make.
std::optional<std::vector<int>> QuickFill::MakeUp(const TakeableForest& forest, int64_t lo,
                                                  int64_t hi) const {
    lo = std::max<int64_t>(lo, 0);
    if (lo > hi) {
        return std::nullopt;
    }
    if (lo == 0) {
        return std::vector<int>{};
    }
    int64_t total = 0;
    for (int r : reserved_) {
        total += forest.Weight(r);
    }
    if (lo > total) {
        return std::nullopt;
    }
    const int64_t top = std::min(hi, total);
    const size_t words = bitrow::Words(top);
    const size_t rows = reserved_.size() + 1;
    table_.assign(rows * words, 0);
    // Row k marks the sums that the first k leaves can make, so row 0 has only the empty sum.
    bitrow::Set(table_.data(), 0);
    for (size_t k = 1; k < rows; ++k) {
        uint64_t* row = table_.data() + k * words;
        const uint64_t* before = row - words;
        std::copy(before, before + words, row);
        bitrow::OrShifted(row, before, forest.Weight(reserved_[k - 1]), words);
    }
    int64_t s = bitrow::FirstIn(table_.data() + (rows - 1) * words, lo, top);
    if (s < 0) {
        return std::nullopt;
    }
    std::vector<int> picked;
    // Walks back through the rows: a sum missing from the row before needs this leaf. With weights
    // 3 and 5 and the sum 8, row 1 has only 0 and 3, so 5 is picked; the remaining 3 is not in row
    // 0, so 3 is picked too.
    for (size_t k = rows - 1; k > 0 && s > 0; --k) {
        if (!bitrow::Test(table_.data() + (k - 1) * words, s)) {
            picked.push_back(reserved_[k - 1]);
            s -= forest.Weight(reserved_[k - 1]);
        }
    }
    return picked;
}

// A subset of the reserved leaves with a sum in [lo, hi]: the sums of each half's subsets, one
// half sorted, searched for each sum of the other.
std::optional<std::vector<int>> QuickFill::MeetUp(const TakeableForest& forest, int64_t lo,
                                                  int64_t hi) const {
    lo = std::max<int64_t>(lo, 0);
    if (lo > hi) {
        return std::nullopt;
    }
    const size_t half = reserved_.size() / 2;
    const auto sums = [&](size_t from, size_t to) {
        std::vector<std::pair<int64_t, uint32_t>> out{{0, 0}};
        for (size_t k = from; k < to; ++k) {
            const int64_t w = forest.Weight(reserved_[k]);
            const size_t n = out.size();
            for (size_t i = 0; i < n; ++i) {
                // Each leaf doubles the list, and its bit in the mask records that it was used.
                // The mask has 32 bits, so a half must not hold more leaves than that.
                out.push_back({out[i].first + w, out[i].second | (uint32_t{1} << (k - from))});
            }
        }
        return out;
    };
    const auto left = sums(0, half);
    auto right = sums(half, reserved_.size());
    std::sort(right.begin(), right.end());
    for (const auto& [a, maskA] : left) {
        if (a > hi) {
            continue;
        }
        // Mask 0 sorts first among equal sums, so this lands on the smallest right sum that
        // reaches lo. With lo 10, hi 11 and a 4 it must be 6 or 7; if it is 8, every later one is
        // too large as well.
        const auto it =
            std::lower_bound(right.begin(), right.end(), std::make_pair(lo - a, uint32_t{0}));
        if (it == right.end() || it->first > hi - a) {
            continue;
        }
        std::vector<int> picked;
        for (size_t k = 0; k < reserved_.size(); ++k) {
            const uint32_t mask = k < half ? maskA : it->second;
            const size_t bit = k < half ? k : k - half;
            if ((mask >> bit & 1U) != 0) {
                picked.push_back(reserved_[k]);
            }
        }
        return picked;
    }
    return std::nullopt;
}

}  // namespace tarvex
