#include "search/FourListMeet.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>

#include "search/ProgressGate.h"

namespace tarvex {

namespace {

using Sums = FourListMeet::Sums;

// About this many pair sums per block: enough that stepping over the first list once per block
// costs little beside them, few enough to sort in the cache.
constexpr size_t kBlockSums = size_t{1} << 16;
// The xs asked how many sums they make in a block, to fit its width.
constexpr size_t kSample = 32;

// The sums x + y of x from xs and y from ys (both increasing) that lie in [from, to], in
// increasing order, one block of values at a time. For each x a cursor into ys marks the first
// sum not yet made; the x whose sums are all made form a prefix of xs, those whose sums have not
// begun yet a suffix, so a block steps over the x between.
class PairSumStream {
public:
    PairSumStream(const Sums& xs, const Sums& ys, int64_t from, int64_t to)
        : xs_(xs), ys_(ys), next_(from), to_(to), cursor_(xs.size(), 0) {
        if (!xs.empty() && !ys.empty()) {
            const double spread = static_cast<double>(to - from) + 1.0;
            const double count = static_cast<double>(xs.size()) * static_cast<double>(ys.size());
            width_ = static_cast<int64_t>(
                std::clamp(spread * static_cast<double>(kBlockSums) / count, 1.0, spread));
        } else {
            next_ = to + 1;
        }
    }

    // The next block, in increasing order; false when no sums are left.
    bool Next(Sums& block) {
        block.clear();
        while (block.empty() && next_ <= to_) {
            FitWidth();
            const int64_t end =
                width_ > to_ - next_ ? to_ : next_ + width_ - 1;  // the block is [next_, end]
            while (begun_ < xs_.size() && xs_[begun_] + ys_.front() <= end) {
                const int64_t x = xs_[begun_];
                cursor_[begun_] = static_cast<size_t>(
                    std::lower_bound(ys_.begin(), ys_.end(), next_ - x) - ys_.begin());
                ++begun_;
            }
            for (size_t i = done_; i < begun_; ++i) {
                const int64_t x = xs_[i];
                size_t c = cursor_[i];
                for (; c < ys_.size() && x + ys_[c] <= end; ++c) {
                    block.push_back(x + ys_[c]);
                }
                cursor_[i] = c;
            }
            while (done_ < begun_ && cursor_[done_] == ys_.size()) {
                ++done_;
            }
            next_ = end + 1;
        }
        SortBlock(block);
        return !block.empty();
    }

private:
    // How many sums the block [next_, next_ + width_) would hold, told by a sample of the xs
    // that make sums there.
    double Estimate() const {
        const int64_t end = width_ > to_ - next_ ? to_ : next_ + width_ - 1;
        const auto beyond = static_cast<size_t>(
            std::upper_bound(xs_.begin(), xs_.end(), end - ys_.front()) - xs_.begin());
        if (beyond <= done_) {
            return 0.0;
        }
        const size_t stride = std::max<size_t>((beyond - done_) / kSample, 1);
        double count = 0.0;
        for (size_t i = done_; i < beyond; i += stride) {
            const int64_t x = xs_[i];
            count += static_cast<double>(std::upper_bound(ys_.begin(), ys_.end(), end - x) -
                                         std::lower_bound(ys_.begin(), ys_.end(), next_ - x));
        }
        return count * static_cast<double>(stride);
    }

    // Blocks of about the same number of sums wherever the sums lie dense: from the width of
    // the last block, doubled or halved until a sample says it holds too few or too many, then
    // halfway between the two until it holds about the number wanted, since the sums can grow
    // dense within a block.
    void FitWidth() {
        const int64_t most = to_ - next_ + 1;
        int64_t few = 0;   // a width known to hold too few, 0 when none is
        int64_t many = 0;  // a width known to hold too many, 0 when none is
        for (int tries = 0; tries < 128; ++tries) {
            const double estimate = Estimate();
            if (estimate > 2.0 * kBlockSums && width_ > 1) {
                many = width_;
                width_ = few > 0 ? few + (many - few) / 2 : width_ / 2;
            } else if (estimate < 0.5 * kBlockSums && width_ < most) {
                few = width_;
                width_ = many > 0 ? few + (many - few) / 2 : std::min(most, width_ * 2);
            } else {
                return;
            }
            if (many > 0 && many - few <= 1) {
                width_ = std::max<int64_t>(few, 1);
                return;
            }
        }
    }

