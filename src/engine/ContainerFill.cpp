#include "engine/ContainerFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "search/ContainerSearch.h"

namespace tarvex {

namespace {

// Sums stay far from overflow below this (as the search's own bounds require).
constexpr double kLargestSafeCapacity = 1e299;

// The smallest candidate as the run measures it: the first one's size, replaced by any that is
// not larger.
double MinCandSizeOf(const std::vector<double>& sizes) {
    double smallest = sizes.empty() ? 0.0 : sizes.front();
    for (double s : sizes) {
        if (s <= smallest) {
            smallest = s;
        }
    }
    return smallest;
}

}  // namespace

ContainerFill::ContainerFill(const CandidatePool& pool, const CandidateForest& forest,
                             ProgressGate& gate, int shortestPrefix)
    : pool_(pool),
      forest_(forest),
      gate_(gate),
      shortestPrefix_(std::max(shortestPrefix, 1)),
      local_(Index(pool.InitialCount()), 0),
      stamp_(Index(pool.InitialCount()), 0) {}

std::vector<int> ContainerFill::Winner(double capacity, int32_t maxKol, SortMethod method) {
    problem_.maxKol = maxKol;
    if (pool_.Count() == 0) {
        return {};
    }
    const LiveSizes& sizes = pool_.LiveAggregates();
    // With finite sizes, a combination that fits a capacity of at most 0 leaves no less.
    if (sizes.Exact() && capacity <= 0.0) {
        return {};
    }
    bool stopAtSmallest = false;
    switch (method) {
        case SortMethod::LeastFree:
            stopAtSmallest = false;
            break;
        case SortMethod::StopAtSmallest:
            stopAtSmallest = true;
            break;
    }
    if (!Prefixes(capacity)) {
        return WholeSearch(capacity, stopAtSmallest);
    }
    const std::optional<double> least = LeastFree(capacity);
    if (!least) {
        return {};
    }
    std::vector<int> first = WithinPrefixes(capacity, stopAtSmallest ? sizes.Smallest() : *least);
    return first.empty() ? WholeSearch(capacity, stopAtSmallest) : first;
}

bool ContainerFill::Prefixes(double capacity) const {
    return forest_.Regular() && pool_.LiveAggregates().Exact() && capacity > 0.0 &&
           capacity < kLargestSafeCapacity && pool_.Count() > shortestPrefix_;
}

// No sum of the sizes in play exceeds their positive total, and every sum is a whole multiple of
// their step: a combination that fits leaves at least what the largest such multiple within the
// capacity leaves.
std::optional<double> ContainerFill::LeastFree(double capacity) const {
    const LiveSizes& sizes = pool_.LiveAggregates();
    const double step = sizes.Step();
    const double total = sizes.PositiveTotal();
    if (step <= 0.0 || total <= 0.0) {
        return std::nullopt;
    }
    double largest = total;
    if (capacity < total) {
        // Below the total, which is exact, every multiple of the step is exact as well.
        double k = std::floor(capacity / step);
        while ((k + 1) * step <= capacity) {
            ++k;
        }
        while (k * step > capacity) {
            --k;
        }
        largest = k * step;
    }
    if (!(largest > 0.0)) {
        return std::nullopt;
    }
    return capacity - largest;
}

// Twice as many candidates as it takes, in list order, for the elements among them to hold the
// capacity: the groups before them count as well, since the winner may take a group whole.
int ContainerFill::FirstPrefix(double capacity) const {
    const LiveList& live = pool_.Live();
    double held = 0.0;
    int count = 0;
    for (int p = live.First(); p != LiveList::kEnd && held < capacity; p = live.Next(p)) {
        ++count;
        if (forest_.IsLeaf(p) && pool_.Size(p) > 0.0) {
            held += pool_.Size(p);
        }
    }
    return held < capacity ? pool_.Count() : std::max(shortestPrefix_, count + count / 4 + 16);
}

std::vector<int> ContainerFill::WithinPrefixes(double capacity, double maxFree) {
    const int all = pool_.Count();
    for (int length = FirstPrefix(capacity);
         length<all; length = length> all / 2 ? all : 2 * length) {
        Build(length);
        problem_.capacity = capacity;
        const SearchAnswer first = ContainerSearch::FirstLeaving(problem_, maxFree, gate_);
        if (first.Found()) {
            return Positions(first.members);
        }
    }
    return {};
}

std::vector<int> ContainerFill::WholeSearch(double capacity, bool stopAtSmallest) {
    if (forest_.Regular()) {
        Build(pool_.Count());
    } else {
        positions_ = pool_.Remaining();
        problem_.sizes.clear();
        for (int p : positions_) {
            problem_.sizes.push_back(pool_.Size(p));
        }
        forest_.Describe(positions_, problem_);
    }
    problem_.capacity = capacity;
    problem_.stopAtSmallest = stopAtSmallest;
    problem_.minCandSize = MinCandSizeOf(problem_.sizes);
    return Positions(ContainerSearch::Run(problem_, gate_).members);
}

// In a regular tree the nearest candidate in play above one in play is its parent, when that is
// in play, and else there is none (see CandidatePool); only a parent that comes after its child
// in the list can lie outside the prefix, and then the walk goes on above it.
void ContainerFill::Build(int count) {
    if (++build_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        build_ = 1;
    }
    positions_.clear();
    problem_.sizes.clear();
    problem_.depth.clear();
    problem_.cutDepth.clear();
    problem_.explicitExclusions.clear();
    const LiveList& live = pool_.Live();
    for (int p = live.First(); p != LiveList::kEnd && std::ssize(positions_) < count;
         p = live.Next(p)) {
        gate_.Tick();
        stamp_[Index(p)] = build_;
        local_[Index(p)] = static_cast<int>(positions_.size());
        positions_.push_back(p);
        problem_.sizes.push_back(pool_.Size(p));
        problem_.depth.push_back(forest_.Depth(p));
        problem_.cutDepth.push_back(forest_.CutDepth(p));
    }
    problem_.parent.resize(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) {
        problem_.parent[i] = NearestInPrefix(forest_.Parent(positions_[i]));
    }
}

int ContainerFill::NearestInPrefix(int position) {
    const LiveList& live = pool_.Live();
    int at = position;
    int nearest = -1;
    std::vector<int> passed;
    while (at >= 0 && live.Contains(at)) {
        if (stamp_[Index(at)] == build_) {
            const int v = local_[Index(at)];
            nearest = v >= 0 ? v : -2 - v;
            break;
        }
        passed.push_back(at);
        at = forest_.Parent(at);
    }
    for (int p : passed) {
        stamp_[Index(p)] = build_;
        local_[Index(p)] = -2 - nearest;
    }
    return nearest;
}

std::vector<int> ContainerFill::Positions(const std::vector<int>& members) const {
    std::vector<int> placed;
    placed.reserve(members.size());
    for (int m : members) {
        placed.push_back(positions_[Index(m)]);
    }
    return placed;
}

}  // namespace tarvex
