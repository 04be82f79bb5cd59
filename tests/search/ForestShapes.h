#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "search/CandidateRelation.h"
#include "search/ExclusionSet.h"
#include "search/ForestIndex.h"
#include "search/SearchAnswer.h"
#include "search/SearchProblem.h"

// Forests of candidates in several shapes for the search's tests, and the answers that listing
// every set of them gives, against which the search's parts are checked.
namespace tarvex::test {

enum class Weights { Small, Bytes, Files, Blocks, Copies };

// One shape of forest: how many candidates, how deep they nest, whether groups come before
// their contents, and the kind of sizes (which decides the layer that answers).
struct Shape {
    const char* name;
    int candidates;
    double nesting;  // chance that a candidate lies in an earlier one
    bool chain;      // each candidate inside the one before
    bool shuffled;   // positions in random order, so groups may come after their contents
    Weights weights;
};

inline constexpr Shape kShapes[] = {
    {"flat small sizes (tables)", 16, 0.0, false, false, Weights::Small},
    {"flat file sizes (meet in the middle)", 16, 0.0, false, false, Weights::Files},
    {"nested file sizes, groups first", 15, 0.6, false, false, Weights::Files},
    {"nested bytes in scan order", 15, 0.5, false, true, Weights::Bytes},
    {"blocks of 4096 bytes", 14, 0.4, false, true, Weights::Blocks},
    {"a chain", 12, 1.0, true, false, Weights::Small},
    {"near copies of one folder", 15, 0.0, false, false, Weights::Copies},
    {"many small leaves under few groups", 16, 0.9, false, true, Weights::Small},
};

struct Instance {
    SearchProblem problem;
    std::vector<int64_t> weights;
};

// Groups weigh what their contents weigh, now and then more or less, as the window allows.
Instance MakeInstance(std::mt19937_64& rng, const Shape& shape);
// n flat files of sizes in [low, high], as a problem without relations.
Instance FlatFiles(std::mt19937_64& rng, int n, int64_t low, int64_t high);

// Whether one of the two lies above the other.
bool Related(const SearchProblem& p, int a, int b);
// Every set of candidates (as a bit mask) that holds no two related ones.
std::vector<uint32_t> Antichains(const SearchProblem& p);
int64_t SumOf(const std::vector<int64_t>& weights, uint32_t mask);
// The largest sum of one of `sets` in [lo, hi], if any.
std::optional<int64_t> LargestSumIn(const std::vector<int64_t>& weights,
                                    const std::vector<uint32_t>& sets, int64_t lo, int64_t hi);
// The sets within the first `before` positions that none of `chosen` is related to.
std::vector<uint32_t> Allowed(const SearchProblem& p, const std::vector<uint32_t>& antichains,
                              int before, const std::vector<int>& chosen);
// A random set of candidates from the top positions down, as the builder chooses them.
std::vector<int> RandomChosen(std::mt19937_64& rng, const SearchProblem& p, int from);
// The exclusion set that has chosen `chosen`, in that order.
ExclusionSet Choosing(const CandidateRelation& relation, const std::vector<int>& chosen);
// Every answer of a forest's index, as one list, so that two layouts can be compared whole.
std::vector<int> IndexLayout(const ForestIndex& index);
// The answer's members, in increasing order, are one of `allowed`, and their sum is its sum.
void ExpectNamesASet(const std::vector<int64_t>& weights, const std::vector<uint32_t>& allowed,
                     const SearchAnswer& a);

// A name as a test name: its letters and digits.
std::string TestName(const char* name);
// A case's name (its member `name`) as a test name, for INSTANTIATE_TEST_SUITE_P.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return TestName(param.param.name);
}
// A shape's name as a test name.
std::string ShapeName(const ::testing::TestParamInfo<Shape>& param);

}  // namespace tarvex::test
