#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace tarvex {

// What every part of the search answers to its question, "is there a set of these candidates,
// none excluding another, whose sum lies in the range, and which one?": yes, with the sum and
// the members; no, which is proven; or unknown, when the part reached its limits before it could
// tell, and its caller asks a slower part instead. Only a yes carries a sum and members.
//
// The members are numbers in increasing order: candidate positions, or, from the parts that
// answer about one takeable forest, that forest's node numbers, which keep the candidates'
// order. A yes to a question about whether only may leave them out where finding them costs
// more than the question is worth. The sum is in whole units of the question's step; the
// searches over the sizes as given (CounterOrderSearch and ContainerSearch), whose sums need not
// be whole units, leave it 0.
struct SearchAnswer {
    enum class Verdict { Yes, No, Unknown };

    Verdict verdict = Verdict::No;
    int64_t sum = 0;
    std::vector<int> members;

    static SearchAnswer Yes(int64_t sum, std::vector<int> members = {}) {
        return {Verdict::Yes, sum, std::move(members)};
    }
    static SearchAnswer No() { return {}; }
    static SearchAnswer Unknown() { return {Verdict::Unknown, 0, {}}; }

    bool Found() const { return verdict == Verdict::Yes; }
    // Yes or no: the answer holds, and no slower part needs to be asked.
    bool Proven() const { return verdict != Verdict::Unknown; }
};

}  // namespace tarvex
