#include <gtest/gtest.h>

#include <string>

#include "PackingChecks.h"

// The time limit and the cancel, through a clock that counts its own calls instead of telling the
// time: each look at the clock is one millisecond. A limit is honoured when the search looks at
// the clock only a few times after its deadline; a cancel when it looks only a few times after the
// cancel said yes.
namespace tarvex::fewest::test {
namespace {

// Needs the exact stage: L2 says 4, five discs are needed.
FewestDiscs::Problem NeedsTheExactStage() {
    ForestBuilder b;
    for (const int64_t s : {61, 57, 50, 47, 46, 45, 40, 28, 26}) {
        b.File(-1, s);
    }
    return b.Build(100);
}

// Eighty video files whose fewest discs only the exact stage finds (first-fit decreasing and the
// minimal slack fill leave one disc too many).
FewestDiscs::Problem HardVideos() {
    std::mt19937_64 rng(35);
    return RandomForest(rng, 80, 0, 500'000'000, 4'400'000'000, 4'700'000'000);
}

struct CountingClock {
    int calls = 0;
    SearchBudget::Clock Clock() {
        return [this] { return 0.001 * ++calls; };
    }
};

TEST(FewestDiscsLimitsTest, TheExactStageStopsAtItsLimit) {
    for (const double limit : {0.0, 0.003, 0.02}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const auto problem = NeedsTheExactStage();
        CountingClock clock;
        FewestDiscs::Limits limits;
        limits.exactSeconds = limit;
        limits.clock = clock.Clock();
        const auto result = FewestDiscs::Solve(problem, limits);
        ExpectValidPlacement(problem, result);
        // Given all the time it wants the same search proves five; cut short it cannot.
        if (result.stop == FewestDiscs::Stop::TimeLimit) {
            EXPECT_FALSE(result.proven);
            EXPECT_EQ(result.lowerBound, 4);
            EXPECT_EQ(result.count, 5);
        } else {
            EXPECT_TRUE(result.proven);
        }
        // The clock is read once where the stage starts and once per poll: a stage that
        // honoured its limit made at most a few polls beyond it.
        EXPECT_LE(clock.calls, static_cast<int>(limit * 1000) + 4);
    }
    const auto problem = NeedsTheExactStage();
    const auto unlimited = FewestDiscs::Solve(problem, {});
    EXPECT_TRUE(unlimited.proven);
    EXPECT_EQ(unlimited.count, 5);
}

TEST(FewestDiscsLimitsTest, AZeroLimitLeavesTheGapOpen) {
    const auto problem = HardVideos();
    FewestDiscs::Limits limits;
    limits.exactSeconds = 0.0;
    CountingClock clock;
    limits.clock = clock.Clock();
    const auto quick = FewestDiscs::Solve(problem, limits);
    ExpectValidPlacement(problem, quick);
    const auto full = FewestDiscs::Solve(problem, {});
    ExpectValidPlacement(problem, full);
    EXPECT_TRUE(full.proven);
    EXPECT_EQ(quick.stop, FewestDiscs::Stop::TimeLimit);
    EXPECT_FALSE(quick.proven);
    EXPECT_EQ(quick.count, full.count + 1);
}

TEST(FewestDiscsLimitsTest, CancelStopsEveryStage) {
    // Cancelled at the first, the tenth and the hundredth poll of the cancel.
    for (const int after : {1, 10, 100}) {
        SCOPED_TRACE("cancel at poll " + std::to_string(after));
        const auto problem = HardVideos();
        CountingClock clock;
        int polls = 0;
        int clockAtCancel = -1;
        FewestDiscs::Limits limits;
        limits.clock = clock.Clock();
        limits.cancelled = [&] {
            if (++polls >= after && clockAtCancel < 0) {
                clockAtCancel = clock.calls;
            }
            return polls >= after;
        };
        const auto result = FewestDiscs::Solve(problem, limits);
        if (clockAtCancel < 0) {
            // Finished before the cancel came: a complete answer.
            ExpectValidPlacement(problem, result);
            EXPECT_EQ(result.stop, FewestDiscs::Stop::Finished);
            continue;
        }
        EXPECT_EQ(result.stop, FewestDiscs::Stop::Cancelled);
        EXPECT_EQ(polls, after) << "the cancel was asked again after it said yes";
        EXPECT_LE(clock.calls - clockAtCancel, 3) << "work went on after the cancel";
        if (!result.discs.empty()) {
            ExpectValidPlacement(problem, result);
        }
    }
}

TEST(FewestDiscsLimitsTest, CancelOnALargeTreeComesBackWithinAFewPolls) {
    std::mt19937_64 rng(3);
    const auto problem = RandomForest(rng, 200'000, 2'000, 1, 40'000'000, 4'700'000'000);
    CountingClock clock;
    int polls = 0;
    FewestDiscs::Limits limits;
    limits.clock = clock.Clock();
    limits.cancelled = [&] { return ++polls >= 3; };
    const auto result = FewestDiscs::Solve(problem, limits);
    EXPECT_EQ(result.stop, FewestDiscs::Stop::Cancelled);
    EXPECT_LE(clock.calls, 6);
}

}  // namespace
}  // namespace tarvex::fewest::test
