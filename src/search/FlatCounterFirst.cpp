#include "search/FlatCounterFirst.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "search/BitRow.h"
#include "search/ProgressGate.h"
#include "search/SortedSums.h"

namespace tarvex {

SearchAnswer FlatCounterFirst::Run(int64_t lo, int64_t hi) {
    spent_ = 0;
    std::vector<int> found;
    int64_t sum = 0;
    int end = static_cast<int>(weights_.size());
    while (true) {
        if (hi < 0 || lo > hi) {
            return SearchAnswer::No();
        }
        if (lo <= 0) {
            std::sort(found.begin(), found.end());
            return SearchAnswer::Yes(sum, std::move(found));
        }
        if (end == 0) {
            return SearchAnswer::No();
        }
        SearchAnswer high;
        // A longer low list for every walk that ran out of steps; the last one has no limit.
        const int largest = std::min(end / 2, kLargestLowPart);
        int low = std::min(largest, FirstLowPart(end, lo, hi));
        while (true) {
            ListLow(low, hi);
            BuildFilter(hi - lo + 1);
            // A walk as long as the list before the list grows: neither outweighs the other.
            const int64_t steps = low == largest ? kBudget : int64_t{4} << low;
            high = WalkHigh(low, end, lo, hi, steps);
            if (high.Proven() || low == largest) {
                break;
            }
            low = std::min(largest, low + 3);
        }
        if (!high.Found()) {
            return high;
        }
        found.insert(found.end(), high.members.begin(), high.members.end());
        sum += high.sum;
        end = low;
        lo -= high.sum;
        hi -= high.sum;
    }
}

double FlatCounterFirst::ExpectedSets(int64_t lo, int64_t hi) const {
    constexpr int kSteps = 256;
    if (hi <= 0 || lo > hi) {
        return 0.0;
    }
    const double unit = static_cast<double>(hi) / kSteps;
    std::array<double, kSteps + 1> counts{};
    counts[0] = 1.0;
    for (int64_t w : weights_) {
        const auto step = static_cast<int>(std::lround(static_cast<double>(w) / unit));
        for (int i = kSteps; i >= step && step >= 0; --i) {
            counts[static_cast<size_t>(i)] += counts[static_cast<size_t>(i - step)];
        }
    }
    return counts[kSteps] * static_cast<double>(hi - lo + 1) / unit;
}

// The sums of positions [0, low) up to hi, in order and each once, merged one candidate at a
// time; and the buckets over them.
void FlatCounterFirst::ListLow(int low, int64_t hi) {
    lowSums_.assign(1, 0);
    std::vector<int64_t> merged;
    for (int i = 0; i < low; ++i) {
        sortedsums::MergeShifted(lowSums_, weights_[static_cast<size_t>(i)], hi, merged);
        lowSums_.swap(merged);
        gate_.Tick(static_cast<int64_t>(lowSums_.size()));
    }
    // About one bucket per four sums.
    const auto buckets = std::max<size_t>(lowSums_.size() / 4, 1);
    bucketShift_ = 0;
    while ((lowSums_.back() >> bucketShift_) >= static_cast<int64_t>(buckets)) {
        ++bucketShift_;
    }
    bucketStart_.assign(static_cast<size_t>(lowSums_.back() >> bucketShift_) + 2, 0);
    size_t at = 0;
    for (size_t b = 0; b < bucketStart_.size(); ++b) {
        while (at < lowSums_.size() && (lowSums_[at] >> bucketShift_) < static_cast<int64_t>(b)) {
            ++at;
        }
        bucketStart_[b] = static_cast<uint32_t>(at);
    }
}

namespace {

constexpr int kFewestFilterBits = 12;
constexpr int kMostFilterBits = 28;

}  // namespace

// Where to start the low part: the walk and the list cost about the same when the low part
// holds half the positions a prefix needs before its subsets outnumber the sums in its reach
// that a range of this width can catch.
int FlatCounterFirst::FirstLowPart(int end, int64_t lo, int64_t hi) const {
    const double width = static_cast<double>(hi - lo + 1);
    double reach = 0.0;
    for (int t = 1; t <= end; ++t) {
        reach += static_cast<double>(weights_[static_cast<size_t>(t - 1)]);
        if (std::ldexp(width, t) >= reach && reach >= static_cast<double>(lo)) {
            return std::max(8, (t + 1) / 2);
        }
    }
    return end;
}

// A bit per stretch of 2^filterShift_ values that holds a low sum. The stretches are at least
// as wide as the range, so a look-up touches two bits at most, and since the sums come in order
// the bits are set in order too.
void FlatCounterFirst::BuildFilter(int64_t width) {
    // About sixteen bits per low sum keeps false hits rare without clearing more than it needs.
    int bits = kFewestFilterBits;
    while (bits < kMostFilterBits && (size_t{1} << bits) < 16 * lowSums_.size()) {
        ++bits;
    }
    filterShift_ = 0;
    while (filterShift_ < 62 && ((int64_t{1} << filterShift_) < width ||
                                 (lowSums_.back() >> filterShift_) >> bits != 0)) {
        ++filterShift_;
    }
    filter_.assign(bitrow::Words((lowSums_.back() >> filterShift_) + 1), 0);
    for (int64_t v : lowSums_) {
        bitrow::Set(filter_.data(), v >> filterShift_);
    }
}

// Whether some low sum lies in [from, to].
bool FlatCounterFirst::LowHas(int64_t from, int64_t to) const {
    from = std::max<int64_t>(from, 0);
    if (from > to || from > lowSums_.back()) {
        return false;
    }
    // The range is at most one stretch wide, so it touches at most two.
    if (!bitrow::Test(filter_.data(), from >> filterShift_) &&
        !bitrow::Test(filter_.data(), std::min(to, lowSums_.back()) >> filterShift_)) {
        return false;
    }
    const auto bucket = static_cast<size_t>(from >> bucketShift_);
    auto it = lowSums_.begin() + bucketStart_[bucket];
    const auto stop = lowSums_.begin() + bucketStart_[bucket + 1];
    while (it != stop && *it < from) {
        ++it;
    }
    if (it == stop) {
        it = std::lower_bound(stop, lowSums_.end(), from);
    }
    return it != lowSums_.end() && *it <= to;
}

// The first of the block's first `count` subsets, in counter order, whose sum with base finds a
// partner in the low list; -1 when none does. The filter's words are fetched for all of them
// before the first is looked at.
int FlatCounterFirst::FirstHit(int64_t base, int count, const int64_t* blockSum, int64_t lo,
                               int64_t hi) const {
    const int64_t lowMax = lowSums_.back();
    std::array<int64_t, size_t{1} << kBlock> from{};
    std::array<int, size_t{1} << kBlock> which{};
    int live = 0;
    for (int m = 0; m < count; ++m) {
        const int64_t s = base + blockSum[m];
        if (s > hi || s + lowMax < lo) {
            continue;
        }
        from[static_cast<size_t>(live)] = lo - s;
        which[static_cast<size_t>(live)] = m;
        __builtin_prefetch(filter_.data() + (std::max<int64_t>(lo - s, 0) >> filterShift_) / 64);
        ++live;
    }
    for (int k = 0; k < live; ++k) {
        const int64_t f = from[static_cast<size_t>(k)];
        if (LowHas(f, f + (hi - lo))) {
            return which[static_cast<size_t>(k)];
        }
    }
    return -1;
}

namespace {

// The smallest weight of every stretch of a list, in a tree over the positions, so that the
// last position before a given one whose weight stays within a limit is found in logarithmic
// time.
class RightmostWithin {
public:
    RightmostWithin(const int64_t* weights, int count) {
        while (leaves_ < count) {
            leaves_ *= 2;
        }
        smallest_.assign(2 * static_cast<size_t>(leaves_), std::numeric_limits<int64_t>::max());
        for (int i = 0; i < count; ++i) {
            smallest_[static_cast<size_t>(leaves_ + i)] = weights[i];
        }
        for (int v = leaves_ - 1; v >= 1; --v) {
            smallest_[static_cast<size_t>(v)] = std::min(smallest_[static_cast<size_t>(2 * v)],
                                                         smallest_[static_cast<size_t>(2 * v + 1)]);
        }
    }

