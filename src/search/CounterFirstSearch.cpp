#include "search/CounterFirstSearch.h"

#include <algorithm>
#include <utility>

#include "search/ProgressGate.h"

namespace tarvex {

namespace {

// Questions asked at the highest member of the newest known set before halving instead.
constexpr int kDirectTries = 2;

}  // namespace

CounterFirstSearch::CounterFirstSearch(const std::vector<int64_t>& weights,
                                       const CandidateRelation& relation,
                                       AntichainDecision& decision, ProgressGate& gate)
    : weights_(weights), decision_(decision), gate_(gate), chosen_(relation) {}

SearchAnswer CounterFirstSearch::Run(int64_t lo, int64_t hi, std::vector<int> known) {
    chosen_.Clear();
    std::vector<int> found;
    int64_t sum = 0;
    end_ = static_cast<int>(weights_.size());
    known_ = std::move(known);
    within_ = known_.empty() ? 0 : known_.back() + 1;
    knownWithin_ = 0;
    const double n = std::max<double>(end_, 1.0);
    while (lo > 0) {
        const SearchAnswer highest = Highest(lo, hi);
        if (!highest.Found()) {
            // The members found are the set's highest ones; without any, a set known to
            // qualify bounds its highest member.
            knownWithin_ = found.empty() ? within_ : found.front() + 1;
            return highest.verdict == SearchAnswer::Verdict::No && found.empty()
                       ? SearchAnswer::No()
                       : SearchAnswer::Unknown();
        }
        const int h = highest.members.front();
        found.push_back(h);
        chosen_.Add(h);
        sum += highest.sum;
        lo -= highest.sum;
        hi -= highest.sum;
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
    return SearchAnswer::Yes(sum, std::move(found));
}

SearchAnswer CounterFirstSearch::Member(int h) const {
    return SearchAnswer::Yes(weights_[static_cast<size_t>(h)], {h});
}

SearchAnswer CounterFirstSearch::Highest(int64_t lo, int64_t hi) {
    if (within_ == 0) {
        return Upwards(lo, hi);
    }
    // No set can end below the first prefix that holds enough.
    return FromKnown(-1, lo, hi);
}

// With a set known: first whether the prefix without its highest member holds one too, since
// the set's highest member is often the one sought; then halving from `low`, or, when that is
// -1, from where the prefix first holds enough.
SearchAnswer CounterFirstSearch::FromKnown(int low, int64_t lo, int64_t hi) {
    for (int tries = 0; tries < kDirectTries; ++tries) {
        const int top = within_ - 1;
        switch (Reaches(top, lo, hi)) {
            case SearchAnswer::Verdict::Unknown:
                return SearchAnswer::Unknown();
            case SearchAnswer::Verdict::No:
                return Member(top);
            case SearchAnswer::Verdict::Yes:
                break;
        }
    }
    if (low < 0) {
        low = std::max(decision_.FirstHolding(within_ - 1, chosen_, lo, hi) - 1, 0);
    }
    return Halving(low, lo, hi);
}

// From the first prefix that holds enough, in steps that double, until a set is found; then
// halving between the last prefix without one and the first with one.
SearchAnswer CounterFirstSearch::Upwards(int64_t lo, int64_t hi) {
    const int first = decision_.FirstHolding(end_, chosen_, lo, hi);
    if (first > end_) {
        return SearchAnswer::No();
    }
    int without = first - 1;  // the prefix of this many positions has no set
    for (int step = 1;; step *= 2) {
        const int before = std::min(without + step, end_);
        switch (Reaches(before, lo, hi)) {
            case SearchAnswer::Verdict::Unknown:
                return SearchAnswer::Unknown();
            case SearchAnswer::Verdict::Yes:
                return known_.empty() ? Halving(without, lo, hi) : FromKnown(without, lo, hi);
            case SearchAnswer::Verdict::No:
                break;
        }
        if (before == end_) {
            return SearchAnswer::No();
        }
        without = before;
    }
}

// `low` is the smallest h not yet ruled out; some set lies within the first within_ positions.
SearchAnswer CounterFirstSearch::Halving(int low, int64_t lo, int64_t hi) {
    while (low < within_ - 1) {
        const int middle = low + (within_ - 1 - low) / 2;
        switch (Reaches(middle + 1, lo, hi)) {
            case SearchAnswer::Verdict::Unknown:
                return SearchAnswer::Unknown();
            case SearchAnswer::Verdict::No:
                low = middle + 1;
                break;
            case SearchAnswer::Verdict::Yes:
                break;
        }
    }
    return Member(within_ - 1);
}

// On Yes, within_ shrinks to the set's highest member when the decision names the set, else to
// the prefix asked about.
SearchAnswer::Verdict CounterFirstSearch::Reaches(int before, int64_t lo, int64_t hi) {
    SearchAnswer answer = decision_.Within(before, chosen_, lo, hi);
    if (answer.Found()) {
        known_ = std::move(answer.members);
        within_ = known_.empty() ? before : known_.back() + 1;
    }
    return answer.verdict;
}

}  // namespace tarvex
