#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sources/CatalogueScanner.h"
#include "sources/ExcludePatterns.h"

namespace tarvex {
namespace {

// Every call a source makes, in order, as text.
class RecordingSink final : public TreeSink {
public:
    int Add(int folder, std::string_view name, Kind kind, int64_t size) override {
        const int self = kind == Kind::Folder ? folders_++ : kNoFolder;
        calls.push_back("add " + std::to_string(folder) + " " + std::string(name) +
                        (kind == Kind::Folder ? "/ " : " ") + std::to_string(size) + " -> " +
                        std::to_string(self));
        return self;
    }
    void LeaveOut(int folder, std::string_view name, Kind kind, LeftOutReason reason,
                  int error) override {
        calls.push_back("out " + std::to_string(folder) + " " + std::string(name) +
                        (kind == Kind::Folder ? "/ " : " ") +
                        std::to_string(static_cast<int>(reason)) + " " + std::to_string(error));
    }
    void LinkOutside(int folder, std::string_view name, std::string_view target) override {
        calls.push_back("link " + std::to_string(folder) + " " + std::string(name) + " " +
                        std::string(target));
    }
    void Incomplete(int folder) override {
        calls.push_back("incomplete " + std::to_string(folder));
    }
    void End(int excluded) override { calls.push_back("end " + std::to_string(excluded)); }

    std::vector<std::string> calls;

private:
    int folders_ = 0;
};

struct Scanned {
    bool whole = false;
    std::vector<std::string> calls;
    std::vector<int> progress;
};

// A tree on disk, made by a case.
class TreeMaker {
public:
    explicit TreeMaker(const QString& base) : base_(base) {}

