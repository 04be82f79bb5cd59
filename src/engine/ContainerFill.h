#pragma once

#include <cstdint>
#include <vector>

#include "engine/CandidateForest.h"
#include "engine/CandidatePool.h"
#include "engine/SortMethod.h"
#include "search/ProgressGate.h"
#include "search/SearchProblem.h"

namespace tarvex {

// One container's question to the search, about the candidates still in play, and its winner.
//
// Counter order compares the highest members first, so the first combination in counter order
// that leaves at most some free space lies within the first L candidates whenever any such
// combination there does. Where every sum is exact and the tree regular, the question is first
// asked about short prefixes of the candidates, a few times what the container can hold and
// doubling: for method 1 with the least free space any combination could leave (the capacity
// rounded down to the step of the sums, or all the positive sizes when they are less), which
// only the winner can then reach; for method 2 with the smallest candidate's size. Only when no
// prefix short of them all has such a combination is the container's whole search made, over
// every candidate. A prefix's problem is built in time linear in its length.
class ContainerFill {
public:
    // Pool and forest must outlive this; it keeps scratch space for one problem at a time.
    // Prefixes are asked about only where there are more candidates than shortestPrefix, and
    // none is shorter.
    ContainerFill(const CandidatePool& pool, const CandidateForest& forest, ProgressGate& gate,
                  int shortestPrefix);

    // The positions of the candidates the container receives, in increasing order.
    std::vector<int> Winner(double capacity, int32_t maxKol, SortMethod method);

private:
    static size_t Index(int i) { return static_cast<size_t>(i); }

    bool Prefixes(double capacity) const;
    // The least free space any combination can leave, or nothing when none can improve on the
    // empty container.
    std::optional<double> LeastFree(double capacity) const;
    int FirstPrefix(double capacity) const;
    // The first combination leaving at most maxFree within some prefix short of all; empty when
    // there is none there.
    std::vector<int> WithinPrefixes(double capacity, double maxFree);
    std::vector<int> WholeSearch(double capacity, bool stopAtSmallest);
    // The first `count` candidates in play as the problem, and their positions.
    void Build(int count);
    int NearestInPrefix(int position);
    std::vector<int> Positions(const std::vector<int>& members) const;

    const CandidatePool& pool_;
    const CandidateForest& forest_;
    ProgressGate& gate_;
    int shortestPrefix_;
    SearchProblem problem_;
    std::vector<int> positions_;
    // Per position, for the problem being built: its number in the problem, or for a candidate
    // outside the prefix the number of its nearest ancestor inside, -2 - that number.
    std::vector<int> local_;
    std::vector<unsigned> stamp_;
    unsigned build_ = 0;
};

}  // namespace tarvex
