/*
 * Checks how PackingForest treats its input when it is constructed, and how it sorts the entities
 * of a sound forest. The refusals run from a table, one faulty forest per row, and compare part of
 * the exception's text. The sound forest is small enough to follow by hand and is queried through
 * its accessors.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "search/PackingForest.h"

// A forest that cannot be packed is refused with a message naming the entity at fault; a sound one
// is split into the units that open only the folders larger than a disc.
namespace tarvex::fewest {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The message is just a piece of the expected text.
struct RefusedCase {
    std::string name;
    std::vector<PackingEntity> entities;
    int64_t capacity;
    std::string message;
};

class PackingForestRefusal : public ::testing::TestWithParam<RefusedCase> {};

// FAIL records the failure and returns without throwing under GoogleTest's default settings, so
// the handler sees only what the constructor throws. An exception of another type escapes it and
// fails the test as well.
TEST_P(PackingForestRefusal, SaysWhatIsWrong) {
    const auto& c = GetParam();
    try {
        const PackingForest forest(c.entities, c.capacity);
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
}

// In the cycle, both parents exist and are folders, so only the loop itself is at fault. The
// overflow needs three files: two of 2^59 make exactly 2^60, which is not more than the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackingForestRefusal,
    ::testing::Values(
        RefusedCase{"no_capacity", {{-1, 5, false}}, 0, "capacity must be positive"},
        RefusedCase{"negative_size", {{-1, 5, false}, {-1, -1, false}}, 10, "entity 1: negative"},
        RefusedCase{"parent_out_of_range", {{3, 5, false}}, 10, "entity 0: no such parent 3"},
        RefusedCase{"own_parent", {{0, 5, true}}, 10, "entity 0: no such parent 0"},
        RefusedCase{"parent_is_a_file", {{-1, 5, false}, {0, 5, false}}, 10, "not a folder"},
        RefusedCase{"cycle", {{1, 5, true}, {0, 5, true}}, 10, "cycle"},
        RefusedCase{"folder_smaller_than_children",
                    {{-1, 5, true}, {0, 3, false}, {0, 3, false}},
                    10,
                    "entity 0: folder of 5 bytes smaller than its children's 6"},
        RefusedCase{"overflow",
                    {{-1, int64_t{1} << 59, false},
                     {-1, int64_t{1} << 59, false},
                     {-1, int64_t{1} << 59, false}},
                    10,
                    "more than 2^60"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return param.param.name; });

TEST(PackingForestTest, OpensOnlyWhatIsLargerThanADisc) {
    // 0 big folder (130) holding 1 folder (70: files 2, 3) and file 4 (60); 5 file (150); 6 empty
    // folder of own share 1; 7 file (10).
    const std::vector<PackingEntity> entities = {{-1, 130, true}, {0, 70, true},  {1, 35, false},
                                                 {1, 35, false},  {0, 60, false}, {-1, 150, false},
                                                 {-1, 1, true},   {-1, 10, false}};
    const PackingForest forest(entities, 100);
    // Folder 0 exceeds 100 and is opened, while folder 1 fits with its 70 and stays whole. File 5
    // cannot be opened, so it is too large rather than a unit.
    EXPECT_EQ(forest.ForcedUnits(), (std::vector<int>{1, 4, 6, 7}));
    EXPECT_EQ(forest.ForcedOpen(), (std::vector<int>{0}));
    EXPECT_EQ(forest.TooLarge(), (std::vector<int>{5}));
    // Atoms are the childless entities that fit, so files 2 and 3 stand here in place of folder 1.
    EXPECT_EQ(forest.Atoms(), (std::vector<int>{2, 3, 4, 6, 7}));
    // 130 less the children's 70 and 60 leaves nothing.
    EXPECT_EQ(forest.OwnShare(0), 0);
    EXPECT_EQ(forest.OwnShare(6), 0);
    EXPECT_EQ(forest.Depth(2), 2);
}

}  // namespace
}  // namespace tarvex::fewest
