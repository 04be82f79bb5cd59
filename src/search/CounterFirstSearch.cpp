#include "search/CounterFirstSearch.h"

#include <algorithm>

#include "search/ProgressGate.h"

namespace tarvex {

namespace {

// Questions asked at the highest member of the newest known set before halving instead.
constexpr int kDirectTries = 2;
constexpr int kNone = -1;
constexpr int kUnknown = -2;

}  // namespace

CounterFirstSearch::CounterFirstSearch(const std::vector<int64_t>& weights,
                                       const CandidateRelation& relation,
                                       AntichainDecision& decision, ProgressGate& gate)
    : weights_(weights), decision_(decision), gate_(gate), chosen_(relation) {}

CounterFirstSearch::Outcome CounterFirstSearch::Run(int64_t lo, int64_t hi, std::vector<int> known,
                                                    std::vector<int>& found) {
    chosen_.Clear();
    found.clear();
    end_ = static_cast<int>(weights_.size());
    known_ = std::move(known);
    within_ = known_.empty() ? 0 : known_.back() + 1;
    const double n = std::max<double>(end_, 1.0);
    while (lo > 0) {
        const int h = Highest(lo, hi);
        if (h < 0) {
            return h == kNone && found.empty() ? Outcome::None : Outcome::Unknown;
        }
        found.push_back(h);
        chosen_.Add(h);
        lo -= weights_[static_cast<size_t>(h)];
        hi -= weights_[static_cast<size_t>(h)];
        // The set that showed h holds h as its highest member; the rest of it completes h.
        if (!known_.empty()) {
            known_.pop_back();
        }
        within_ = known_.empty() ? h : known_.back() + 1;
        end_ = h;
        gate_.SetShare(1.0 - h / n);
        gate_.Tick();
    }
    std::sort(found.begin(), found.end());
    return Outcome::Found;
}

int CounterFirstSearch::Highest(int64_t lo, int64_t hi) {
    if (within_ == 0) {
        return Upwards(lo, hi);
    }
    for (int tries = 0; tries < kDirectTries; ++tries) {
        const int top = within_ - 1;
        switch (Reaches(top, lo, hi)) {
            case AntichainDecision::Verdict::Unknown:
                return kUnknown;
            case AntichainDecision::Verdict::No:
                return top;
            case AntichainDecision::Verdict::Yes:
                break;
        }
    }
    // No set can end below the first prefix that holds enough.
    const int first = decision_.FirstHolding(within_ - 1, chosen_, lo, hi);
    return Halving(std::max(first - 1, 0), lo, hi);
}

// From the first prefix that holds enough, in steps that double, until a set is found; then
// halving between the last prefix without one and the first with one.
int CounterFirstSearch::Upwards(int64_t lo, int64_t hi) {
    const int first = decision_.FirstHolding(end_, chosen_, lo, hi);
    if (first > end_) {
        return kNone;
    }
    int without = first - 1;  // the prefix of this many positions has no set
    for (int step = 1;; step *= 2) {
        const int before = std::min(without + step, end_);
        switch (Reaches(before, lo, hi)) {
            case AntichainDecision::Verdict::Unknown:
                return kUnknown;
            case AntichainDecision::Verdict::Yes:
                return Halving(without, lo, hi);
            case AntichainDecision::Verdict::No:
                break;
        }
        if (before == end_) {
            return kNone;
        }
        without = before;
    }
}

// `low` is the smallest h not yet ruled out; some set lies within the first within_ positions.
int CounterFirstSearch::Halving(int low, int64_t lo, int64_t hi) {
    while (low < within_ - 1) {
        const int middle = low + (within_ - 1 - low) / 2;
        switch (Reaches(middle + 1, lo, hi)) {
            case AntichainDecision::Verdict::Unknown:
                return kUnknown;
            case AntichainDecision::Verdict::No:
                low = middle + 1;
                break;
            case AntichainDecision::Verdict::Yes:
                break;
        }
    }
    return within_ - 1;
}

// On Yes, within_ shrinks to the set's highest member when the decision names the set, else to
// the prefix asked about.
AntichainDecision::Verdict CounterFirstSearch::Reaches(int before, int64_t lo, int64_t hi) {
    AntichainDecision::Answer answer = decision_.Within(before, chosen_, lo, hi);
    if (answer.verdict == AntichainDecision::Verdict::Yes) {
        known_ = std::move(answer.chosen);
        within_ = known_.empty() ? before : known_.back() + 1;
    }
    return answer.verdict;
}

}  // namespace tarvex
