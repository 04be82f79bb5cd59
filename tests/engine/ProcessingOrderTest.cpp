#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/ProcessingOrder.h"

namespace tarvex {
namespace {

struct OrderCase {
    const char* name;
    std::vector<double> capacities;
    std::vector<int> order;
};

const OrderCase kOrderCases[] = {
    // The exchange that brings Z forward moves X behind Y.
    {"X 50, Y 50, Z 90 come out as Z, Y, X", {50, 50, 90}, {2, 1, 0}},
    {"largest first", {10, 30, 20}, {1, 2, 0}},
    {"no containers", {}, {}},
};

TEST(ProcessingOrder, IsTheRunsSelectionSort) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcessingOrder::Of(c.capacities), c.order);
    }
}

// Long lists (the short ones are sorted by the passes themselves) of few distinct capacities, so
// that equal ones abound, with values no comparison ranks and both zeros and infinities among
// them: the tree ends each pass where the pass itself ends.
TEST(ProcessingOrder, LongListsComeInTheOrderOfTheSortsOwnPasses) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> values{
        {50, 50, 90, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {0.0, -0.0, 7, 7, 7, inf, -inf},
        {nan, 3, 3, 5, nan, 1},
    };
    for (int c = 0; c < 200; ++c) {
        std::mt19937_64 rng(static_cast<uint64_t>(c) + 5);
        const std::vector<double>& pool = values[static_cast<size_t>(c) % values.size()];
        const size_t n = 33 + rng() % 300;
        std::vector<double> capacities(n);
        for (double& capacity : capacities) {
            capacity = pool[rng() % pool.size()];
        }
        // Now and then the list of a media run: other containers, then many of one capacity.
        if (c % 5 == 0) {
            std::fill(capacities.begin() + static_cast<std::ptrdiff_t>(rng() % 8), capacities.end(),
                      capacities.back());
        }
        SCOPED_TRACE("case " + std::to_string(c) + ", " + std::to_string(n) + " containers");
        EXPECT_EQ(ProcessingOrder::Of(capacities), ProcessingOrder::BySelection(capacities));
    }
}

}  // namespace
}  // namespace tarvex
