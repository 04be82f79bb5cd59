/*
 * Checks a directory scan against real files: each test builds a small tree in its own temporary
 * directory, scans it and compares the outcome with exact lists of rows. The helpers turn an
 * outcome into short strings in which the temporary path is written as D/, so the expected lists
 * stay the same from run to run. Lists are compared in order, which makes the order of the scan
 * part of what is checked. Three views recur: the entries kept, the entries left out with their
 * reasons, and the groups left incomplete by them. Links, a fifo, permissions and undecodable
 * names are made with POSIX calls, and some cases need a case-sensitive file system.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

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

// GoogleTest makes a new fixture object for each test, so no test sees the files of another.
class CatalogueScannerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no path is built on an
    // invalid directory.
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }

    QString Path(const QString& relative) const { return tmp_.path() + u'/' + relative; }

    // Missing parent directories are made too, so one call for A/B/C/c.txt lays out the whole
    // chain. The file closes when f goes out of scope, which flushes it, so a later scan sees the
    // full length. A failed assertion returns from this helper but does not end the test that
    // called it.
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
        // The start directory's name equals base, so nothing is left after the prefix and it
        // becomes plain D/. A name outside the directory stays as it is.
        auto rel = [&](QString s) {
            return s.startsWith(base) ? u"D/"_qs + s.mid(base.size()) : s;
        };
        for (const ScanEntry& e : outcome.entries) {
            // Each arg call fills the lowest placeholders still open, so the calls must follow the
            // order of the fields. An entry without a parent gets a dash: the start directory
            // reads D/|g|0|-.
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(rel(e.name), e.isGroup ? u"g"_qs : u"e"_qs)
                        .arg(e.size)
                        .arg(e.parent.isEmpty() ? u"-"_qs : rel(e.parent));
        }
        return rows;
    }

    QString Rel(QString s) const {
        const QString base = tmp_.path() + u'/';
        return s.startsWith(base) ? u"D/"_qs + s.mid(base.size()) : s;
    }

    // "name|reason" per entry left out.
    QStringList LeftOut(const ScanOutcome& outcome) const {
        QStringList rows;
        for (const LeftOutEntry& e : outcome.leftOut) {
            rows << Rel(e.name) + u'|' + Reason(e.reason);
        }
        return rows;
    }

    static QString Reason(LeftOutReason reason) {
        // With no default label, the compiler can warn when an enumerator is added but not handled
        // here. The empty string after the switch covers a value that is no enumerator.
        switch (reason) {
            case LeftOutReason::HiddenDirectory:
                return u"hidden"_qs;
            case LeftOutReason::SpecialFile:
                return u"special"_qs;
            case LeftOutReason::DirectoryLink:
                return u"dirlink"_qs;
            case LeftOutReason::BrokenLink:
                return u"broken"_qs;
            case LeftOutReason::Unreadable:
                return u"unreadable"_qs;
            case LeftOutReason::ListingIncomplete:
                return u"incomplete"_qs;
            case LeftOutReason::NameNotUtf8:
                return u"name"_qs;
            case LeftOutReason::CaseTwin:
                return u"case"_qs;
            case LeftOutReason::TooLarge:
                return u"large"_qs;
            case LeftOutReason::TrailingBackslash:
                return u"backslash"_qs;
        }
        return {};
    }

    // The groups that are not complete.
    QStringList Incomplete(const ScanOutcome& outcome) const {
        QStringList names;
        for (const ScanEntry& e : outcome.entries) {
            // The complete flag is read for groups alone; entries for files are passed over
            // whatever theirs says.
            if (e.isGroup && !e.complete) {
                names << Rel(e.name);
            }
        }
        return names;
    }

    // Root is handed over as a name already taken. With default options links are kept as links
    // and names that differ only in case collide.
    ScanOutcome Scan(const ScanOptions& options = {}) const {
        return CatalogueScanner::Scan(tmp_.path(), {u"Root"_qs}, options);
    }

    void Link(const QString& target, const QString& relative) const {
        // The target is stored as given, without a check that it exists, which lets a test make a
        // broken link or one that points to itself.
        ASSERT_EQ(symlink(target.toUtf8().constData(), Path(relative).toUtf8().constData()), 0);
    }

    // Removes the directory with its contents when the fixture is destroyed, so a test that
    // creates something this clean-up cannot remove has to undo it itself.
    QTemporaryDir tmp_;
};

// b.txt lies one level deeper than T, so it comes after T although its own directory S is listed
// before T. The empty T still gets a row, and a group's size is 0 whatever it holds.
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

// The second level is spread over A and B. Both x and y come before A1, so files are gathered
// across all directories of a level, not one directory at a time; likewise B1 comes before deep.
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

// rsync -a, tar and genisoimage -r store a link as a link, whatever it leads to; followed, only a
// link to a file has a size of its own.
TEST_F(CatalogueScannerTest, KeepsHiddenFilesAndLinksAndLeavesOutTheRestWithItsReason) {
    File(u".hidden"_qs, 7);
    File(u".secret/inside"_qs, 1);
    File(u"target/t"_qs, 2);
    Link(Path(u"target"_qs), u"dirlink"_qs);
    Link(Path(u".hidden"_qs), u"filelink"_qs);
    // A link kept as a link has the length of its target text as its size: 14 bytes for
    // /nonexistent/x, and 4 for the link named loop.
    Link(u"/nonexistent/x"_qs, u"broken"_qs);
    ASSERT_EQ(mkfifo(Path(u"fifo"_qs).toUtf8().constData(), 0600), 0);
    Link(u"loop"_qs, u"loop"_qs);
    // These targets contain the temporary path, whose length can vary, so the expected sizes are
    // measured at run time, in UTF-8 bytes as the link stores them.
    const QString linkLength = QString::number(Path(u"target"_qs).toUtf8().size());
    const QString fileLinkLength = QString::number(Path(u".hidden"_qs).toUtf8().size());
    {
        SCOPED_TRACE("links as links");
        const ScanOutcome outcome = Scan();
        EXPECT_EQ(Describe(outcome), QStringList({
                                         u"D/|g|0|-"_qs,
                                         u"D/.hidden|e|7|D/"_qs,
                                         u"D/broken|e|14|D/"_qs,
                                         u"D/dirlink|e|"_qs + linkLength + u"|D/"_qs,
                                         u"D/filelink|e|"_qs + fileLinkLength + u"|D/"_qs,
                                         u"D/loop|e|4|D/"_qs,
                                         u"D/target/|g|0|D/"_qs,
                                         u"D/target/t|e|2|D/target/"_qs,
                                     }));
        EXPECT_EQ(LeftOut(outcome), QStringList({u"D/.secret/|hidden"_qs, u"D/fifo|special"_qs}));
        // A hidden directory and a special file do not count as faults, yet they still make the
        // start directory incomplete.
        EXPECT_EQ(outcome.Faults(), 0);
        EXPECT_EQ(Incomplete(outcome), QStringList({u"D/"_qs}));
        EXPECT_TRUE(outcome.linksOutside.empty());
    }
    {
        SCOPED_TRACE("links followed");
        // Followed, filelink takes the 7 bytes of .hidden. The link to a directory is left out
        // instead of walked, so target/t is listed once. loop resolves to no file and is reported
        // as broken, just like the link whose target is missing.
        const ScanOutcome outcome = Scan({.followLinks = true});
        EXPECT_EQ(Describe(outcome), QStringList({
                                         u"D/|g|0|-"_qs,
                                         u"D/.hidden|e|7|D/"_qs,
                                         u"D/filelink|e|7|D/"_qs,
                                         u"D/target/|g|0|D/"_qs,
                                         u"D/target/t|e|2|D/target/"_qs,
                                     }));
        EXPECT_EQ(LeftOut(outcome), QStringList({
                                        u"D/.secret/|hidden"_qs,
                                        u"D/broken|broken"_qs,
                                        u"D/dirlink|dirlink"_qs,
                                        u"D/fifo|special"_qs,
                                        u"D/loop|broken"_qs,
                                    }));
        EXPECT_EQ(outcome.Faults(), 0);
        EXPECT_EQ(Incomplete(outcome), QStringList({u"D/"_qs}));
    }
}

// A directory is complete when nothing below it, however deep, was left out.
TEST_F(CatalogueScannerTest, WhatIsLeftOutMakesEveryDirectoryAboveItIncomplete) {
    File(u"A/B/C/.git/config"_qs, 1);
    File(u"A/B/C/c.txt"_qs, 1);
    File(u"A/B2/b.txt"_qs, 1);
    File(u"E/e.txt"_qs, 1);
    Dir(u"E/empty"_qs);
    // The hidden .git is the one thing left out, and the mark climbs from C through B and A to the
    // start directory. B2 and E lie beside that path and stay complete, and so does E/empty:
    // having no entries is not the same as lacking some.
    const ScanOutcome outcome = Scan();
    EXPECT_EQ(LeftOut(outcome), QStringList({u"D/A/B/C/.git/|hidden"_qs}));
    EXPECT_EQ(Incomplete(outcome),
              QStringList({u"D/"_qs, u"D/A/"_qs, u"D/A/B/"_qs, u"D/A/B/C/"_qs}));
    ASSERT_EQ(outcome.leftOut.size(), 1u);
    // The path holds the name in the file system's encoding and keeps the closing slash of a
    // directory.
    EXPECT_EQ(outcome.leftOut[0].path, QFile::encodeName(Path(u"A/B/C/.git/"_qs)));
}

TEST_F(CatalogueScannerTest, FollowedLinksWhoseTargetsLieOutsideAreNamed) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QFile outside(elsewhere.filePath(u"far.bin"_qs));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(QByteArray(9, 'x'));
    // Closing writes out the 9 bytes before the scan asks for the file's length.
    outside.close();
    File(u"near.bin"_qs, 3);
    Link(elsewhere.filePath(u"far.bin"_qs), u"far"_qs);
    Link(Path(u"near.bin"_qs), u"near"_qs);
    const ScanOutcome followed = Scan({.followLinks = true});
    EXPECT_EQ(Describe(followed), QStringList({u"D/|g|0|-"_qs, u"D/far|e|9|D/"_qs,
                                               u"D/near|e|3|D/"_qs, u"D/near.bin|e|3|D/"_qs}));
    // near is followed too, but its target lies inside the scanned directory, so far alone is
    // reported.
    ASSERT_EQ(followed.linksOutside.size(), 1u);
    EXPECT_EQ(Rel(followed.linksOutside[0].name), u"D/far"_qs);
    // The target is reported with all links resolved, so the expected path is made canonical too,
    // in case the temporary directory is itself reached through a link.
    EXPECT_EQ(followed.linksOutside[0].target,
              QFileInfo(elsewhere.filePath(u"far.bin"_qs)).canonicalFilePath());
    EXPECT_TRUE(Scan().linksOutside.empty());
}

TEST_F(CatalogueScannerTest, LeavesOutNamesThatDifferOnlyInCase) {
    File(u"a.txt"_qs, 1);
    File(u"A.TXT"_qs, 2);
    File(u"Sub/x"_qs, 3);
    File(u"sub/y"_qs, 4);
    // Of each pair the name with capitals stays, as 'A' (65) sorts before 'a' (97), even though
    // a.txt was created first. The differing sizes show which file was kept: 2 belongs to A.TXT.
    const ScanOutcome outcome = Scan();
    EXPECT_EQ(Describe(outcome), QStringList({
                                     u"D/|g|0|-"_qs,
                                     u"D/A.TXT|e|2|D/"_qs,
                                     u"D/Sub/|g|0|D/"_qs,
                                     u"D/Sub/x|e|3|D/Sub/"_qs,
                                 }));
    // A directory left out is reported once, and nothing below it is: sub/y appears neither here
    // nor among the entries.
    EXPECT_EQ(LeftOut(outcome), QStringList({u"D/a.txt|case"_qs, u"D/sub/|case"_qs}));
    // Case twins do count as faults, unlike hidden directories and special files.
    EXPECT_EQ(outcome.Faults(), 2);
    EXPECT_EQ(Incomplete(outcome), QStringList({u"D/"_qs}));
}

// On Linux those are different files; a tree that tells names apart by case keeps them all.
TEST_F(CatalogueScannerTest, KeepsNamesThatDifferOnlyInCaseWhenTheyAreComparedExactly) {
    File(u"a.txt"_qs, 1);
    File(u"A.TXT"_qs, 2);
    File(u"Sub/x"_qs, 3);
    File(u"sub/y"_qs, 4);
    // Compared exactly, both twins stay in the order that decided between them before, capitals
    // first, and nothing makes the start directory incomplete.
    const ScanOutcome outcome = Scan({.exactNames = true});
    EXPECT_EQ(Describe(outcome), QStringList({
                                     u"D/|g|0|-"_qs,
                                     u"D/A.TXT|e|2|D/"_qs,
                                     u"D/a.txt|e|1|D/"_qs,
                                     u"D/Sub/|g|0|D/"_qs,
                                     u"D/sub/|g|0|D/"_qs,
                                     u"D/Sub/x|e|3|D/Sub/"_qs,
                                     u"D/sub/y|e|4|D/sub/"_qs,
                                 }));
    EXPECT_TRUE(outcome.leftOut.empty());
    EXPECT_TRUE(Incomplete(outcome).isEmpty());
}

TEST_F(CatalogueScannerTest, EmptyStartDirectoryGivesOneGroupAndATrailingSlashIsAdded) {
    const ScanOutcome outcome = Scan();
    ASSERT_EQ(outcome.entries.size(), 1u);
    // The scan was given the path without a slash, and the entry's name has one. Normalized adds
    // it where it is missing and leaves a path that has it unchanged.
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
    // The callback returns true to go on.
    const ScanOutcome whole = CatalogueScanner::Scan(tmp_.path(), {}, {}, [&](int found) {
        counts.push_back(found);
        return true;
    });
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(whole.entries.size(), 601u);
    // 600 files and the two dot entries are read, then the end of the directory.
    ASSERT_EQ(counts.size(), 603u / CatalogueScanner::kEntriesPerProgress);
    // The number of calls is a whole-number division: an interval of 100, say, would give 6 calls
    // for 603 reads. The counts passed may not fall, and the limit of 601 is the 600 files plus
    // the start directory.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_GT(counts.front(), 1);
    EXPECT_LE(counts.back(), 601);

    // The first false stops the scan with no further call, and the entries found so far are
    // dropped, so a cancelled outcome cannot pass for a small tree.
    int calls = 0;
    const ScanOutcome cancelled = CatalogueScanner::Scan(tmp_.path(), {}, {}, [&](int) {
        ++calls;
        return false;
    });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.entries.empty());
    EXPECT_EQ(calls, 1);
}

TEST_F(CatalogueScannerTest, LeavesOutNamesTheEncodingCannotCarry) {
    File(u"good"_qs, 1);
    // The byte 0xff occurs in no valid UTF-8 text. The name is put together as raw bytes because a
    // QString could not carry it unchanged, and Path of an empty string supplies the directory
    // with its slash.
    const QByteArray bad = QFile::encodeName(Path(QString())) + "bad\xff";
    const int fd = open(bad.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    const ScanOutcome outcome = Scan();
    // The temporary directory's own clean-up cannot reach a name it cannot decode.
    unlink(bad.constData());
    EXPECT_EQ(Describe(outcome), QStringList({u"D/|g|0|-"_qs, u"D/good|e|1|D/"_qs}));
    ASSERT_EQ(outcome.leftOut.size(), 1u);
    // The readable name is checked only up to the bad byte, while path must match the raw bytes
    // exactly and so still identifies the file.
    EXPECT_TRUE(outcome.leftOut[0].name.startsWith(Path(u"bad"_qs)));
    EXPECT_EQ(outcome.leftOut[0].path, bad);
    EXPECT_EQ(outcome.leftOut[0].reason, LeftOutReason::NameNotUtf8);
    EXPECT_EQ(Incomplete(outcome), QStringList({u"D/"_qs}));
}

// A start directory named like the root leaves nothing to hang the entries on.
TEST_F(CatalogueScannerTest, AStartDirectoryNamedLikeATakenNameGivesNothing) {
    File(u"a.txt"_qs, 1);
    const QString start = tmp_.path() + u'/';
    // The taken name is the start path in capitals, so the clash shows that taken names are also
    // compared without regard to case.
    const ScanOutcome outcome = CatalogueScanner::Scan(start, {start.toUpper()});
    EXPECT_TRUE(outcome.entries.empty());
    EXPECT_EQ(LeftOut(outcome), QStringList({u"D/|case"_qs}));
}

TEST_F(CatalogueScannerTest, ALevelWhoseOnlySubdirectoryIsLeftOutEndsTheScan) {
    // a/ loses to A/, so deep and y are not reached. A/ has no subdirectory of its own, which
    // leaves no further level after A/x.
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
    // With no permissions the directory cannot even be listed, so it is itself left out and gets
    // no group row.
    ASSERT_EQ(chmod(Path(u"closed"_qs).toUtf8().constData(), 0), 0);
    // Readable but not searchable: the names can be listed, their kinds and lengths not.
    ASSERT_EQ(chmod(Path(u"listonly"_qs).toUtf8().constData(), S_IRUSR), 0);
    const ScanOutcome outcome = Scan();
    // The rights are given back right after the scan, before any check, so that the temporary
    // directory can be removed.
    chmod(Path(u"closed"_qs).toUtf8().constData(), S_IRWXU);
    chmod(Path(u"listonly"_qs).toUtf8().constData(), S_IRWXU);
    EXPECT_EQ(Describe(outcome), QStringList({
                                     u"D/|g|0|-"_qs,
                                     u"D/a.txt|e|3|D/"_qs,
                                     u"D/listonly/|g|0|D/"_qs,
                                     u"D/open/|g|0|D/"_qs,
                                     u"D/open/z|e|4|D/open/"_qs,
                                 }));
    // listonly stays as a group and loses just the file inside it, while closed is left out whole.
    // Both count as faults, and the start directory is incomplete on account of either.
    EXPECT_EQ(LeftOut(outcome),
              QStringList({u"D/closed/|unreadable"_qs, u"D/listonly/hidden_length|unreadable"_qs}));
    EXPECT_EQ(outcome.Faults(), 2);
    EXPECT_EQ(Incomplete(outcome), QStringList({u"D/"_qs, u"D/listonly/"_qs}));
}

}  // namespace
}  // namespace tarvex