    void File(const QString& relative, int bytes) const {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        QFile f(Path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    void Dir(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
    void Link(const QString& target, const QString& relative) const {
        ASSERT_EQ(symlink(target.toUtf8().constData(), Path(relative).toUtf8().constData()), 0);
    }
    void Fifo(const QString& relative) const {
        ASSERT_EQ(mkfifo(Path(relative).toUtf8().constData(), 0600), 0);
    }
    // A name that is no UTF-8, which the temporary directory's clean-up cannot remove.
    void BadName(const QString& folder) {
        const QByteArray bad = QFile::encodeName(Path(folder)) + "/bad\xff";
        const int fd = open(bad.constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
        bad_.push_back(bad);
    }
    void RemoveBadNames() const {
        for (const QByteArray& bad : bad_) {
            unlink(bad.constData());
        }
    }
    QString Path(const QString& relative) const { return base_ + u'/' + relative; }

private:
    QString base_;
    std::vector<QByteArray> bad_;
};

// Levels of `width` sub-directories, `depth` deep, each with files and some of everything else.
void WideLevels(TreeMaker& t, const QString& at, int width, int depth) {
    for (int f = 0; f < 3; ++f) {
        t.File(at + QStringLiteral("file%1.txt").arg(f), 10 * f + depth);
    }
    t.File(at + u"drop.skip"_qs, 5);
    t.Fifo(at + u"pipe"_qs);
    t.File(at + u".hidden/inner"_qs, 2);
    t.Link(u"/nonexistent/target"_qs, at + u"broken"_qs);
    t.Link(t.Path(at + u"file0.txt"_qs), at + u"filelink"_qs);
    t.Link(u"/"_qs, at + u"outside"_qs);
    if (depth == 0) {
        return;
    }
    for (int d = 0; d < width; ++d) {
        const QString sub = at + QStringLiteral("sub%1/").arg(d);
        t.Dir(sub);
        WideLevels(t, sub, width, depth - 1);
    }
}

// One folder larger than a block of the scan, of every kind of entry.
void LargeFolder(TreeMaker& t) {
    const int entries = CatalogueScanner::kBlockEntries + 300;
    for (int i = 0; i < entries; ++i) {
        const QString name = QStringLiteral("big/e%1").arg(i, 5, 10, QChar(u'0'));
        switch (i % 97) {
            case 3:
                t.Fifo(name);
                break;
            case 5:
                t.Link(u"/nonexistent"_qs, name);
                break;
            case 7:
                t.File(name + u"/f"_qs, i);
                break;
            case 11:
                t.File(name + u".skip"_qs, 1);
                break;
            default:
                t.File(name, i % 13);
        }
    }
    t.BadName(u"big"_qs);
}

// Names that differ only in case at one level, where the one entered first takes the key.
void CaseTwins(TreeMaker& t) {
    for (const QString& name : {u"Alpha"_qs, u"alpha"_qs, u"Beta"_qs, u"BETA"_qs, u"beta"_qs,
                                u"gamma"_qs, u"Gamma.txt"_qs}) {
        t.File(name + u"/x"_qs, name.size());
    }
    t.File(u"gamma.TXT"_qs, 1);
}

struct WorkersCase {
    const char* name;
    std::function<void(TreeMaker&)> make;
    ScanOptions options;
    QStringList excludes;
    long adds;  // entries of the tree
};

void PrintTo(const WorkersCase& c, std::ostream* os) {
    *os << c.name;
}

class CatalogueScannerWorkersTest : public ::testing::TestWithParam<WorkersCase> {
protected:
    Scanned Scan(const QString& dir, int workers, int cancelAt = -1) const {
        const ExcludePatterns excludes(GetParam().excludes);
        ScanOptions options = GetParam().options;
        options.excludes = &excludes;
        options.workers = workers;
        Scanned scanned;
        RecordingSink sink;
        CatalogueScanner scanner(dir, {u"Root"_qs}, options, [&](int found) {
            scanned.progress.push_back(found);
            return std::ssize(scanned.progress) != cancelAt;
        });
        scanned.whole = scanner.Read(sink);
        scanned.calls = std::move(sink.calls);
        return scanned;
    }
};

// The workers change who lists and stats, never what the sink is told or in which order, nor
// what the progress counts.
TEST_P(CatalogueScannerWorkersTest, TheSinkGetsTheSameCallsWithWorkersAsWithout) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    TreeMaker maker(tmp.path());
    GetParam().make(maker);
    const Scanned alone = Scan(tmp.path(), 0);
    ASSERT_TRUE(alone.whole);
    EXPECT_EQ(std::count_if(alone.calls.begin(), alone.calls.end(),
                            [](const std::string& c) { return c.starts_with("add "); }),
              GetParam().adds);
    for (int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        const Scanned shared = Scan(tmp.path(), workers);
        EXPECT_TRUE(shared.whole);
        EXPECT_EQ(shared.calls, alone.calls);
        EXPECT_EQ(shared.progress, alone.progress);
        if (alone.progress.size() > 2) {
            const int at = static_cast<int>(alone.progress.size()) / 2;
            const Scanned cancelled = Scan(tmp.path(), workers, at);
            EXPECT_FALSE(cancelled.whole);
            EXPECT_EQ(cancelled.progress,
                      std::vector<int>(alone.progress.begin(), alone.progress.begin() + at));
        }
    }
    maker.RemoveBadNames();
}

INSTANTIATE_TEST_SUITE_P(
    Trees, CatalogueScannerWorkersTest,
    ::testing::Values(
        // 156 folders of 7 files each; the pipe and the hidden folder left out.
        WorkersCase{"WideLevelsLinksAsLinks",
                    [](TreeMaker& tree) { WideLevels(tree, {}, 5, 3); },
                    {},
                    {},
                    156 * 8},
        WorkersCase{"WideLevelsFollowedHiddenExcluded",
                    [](TreeMaker& tree) { WideLevels(tree, {}, 4, 3); },
                    {.followLinks = true, .hiddenDirectories = true, .readableFiles = true},
                    {u"*.skip"_qs, u"sub1/sub2/"_qs},
                    // 85 folders but sub1/sub2 and its 4; each with 3 files, the followed link
                    // and a hidden folder with its file.
                    80 * 7},
        // 4,396 entries, 46 of each special kind: 4,212 files, the links, 46 folders of a file.
        WorkersCase{
            "LargeFolder", LargeFolder, {.exactNames = true}, {u"*.skip"_qs}, 2 + 4258 + 92},
        WorkersCase{"LargeFolderLinksFollowed", LargeFolder, {.followLinks = true}, {}, 4352},
        // Alpha, BETA, Gamma.txt and gamma with their files, gamma.TXT and the top folder.
        WorkersCase{"CaseTwins", CaseTwins, {}, {}, 10},
        WorkersCase{"CaseTwinsExact", CaseTwins, {.exactNames = true}, {}, 16}),
    [](const ::testing::TestParamInfo<WorkersCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tarvex
