/*
 * Checks the order that SmallestFirst::Order gives against a standard stable sort on generated
 * sizes, and against written-out orders where a size is not a number. AllFit is then held against
 * Count, which runs over that same order: wherever AllFit says yes, Count must take every size.
 * The generators draw from an engine passed by reference, so a seed fixes the whole list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "engine/SmallestFirst.h"
#include "search/ProgressGate.h"

namespace tarvex {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The order by its definition: a stable sort by size.
std::vector<uint32_t> StableOrder(const std::vector<double>& sizes) {
    // Indexes start ascending, so equal sizes keep the lower index first; 0.0 and -0.0 count as
    // equal. The comparison needs sizes that are numbers, which holds for the three generators
    // below.
    std::vector<uint32_t> order(sizes.size());
    std::iota(order.begin(), order.end(), uint32_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return sizes[a] < sizes[b]; });
    return order;
}

// A named way to make n sizes; the name goes into the failure trace.
struct Law {
    const char* name;
    std::vector<double> (*make)(std::mt19937_64& random, int n);
};

// Only 0, 1000, 2000, 3000 and 4000 occur, so any list longer than five holds ties.
std::vector<double> FewValues(std::mt19937_64& random, int n) {
    std::vector<double> sizes;
    for (int i = 0; i < n; ++i) {
        sizes.push_back(static_cast<double>(random() % 5) * 1000.0);
    }
    return sizes;
}

std::vector<double> FileSizes(std::mt19937_64& random, int n) {
    std::vector<double> sizes;
    for (int i = 0; i < n; ++i) {
        // The shift is drawn from 0 to 39, so small sizes are as well represented as huge ones. A
        // shift of 0 gives size 0, and every size is whole and below 2^39.
        sizes.push_back(static_cast<double>(random() % (uint64_t{1} << (random() % 40))));
    }
    return sizes;
}

// Signed zeros, negatives, infinities, the smallest and largest doubles.
std::vector<double> OddValues(std::mt19937_64& random, int n) {
    // These catch shortcuts in the ordering: raw bits would part the two zeros, and a narrower
    // type would merge 1.0 with its next neighbour.
    const double odd[] = {0.0,
                          -0.0,
                          -1.5,
                          -1e300,
                          kInf,
                          -kInf,
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(),
                          1.0,
                          1.0 + std::numeric_limits<double>::epsilon(),
                          4.7e9};
    std::vector<double> sizes;
    for (int i = 0; i < n; ++i) {
        sizes.push_back(odd[random() % std::size(odd)]);
    }
    return sizes;
}

TEST(SmallestFirst, OrderIsTheStableOrderOfTheSizes) {
    const Law laws[] = {{"few values", FewValues}, {"file sizes", FileSizes}, {"odd", OddValues}};
    ProgressGate gate({});
    for (const Law& law : laws) {
        for (const int n : {0, 1, 2, 7, 300, 5000}) {
            for (uint64_t seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(testing::Message() << law.name << " n " << n << " seed " << seed);
                std::mt19937_64 random(seed * 1000 + static_cast<uint64_t>(n));
                const std::vector<double> sizes = law.make(random, n);
                EXPECT_EQ(SmallestFirst::Order(sizes, gate), StableOrder(sizes));
            }
        }
    }
}

// No order ranks a size that is not a number: the smallest is picked again and again.
TEST(SmallestFirst, SizesThatAreNoNumberArePickedOneByOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The orders are those of a scan that starts at the first size left and moves only to a
    // smaller one. In {nan, 2, 1} nothing is less than nan, so index 0 goes first, then 1.0 at
    // index 2, then 2.0.
    const struct {
        std::vector<double> sizes;
        std::vector<uint32_t> order;
    } kCases[] = {
        {{3.0, nan, 1.0, 2.0}, {2, 3, 0, 1}},
        {{nan, 2.0, 1.0}, {0, 2, 1}},
        {{2.0, 2.0, nan, 1.0}, {3, 0, 1, 2}},
    };
    ProgressGate gate({});
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sizes.size());
        EXPECT_EQ(SmallestFirst::Order(c.sizes, gate), c.order);
    }
}

// Where AllFit says so, the count over the order is every size, whatever the order; and it says
// so for the usual tree far below its container, never above it.
TEST(SmallestFirst, AllFitOnlyWhereTheCountTakesEverySize) {
    ProgressGate gate({});
    const struct {
        const char* name;
        std::vector<double> sizes;
        double capacity;
        // False is no claim that something stays out: 1 + 2 + 3 at capacity 6 is refused too. Only
        // rows with true are therefore checked against Count.
        bool allFit;
    } kCases[] = {
        {"far below", {1.0, 2.0, 3.0}, 100.0, true},
        {"exactly", {1.0, 2.0, 3.0}, 6.0, false},
        {"above", {1.0, 2.0, 3.0}, 5.0, false},
        {"negative", {1.0, -2.0, 3.0}, 100.0, false},
        {"infinite size", {1.0, kInf}, kInf, false},
        {"infinite capacity", {1.0, 2.0}, kInf, true},
        {"no number", {1.0, std::numeric_limits<double>::quiet_NaN()}, 100.0, false},
        {"no capacity", {1.0}, std::numeric_limits<double>::quiet_NaN(), false},
        {"empty", {}, 0.0, true},
        {"zeros", {0.0, -0.0}, 0.0, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SmallestFirst::AllFit(c.sizes, c.capacity), c.allFit);
        if (c.allFit) {
            EXPECT_EQ(
                SmallestFirst::Count(c.sizes, SmallestFirst::Order(c.sizes, gate), c.capacity),
                static_cast<int32_t>(c.sizes.size()));
        }
    }
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937_64 random(seed);
        const std::vector<double> sizes = FileSizes(random, 2000);
        // The sum is exact: 2000 whole sizes below 2^39 stay under 2^50.
        const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
        // The total itself and the next double above it must still be refused, so AllFit has to
        // keep a margin wider than one rounding step, yet accept twice the total.
        for (const double capacity : {total * 0.5, total, std::nextafter(total, kInf), total * 2}) {
            const int32_t count =
                SmallestFirst::Count(sizes, SmallestFirst::Order(sizes, gate), capacity);
            if (SmallestFirst::AllFit(sizes, capacity)) {
                EXPECT_EQ(count, 2000);
            }
            EXPECT_EQ(SmallestFirst::AllFit(sizes, capacity), capacity == total * 2);
        }
    }
}

}  // namespace
}  // namespace tarvex
