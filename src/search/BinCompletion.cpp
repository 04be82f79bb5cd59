/*
 * Decides by depth-first search whether counted items fit into a number of bins, one level of
 * recursion per bin. Fit builds a search object for one question; its Run calls Fill, which starts
 * a bin with the largest size left, asks Completions for the ways to top it up, and recurses on
 * each with one bin fewer. All levels share the counts of items left and two totals derived from
 * them, so whatever a level takes it puts back before returning. The packing is written down only
 * while a successful search unwinds.
 */
#include "BinCompletion.h"

#include <algorithm>
#include <numeric>

namespace tarvex::fewest {

namespace {

// More completions of one bin than this and the search stops being exhaustive.
constexpr size_t kMaxCompletions = 20000;

class Completion {
public:
    Completion(const std::vector<int64_t>& sizes, std::vector<int> counts, int64_t capacity,
               SearchBudget& budget, int64_t maxNodes)
        : sizes_(sizes),
          left_(std::move(counts)),
          capacity_(capacity),
          budget_(budget),
          maxNodes_(maxNodes) {
        // Both totals follow left_ from here on and change only in Take, so Fill can test its
        // bounds without a pass over the sizes.
        for (size_t t = 0; t < sizes_.size(); ++t) {
            remaining_ += sizes_[t] * left_[t];
            if (2 * sizes_[t] > capacity_) {
                large_ += left_[t];
            }
        }
    }

    BinCompletion::Answer Run(int64_t bins) {
        const bool found = Fill(bins);
        if (found) {
            return BinCompletion::Answer::Found;
        }
        // A failed search proves something only if no list of completions was cut short and no
        // limit was hit.
        return exhaustive_ && !Halted() ? BinCompletion::Answer::Impossible
                                        : BinCompletion::Answer::Stopped;
    }
    // The bins of the packing found, last filled first.
    const std::vector<std::vector<int>>& Packed() const { return packed_; }

private:
    struct Choice {
        std::vector<int> counts;  // beside the starting item, per size
        int64_t slack;
    };

    // Sizes are sorted largest first, so the first one with copies left is the largest.
    int First() const {
        for (size_t t = 0; t < left_.size(); ++t) {
            if (left_[t] > 0) {
                return static_cast<int>(t);
            }
        }
        return -1;
    }

    // A negative k puts copies back, undoing an earlier call exactly.
    void Take(int t, int k) {
        left_[t] -= k;
        remaining_ -= sizes_[t] * k;
        if (2 * sizes_[t] > capacity_) {
            large_ -= k;
        }
    }

    bool Halted() const { return budget_.Stopped() || (maxNodes_ >= 0 && nodes_ > maxNodes_); }

    bool Fill(int64_t bins) {
        budget_.Tick();
        ++nodes_;
        if (Halted()) {
            return false;
        }
        const int first = First();
        if (first < 0) {
            return true;
        }
        // Two items above half a bin can't share one, so each needs its own. The last test also
        // keeps the waste below from going negative.
        if (bins == 0 || large_ > bins || remaining_ > bins * capacity_) {
            return false;
        }
        // Worked out before the starting item is taken, since that item fills part of these bins
        // too. With two bins of 10 and items 6, 5, 4 and 3, the waste is 20 - 18 = 2.
        const int64_t waste = bins * capacity_ - remaining_;
        Take(first, 1);
        std::vector<Choice> choices;
        // A list cut short is still searched: it can yield a packing, but no longer a proof that
        // there is none.
        if (!Completions(first, capacity_ - sizes_[first], waste, choices)) {
            exhaustive_ = false;
        }
        std::sort(choices.begin(), choices.end(),
                  [](const Choice& a, const Choice& b) { return a.slack < b.slack; });
        bool found = false;
        for (const auto& choice : choices) {
            for (size_t t = 0; t < choice.counts.size(); ++t) {
                Take(static_cast<int>(t), choice.counts[t]);
            }
            found = Fill(bins - 1);
            for (size_t t = 0; t < choice.counts.size(); ++t) {
                Take(static_cast<int>(t), -choice.counts[t]);
            }
            if (found) {
                auto bin = choice.counts;
                ++bin[first];
                // The counts leave out the starting item, so it was added back first.
                packed_.push_back(std::move(bin));
                break;
            }
            if (Halted()) {
                break;
            }
        }
        Take(first, -1);
        return found;
    }

    // The undominated completions of a bin with `room` left whose free space stays within `waste`;
    // false when there were too many to keep.
    bool Completions(int first, int64_t room, int64_t waste, std::vector<Choice>& out) {
        const auto m = sizes_.size();
        std::vector<int64_t> after(m + 1, 0);  // what the sizes from t on could add
        for (size_t t = m; t-- > static_cast<size_t>(first);) {
            after[t] = after[t + 1] + sizes_[t] * left_[t];
        }
        std::vector<int> counts(m, 0);
        bool complete = true;
        // skipped: the smallest size so far with copies left out; gap: the smallest difference
        // between a skipped size and a smaller one taken.
        const auto walk = [&](auto&& self, size_t t, int64_t free, int64_t skipped,
                              int64_t gap) -> void {
            if (!complete) {
                return;
            }
            // Even taking everything still to come would leave too much free space. At the end
            // nothing is to come, so this tests the final free space.
            if (free - after[t] > waste) {
                return;
            }
            if (t == m) {
                // Undominated: nothing left out fits in the free space, and no member can be
                // swapped for a larger one left out.
                if (skipped <= free || gap <= free) {
                    return;
                }
                if (out.size() >= kMaxCompletions) {
                    complete = false;
                    return;
                }
                out.push_back({counts, free});
                return;
            }
            budget_.Tick();
            // Size zero would divide by zero, and all its copies fit anyway.
            const int most = sizes_[t] == 0
                                 ? left_[t]
                                 : static_cast<int>(std::min<int64_t>(left_[t], free / sizes_[t]));
            for (int k = most; k >= 0; --k) {
                counts[t] = k;
                int64_t nextGap = gap;
                if (k > 0 && skipped != kNone) {
                    // Sizes fall as t grows, so the last size skipped is the nearest larger one
                    // and gives the smallest difference.
                    nextGap = std::min(gap, skipped - sizes_[t]);
                }
                const int64_t nextSkipped = k < left_[t] ? sizes_[t] : skipped;
                self(self, t + 1, free - k * sizes_[t], nextSkipped, nextGap);
            }
            counts[t] = 0;
        };
        walk(walk, static_cast<size_t>(first), room, kNone, kNone);
        return complete;
    }

    // Larger than any free space, so both dominance tests pass while nothing has been skipped.
    static constexpr int64_t kNone = INT64_MAX;

    const std::vector<int64_t>& sizes_;
    std::vector<int> left_;
    int64_t capacity_;
    SearchBudget& budget_;
    int64_t maxNodes_;
    int64_t nodes_ = 0;
    int64_t remaining_ = 0;
    int64_t large_ = 0;
    bool exhaustive_ = true;
    std::vector<std::vector<int>> packed_;
};

}  // namespace

BinCompletion::Result BinCompletion::Fit(const std::vector<int64_t>& sizes,
                                         const std::vector<int>& counts, int64_t capacity,
                                         int64_t bins, SearchBudget& budget, int64_t maxNodes) {
    Completion search(sizes, counts, capacity, budget, maxNodes);
    Result result;
    result.answer = search.Run(bins);
    if (result.answer == Answer::Found) {
        result.countsPerBin = search.Packed();
    }
    return result;
}

}  // namespace tarvex::fewest
