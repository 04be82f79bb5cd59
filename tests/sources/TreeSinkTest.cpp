/*
 * Runs each kind of tree source, the directory scan and the file list, against different sinks and
 * checks that they all receive the same tree. A source calls Add for each entry, passing back the
 * number the sink gave the entry's folder, reports what it left out or could not complete, and
 * finishes with End. SegmentSink checks these calls as they come and rebuilds the paths
 * afterwards, to be compared with the rows of a ScanCollector. A second group of tests uses
 * ScanTree itself as the sink and compares it with a tree built from collected rows.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sources/CatalogueScanner.h"
#include "sources/ExcludePatterns.h"
#include "sources/FileList.h"
#include "sources/ScanCollector.h"
#include "sources/ScanTree.h"

namespace tarvex {
namespace {

using Kind = TreeSink::Kind;

// A sink that keeps no path at all, only each entry's folder number and own name, as a compact
// store would, and checks what every source promises its sink.
class SegmentSink final : public TreeSink {
public:
    // The folder is the number Add returned for it, not an index into the entries.
    struct Entry {
        int folder;
        std::string name;
        Kind kind;
        int64_t size;
    };

    // Returns the number under which the source must add what lies in this folder; a file gets
    // kNoFolder, as nothing can lie in it. The top folder is entry 0 and gets 1000, and if the
    // next folder is entry 3 it gets 1001.
    int Add(int folder, std::string_view name, Kind kind, int64_t size) override {
        EXPECT_FALSE(ended_);
        // The rule of one part per name is not applied to the top folder.
        if (entries_.empty()) {
            EXPECT_EQ(folder, kNoFolder) << "the top folder comes first";
            EXPECT_EQ(kind, Kind::Folder);
        } else {
            EXPECT_TRUE(IsFolder(folder)) << "an entry of a folder that came before it";
            EXPECT_EQ(name.find('/'), std::string_view::npos) << "a name is one part of a path";
            EXPECT_FALSE(name.empty());
        }
        // A string_view owns no bytes, so the name is copied to outlast the source's buffer.
        entries_.push_back({folder, std::string(name), kind, size});
        if (kind == Kind::File) {
            return kNoFolder;
        }
        // Numbers of its own choosing, far from positions: the sources must pass them back.
        folders_.push_back(static_cast<int>(entries_.size()) - 1);
        return 1000 + static_cast<int>(folders_.size()) - 1;
    }
    void LeaveOut(int folder, std::string_view name, Kind, LeftOutReason, int) override {
        // What stands in the top folder's place is named by its whole path, all else by a part.
        EXPECT_TRUE(folder == kNoFolder || IsFolder(folder));
        if (folder != kNoFolder) {
            EXPECT_EQ(name.find('/'), std::string_view::npos);
        }
        ++leftOut_;
    }
    void LinkOutside(int folder, std::string_view, std::string_view) override {
        EXPECT_TRUE(IsFolder(folder));
    }
    void Incomplete(int folder) override {
        EXPECT_TRUE(IsFolder(folder));
        // The folder is only noted here and looked up in Rows, so the call may come before or
        // after the folder's entries, and more than once.
        incomplete_.push_back(folder);
    }
    void End(int excluded) override {
        EXPECT_FALSE(ended_) << "one End";
        ended_ = true;
        excluded_ = excluded;
    }

    // "group NAME" or "file NAME SIZE" per entry, the names made from the parts alone, with
    // whether each folder is complete.
    QStringList Rows() const {
        std::vector<std::string> paths;
        QStringList rows;
        for (const Entry& e : entries_) {
            // Works in one pass because a folder is added before its entries, so its path is
            // already built: "top/" plus "sub" plus "/" gives "top/sub/".
            std::string path = e.folder == kNoFolder ? std::string() : paths[FolderEntry(e.folder)];
            path += e.name;
            if (e.kind == Kind::Folder) {
                path += '/';
            }
            paths.push_back(path);
            // For a file the lookup gives kNoFolder, and the result is not used in its row.
            const bool complete = std::find(incomplete_.begin(), incomplete_.end(),
                                            NumberOf(paths.size() - 1)) == incomplete_.end();
            rows << (e.kind == Kind::Folder ? QStringLiteral("group %1 %2")
                                                  .arg(QString::fromStdString(path),
                                                       complete ? u"complete"_qs : u""_qs)
                                            : QStringLiteral("file %1 %2")
                                                  .arg(QString::fromStdString(path))
                                                  .arg(e.size));
        }
        return rows;
    }

    bool Ended() const { return ended_; }
    int LeftOut() const { return leftOut_; }
    int Excluded() const { return excluded_; }

private:
    // With three folders, the valid numbers are 1000 to 1002.
    bool IsFolder(int number) const {
        return number >= 1000 && number - 1000 < static_cast<int>(folders_.size());
    }
    // The number must have passed IsFolder, as the index is not checked here.
    size_t FolderEntry(int number) const {
        return static_cast<size_t>(folders_[static_cast<size_t>(number - 1000)]);
    }
    // The reverse of FolderEntry, found by a linear search, which is enough for the few folders of
    // a test.
    int NumberOf(size_t entry) const {
        const auto it = std::find(folders_.begin(), folders_.end(), static_cast<int>(entry));
        return it == folders_.end() ? kNoFolder : 1000 + static_cast<int>(it - folders_.begin());
    }

    std::vector<Entry> entries_;
    std::vector<int> folders_;  // the entry of each folder number
    std::vector<int> incomplete_;
    int leftOut_ = 0;
    int excluded_ = 0;
    bool ended_ = false;
};

// The rows of a collected outcome in the same form.
QStringList RowsOf(const ScanOutcome& outcome) {
    // Names in an outcome are already whole paths with a "/" after each folder, so nothing is
    // joined here. The row formats must stay the same as in SegmentSink::Rows.
    QStringList rows;
    for (const ScanEntry& e : outcome.entries) {
        rows << (e.isGroup ? QStringLiteral("group %1 %2")
                                 .arg(e.name, e.complete ? u"complete"_qs : u""_qs)
                           : QStringLiteral("file %1 %2").arg(e.name).arg(e.size));
    }
    return rows;
}

class TreeSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        // The names are chosen for the options: a.tmp for the excludes, sub and Sub for letter
        // case, .cache for hidden directories.
        for (const auto& [name, size] :
             std::initializer_list<std::pair<const char*, int>>{{"top/b", 7},
                                                                {"top/a.tmp", 5},
                                                                {"top/\xc3\xa4", 9},
                                                                {"top/sub/x", 11},
                                                                {"top/sub/deep/y", 13},
                                                                {"top/Sub/z", 1},
                                                                {"top/.cache/c", 2}}) {
            const QString path = QString::fromUtf8(name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
        }
        ASSERT_TRUE(QDir().mkpath("top/empty"));
        // A FIFO is neither a file nor a folder, so every scan has at least one thing to leave
        // out.
        ASSERT_EQ(mkfifo("top/fifo", 0600), 0);
    }

    QTemporaryDir dir_;
};

// Every source hands the same tree to a sink that keeps names as parts alone as to one that keeps
// full paths, and keeps to what a sink may rely on.
TEST_F(TreeSinkTest, ASinkThatKeepsOnlyPartsGetsTheTreeOfEverySource) {
    const ExcludePatterns excludes({"*.tmp"});
    const QByteArray list =
        "7\ttop/b\n5\ttop/a.tmp\n9\ttop/\xc3\xa4\n11\ttop/sub/x\n13\ttop/sub/deep/y\n"
        "1\ttop/Sub/z\n2\ttop/.cache/c\n0\ttop/empty/\n";
    QByteArray nulList = list;
    // The same records with another separator. This list is later read without excludes, so a.tmp
    // stays in.
    nulList.replace('\n', '\0');
    // A case holds a factory because its source is read twice, each time from a fresh object. The
    // window's scan leaves out the FIFO, .cache and sub, the twin of Sub; the batch options take
    // in the last two, leaving one. The lambdas refer to the lists and excludes above, which must
    // outlive the loop.
    const struct {
        const char* what;
        std::function<std::unique_ptr<TreeSource>()> source;
        int leftOut;
    } cases[] = {
        {"scan, as the window takes it",
         [] { return std::make_unique<CatalogueScanner>("top", QStringList{"Root"}); }, 3},
        {"scan, as the batch command takes it",
         [&] {
             return std::make_unique<CatalogueScanner>("top", QStringList{"Root"},
                                                       ScanOptions{.followLinks = false,
                                                                   .exactNames = true,
                                                                   .hiddenDirectories = true,
                                                                   .readableFiles = true,
                                                                   .excludes = &excludes});
         },
         1},
        {"list", [&] { return std::make_unique<FileList>(list, false, "l", excludes); }, 0},
        {"list of NUL-separated records",
         [&] { return std::make_unique<FileList>(nulList, true, "l"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SegmentSink parts;
        // The source is a temporary and gone after this statement, so whatever the sink reports
        // later has to be its own.
        ASSERT_TRUE(c.source()->Read(parts));
        EXPECT_TRUE(parts.Ended());
        EXPECT_EQ(parts.LeftOut(), c.leftOut);
        ScanCollector rows;
        ASSERT_TRUE(c.source()->Read(rows));
        EXPECT_EQ(parts.Rows(), RowsOf(rows.Outcome()));
        EXPECT_EQ(parts.Excluded(), rows.Outcome().excluded);
        // Keeps two empty results from passing as equal. The smallest tree is the window's: top/,
        // a.tmp, b, \xc3\xa4, Sub/, empty/ and Sub/z make 7.
        EXPECT_GE(parts.Rows().size(), 7);
    }
}

// The tree that ScanTree builds while a source runs is the one it builds from the collected rows,
// and it keeps what the rows keep besides.
TEST_F(TreeSinkTest, ScanTreeAsASinkBuildsTheTreeOfTheRows) {
    // The link can be made although its target does not exist; following it then leads nowhere.
    ASSERT_EQ(symlink("/nonexistent", "top/broken"), 0);
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "ignoring case");
        const ScanOptions options{.followLinks = true, .exactNames = exact};
        // The tree's rule has to match the scan's option: names kept apart by an exact scan would
        // be duplicate keys in a tree that ignores case.
        const KeyRule rule = exact ? KeyRule::Exact : KeyRule::IgnoreCase;
        const ScanOutcome outcome = CatalogueScanner::Scan("top", {"Root"}, options);
        ScanTree tree("Root", rule);
        ASSERT_TRUE(CatalogueScanner("top", {"Root"}, options).Read(tree));
        const clsEntities expected = ScanTree::Build(outcome, "Root", rule);
        // Taking the entities leaves the complete groups, the left-out entries and the top name to
        // be read below.
        const clsEntities built = tree.TakeEntities();
        ASSERT_EQ(built.Count(), expected.Count());
        // Items are numbered from 1. The order is compared too, not just the set of names.
        for (int i = 1; i <= built.Count(); ++i) {
            const clsEntity& a = *built.Item(i);
            const clsEntity& b = *expected.Item(i);
            EXPECT_EQ(a.EntityName(), b.EntityName());
            EXPECT_EQ(a.EntityType(), b.EntityType());
            EXPECT_EQ(a.EntitySize(), b.EntitySize());
            EXPECT_EQ(a.HasChildren(), b.HasChildren());
            EXPECT_EQ(a.ParEnt() ? a.ParEnt()->EntityName() : u"-"_qs,
                      b.ParEnt() ? b.ParEnt()->EntityName() : u"-"_qs);
        }
        // Without regard to case, top/sub/ is the twin of top/Sub/ and left out with its files.
        EXPECT_EQ(built.Item(u"top/"_qs)->EntitySize(), 7 + 5 + 9 + 1 + (exact ? 11 + 13 : 0));
        QSet<QString> complete;
        for (const ScanEntry& e : outcome.entries) {
            // Files can carry the flag too, so only groups are collected.
            if (e.isGroup && e.complete) {
                complete.insert(e.name);
            }
        }
        EXPECT_EQ(tree.CompleteGroups(), complete);
        EXPECT_TRUE(complete.contains(u"top/Sub/"_qs));
        EXPECT_FALSE(complete.contains(u"top/"_qs));
        const std::vector<LeftOutEntry> leftOut = tree.TakeLeftOut();
        // Stops the test on unequal sizes, since the loop indexes both lists by one counter.
        ASSERT_EQ(leftOut.size(), outcome.leftOut.size());
        for (size_t i = 0; i < leftOut.size(); ++i) {
            EXPECT_EQ(leftOut[i].name, outcome.leftOut[i].name);
            EXPECT_EQ(leftOut[i].path, outcome.leftOut[i].path);
            EXPECT_EQ(leftOut[i].reason, outcome.leftOut[i].reason);
        }
        EXPECT_EQ(tree.TopName(), u"top/"_qs);
    }
}

TEST(ScanTreeSink, ASourceWithNoEntryLeavesTheRootAloneAndNoTopName) {
    ScanTree tree("Root");
    // An empty list is no error: Read succeeds and adds nothing to the root.
    ASSERT_TRUE(FileList(QByteArray(), false, "l").Read(tree));
    EXPECT_TRUE(tree.TopName().isEmpty());
    EXPECT_EQ(tree.TakeEntities().Count(), 1);
}

}  // namespace
}  // namespace tarvex
