#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

TEST_F(CatalogueScannerTest, CancelLeavesNoEntries) {
    for (int i = 0; i < 600; ++i) {
        File(QStringLiteral("f%1").arg(i), 1);
    }
    int calls = 0;
    const ScanOutcome outcome = CatalogueScanner::Scan(tmp_.path(), {}, [&](int found) {
        ++calls;
        return found < 256;
    });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.entries.empty());
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tarvex
