#pragma once

#include <cstdint>
#include <vector>

namespace tarvex {

// Sums of weights over the keys from a given one upwards, asked of any of a sequence of versions,
// where each version holds the entries of the one before and some more. A persistent segment
// tree over the keys 0 to keys - 1: every version shares all unchanged nodes with the one before,
// so building costs O(m log k) for m entries and a question O(log k).
class PersistentSumTree {
public:
    struct Entry {
        int version;  // present from this version on
        int key;
        double weight;
    };

    PersistentSumTree() = default;
    PersistentSumTree(const std::vector<Entry>& entries, int keys, int versions);

    // The sum of the weights of the entries present in `version` whose key is at least `from`.
    double SumFrom(int version, int from) const;

private:
    // A question reads one node per level, so the links and the sum lie side by side.
    struct Node {
        double sum;
        int32_t left;
        int32_t right;
    };

    int32_t Insert(int32_t node, int lo, int hi, int key, double weight);

    int keys_ = 0;
    std::vector<Node> nodes_{Node{0.0, 0, 0}};
    std::vector<int32_t> roots_{0};
};

}  // namespace tarvex
