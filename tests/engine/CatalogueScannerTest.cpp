#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/CatalogueScanner.h"

namespace tarvex {
namespace {

class CatalogueScannerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }

    QString Path(const QString& relative) const { return tmp_.path() + u'/' + relative; }

    void File(const QString& relative, int bytes) {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        QFile f(Path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }

    void Dir(const QString& relative) { ASSERT_TRUE(QDir().mkpath(Path(relative))); }

    // "name|g|size|parent" per entry, names relative to the temporary directory ("D/").
    QStringList Describe(const ScanOutcome& outcome) const {
        QStringList rows;
        const QString base = tmp_.path() + u'/';
        auto rel = [&](QString s) {
            return s.startsWith(base) ? u"D/"_qs + s.mid(base.size()) : s;
        };
        for (const ScanEntry& e : outcome.entries) {
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(rel(e.name), e.isGroup ? u"g"_qs : u"e"_qs)
                        .arg(e.size)
                        .arg(e.parent.isEmpty() ? u"-"_qs : rel(e.parent));
        }
        return rows;
    }

    ScanOutcome Scan() const { return CatalogueScanner::Scan(tmp_.path(), {u"Root"_qs}); }

    QTemporaryDir tmp_;
};

TEST_F(CatalogueScannerTest, AddsLevelByLevelFilesBeforeSubdirectories) {
    File(u"a.txt"_qs, 10);
    File(u"S/b.txt"_qs, 5);
    Dir(u"T"_qs);
    EXPECT_EQ(Describe(Scan()), QStringList({
                                    u"D/|g|0|-"_qs,
                                    u"D/a.txt|e|10|D/"_qs,
                                    u"D/S/|g|0|D/"_qs,
                                    u"D/T/|g|0|D/"_qs,
                                    u"D/S/b.txt|e|5|D/S/"_qs,
                                }));
}

TEST_F(CatalogueScannerTest, AllFilesOfALevelComeBeforeItsFirstSubdirectory) {
    File(u"A/x"_qs, 1);
    File(u"A/A1/deep"_qs, 3);
    File(u"B/y"_qs, 2);
    File(u"B/B1/z"_qs, 4);
    EXPECT_EQ(Describe(Scan()), QStringList({
                                    u"D/|g|0|-"_qs,
                                    u"D/A/|g|0|D/"_qs,
                                    u"D/B/|g|0|D/"_qs,
                                    u"D/A/x|e|1|D/A/"_qs,
                                    u"D/B/y|e|2|D/B/"_qs,
                                    u"D/A/A1/|g|0|D/A/"_qs,
                                    u"D/B/B1/|g|0|D/B/"_qs,
                                    u"D/A/A1/deep|e|3|D/A/A1/"_qs,
                                    u"D/B/B1/z|e|4|D/B/B1/"_qs,
                                }));
}

TEST_F(CatalogueScannerTest, KeepsHiddenFilesAndLeavesOutWhatIsNotAFileOrADirectory) {
    File(u".hidden"_qs, 7);
    File(u".secret/inside"_qs, 1);
    File(u"target/t"_qs, 2);
    ASSERT_EQ(
        symlink(Path(u"target"_qs).toUtf8().constData(), Path(u"dirlink"_qs).toUtf8().constData()),
        0);
    ASSERT_EQ(symlink(Path(u".hidden"_qs).toUtf8().constData(),
                      Path(u"filelink"_qs).toUtf8().constData()),
              0);
    ASSERT_EQ(symlink("/nonexistent/x", Path(u"broken"_qs).toUtf8().constData()), 0);
    ASSERT_EQ(mkfifo(Path(u"fifo"_qs).toUtf8().constData(), 0600), 0);
    ASSERT_EQ(symlink("loop", Path(u"loop"_qs).toUtf8().constData()), 0);
    const ScanOutcome outcome = Scan();
    EXPECT_EQ(Describe(outcome), QStringList({
                                     u"D/|g|0|-"_qs,
                                     u"D/.hidden|e|7|D/"_qs,
                                     u"D/filelink|e|7|D/"_qs,
                                     u"D/target/|g|0|D/"_qs,
                                     u"D/target/t|e|2|D/target/"_qs,
                                 }));
    EXPECT_EQ(outcome.leftOut, 0);
}

TEST_F(CatalogueScannerTest, LeavesOutNamesThatDifferOnlyInCase) {
    File(u"a.txt"_qs, 1);
    File(u"A.TXT"_qs, 2);
    File(u"Sub/x"_qs, 3);
    File(u"sub/y"_qs, 4);
    const ScanOutcome outcome = Scan();
    EXPECT_EQ(Describe(outcome), QStringList({
                                     u"D/|g|0|-"_qs,
                                     u"D/A.TXT|e|2|D/"_qs,
                                     u"D/Sub/|g|0|D/"_qs,
                                     u"D/Sub/x|e|3|D/Sub/"_qs,
                                 }));
    EXPECT_EQ(outcome.leftOut, 2);
    EXPECT_EQ(outcome.leftOutExamples, QStringList({Path(u"a.txt"_qs), Path(u"sub/"_qs)}));
}

TEST_F(CatalogueScannerTest, EmptyStartDirectoryGivesOneGroupAndATrailingSlashIsAdded) {
    const ScanOutcome outcome = Scan();
    ASSERT_EQ(outcome.entries.size(), 1u);
    EXPECT_EQ(outcome.entries[0].name, tmp_.path() + u'/');
    EXPECT_TRUE(CatalogueScanner::IsDirectory(tmp_.path()));
    EXPECT_FALSE(CatalogueScanner::IsDirectory(Path(u"missing"_qs)));
    File(u"plain"_qs, 1);
    EXPECT_FALSE(CatalogueScanner::IsDirectory(Path(u"plain"_qs)));
    EXPECT_EQ(CatalogueScanner::Normalized(u"/x/"_qs), u"/x/"_qs);
    EXPECT_EQ(CatalogueScanner::Normalized(u"/x"_qs), u"/x/"_qs);
}

TEST_F(CatalogueScannerTest, ProgressCountsWhatWasFoundAndFalseCancels) {
    for (int i = 0; i < 600; ++i) {
        File(QStringLiteral("f%1").arg(i), 1);
    }
    std::vector<int> counts;
    const ScanOutcome whole = CatalogueScanner::Scan(tmp_.path(), {}, [&](int found) {
        counts.push_back(found);
        return true;
    });
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(whole.entries.size(), 601u);
    // 600 files and the two dot entries are read, then the end of the directory.
    ASSERT_EQ(counts.size(), 603u / CatalogueScanner::kEntriesPerProgress);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_GT(counts.front(), 1);
    EXPECT_LE(counts.back(), 601);

    int calls = 0;
    const ScanOutcome cancelled = CatalogueScanner::Scan(tmp_.path(), {}, [&](int) {
        ++calls;
        return false;
    });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.entries.empty());
    EXPECT_EQ(calls, 1);
}

