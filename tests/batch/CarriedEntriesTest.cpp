#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <string>
#include <vector>

#include "batch/CarriedEntries.h"
#include "batch/MediumSizes.h"
#include "sources/ScanCollector.h"
#include "sources/TreeSource.h"

namespace tarvex {
namespace {

using Kind = TreeSink::Kind;

// top/ holds a.txt, a file that ends in a backslash, the folder sub/ with a file too large to be
// counted and small.dat, and a FIFO that the source itself leaves out.
class Scripted final : public TreeSource {
public:
    bool Read(TreeSink& sink) override {
        const int top = sink.Add(TreeSink::kNoFolder, "top", Kind::Folder, 0);
        sink.LeaveOut(top, "fifo", Kind::File, LeftOutReason::SpecialFile, 0);
        sink.Add(top, "a.txt", Kind::File, 3000);
        sink.Add(top, "odd\\", Kind::File, 10);
        const int sub = sink.Add(top, "sub", Kind::Folder, 0);
        const int empty = sink.Add(top, "empty", Kind::Folder, 0);
        sink.Add(sub, "huge", Kind::File, int64_t{1} << 53);
        sink.Add(sub, "small.dat", Kind::File, 1);
        sink.Incomplete(top);
        (void)empty;
        sink.End(4);
        return true;
    }
};

QStringList Rows(const ScanOutcome& outcome) {
    QStringList rows;
    for (const ScanEntry& e : outcome.entries) {
        rows << QStringLiteral("%1 %2%3").arg(e.name).arg(e.size).arg(e.complete ? "" : " part");
    }
    for (const LeftOutEntry& e : outcome.leftOut) {
        rows << QStringLiteral("left out %1 %2").arg(e.name).arg(static_cast<int>(e.reason));
    }
    rows << QStringLiteral("excluded %1").arg(outcome.excluded);
    return rows;
}

// What no list can carry is left out after what the source left out, the folders above it are
// incomplete, and every other file is sized as the medium stores it.
TEST(CarriedEntries, LeavesOutWhatTheListsCannotCarryAndSizesTheRest) {
    const int tooLarge = static_cast<int>(LeftOutReason::TooLarge);
    const int backslash = static_cast<int>(LeftOutReason::TrailingBackslash);
    const int special = static_cast<int>(LeftOutReason::SpecialFile);
    const struct {
        const char* what;
        MediumSizes sizes;
        bool graft;
        QStringList rows;
    } cases[] = {
        {"plain lists, lengths",
         MediumSizes(1, {}),
         false,
         {"top/ 0 part", "top/a.txt 3000", "top/odd\\ 10", "top/sub/ 0 part", "top/empty/ 0",
          "top/sub/small.dat 1", QStringLiteral("left out top/fifo %1").arg(special),
          QStringLiteral("left out top/sub/huge %1").arg(tooLarge), "excluded 4"}},
        {"graft lists, sizes on a disc",
         MediumSizes(2048, {200, 4, 4608}),
         true,
         {"top/ 0 part", "top/a.txt 4608", "top/sub/ 0 part", "top/empty/ 0",
          "top/sub/small.dat 2560", QStringLiteral("left out top/fifo %1").arg(special),
          QStringLiteral("left out top/odd\\ %1").arg(backslash),
          QStringLiteral("left out top/sub/huge %1").arg(tooLarge), "excluded 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanCollector rows;
        CarriedEntries carried(rows, c.sizes, c.graft);
        ASSERT_TRUE(Scripted().Read(carried));
        EXPECT_EQ(Rows(rows.Outcome()), c.rows);
    }
}

}  // namespace
}  // namespace tarvex
