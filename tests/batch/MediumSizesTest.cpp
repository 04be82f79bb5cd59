#include <gtest/gtest.h>

#include "batch/MediumSizes.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

// A file takes whole blocks and its directory records, a fixed part and a part per byte of its own
// name; a folder the same for its entry, its own overhead, and what it holds.
TEST(MediumSizes, FilesTakeBlocksAndRecordsAndFoldersTheirListingsBesides) {
    const MediumSizes disc(2048, {200, 4, 4608});
    const struct {
        qint64 length;
        const char* name;
        double size;
    } files[] = {
        {0, "d/empty", 200 + 4 * 5},
        {1, "d/a", 2048 + 200 + 4 * 1},
        {2048, "d/sub/ab", 2048 + 200 + 4 * 2},
        {2049, "d/\xc3\xa4", 4096 + 200 + 4 * 2},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(disc.Of(f.length, QString::fromUtf8(f.name)), f.size);
        EXPECT_EQ(MediumSizes(1, {}).Of(f.length, QString::fromUtf8(f.name)),
                  static_cast<double>(f.length));
    }
    EXPECT_EQ(MediumSizes::NameBytes("photos/trip/"), 4);
    EXPECT_EQ(MediumSizes::NameBytes("top"), 3);

    clsEntities tree = test::TreeBuilder("Root", KeyRule::Exact)
                           .Group("d/")
                           .Group("d/sub/", "d/")
                           .Element("d/a", 2252, "d/")
                           .Element("d/sub/ab", 2256, "d/sub/")
                           .Build();
    disc.SizeGroups(tree);
    const double sub = 200 + 4 * 3 + 4608 + 2256;
    EXPECT_EQ(tree.Item("d/sub/")->EntitySize(), sub);
    EXPECT_EQ(tree.Item("d/")->EntitySize(), 200 + 4 * 1 + 4608 + 2252 + sub);
}

}  // namespace
}  // namespace tarvex