    // A block spans a range of values a little wider than its number of sums: they are dealt to
    // buckets of about two by their value, and each bucket is put in order on its own.
    void SortBlock(Sums& block) {
        if (block.size() < 64) {
            std::sort(block.begin(), block.end());
            return;
        }
        const int64_t low = *std::min_element(block.begin(), block.end());
        const auto span =
            static_cast<uint64_t>(*std::max_element(block.begin(), block.end()) - low);
        const auto buckets = std::bit_ceil(block.size() / 2);
        int shift = 0;
        while ((span >> shift) >= buckets) {
            ++shift;
        }
        start_.assign(buckets + 1, 0);
        for (int64_t v : block) {
            ++start_[(static_cast<uint64_t>(v - low) >> shift) + 1];
        }
        for (size_t b = 0; b < buckets; ++b) {
            start_[b + 1] += start_[b];
        }
        sorted_.resize(block.size());
        fill_.assign(start_.begin(), start_.end() - 1);
        for (int64_t v : block) {
            sorted_[fill_[static_cast<uint64_t>(v - low) >> shift]++] = v;
        }
        // Every sum is in its bucket now, so each moves past the few of its own bucket only.
        int64_t* v = sorted_.data();
        for (size_t i = 1; i < sorted_.size(); ++i) {
            const int64_t x = v[i];
            size_t k = i;
            for (; k > 0 && v[k - 1] > x; --k) {
                v[k] = v[k - 1];
            }
            v[k] = x;
        }
        block.swap(sorted_);
    }

    const Sums& xs_;
    const Sums& ys_;
    int64_t next_;  // the first value not yet covered by a block
    int64_t to_;
    int64_t width_ = 1;
    std::vector<size_t> cursor_;
    size_t done_ = 0;            // xs before this have made all their sums
    size_t begun_ = 0;           // xs from this on have made none yet
    std::vector<size_t> start_;  // per bucket of the block: where its sums begin
    std::vector<size_t> fill_;
    Sums sorted_;
};

Sums Negated(const Sums& sums) {
    Sums out(sums.rbegin(), sums.rend());
    for (int64_t& v : out) {
        v = -v;
    }
    return out;
}

// x from xs and y from ys with x + y = sum, which the lists are known to make.
std::pair<int64_t, int64_t> Split(const Sums& xs, const Sums& ys, int64_t sum) {
    for (int64_t x : xs) {
        if (std::binary_search(ys.begin(), ys.end(), sum - x)) {
            return {x, sum - x};
        }
    }
    return {0, sum};
}

}  // namespace

FourListMeet::Outcome FourListMeet::LargestIn(const std::array<const Sums*, 4>& lists, int64_t lo,
                                              int64_t hi, bool any, bool below, int64_t budget,
                                              ProgressGate& gate) {
    Outcome outcome;
    for (const Sums* list : lists) {
        if (list->empty()) {
            return outcome;
        }
    }
    const Sums& a0 = *lists[0];
    const Sums& a1 = *lists[1];
    const Sums& b0 = *lists[2];
    const Sums& b1 = *lists[3];
    const int64_t aMin = a0.front() + a1.front();
    const int64_t aMax = a0.back() + a1.back();
    const int64_t bMin = b0.front() + b1.front();
    const int64_t bMax = b0.back() + b1.back();
    // Only pair sums that some pair sum of the other side can bring into range are made.
    const int64_t floor = below ? aMin + bMin : lo;
    PairSumStream up(a0, a1, std::max(aMin, floor - bMax), std::min(aMax, hi - bMin));
    // The second side's sums in decreasing order are the negated sums of the negated lists in
    // increasing order.
    const Sums nb0 = Negated(b0);
    const Sums nb1 = Negated(b1);
    PairSumStream down(nb0, nb1, -std::min(bMax, hi - aMin), -std::max(bMin, floor - aMax));
    Sums as;
    Sums bs;
    size_t j = 0;
    gate.BeginStep();
    const double aFrom = static_cast<double>(std::max(aMin, floor - bMax));
    const double aSpan = static_cast<double>(std::min(aMax, hi - bMin)) - aFrom + 1.0;
    bool haveB = down.Next(bs);
    int64_t made = static_cast<int64_t>(bs.size());
    int64_t bestA = 0;
    int64_t belowA = 0;
    while (haveB && up.Next(as)) {
        made += static_cast<int64_t>(as.size());
        gate.Tick(static_cast<int64_t>(as.size()));
        gate.SetStep((static_cast<double>(as.back()) - aFrom) / aSpan);
        if (made > budget) {
            return {false, -1, {}};
        }
        for (int64_t a : as) {
            // The b cursor only moves down as a grows.
            while (haveB && a - bs[j] > hi) {
                if (++j == bs.size()) {
                    haveB = down.Next(bs);
                    j = 0;
                    made += static_cast<int64_t>(bs.size());
                    gate.Tick(static_cast<int64_t>(bs.size()));
                }
            }
            if (!haveB) {
                break;
            }
            const int64_t total = a - bs[j];
            if (below && total > outcome.below) {
                outcome.below = total;
                belowA = a;
            }
            if (total >= lo && total > outcome.sum) {
                outcome.sum = total;
                bestA = a;
                if (any || total == hi) {
                    haveB = false;
                    break;
                }
            }
        }
    }
    if (outcome.sum >= 0) {
        const auto [s0, s1] = Split(a0, a1, bestA);
        const auto [s2, s3] = Split(b0, b1, outcome.sum - bestA);
        outcome.shares = {s0, s1, s2, s3};
    }
    if (outcome.below >= 0) {
        const auto [s0, s1] = Split(a0, a1, belowA);
        const auto [s2, s3] = Split(b0, b1, outcome.below - belowA);
        outcome.belowShares = {s0, s1, s2, s3};
    }
    return outcome;
}

}  // namespace tarvex
