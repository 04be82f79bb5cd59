#include "search/AntichainDecision.h"

#include <algorithm>

#include "search/ProgressGate.h"

namespace tarvex {

AntichainDecision::AntichainDecision(const std::vector<int64_t>& weights,
                                     const CandidateRelation& relation, ProgressGate& gate)
    : forest_(weights, relation), meet_(gate), reduced_(relation), gate_(gate) {}

AntichainDecision::Answer AntichainDecision::Within(int before, const ExclusionSet& chosen,
                                                    int64_t lo, int64_t hi) {
    return Ask(before, chosen, lo, hi, false);
}

AntichainDecision::Answer AntichainDecision::Largest(int before, const ExclusionSet& chosen,
                                                     int64_t lo, int64_t hi) {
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

AntichainDecision::Answer AntichainDecision::Ask(int before, const ExclusionSet& chosen, int64_t lo,
                                                 int64_t hi, bool largest, bool reduce) {
    if (hi < 0 || lo > hi) {
        return {};
    }
    if (lo <= 0 && !largest) {
        return {Verdict::Yes, 0, {}};
    }
    if (BoundsSayNo(before, chosen, lo, hi)) {
        return lo <= 0 ? Answer{Verdict::Yes, 0, {}} : Answer{};
    }
    if (forest_.MaxSum() <= hi) {
        return Yes(forest_.MaxSum(), forest_.MaxSumNodes());
    }
    if (reduce) {
        if (auto answer = WithoutForced(before, chosen, lo, hi, largest)) {
            return *answer;
        }
    }
    // Where a table answers, meeting in the middle for a quick fill costs more than it saves.
    const bool tableFits = table_.Fits(forest_, lo, hi);
    if (const auto quick = quick_.Find(forest_, largest ? hi : lo, hi, !tableFits)) {
        return Yes(*quick);
    }
    // Working out the nodes behind a sum costs a table or a list more than the sum itself, so
    // a question about whether only gets the sum.
    if (tableFits) {
        gate_.Tick(forest_.Count());
        if (const auto sum = table_.LargestIn(forest_, lo, hi)) {
            return largest ? Yes(*sum, table_.NodesFor(forest_, lo, hi, *sum))
                           : Answer{Verdict::Yes, *sum, {}};
        }
        return {};
    }
    return Meet(lo, hi, largest);
}

// The last layer: lists that meet in the middle, over the nodes left out where they are fewer.
AntichainDecision::Answer AntichainDecision::Meet(int64_t lo, int64_t hi, bool largest) {
    std::optional<AntichainMeetInMiddle::Found> found;
    // Without groups, the nodes a set leaves out form a set too; close to the largest sum they
    // are the few, and their sums the short lists.
    const int64_t most = forest_.MaxSum();
    if (!largest && std::ssize(forest_.Forest().Roots()) == forest_.Count() && most - lo < lo &&
        meet_.LargestIn(forest_, most - hi, most - lo, found, AntichainMeetInMiddle::Want::Any)) {
        return found ? Answer{Verdict::Yes, most - found->sum, {}} : Answer{};
    }
    const auto want =
        largest ? AntichainMeetInMiddle::Want::Largest : AntichainMeetInMiddle::Want::Any;
    if (!meet_.LargestIn(forest_, lo, hi, found, want)) {
        // A set found ends the question all the same, and costs far less than what follows.
        if (const auto quick = quick_.FindWithLargerReserve(forest_, largest ? hi : lo, hi)) {
            return Yes(*quick);
        }
        return {Verdict::Unknown, 0, {}};
    }
    if (!found) {
        return {};
    }
    return Yes(found->sum, found->nodes);
}

// Roots that a set must hold to reach lo, since passing one of them alone falls short by more
// than the largest sum exceeds lo, are taken out first: the question about the rest is often
// small enough for a table or for meeting in the middle where the whole was not. Nothing when no
// root is such.
std::optional<AntichainDecision::Answer> AntichainDecision::WithoutForced(
    int before, const ExclusionSet& chosen, int64_t lo, int64_t hi, bool largest) {
    const ForestIndex& f = forest_.Forest();
    const int64_t slack = forest_.MaxSum() - lo;
    std::vector<int> forced;
    int64_t forcedSum = 0;
    for (int r : f.Roots()) {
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
    Answer rest = Ask(before, reduced_, lo - forcedSum, hi - forcedSum, largest, false);
    if (rest.verdict != Verdict::Yes) {
        return rest;
    }
    // A sum without the nodes behind it stays without them.
    if (!rest.chosen.empty() || rest.sum == 0) {
        rest.chosen.insert(rest.chosen.end(), forced.begin(), forced.end());
        std::sort(rest.chosen.begin(), rest.chosen.end());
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

AntichainDecision::Answer AntichainDecision::Yes(const std::vector<int>& nodes) const {
    int64_t sum = 0;
    for (int node : nodes) {
        sum += forest_.Weight(node);
    }
    return Yes(sum, nodes);
}

AntichainDecision::Answer AntichainDecision::Yes(int64_t sum, const std::vector<int>& nodes) const {
    Answer answer{Verdict::Yes, sum, {}};
    for (int node : nodes) {
        answer.chosen.push_back(forest_.Candidate(node));
    }
    std::sort(answer.chosen.begin(), answer.chosen.end());
    return answer;
}

}  // namespace tarvex
