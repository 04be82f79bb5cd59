#include "engine/FlatCounterFirst.h"

#include <algorithm>
#include <cmath>

#include "engine/BitRow.h"
#include "engine/ProgressGate.h"

namespace tarvex {

FlatCounterFirst::Outcome FlatCounterFirst::Run(const std::vector<int64_t>& weights, int64_t lo,
                                                int64_t hi, std::vector<int>& found) {
    weights_ = &weights;
    spent_ = 0;
    found.clear();
    const Outcome outcome = Solve(static_cast<int>(weights.size()), lo, hi, found);
    std::sort(found.begin(), found.end());
    return outcome;
}

FlatCounterFirst::Outcome FlatCounterFirst::Solve(int end, int64_t lo, int64_t hi,
                                                  std::vector<int>& found) {
    while (true) {
        if (hi < 0 || lo > hi) {
            return Outcome::None;
        }
        if (lo <= 0) {
            return Outcome::Found;
        }
        if (end == 0) {
            return Outcome::None;
        }
        std::vector<int> high;
        int64_t highSum = 0;
        Walk walk = Walk::TooLong;
        // A longer low list for every walk that ran out of steps; the last one has no limit.
        const int largest = std::min(end / 2, kLargestLowPart);
        int low = std::min(largest, FirstLowPart(end, lo, hi));
        while (true) {
            ListLow(low, hi);
            BuildFilter(hi - lo + 1);
            // A walk as long as the list before the list grows: neither outweighs the other.
            const int64_t steps = low == largest ? kBudget : int64_t{4} << low;
            walk = WalkHigh(low, end, lo, hi, steps, high, highSum);
            if (walk != Walk::TooLong || low == largest) {
                break;
            }
            low = std::min(largest, low + 3);
        }
        switch (walk) {
            case Walk::Found:
                break;
            case Walk::None:
                return Outcome::None;
            case Walk::TooLong:
                return Outcome::Unknown;
        }
        found.insert(found.end(), high.begin(), high.end());
        end = low;
        lo -= highSum;
        hi -= highSum;
    }
}

// The sums of positions [0, low) up to hi, in order and each once, merged one candidate at a
// time; and the buckets over them.
void FlatCounterFirst::ListLow(int low, int64_t hi) {
    lowSums_.assign(1, 0);
    std::vector<int64_t> merged;
    for (int i = 0; i < low; ++i) {
        const int64_t w = (*weights_)[static_cast<size_t>(i)];
        merged.clear();
        size_t a = 0;
        size_t b = 0;
        while (true) {
            const bool shifted = b < lowSums_.size() && lowSums_[b] + w <= hi &&
                                 (a == lowSums_.size() || lowSums_[b] + w < lowSums_[a]);
            if (!shifted && a == lowSums_.size()) {
                break;
            }
            const int64_t value = shifted ? lowSums_[b++] + w : lowSums_[a++];
            if (merged.empty() || merged.back() != value) {
                merged.push_back(value);
            }
        }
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
constexpr int kMostFilterBits = 27;

uint64_t FilterSlot(int64_t stretch, int bits) {
    return (static_cast<uint64_t>(stretch) * 0x9E3779B97F4A7C15ULL) >> (64 - bits);
}

}  // namespace

// Where to start the low part: the walk and the list cost about the same when the low part
// holds half the positions a prefix needs before its subsets outnumber the sums in its reach
// that a range of this width can catch.
int FlatCounterFirst::FirstLowPart(int end, int64_t lo, int64_t hi) const {
    const double width = static_cast<double>(hi - lo + 1);
    double reach = 0.0;
    for (int t = 1; t <= end; ++t) {
        reach += static_cast<double>((*weights_)[static_cast<size_t>(t - 1)]);
        if (std::ldexp(width, t) >= reach && reach >= static_cast<double>(lo)) {
            return std::max(8, (t + 1) / 2);
        }
    }
    return end;
}

void FlatCounterFirst::BuildFilter(int64_t width) {
    filterWidth_ = std::max<int64_t>(width, 1);
    // About sixteen bits per low sum keeps false hits rare without clearing more than it needs.
    filterBits_ = kFewestFilterBits;
    while (filterBits_ < kMostFilterBits && (size_t{1} << filterBits_) < 16 * lowSums_.size()) {
        ++filterBits_;
    }
    filter_.assign((size_t{1} << filterBits_) / 64, 0);
    for (int64_t v : lowSums_) {
        bitrow::Set(filter_.data(),
                    static_cast<int64_t>(FilterSlot(v / filterWidth_, filterBits_)));
    }
}

// Whether some low sum lies in [from, to].
bool FlatCounterFirst::LowHas(int64_t from, int64_t to) const {
    from = std::max<int64_t>(from, 0);
    if (from > to || from > lowSums_.back()) {
        return false;
    }
    // The range is at most one stretch wide, so it touches at most two.
    const auto marked = [this](int64_t stretch) {
        return bitrow::Test(filter_.data(), static_cast<int64_t>(FilterSlot(stretch, filterBits_)));
    };
    if (!marked(from / filterWidth_) && !marked(to / filterWidth_)) {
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

// Depth first from the highest position, each position first left out, then taken; a branch is
// cut when the sums below it cannot reach the range. At the bottom the low half's list says
// whether a partner exists.
FlatCounterFirst::Walk FlatCounterFirst::WalkHigh(int low, int end, int64_t lo, int64_t hi,
                                                  int64_t steps, std::vector<int>& high,
                                                  int64_t& highSum) {
    const auto& w = *weights_;
    std::vector<int64_t> below(static_cast<size_t>(end - low) + 1, 0);  // sum of [low, low + i)
    for (int i = low; i < end; ++i) {
        below[static_cast<size_t>(i - low) + 1] =
            below[static_cast<size_t>(i - low)] + w[static_cast<size_t>(i)];
    }
    const int64_t lowMax = lowSums_.back();
    // Each frame decides position p - 1, with the positions [low, p) still open: first the
    // branch without it, then the one with it; a frame undoes its own taking when it is done.
    struct Frame {
        int p;
        int phase;  // 0 arriving, 1 back from leaving p - 1 out, 2 back from taking it
    };
    std::vector<Frame> stack{{end, 0}};
    std::vector<int> chosen;
    int64_t sum = 0;
    for (int64_t step = 0; !stack.empty(); ++step) {
        if (step == steps || ++spent_ > kBudget) {
            return Walk::TooLong;
        }
        gate_.Tick();
        Frame& frame = stack.back();
        const int p = frame.p;
        switch (frame.phase) {
            case 0: {
                if (sum > hi || sum + below[static_cast<size_t>(p - low)] + lowMax < lo) {
                    stack.pop_back();
                    break;
                }
                if (p == low) {
                    if (LowHas(lo - sum, hi - sum)) {
                        high = chosen;
                        highSum = sum;
                        return Walk::Found;
                    }
                    stack.pop_back();
                    break;
                }
                frame.phase = 1;
                stack.push_back({p - 1, 0});
                break;
            }
            case 1:
                frame.phase = 2;
                chosen.push_back(p - 1);
                sum += w[static_cast<size_t>(p - 1)];
                stack.push_back({p - 1, 0});
                break;
            default:
                chosen.pop_back();
                sum -= w[static_cast<size_t>(p - 1)];
                stack.pop_back();
                break;
        }
    }
    return Walk::None;
}

}  // namespace tarvex
