#include "search/AntichainDecision.h"

#include <algorithm>
#include <utility>

#include "search/ProgressGate.h"

namespace tarvex {

AntichainDecision::AntichainDecision(const std::vector<int64_t>& weights,
                                     const CandidateRelation& relation, ProgressGate& gate,
                                     DecisionLimits limits)
    : forest_(weights, relation),
      quick_(forest_),
      table_(forest_),
      meet_(forest_, gate, limits.meet),
      shortfalls_(forest_, gate, limits.shortfall),
      reduced_(relation),
      gate_(gate),
      limits_(limits) {}

SearchAnswer AntichainDecision::Within(int before, const ExclusionSet& chosen, int64_t lo,
                                       int64_t hi) {
    return Ask(before, chosen, lo, hi, false);
}

SearchAnswer AntichainDecision::Largest(int before, const ExclusionSet& chosen, int64_t lo,
                                        int64_t hi) {
    return Ask(before, chosen, lo, hi, true);
}

int AntichainDecision::FirstHolding(int end, const ExclusionSet& chosen, int64_t lo, int64_t hi) {
    int low = 1;
    int high = end + 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        forest_.Build(middle, chosen, hi);
        gate_.Tick(middle);
        if (forest_.MaxSum() >= lo) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

SearchAnswer AntichainDecision::Ask(int before, const ExclusionSet& chosen, int64_t lo, int64_t hi,
                                    bool largest, bool reduce, bool narrow) {
    if (hi < 0 || lo > hi) {
        return SearchAnswer::No();
    }
    if (lo <= 0 && !largest) {
        return SearchAnswer::Yes(0);
    }
    if (BoundsSayNo(before, chosen, lo, hi)) {
        return lo <= 0 ? SearchAnswer::Yes(0) : SearchAnswer::No();
    }
    if (forest_.MaxSum() <= hi) {
        std::vector<int> nodes = forest_.MaxSumNodes();
        std::sort(nodes.begin(), nodes.end());
        return Candidates(SearchAnswer::Yes(forest_.MaxSum(), std::move(nodes)));
    }
    if (reduce) {
        if (auto answer = WithoutForced(before, chosen, lo, hi, largest)) {
            return *answer;
        }
    }
    // Where a table answers, meeting in the middle for a quick fill costs more than it saves.
    const bool tableFits = table_.Fits(lo, hi, limits_.tableWork);
    if (SearchAnswer quick = quick_.Find(largest ? hi : lo, hi, !tableFits); quick.Found()) {
        return Candidates(std::move(quick));
    }
    // Working out the nodes behind a sum costs a table or a list more than the sum itself, so
    // a question about whether only gets the sum.
    if (tableFits) {
        gate_.Tick(forest_.Count());
        return Candidates(table_.LargestIn(lo, hi, largest));
    }
    if (largest && narrow && reduce) {
        if (std::optional<SearchAnswer> answer = Narrowed(before, chosen, lo, hi)) {
            return *answer;
        }
    }
    if (largest && remembered_.Found() && remembered_.sum >= lo && remembered_.sum <= hi &&
        rememberedBefore_ == before && rememberedHi_ == hi &&
        rememberedChosen_ == chosen.Chosen()) {
        return remembered_;
    }
    SearchAnswer met = Meet(lo, hi, largest);
    if (met.verdict == SearchAnswer::Verdict::No && meet_.LargestBelow().Found()) {
        // The question that often follows a no is the largest sum below it.
        remembered_ = Candidates(meet_.LargestBelow());
        rememberedBefore_ = before;
        rememberedHi_ = hi;
        rememberedChosen_ = chosen.Chosen();
    }
    return met;
}

// A wide question about the largest sum made narrow: quick fills for windows below hi that
// widen sixteenfold each time find a sum close to hi, and the largest sum is then at least that
// one, where every set must hold far more roots whole than in the wide range, so that what is
// left is small enough for a table or for lists. Nothing when no fill finds a sum.
std::optional<SearchAnswer> AntichainDecision::Narrowed(int before, const ExclusionSet& chosen,
                                                        int64_t lo, int64_t hi) {
    for (int64_t width = 1; width <= hi - lo; width *= kNarrowing) {
        SearchAnswer near = quick_.Find(hi - width + 1, hi, true);
        if (!near.Found()) {
            continue;
        }
        if (near.sum == hi || near.sum <= lo) {
            return near.sum == hi ? Candidates(std::move(near)) : SearchAnswer::Unknown();
        }
        return Ask(before, chosen, near.sum, hi, true, true, false);
    }
    return std::nullopt;
}

// The last layer: lists that meet in the middle, over the nodes left out where they are fewer.
SearchAnswer AntichainDecision::Meet(int64_t lo, int64_t hi, bool largest) {
    // Without groups, the nodes a set leaves out form a set too; close to the largest sum they
    // are the few, and their sums the short lists.
    const int64_t most = forest_.MaxSum();
    const bool flat = std::ssize(forest_.Forest().Roots()) == forest_.Count();
    if (!largest && flat && most - lo < lo) {
        const SearchAnswer left =
            meet_.LargestIn(most - hi, most - lo, AntichainMeetInMiddle::Want::Any);
        if (left.Proven()) {
            return left.Found() ? Kept(left) : SearchAnswer::No();
        }
    }
    if (largest && flat && most - hi < hi) {
        if (SearchAnswer kept = LargestByLeftOut(lo, hi); kept.Proven()) {
            return kept;
        }
    }
    const auto want =
        largest ? AntichainMeetInMiddle::Want::Largest : AntichainMeetInMiddle::Want::Any;
    SearchAnswer found = meet_.LargestIn(lo, hi, want);
    if (!found.Proven()) {
        // A set found ends the question all the same, and costs far less than what follows.
        if (SearchAnswer quick = quick_.FindWithLargerReserve(largest ? hi : lo, hi);
            quick.Found()) {
            return Candidates(std::move(quick));
        }
        // Close to the largest sum, the rows of shortfalls are often only a little too long
        // for a question's usual share of work, and they answer for sure.
        if (table_.Fits(lo, hi, limits_.lastTableWork)) {
            gate_.Tick(forest_.Count());
            return Candidates(table_.LargestIn(lo, hi, largest));
        }
        // Close to the largest sum, the sets that fall short of it by little are few even where
        // the sums on either side of a meet are far too many and the row of shortfalls far too
        // long: the last way before the depth-first search, which would have to rule them out
        // one branch at a time.
        return Candidates(shortfalls_.LargestIn(lo, hi, largest));
    }
    return Candidates(std::move(found));
}

// The nodes a set of a forest without groups keeps, from those it leaves out when they are
// named; else the sum alone.
SearchAnswer AntichainDecision::Kept(const SearchAnswer& left) const {
    const int64_t sum = forest_.MaxSum() - left.sum;
    if (left.members.empty() && left.sum != 0) {
        return SearchAnswer::Yes(sum);
    }
    std::vector<int> kept;
    auto out = left.members.begin();
    for (int v = 0; v < forest_.Count(); ++v) {
        if (out != left.members.end() && *out == v) {
            ++out;
        } else {
            kept.push_back(forest_.Candidate(v));
        }
    }
    return SearchAnswer::Yes(sum, std::move(kept));
}

// The largest sum in [lo, hi] of a forest without groups whose sets in range leave out little:
// the smallest sum of nodes left out from MaxSum - hi on, by windows that double from there
// until one holds a sum, then halving below the sum it holds; each step asks about the few
// nodes left out, not about the many kept.
SearchAnswer AntichainDecision::LargestByLeftOut(int64_t lo, int64_t hi) {
    using Want = AntichainMeetInMiddle::Want;
    const int64_t most = forest_.MaxSum();
    const int64_t from = most - hi;
    const int64_t to = most - lo;
    int64_t upper = -1;  // some left-out sum
    for (int64_t width = 1;; width *= 2) {
        const int64_t end = width > to - from ? to : from + width - 1;
        const SearchAnswer any = meet_.LargestIn(from, end, Want::Any);
        if (!any.Proven()) {
            return SearchAnswer::Unknown();
        }
        if (any.Found()) {
            upper = any.sum;
            break;
        }
        if (end == to) {
            return SearchAnswer::No();
        }
    }
    for (int64_t low = from; low < upper;) {  // no left-out sum in [from, low)
        const int64_t middle = low + (upper - low) / 2;
        const SearchAnswer any = meet_.LargestIn(low, middle, Want::Any);
        if (!any.Proven()) {
            return SearchAnswer::Unknown();
        }
        if (any.Found()) {
            upper = any.sum;
        } else {
            low = middle + 1;
        }
    }
    const SearchAnswer left = meet_.LargestIn(upper, upper, Want::Largest);
    if (!left.Found()) {
        return SearchAnswer::Unknown();
    }
    return Kept(left);
}

// Roots that a set must hold to reach lo, since passing one of them alone falls short by more
// than the largest sum exceeds lo, are taken out first: the question about the rest is often
// small enough for a table or for meeting in the middle where the whole was not. Nothing when no
// root is such.
std::optional<SearchAnswer> AntichainDecision::WithoutForced(int before, const ExclusionSet& chosen,
                                                             int64_t lo, int64_t hi, bool largest) {
    const int64_t slack = forest_.MaxSum() - lo;
    std::vector<int> forced;
    int64_t forcedSum = 0;
    for (int r : forest_.Roots()) {
        if (forest_.Best(r) - forest_.BestBelow(r) > slack) {
            forced.push_back(forest_.Candidate(r));
            forcedSum += forest_.Weight(r);
        }
    }
    if (forced.empty()) {
        return std::nullopt;
    }
    reduced_.Clear();
    for (int c : chosen.Chosen()) {
        reduced_.Add(c);
    }
    for (int c : forced) {
        reduced_.Add(c);
    }
    SearchAnswer rest = Ask(before, reduced_, lo - forcedSum, hi - forcedSum, largest, false);
    if (!rest.Found()) {
        return rest;
    }
    // A sum without the nodes behind it stays without them.
    if (!rest.members.empty() || rest.sum == 0) {
        rest.members.insert(rest.members.end(), forced.begin(), forced.end());
        std::sort(rest.members.begin(), rest.members.end());
    }
    rest.sum += forcedSum;
    return rest;
}

// Builds the forest of the question and tells whether its largest sum or the common divisor
// already rules out every sum in [lo, hi].
bool AntichainDecision::BoundsSayNo(int before, const ExclusionSet& chosen, int64_t lo,
                                    int64_t hi) {
    forest_.Build(before, chosen, hi);
    gate_.Tick(before);
    const int64_t divisor = forest_.Divisor();
    return forest_.MaxSum() < lo || divisor == 0 || (hi / divisor) * divisor < lo;
}

// Node numbers follow the candidates' order, so the members stay in increasing order.
SearchAnswer AntichainDecision::Candidates(SearchAnswer nodes) const {
    for (int& member : nodes.members) {
        member = forest_.Candidate(member);
    }
    return nodes;
}

}  // namespace tarvex
