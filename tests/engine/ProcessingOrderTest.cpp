#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvex
