/*
 * Checks that a tree parsed from a list of sizes and paths equals the one a scan of the same files
 * gives, and pins down which lists are refused. The fixture fills a temporary directory and makes
 * it the current one, so find and the scanner name the files by the same relative paths. Outcomes
 * are flattened to rows of text and compared as lists, so order counts as well as content.
 * Refusals are compared by error number and need no files on disk.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "sources/CatalogueScanner.h"
#include "sources/FileList.h"
#include "support/NamesAndErrors.h"

namespace tarvex {
namespace {

// The rows leave out the complete flag and the count of excluded records, so a test that cares
// about those must check them on the outcome itself.
QStringList Rows(const ScanOutcome& outcome) {
    QStringList rows;
    for (const ScanEntry& e : outcome.entries) {
        rows << QStringLiteral("%1 %2 %3 in %4")
                    .arg(e.isGroup ? "group" : "file", e.name)
                    .arg(e.size)
                    .arg(e.parent);
    }
    return rows;
}

class FileListTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works in a directory that
    // was only partly set up.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        // Names whose byte order differs from the order of creation and of letter case.
        for (const auto& [name, size] :
             std::initializer_list<std::pair<const char*, int>>{{"photos/b.jpg", 7},
                                                                {"photos/B.jpg", 5},
                                                                {"photos/a.jpg", 9},
                                                                {"photos/\xc3\xa4rger.txt", 3},
                                                                {"photos/trip/day 2/x.raw", 11},
                                                                {"photos/trip/day 1/y.raw", 13},
                                                                {"photos/trip/z.txt", 1},
                                                                {"photos/Trip/c.jpg", 4},
                                                                {"photos/.hidden-file", 2},
                                                                {"photos/zz/deep/deeper/f", 0}}) {
            const QString path = QString::fromUtf8(name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The content is filler, as only its length matters: it is the size that find prints
            // and the scan reports. The file closes at the end of each round, which flushes it
            // before anything reads the tree.
            file.write(QByteArray(size, 'x'));
        }
    }

    static QByteArray Find(const QString& format) {
        QProcess find;
        // QProcess starts find without a shell, so the format reaches -printf unchanged. With
        // -type f no folder gets a line, and every group in the parsed tree has to come from the
        // paths of the files.
        find.start("find", {"photos", "-type", "f", "-printf", format});
        EXPECT_TRUE(find.waitForFinished());
        return find.readAllStandardOutput();
    }

    QTemporaryDir dir_;
};

// The tree from find's list is the one the scan builds: the same groups, files, sizes and
// parents, in the same order, whatever order find printed them in.
TEST_F(FileListTest, AListFromFindGivesTheTreeOfAScan) {
    // Exact names keep b.jpg beside B.jpg and trip/ beside Trip/, as find does, and links are not
    // followed, which is also find's default.
    const ScanOutcome scanned =
        CatalogueScanner::Scan("photos", {"Root"}, {.followLinks = false, .exactNames = true});
    // Anything the scan left out would still be in find's list, and the comparison below would
    // then fail for the wrong reason.
    ASSERT_TRUE(scanned.leftOut.empty());
    const QStringList expected = Rows(scanned);
    // In the first format C++ has already made the tab and newline. In the second, the backslash
    // and 0 stay two characters for find to turn into a NUL, because a real NUL would end the C
    // string there.
    for (const auto& [format, nullSeparated] :
         {std::pair{"%s\t%p\n", false}, std::pair{"%s\t%p\\0", true}}) {
        SCOPED_TRACE(format);
        const QByteArray list = Find(format);
        EXPECT_EQ(Rows(FileList::Parse(list, nullSeparated, "l")), expected);
        // Reversed lines give the same tree.
        if (!nullSeparated) {
            // Trimming drops the last newline, which would otherwise split off an empty record.
            // The joined list then ends without a newline, so this also covers a last record that
            // has none.
            QList<QByteArray> lines = list.trimmed().split('\n');
            std::reverse(lines.begin(), lines.end());
            EXPECT_EQ(Rows(FileList::Parse(lines.join('\n'), false, "l")), expected);
        }
    }
}

TEST_F(FileListTest, FolderLinesAddEmptyFoldersAndExcludesAreCountedNotKept) {
    // The sizes come from the list, not the disk: photos/a.jpg holds 9 bytes in the fixture, yet
    // its row below says 5.
    const QByteArray list =
        "5\tphotos/a.jpg\n0\tphotos/empty/\n3\tphotos/tmp/x\n4\tphotos/b.tmp\n"
        "6\tphotos/keep/c\n1\tphotos/keep/d.tmp\n";
    const ScanOutcome outcome =
        FileList::Parse(list, false, "l", ExcludePatterns({"*.tmp", "tmp/"}));
    EXPECT_EQ(Rows(outcome),
              QStringList({"group photos/ 0 in ", "file photos/a.jpg 5 in photos/",
                           "group photos/empty/ 0 in photos/", "group photos/keep/ 0 in photos/",
                           "file photos/keep/c 6 in photos/keep/"}));
    // The three are tmp/x, lost with its folder, b.tmp and keep/d.tmp. The folder tmp/ gets no
    // group either.
    EXPECT_EQ(outcome.excluded, 3);
    // Only the listed empty folder can stand for itself in a list.
    std::vector<bool> complete;
    for (const ScanEntry& e : outcome.entries) {
        complete.push_back(e.complete);
    }
    // The flags follow the rows above: photos/, a.jpg, empty/, keep/, keep/c. Files carry true as
    // well, so the flag says something about a folder only together with isGroup.
    EXPECT_EQ(complete, std::vector<bool>({false, true, true, false, true}));
}

TEST_F(FileListTest, TheTopFolderIsTheOneEveryPathLiesIn) {
    // The top is the deepest common folder, not the first part of the paths: photos/trip/a and
    // photos/trip/b give photos/trip/. A line for photos/ itself moves the top up, since that
    // folder needs an entry too.
    const struct {
        QByteArray list;
        const char* top;
    } cases[] = {
        {"1\t/usr/include/a.h\n2\t/usr/include/sys/b.h\n", "/usr/include/"},
        {"1\t./a\n2\t./b/c\n", "./"},
        {"1\tphotos/trip/a\n2\tphotos/trip/b\n", "photos/trip/"},
        {"1\tphotos/trip/a\n0\tphotos/\n", "photos/"},
        {"1\t/a\n", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        const ScanOutcome outcome = FileList::Parse(c.list, false, "l");
        ASSERT_FALSE(outcome.entries.empty());
        EXPECT_EQ(outcome.entries.front().name, c.top);
    }
}

// Only a leading "./" or "/" may hold a part that is no name; a folder's one trailing "/" is no
// part. Every other empty, "." or ".." part refuses the record, wherever it stands.
TEST(FileListParts, PartsThatAreNoNameRefuseTheRecord) {
    const struct {
        const char* path;
        bool refused;
    } cases[] = {
        {"/photos/a.jpg", false},
        {"./photos/a.jpg", false},
        {"photos/a.jpg", false},
        {"photos/trip/", false},
        {"./photos/", false},
        {"/photos/", false},
        {"photos//a.jpg", true},
        {"photos/./a.jpg", true},
        {"photos/../a.jpg", true},
        {"../photos/a.jpg", true},
        {"//photos/a.jpg", true},
        {".//photos/a.jpg", true},
        {"photos/a.jpg/.", true},
        {"photos/..", true},
        {"photos/trip//", true},
        {"./", true},
        {"/", true},
        {".", true},
        {"..", true},
        {"../", true},
        {"photos/./", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray list = QByteArray("1\t") + c.path + "\n";
        // Only this one error number is compared, so a failure prints the number that came
        // instead.
        const int error = test::ErrorNumber([&] { FileList::Parse(list, false, "l"); });
        EXPECT_EQ(error == str::BatchListBadPart, c.refused) << error;
    }
}

// Records that share their folders meet the checks of the records before them whatever they
// share: a path again, a path below a file, a file where a folder was passed through, each after
// other records went through the same folders.
TEST(FileListParts, SharedFoldersAreCheckedAgainstEveryEarlierRecord) {
    // A folder may be listed once even after paths have passed through it, as p/a/ is in the
    // accepted last case. A second listing, or a file of the same name, counts as repeated.
    const struct {
        const char* list;
        int error;
    } cases[] = {
        {"1\tp/a/x\n2\tp/a/y\n3\tp/a\n", str::BatchListRepeated},
        {"1\tp/a\n2\tp/b/x\n3\tp/a/y\n", str::BatchListBelowFile},
        {"1\tp/a/x\n2\tp/a/y\n3\tp/a/x/y\n", str::BatchListBelowFile},
        {"1\tp/a/x\n2\tp/a/y\n3\tp/a/x\n", str::BatchListRepeated},
        {"1\tp/a/\n2\tp/a/x\n3\tp/a/\n", str::BatchListRepeated},
        {"1\tp/a/x/\n2\tp/a/y\n3\tp/a/x\n", str::BatchListRepeated},
        {"1\tp/a/x\n2\tp/a/\n3\tp/a/z\n4\t/p/a/x\n", str::BatchListOutsideTop},
        {"1\tp/a/x\n2\tp/a/\n3\tp/a/z\n4\tp/b/x\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(test::ErrorNumber([&] { FileList::Parse(c.list, false, "l"); }), c.error);
    }
    // Entries come level by level: p/ first, then both its folders, then the files of each. So
    // p/a/z stands next to p/a/x although p/b/y was read between them, and the late line for p/a/
    // adds no second group.
    EXPECT_EQ(
        Rows(FileList::Parse("1\tp/a/x\n2\tp/b/y\n3\tp/a/z\n4\tp/a/\n", false, "l")),
        QStringList({"group p/ 0 in ", "group p/a/ 0 in p/", "group p/b/ 0 in p/",
                     "file p/a/x 1 in p/a/", "file p/a/z 3 in p/a/", "file p/b/y 2 in p/b/"}));
}

}  // namespace
}  // namespace tarvex
