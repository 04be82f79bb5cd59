#include "engine/ProcessingOrder.h"

#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>

namespace tarvex {

namespace {

// Below this many the passes cost less than the tree.
constexpr size_t kShortList = 32;

// The slots of the list as the sort leaves them, with a tree over them that names, for any run of
// slots, where the pass of the sort over it would end: the leftmost largest capacity, a capacity
// that is not a number being passed over as no comparison ranks it.
class Tournament {
public:
    explicit Tournament(const std::vector<double>& capacities) : capacities_(capacities) {
        const size_t n = capacities.size();
        while (leaves_ < n) {
            leaves_ *= 2;
        }
        slots_.resize(n);
        std::iota(slots_.begin(), slots_.end(), 0);
        winner_.assign(2 * leaves_, kNone);
        for (size_t i = 0; i < n; ++i) {
            winner_[leaves_ + i] = Ranked(i) ? static_cast<int>(i) : kNone;
        }
        for (size_t v = leaves_ - 1; v >= 1; --v) {
            winner_[v] = Better(winner_[2 * v], winner_[2 * v + 1]);
        }
    }

    std::vector<int> Sorted() {
        const size_t n = slots_.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            // The pass starts with the slot itself as the maximum: one that is not a number
            // then stays, as nothing compares greater than it.
            const auto max = Ranked(i) ? static_cast<size_t>(Best(i)) : i;
            if (max != i) {
                std::swap(slots_[i], slots_[max]);
                Update(i);
                Update(max);
            }
        }
        return slots_;
    }

private:
    static constexpr int kNone = -1;

    double Capacity(size_t slot) const { return capacities_[static_cast<size_t>(slots_[slot])]; }
    bool Ranked(size_t slot) const { return !std::isnan(Capacity(slot)); }

    // Of two slots (the left one first), the one the pass would keep.
    int Better(int left, int right) const {
        if (left == kNone) {
            return right;
        }
        if (right == kNone) {
            return left;
        }
        return Capacity(static_cast<size_t>(right)) > Capacity(static_cast<size_t>(left)) ? right
                                                                                          : left;
    }

    void Update(size_t slot) {
        size_t v = leaves_ + slot;
        winner_[v] = Ranked(slot) ? static_cast<int>(slot) : kNone;
        for (v /= 2; v >= 1; v /= 2) {
            winner_[v] = Better(winner_[2 * v], winner_[2 * v + 1]);
        }
    }

    // The winner among the slots from `from` to the end, which holds at least `from` itself.
    int Best(size_t from) const {
        int left = kNone;
        int right = kNone;
        for (size_t l = leaves_ + from, r = 2 * leaves_; l < r; l /= 2, r /= 2) {
            if ((l & 1U) != 0) {
                left = Better(left, winner_[l++]);
            }
            if ((r & 1U) != 0) {
                right = Better(winner_[--r], right);
            }
        }
        return Better(left, right);
    }

    const std::vector<double>& capacities_;
    size_t leaves_ = 1;
    std::vector<int> slots_;   // the container at each slot
    std::vector<int> winner_;  // per node of the tree: a slot, or kNone
};

}  // namespace

std::vector<int> ProcessingOrder::Of(const std::vector<double>& capacities) {
    if (capacities.size() <= kShortList) {
        return BySelection(capacities);
    }
    return Tournament(capacities).Sorted();
}

std::vector<int> ProcessingOrder::BySelection(const std::vector<double>& capacities) {
    std::vector<int> order(capacities.size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        size_t max = i;
        for (size_t j = i; j < order.size(); ++j) {
            if (capacities[static_cast<size_t>(order[j])] >
                capacities[static_cast<size_t>(order[max])]) {
                max = j;
            }
        }
        std::swap(order[i], order[max]);
    }
    return order;
}

}  // namespace tarvex