    // The last index before `before` whose weight is at most `limit`; -1 when there is none.
    int Before(int before, int64_t limit) const { return Find(1, 0, leaves_, before, limit); }

private:
    int Find(int node, int from, int to, int before, int64_t limit) const {
        if (from >= before || smallest_[static_cast<size_t>(node)] > limit) {
            return -1;
        }
        if (to - from == 1) {
            return from;
        }
        const int middle = from + (to - from) / 2;
        const int right = Find(2 * node + 1, middle, to, before, limit);
        return right >= 0 ? right : Find(2 * node, from, middle, before, limit);
    }

    int leaves_ = 1;
    std::vector<int64_t> smallest_;
};

// The share of the walk's sets in counter order passed over by taking the positions whose
// digits (0 for the highest position) run from `first` to `last`: each taken position is a 1
// in the binary fraction of the sets walked.
double TakenShare(int first, int last) {
    constexpr int kDigits = 60;
    if (first >= kDigits) {
        return 0.0;
    }
    return std::ldexp(1.0, -first) - std::ldexp(1.0, -(std::min(last, kDigits) + 1));
}

}  // namespace

// Depth first from the highest position, each position first left out, then taken; a branch is
// cut when the sums below it cannot reach the range. At the bottom the low half's list says
// whether a partner exists. Leaving a position out lowers the most the branch can still reach
// by its weight, taking it does not: where that most exceeds the range's floor by less than the
// position's weight, the position must be taken, and so must every one below it up to the next
// whose weight is within that margin. Such a run is taken in one step; near the list's total,
// where few positions can be left out, it is most of the walk.
SearchAnswer FlatCounterFirst::WalkHigh(int low, int end, int64_t lo, int64_t hi, int64_t steps) {
    const auto& w = weights_;
    std::vector<int64_t> below(static_cast<size_t>(end - low) + 1, 0);  // sum of [low, low + i)
    for (int i = low; i < end; ++i) {
        below[static_cast<size_t>(i - low) + 1] =
            below[static_cast<size_t>(i - low)] + w[static_cast<size_t>(i)];
    }
    const auto sumBelow = [&below, low](int p) { return below[static_cast<size_t>(p - low)]; };
    const int64_t lowMax = lowSums_.back();
    // The lowest positions of the walk are taken together: in counter order their subsets come
    // as the numbers 0, 1, 2, ... of their bits, and their look-ups can be fetched at once.
    const int block = std::min(kBlock, end - low);
    const int blockEnd = low + block;
    std::array<int64_t, size_t{1} << kBlock> blockSum{};
    for (unsigned mask = 1; mask < (1U << block); ++mask) {
        blockSum[mask] =
            blockSum[mask & (mask - 1)] + w[static_cast<size_t>(low + std::countr_zero(mask))];
    }
    // Made at the first run of positions to take: a walk that meets none does without it.
    std::optional<RightmostWithin> within;
    // Each frame decides position p - 1, with the positions [low, p) still open: first the
    // branch without it, then the one with it; a frame undoes its own taking when it is done.
    // A frame that must take positions [to, p) takes them at once.
    enum Phase { kArriving, kLeftOut, kTaken, kForced };
    struct Frame {
        int p;
        Phase phase;
        int to;
    };
    std::vector<Frame> stack{{end, kArriving, end}};
    int64_t sum = 0;
    const auto members = [&stack, low](int hit, int bits) {
        std::vector<int> high;
        for (int b = 0; b < bits; ++b) {
            if ((hit >> b & 1) != 0) {
                high.push_back(low + b);
            }
        }
        for (auto frame = stack.rbegin(); frame != stack.rend(); ++frame) {
            if (frame->phase == kTaken) {
                high.push_back(frame->p - 1);
            } else if (frame->phase == kForced) {
                for (int q = frame->to; q < frame->p; ++q) {
                    high.push_back(q);
                }
            }
        }
        return high;
    };
    gate_.BeginStep();
    for (int64_t step = 0; !stack.empty(); ++step) {
        if (step >= steps || ++spent_ > kBudget) {
            return SearchAnswer::Unknown();
        }
        gate_.Tick();
        if ((step & 4095) == 0) {
            // The share of the high part's sets in counter order walked: the branches taken,
            // from the top, as the digits of a binary fraction.
            double walked = 0.0;
            for (const Frame& f : stack) {
                if (f.phase == kTaken || f.phase == kForced) {
                    walked += TakenShare(end - f.p, end - f.to - 1);
                }
            }
            gate_.SetStep(walked);
        }
        Frame& frame = stack.back();
        const int p = frame.p;
        switch (frame.phase) {
            case kArriving: {
                if (sum > hi || sum + sumBelow(p) + lowMax < lo) {
                    stack.pop_back();
                    break;
                }
                if (p <= blockEnd) {
                    const int count = 1 << (p - low);
                    step += count - 1;
                    spent_ += count - 1;
                    gate_.Tick(count);
                    const int hit = FirstHit(sum, count, blockSum.data(), lo, hi);
                    if (hit >= 0) {
                        return SearchAnswer::Yes(sum + blockSum[static_cast<size_t>(hit)],
                                                 members(hit, p - low));
                    }
                    stack.pop_back();
                    break;
                }
                const int64_t margin = sum + sumBelow(p) + lowMax - lo;
                if (w[static_cast<size_t>(p - 1)] > margin) {
                    if (!within) {
                        within.emplace(w.data() + blockEnd, end - blockEnd);
                    }
                    const int next = within->Before(p - 1 - blockEnd, margin);
                    const int to = next < 0 ? blockEnd : blockEnd + next + 1;
                    frame.phase = kForced;
                    frame.to = to;
                    sum += sumBelow(p) - sumBelow(to);
                    stack.push_back({to, kArriving, to});
                    break;
                }
                frame.phase = kLeftOut;
                stack.push_back({p - 1, kArriving, p - 1});
                break;
            }
            case kLeftOut:
                frame.phase = kTaken;
                frame.to = p - 1;
                sum += w[static_cast<size_t>(p - 1)];
                stack.push_back({p - 1, kArriving, p - 1});
                break;
            case kTaken:
                sum -= w[static_cast<size_t>(p - 1)];
                stack.pop_back();
                break;
            case kForced:
                sum -= sumBelow(p) - sumBelow(frame.to);
                stack.pop_back();
                break;
        }
    }
    return SearchAnswer::No();
}

}  // namespace tarvex