TEST_F(CatalogueScannerTest, LeavesOutNamesTheEncodingCannotCarry) {
    File(u"good"_qs, 1);
    const QByteArray bad = QFile::encodeName(Path(QString())) + "bad\xff";
    const int fd = open(bad.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    const ScanOutcome outcome = Scan();
    // The temporary directory's own clean-up cannot reach a name it cannot decode.
    unlink(bad.constData());
    EXPECT_EQ(Describe(outcome), QStringList({u"D/|g|0|-"_qs, u"D/good|e|1|D/"_qs}));
    EXPECT_EQ(outcome.leftOut, 1);
    ASSERT_EQ(outcome.leftOutExamples.size(), 1);
    EXPECT_TRUE(outcome.leftOutExamples[0].startsWith(Path(u"bad"_qs)));
}

// A start directory named like the root leaves nothing to hang the entries on.
TEST_F(CatalogueScannerTest, AStartDirectoryNamedLikeATakenNameGivesNothing) {
    File(u"a.txt"_qs, 1);
    const QString start = tmp_.path() + u'/';
    const ScanOutcome outcome = CatalogueScanner::Scan(start, {start.toUpper()});
    EXPECT_TRUE(outcome.entries.empty());
    EXPECT_EQ(outcome.leftOut, 1);
    EXPECT_EQ(outcome.leftOutExamples, QStringList({start}));
}

TEST_F(CatalogueScannerTest, ALevelWhoseOnlySubdirectoryIsLeftOutEndsTheScan) {
    File(u"A/x"_qs, 1);
    File(u"a/deep/y"_qs, 2);
    EXPECT_EQ(Describe(Scan()),
              QStringList({u"D/|g|0|-"_qs, u"D/A/|g|0|D/"_qs, u"D/A/x|e|1|D/A/"_qs}));
}

// Permissions do not hold the superuser back, so these cases need another user.
TEST_F(CatalogueScannerTest, LeavesOutWhatCannotBeReadAndKeepsTheRest) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "run as a user without the right to bypass permissions";
    }
    File(u"a.txt"_qs, 3);
    File(u"closed/inside"_qs, 1);
    File(u"listonly/hidden_length"_qs, 2);
    File(u"open/z"_qs, 4);
    ASSERT_EQ(chmod(Path(u"closed"_qs).toUtf8().constData(), 0), 0);
    // Readable but not searchable: the names can be listed, their kinds and lengths not.
    ASSERT_EQ(chmod(Path(u"listonly"_qs).toUtf8().constData(), S_IRUSR), 0);
    const ScanOutcome outcome = Scan();
    chmod(Path(u"closed"_qs).toUtf8().constData(), S_IRWXU);
    chmod(Path(u"listonly"_qs).toUtf8().constData(), S_IRWXU);
    EXPECT_EQ(Describe(outcome), QStringList({
                                     u"D/|g|0|-"_qs,
                                     u"D/a.txt|e|3|D/"_qs,
                                     u"D/listonly/|g|0|D/"_qs,
                                     u"D/open/|g|0|D/"_qs,
                                     u"D/open/z|e|4|D/open/"_qs,
                                 }));
    EXPECT_EQ(outcome.leftOut, 2);
    EXPECT_EQ(outcome.leftOutExamples,
              QStringList({Path(u"closed/"_qs), Path(u"listonly/hidden_length"_qs)}));
}

}  // namespace
}  // namespace tarvex
