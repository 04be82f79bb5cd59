#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarvex::fewest {

// The free space of bins 0..n-1 in a tree of maxima, to find the first bin with room for an item
// in O(log n), as first fit needs it.
class RoomTree {
public:
    RoomTree(int bins, int64_t capacity) {
        while (leaves_ < bins) {
            leaves_ *= 2;
        }
        free_.assign(2 * static_cast<size_t>(leaves_), 0);
        for (int b = 0; b < bins; ++b) {
            free_[leaves_ + b] = capacity;
        }
        for (int node = leaves_ - 1; node >= 1; --node) {
            free_[node] = std::max(free_[2 * node], free_[2 * node + 1]);
        }
    }
    // -1 when no bin has room.
    int FirstWithRoom(int64_t size) const {
        if (free_[1] < size) {
            return -1;
        }
        int node = 1;
        while (node < leaves_) {
            node = free_[2 * node] >= size ? 2 * node : 2 * node + 1;
        }
        return node - leaves_;
    }
    int64_t Free(int bin) const { return free_[leaves_ + bin]; }
    void Take(int bin, int64_t size) {
        int node = bin + leaves_;
        free_[node] -= size;
        for (node /= 2; node >= 1; node /= 2) {
            free_[node] = std::max(free_[2 * node], free_[2 * node + 1]);
        }
    }

private:
    int leaves_ = 1;
    std::vector<int64_t> free_;
};

}  // namespace tarvex::fewest
