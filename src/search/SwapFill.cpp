/*
 * Packs items into bins one after another, with the sizes in ascending order so that a binary
 * search and a tree of the free positions together find the largest item that still fits. Each bin
 * is filled greedily, then polished by swapping its items for larger ones or for pairs and filled
 * again, until it is full, nothing is swapped, no item is left or the passes run out. Between
 * moves an item is either free in the tree or placed in a bin, so a move has to update the tree,
 * the bin and its room together.
 */
#include "SwapFill.h"

#include <algorithm>
#include <numeric>

namespace tarvex::fewest {

namespace {

constexpr int kPolishPasses = 4;
constexpr int kPairAttempts = 4;

// Positions 0..n-1 that are still free to take, to find the last one at or before a position in
// O(log n).
class AliveSet {
public:
    explicit AliveSet(int n) {
        while (leaves_ < n) {
            leaves_ *= 2;
        }
        // A complete binary tree in one array: node 1 is the root, node k has the children 2k and
        // 2k + 1, and position p sits at leaves_ + p. With n = 5 there are 8 leaves, nodes 8 to
        // 15, and the last three stay 0.
        count_.assign(2 * static_cast<size_t>(leaves_), 0);
        for (int p = 0; p < n; ++p) {
            count_[leaves_ + p] = 1;
        }
        for (int node = leaves_ - 1; node >= 1; --node) {
            count_[node] = count_[2 * node] + count_[2 * node + 1];
        }
    }
    void Set(int pos, int value) {
        int node = pos + leaves_;
        count_[node] = value;
        for (node /= 2; node >= 1; node /= 2) {
            count_[node] = count_[2 * node] + count_[2 * node + 1];
        }
    }
    bool Empty() const { return count_[1] == 0; }
    // -1 when none.
    int First() const {
        if (Empty()) {
            return -1;
        }
        int node = 1;
        while (node < leaves_) {
            node = count_[2 * node] ? 2 * node : 2 * node + 1;
        }
        return node - leaves_;
    }
    // -1 when none.
    int LastAtOrBefore(int last) const {
        if (last < 0) {
            return -1;
        }
        int node = last + leaves_;
        if (count_[node]) {
            return last;
        }
        while (node > 1) {
            // Only a right child, which has an odd number, has earlier positions beside it under
            // the same parent. The first left sibling with a free position holds the answer,
            // reached by preferring the right half on the way down.
            if (node % 2 == 1 && count_[node - 1]) {
                node = node - 1;
                while (node < leaves_) {
                    node = count_[2 * node + 1] ? 2 * node + 1 : 2 * node;
                }
                return node - leaves_;
            }
            node /= 2;
        }
        return -1;
    }

private:
    int leaves_ = 1;
    std::vector<int> count_;
};

}  // namespace

Bins SwapFill::Pack(const std::vector<int64_t>& sizes, int64_t capacity, SearchBudget& budget) {
    const auto n = static_cast<int>(sizes.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sizes[a] < sizes[b]; });
    std::vector<int64_t> sorted(n);
    std::vector<int> position(n);
    for (int p = 0; p < n; ++p) {
        sorted[p] = sizes[order[p]];
        // The inverse of order: a swap needs it to free the place of the item it takes out.
        position[order[p]] = p;
    }
    // The last position of a size at most `size`.
    const auto upTo = [&](int64_t size) {
        return static_cast<int>(std::upper_bound(sorted.begin(), sorted.end(), size) -
                                sorted.begin()) -
               1;
    };
    AliveSet left(n);
    Bins bins;
    while (!left.Empty()) {
        auto& bin = bins.emplace_back();
        int64_t room = capacity;
        const auto fill = [&] {
            // The room shrinks with each item, so the bound is worked out anew. When this ends, no
            // free item fits in the room.
            for (int p = left.LastAtOrBefore(upTo(room)); p >= 0;
                 p = left.LastAtOrBefore(upTo(room))) {
                budget.Tick();
                left.Set(p, 0);
                bin.push_back(order[p]);
                room -= sorted[p];
            }
        };
        fill();
        for (int pass = 0; pass < kPolishPasses && room > 0 && !left.Empty(); ++pass) {
            bool swapped = false;
            for (size_t i = 0; i < bin.size() && room > 0 && !left.Empty(); ++i) {
                budget.Tick();
                const int item = bin[i];
                const int64_t size = sizes[item];
                // One larger item in its place.
                const int p = left.LastAtOrBefore(upTo(size + room));
                // Strictly larger, so that a swap always lowers the room and equal sizes are not
                // exchanged back and forth. With size 5, room 3 and a free 7, the room becomes 3 -
                // (7 - 5) = 1.
                if (p >= 0 && sorted[p] > size) {
                    left.Set(p, 0);
                    left.Set(position[item], 1);
                    room -= sorted[p] - size;
                    bin[i] = order[p];
                    swapped = true;
                    continue;
                }
                // Two items that together are larger, the first as large as leaves room for the
                // smallest, tried from a few places.
                const int64_t smallest = sorted[left.First()];
                int first = left.LastAtOrBefore(upTo(size + room - smallest));
                for (int attempt = 0; attempt < kPairAttempts && first >= 0; ++attempt) {
                    // Taken out for now so that the search for the second item cannot return this
                    // one; it is put back when the pair fails.
                    left.Set(first, 0);
                    const int second = left.LastAtOrBefore(upTo(size + room - sorted[first]));
                    // With size 6, room 2 and free sizes 3, 4 and 5, the first is at most 6 + 2 -
                    // 3 = 5 and the second at most 8 - 5 = 3. Their sum of 8 leaves a room of 2 -
                    // (8 - 6) = 0.
                    if (second >= 0 && sorted[first] + sorted[second] > size) {
                        left.Set(second, 0);
                        left.Set(position[item], 1);
                        room -= sorted[first] + sorted[second] - size;
                        bin[i] = order[first];
                        // It joins at the end of the bin, so the current pass can still reach it.
                        bin.push_back(order[second]);
                        swapped = true;
                        break;
                    }
                    left.Set(first, 1);
                    first = left.LastAtOrBefore(first - 1);
                }
            }
            // Items swapped out are free again, and a small one may fit in what room is left.
            fill();
            if (!swapped) {
                break;
            }
        }
        // Looked at once per finished bin; the bins made so far are dropped, not returned as a
        // partial packing.
        if (budget.Cancelled()) {
            return {};
        }
    }
    return bins;
}

}  // namespace tarvex::fewest
