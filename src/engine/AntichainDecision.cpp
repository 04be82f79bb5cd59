/*
 * Answers whether a sum of the forest built for `before` and `chosen` lies in [lo, hi], or which
 * such sum is largest. Ask goes from cheap to costly: trivial ranges, bounds, the maximum sum, a
 * quick search, then a table if the forest fits it, or else a meet in the middle. The steps share
 * forest_, which BoundsSayNo rebuilds for each question that gets that far, so it has to run
 * before them.
 */
#include "engine/AntichainDecision.h"

#include <algorithm>

#include "engine/ProgressGate.h"

namespace tarvex {

AntichainDecision::AntichainDecision(const std::vector<int64_t>& weights,
                                     const CandidateRelation& relation, ProgressGate& gate)
    : forest_(weights, relation), meet_(gate), gate_(gate) {}

AntichainDecision::Answer AntichainDecision::Within(int before, const ExclusionSet& chosen,
                                                    int64_t lo, int64_t hi) {
    return Ask(before, chosen, lo, hi, false);
}

AntichainDecision::Answer AntichainDecision::Largest(int before, const ExclusionSet& chosen,
                                                     int64_t lo, int64_t hi) {
    return Ask(before, chosen, lo, hi, true);
}

// Binary search for the smallest `before` whose maximum sum reaches lo; end + 1 means that none
// does. It relies on that maximum not falling as `before` grows. With end 4 and lo reached from 3
// on, it tries 3, then 2, and returns 3. This tests a bound only, so a sum within [lo, hi] may
// still be lacking, and forest_ is left as the last probe built it.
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

AntichainDecision::Answer AntichainDecision::Ask(int before, const ExclusionSet& chosen, int64_t lo,
                                                 int64_t hi, bool largest) {
    if (hi < 0 || lo > hi) {
        return {};
    }
    if (lo <= 0 && !largest) {
        return {Verdict::Yes, 0, {}};
    }
    if (BoundsSayNo(before, chosen, lo, hi)) {
        // The empty choice has the sum 0, so it still answers a range that begins at or below 0.
        return lo <= 0 ? Answer{Verdict::Yes, 0, {}} : Answer{};
    }
    // The bounds have shown that the maximum is at least lo, so if it is also at most hi it
    // answers both kinds of question.
    if (forest_.MaxSum() <= hi) {
        return Yes(forest_.MaxSum(), forest_.MaxSumNodes());
    }
    // For the largest sum the quick search must hit hi exactly, since a smaller find could be
    // beaten. Finding nothing proves nothing, and the search goes on.
    if (const auto quick = quick_.Find(forest_, largest ? hi : lo, hi)) {
        int64_t sum = 0;
        for (int node : *quick) {
            sum += forest_.Weight(node);
        }
        return Yes(sum, *quick);
    }
    // Working out the nodes behind a sum costs a table or a list more than the sum itself, so
    // a question about whether only gets the sum.
    if (SubsetSumTable::Fits(forest_, lo, hi)) {
        gate_.Tick(forest_.Count());
        if (const auto sum = table_.LargestIn(forest_, lo, hi)) {
            return largest ? Yes(*sum, table_.NodesFor(forest_, lo, hi, *sum))
                           : Answer{Verdict::Yes, *sum, {}};
        }
        return {};
    }
    std::optional<AntichainMeetInMiddle::Found> found;
    const auto want =
        largest ? AntichainMeetInMiddle::Want::Largest : AntichainMeetInMiddle::Want::Any;
    // False means that the search ended undecided, which must stay distinct from a finished search
    // that found no sum.
    if (!meet_.LargestIn(forest_, lo, hi, found, want)) {
        return {Verdict::Unknown, 0, {}};
    }
    if (!found) {
        return {};
    }
    return Yes(found->sum, found->nodes);
}

// Builds the forest of the question and tells whether its largest sum or the common divisor
// already rules out every sum in [lo, hi].
bool AntichainDecision::BoundsSayNo(int before, const ExclusionSet& chosen, int64_t lo,
                                    int64_t hi) {
    forest_.Build(before, chosen, hi);
    gate_.Tick(before);
    const int64_t divisor = forest_.Divisor();
    // Sums are multiples of the divisor, so the largest one up to hi has to reach lo. With divisor
    // 6 and the range 20 to 23 it is 18, which rules the range out; with hi 24 it is 24 and the
    // question stays open.
    return forest_.MaxSum() < lo || divisor == 0 || (hi / divisor) * divisor < lo;
}

AntichainDecision::Answer AntichainDecision::Yes(int64_t sum, const std::vector<int>& nodes) const {
    Answer answer{Verdict::Yes, sum, {}};
    for (int node : nodes) {
        // Nodes are numbered within the current forest, so they have to be translated before the
        // next Build.
        answer.chosen.push_back(forest_.Candidate(node));
    }
    std::sort(answer.chosen.begin(), answer.chosen.end());
    return answer;
}

}  // namespace tarvex
