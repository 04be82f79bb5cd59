#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "search/TakeableForest.h"

namespace tarvex {

// Whether a takeable forest without groups holds a set with a sum in [lo, hi], answered exactly
// where so few of its nodes fit under hi together that every such set has at most three
// members: large files against a container only a little larger. There the sets are pairs and
// triples of a sorted list, which two pointers sweep, where the lists of meeting in the middle
// would hold every set below the cap. It answers about the forest it is made for, as that forest
// stands at each call.
class FewMembers {
public:
    static constexpr int kMostMembers = 3;
    static constexpr int kLargestCount = 2048;  // nodes, at most: three members cost n^2 / 2

    explicit FewMembers(const TakeableForest& forest) : forest_(forest) {}

    // True or false where it answers; nothing where the forest has groups or more than
    // kLargestCount nodes, where more than kMostMembers of its smallest nodes fit under hi
    // together, or where lo is not above 0.
    std::optional<bool> Holds(int64_t lo, int64_t hi);

private:
    bool PairIn(size_t from, int64_t lo, int64_t hi) const;

    const TakeableForest& forest_;
    std::vector<int64_t> sorted_;  // the weights up to hi, increasing
};

}  // namespace tarvex
