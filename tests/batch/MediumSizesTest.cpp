#include <gtest/gtest.h>

#include "batch/MediumSizes.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

// A file takes whole blocks and its directory records, a fixed part and a part per byte of its own
// name, counted in whole steps of 512 bytes; a folder the same for its entry, its own overhead,
// and what it holds.
TEST(MediumSizes, FilesTakeBlocksAndRecordsAndFoldersTheirListingsBesides) {
    const MediumSizes disc(2048, {200, 4, 4608});
    const QString longName = "d/" + QString(100, u'n');
    const struct {
        qint64 length;
        QString name;
        double size;
    } files[] = {
        {0, "d/empty", 512},
        {1, "d/a", 2048 + 512},
        {2048, "d/sub/ab", 2048 + 512},
        {2049, QString::fromUtf8("d/\xc3\xa4"), 4096 + 512},
        {10, longName, 2048 + 1024},                  // 200 + 400 bytes of records
        {10, "d/" + QString(78, u'n'), 2048 + 512},   // 512 exactly
        {10, "d/" + QString(79, u'n'), 2048 + 1024},  // one byte more
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name.toStdString());
        EXPECT_EQ(disc.Of(f.length, f.name), f.size);
        EXPECT_EQ(MediumSizes(1, {}).Of(f.length, f.name), static_cast<double>(f.length));
        // Without a name overhead the entry overhead counts as it is, in no steps.
        EXPECT_EQ(MediumSizes(1, {200, 0, 0}).Of(f.length, f.name), f.length + 200.0);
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
    const double sub = 512 + 4608 + 2256;
    EXPECT_EQ(tree.Item("d/sub/")->EntitySize(), sub);
    EXPECT_EQ(tree.Item("d/")->EntitySize(), 512 + 4608 + 2252 + sub);
}

}  // namespace
}  // namespace tarvex
