/*
 * Runs the batch program on a small folder of photos and checks what its caller sees: exit status,
 * standard output and error, and the lists and link farms left on disk. The tests start from the
 * same five files, call the program directly or in a shell pipeline, and then compare one run with
 * another, or the disk with the lists of the same run. Comparing runs needs the program to place
 * the same files in the same way each time. The statuses met here are 0 for a complete run, 3 when
 * something was left out, 2 for options that cannot be used and 1 for input or output that fails.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

#include "BatchDirectoryFixture.h"

namespace tarvex::test {
namespace {

// photos/ with files at three levels, for runs onto two or three containers of 1 MB.
class BatchTreeInput : public BatchDirectoryFixture {
protected:
    // The five lengths add up to 1900000 bytes, so one container of 1 MB cannot take them, while
    // two can: 600000 + 400000 fills one exactly and 300000 + 250000 + 350000 = 900000 goes into
    // the other. A changed length can therefore upset tests that never name it. The folders trip
    // and Trip differ only in case, which needs a file system that tells them apart, and e=f.jpg
    // is there for the escaping of graft lists.
    void SetUp() override {
        BatchDirectoryFixture::SetUp();
        MakeFile("photos/a.jpg", 600000);
        MakeFile("photos/b.jpg", 300000);
        MakeFile("photos/trip/c.jpg", 400000);
        MakeFile("photos/trip/day 2/d.jpg", 250000);
        MakeFile("photos/Trip/e=f.jpg", 350000);
    }

    // A shell command in the test's directory, with the program as $B; its standard output.
    QByteArray Shell(const QString& command, int* status = nullptr) const {
        QProcess sh;
        sh.setWorkingDirectory(dir_.path());
        // The variable is added to the inherited environment rather than replacing it, so that the
        // shell still finds tools such as find through PATH.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("B", TARVEX_BATCH_PATH);
        sh.setProcessEnvironment(env);
        sh.start("/bin/sh", {"-c", command});
        // False after two minutes, or if the shell could not be started. A command's own failure
        // does not fail the test here; a caller that cares has to ask for the status.
        EXPECT_TRUE(sh.waitForFinished(120000));
        if (status != nullptr) {
            *status = sh.exitCode();
        }
        // Standard error stays out of the result, so warnings cannot disturb a byte-for-byte
        // comparison. The bytes are returned undecoded, which keeps the NUL separators of a list
        // made with \0.
        return sh.readAllStandardOutput();
    }

    // Every file reachable below a folder, links followed, with its length: what a burning
    // program that follows links puts on the disc.
    QStringList Reachable(const QString& folder) const {
        QStringList files;
        // The Files filter without System passes over broken links, so a farm link that points
        // nowhere shows up as a missing entry in the comparison.
        QDirIterator it(Path(folder), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            // The folder itself is cut off but the slash after it stays: photos/trip/c.jpg below
            // photos gives "/trip/c.jpg 400000". Two trees with different roots can so be compared
            // directly. The size of a link is that of the file it points to.
            files << path.mid(Path(folder).size()) +
                         QStringLiteral(" %1").arg(QFileInfo(path).size());
        }
        // The iterator promises no order, so both sides of a comparison are sorted.
        files.sort();
        return files;
    }
};

// The tree that a list from find builds is that of a scan: the report is the same byte for byte,
// read from a file, from standard input, or NUL-separated.
TEST_F(BatchTreeInput, AListOfFilesGivesTheRunOfAScan) {
    const QStringList run = {"--container", "A=1M", "--container", "B=1M", "--container", "C=500k"};
    const ProgramOutcome scanned = Run(QStringList{"--scan", "photos"} + run);
    ASSERT_EQ(scanned.exitCode, 0) << scanned.err.toStdString();
    // Each entry is the length in bytes, a tab and the path, starting with the scanned folder, as
    // in "600000", tab, "photos/a.jpg". With -type f an empty folder would not appear in the list;
    // the tree of this fixture has none.
    Write("files.txt", Shell("find photos -type f -printf '%s\\t%p\\n'"));
    Write("files.nul", Shell("find photos -type f -printf '%s\\t%p\\0'"));
    const ProgramOutcome fromFile = Run(QStringList{"--from-list", "files.txt"} + run);
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    EXPECT_EQ(fromFile.out, scanned.out);
    EXPECT_EQ(Run(QStringList{"--from-list", "files.nul", "--null"} + run).out, scanned.out);
    // The arguments are joined with plain spaces and not quoted, which works as long as none of
    // them holds a space or a character special to the shell. The pipeline's output is that of its
    // last command, the batch program.
    EXPECT_EQ(
        Shell("find photos -type f -printf '%s\\t%p\\n' | \"$B\" --from-list - " + run.join(' ')),
        scanned.out);
}

// An excluded folder is not entered: what lies in it is neither left out nor counted, and the run
// ends as one that left nothing out. The folder that holds an excluded entry is listed by what
// was counted, so that a copy does not take it along.
TEST_F(BatchTreeInput, ExcludedEntriesAreLeftAwayNotLeftOut) {
    MakeFile("photos/trip/c.tmp", 100);
    MakeFifo("photos/trip/pipe");
    MakeDir("photos/build/.git");
    MakeFifo("photos/build/pipe");
    MakeFile("photos/build/x.o", 10);
    // Both runs write to the same lists folder, so the files read at the end are those of the
    // second run, which has to replace the left-out list of the first.
    const QStringList run = {"--scan",   "photos", "--container", "A=3M",
                             "--format", "json",   "--lists",     "lists"};
    // Without the patterns the two pipes are met and cannot be stored, hence status 3. This shows
    // that the 0 of the second run comes from the exclusions.
    const ProgramOutcome plain = Run(run);
    EXPECT_EQ(plain.exitCode, 3);
    const ProgramOutcome o =
        Run(run + QStringList{"--exclude", "*.tmp", "--exclude", "pipe", "--exclude", "build/"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.isEmpty());
    const QJsonObject doc = QJsonDocument::fromJson(o.out).object();
    // The three are c.tmp, trip/pipe and the folder build. The pipe in build would match a pattern
    // too, but is not counted because the folder is never entered.
    EXPECT_EQ(doc["excluded"].toInt(), 3);
    EXPECT_TRUE(doc["leftOut"].toArray().isEmpty());
    EXPECT_TRUE(Read("lists/left-out.txt").isEmpty());
    // All five files fit into 3 MB. Trip/ and trip/day 2/ lost nothing and are named as whole
    // folders, while photos/ and trip/ each hold an excluded entry and are broken up into their
    // contents.
    EXPECT_EQ(Read("lists/01-A.txt"),
              "photos/a.jpg\nphotos/b.jpg\nphotos/Trip/\nphotos/trip/c.jpg\nphotos/trip/day 2/\n");
    EXPECT_FALSE(QJsonDocument::fromJson(plain.out).object().contains("excluded"));
}

// Graft points put the scanned folder's contents at the image's root, each next to the path that
// the plain list of the same run names; "=" in a name is escaped.
TEST_F(BatchTreeInput, GraftListsNameThePathInTheImageAndOnDisk) {
    const QStringList run = {"--scan", "photos", "--container", "A=1M", "--container", "B=1M"};
    ASSERT_EQ(Run(run + QStringList{"--lists", "plain"}).exitCode, 0);
    ASSERT_EQ(Run(run + QStringList{"--lists", "graft", "--lists-format", "graft"}).exitCode, 0);
    for (const char* list : {"01-A.txt", "02-B.txt", "unsorted.txt"}) {
        SCOPED_TRACE(list);
        QByteArray expected;
        // A list ends in a newline, so the split yields an empty last piece, which is skipped; an
        // empty list gives an empty expectation.
        for (const QByteArray& line : Read(QStringLiteral("plain/") + list).split('\n')) {
            if (!line.isEmpty()) {
                QByteArray escaped = line;
                escaped.replace("=", "\\=");
                // The 7 is the length of "photos/", which holds no "=" and so keeps its length
                // when escaped. The line photos/Trip/e=f.jpg becomes
                // /Trip/e\=f.jpg=photos/Trip/e\=f.jpg: both sides are escaped, and the one bare
                // "=" separates them.
                expected += "/" + escaped.mid(7) + "=" + escaped + "\n";
            }
        }
        EXPECT_EQ(Read(QStringLiteral("graft/") + list), expected);
    }
    MakeFile("eq/x=y.jpg", 100);
    MakeFile("eq/z.jpg", 200);
    // The two files need 100 + 200 = 300 bytes and the container holds 250, so the larger one is
    // placed and the other goes to the unsorted list. Leaving a file unsorted still ends with
    // status 0.
    ASSERT_EQ(
        Run({"--scan", "eq", "--container", "A=250", "--lists", "lists", "--lists-format", "graft"})
            .exitCode,
        0);
    EXPECT_EQ(Read("lists/01-A.txt"), "/z.jpg=eq/z.jpg\n");
    EXPECT_EQ(Read("lists/unsorted.txt"), "/x\\=y.jpg=eq/x\\=y.jpg\n");
    // With 1000 bytes the whole folder fits and is one line: its contents go to the root of the
    // image, so the path there is just "/".
    ASSERT_EQ(
        Run({"--scan", "eq", "--container", "A=1k", "--lists", "lists", "--lists-format", "graft"})
            .exitCode,
        0);
    EXPECT_EQ(Read("lists/01-A.txt"), "/=eq/\n");
}

// A link farm holds per container what its list names, reachable as a burning program that
// follows links sees it; with hard links every file is the file itself. A later run replaces the
// folders and removes those it does not make.
TEST_F(BatchTreeInput, ALinkFarmMirrorsWhatEachContainerReceived) {
    const QStringList run = {"--scan",      "photos", "--container", "A=1M",
                             "--container", "B=1M",   "--container", "C=500k",
                             "--link-farm", "farm",   "--lists",     "lists"};
    ASSERT_EQ(Run(run).exitCode, 0);
    for (const char* container : {"01-A", "02-B", "03-C"}) {
        SCOPED_TRACE(container);
        QStringList expected;
        // The expectation is built from the list of the same run, so the test holds however the
        // files were shared out, as long as list and farm agree.
        for (const QByteArray& line :
             Read(QStringLiteral("lists/%1.txt").arg(container)).split('\n')) {
            if (line.isEmpty()) {
                continue;
            }
            // A line for a folder stands for everything below it. It is expanded from the source
            // tree into the form that Reachable gives for the farm: photos/trip/ loses its last
            // slash, then the 6 characters of "photos", and "/trip" is put before "/c.jpg 400000".
            if (line.endsWith('/')) {
                const QString dir = QString::fromUtf8(line.chopped(1));
                for (const QString& f : Reachable(dir)) {
                    expected << dir.mid(6) + f;
                }
            } else {
                // Cutting 6 characters instead of 7 keeps the slash: photos/a.jpg becomes "/a.jpg
                // 600000".
                expected << QString::fromUtf8(line.mid(6)) +
                                QStringLiteral(" %1").arg(QFileInfo(Path(line)).size());
            }
        }
        expected.sort();
        EXPECT_EQ(Reachable(QStringLiteral("farm/%1").arg(container)), expected);
    }
    // isDir follows links and would be true for a link to a folder as well, so the second check is
    // needed to show that the container's folder is a real one.
    EXPECT_TRUE(QFileInfo(Path("farm/01-A")).isDir());
    EXPECT_FALSE(QFileInfo(Path("farm/01-A")).isSymLink());

    // Uses the same farm folder with one container instead of three, so 02-B from the run before
    // has to go.
    ASSERT_EQ(
        Run({"--scan", "photos", "--container", "All=5M", "--link-farm", "farm", "--hard-links"})
            .exitCode,
        0);
    EXPECT_FALSE(QFileInfo::exists(Path("farm/02-B")));
    // The order is that of the sorted character codes, in which the capital of Trip comes before
    // all lower-case letters.
    EXPECT_EQ(Reachable("farm/01-All"),
              QStringList({"/Trip/e=f.jpg 350000", "/a.jpg 600000", "/b.jpg 300000",
                           "/trip/c.jpg 400000", "/trip/day 2/d.jpg 250000"}));
    struct stat farm {
    }, source{};
    // lstat does not follow links, so a symbolic link would report its own inode and the
    // comparison would fail. A copy would fail too, though its name and length are the same. Both
    // paths lie in the test's directory, where equal inodes mean one file.
    ASSERT_EQ(lstat(QFile::encodeName(Path("farm/01-All/trip/day 2/d.jpg")).constData(), &farm), 0);
    ASSERT_EQ(lstat(QFile::encodeName(Path("photos/trip/day 2/d.jpg")).constData(), &source), 0);
    EXPECT_EQ(farm.st_ino, source.st_ino);
}

// All or nothing: a list that cannot be put in place leaves the farm of the run before.
TEST_F(BatchTreeInput, ALinkFarmIsMadeWithTheOtherOutputsOrNotAtAll) {
    ASSERT_EQ(Run({"--scan", "photos", "--container", "A=5M", "--link-farm", "farm"}).exitCode, 0);
    // A folder stands where the list 01-A.txt has to go, which makes that output fail. The listing
    // is taken after this, so it covers both the obstacle and the farm of the first run.
    MakeDir("lists/01-A.txt");
    MarkLists("lists", {"01-A.txt"});
    const QStringList before = Listing();
    const ProgramOutcome o = Run({"--scan", "photos", "--container", "A=5M", "--container", "B=1M",
                                  "--link-farm", "farm", "--lists", "lists"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(Staging().isEmpty());
}

// --output - is standard output; --quiet keeps the warnings back, never the status; -V is the
// version.
TEST_F(BatchTreeInput, TheCommandLineConventionsHold) {
    // The skipped hidden folder is what gives status 3 and the warning. The files that do not fit
    // into 1 MB would not change the status by themselves.
    MakeDir("photos/.cache");
    const ProgramOutcome plain = Run({"--scan", "photos", "--container", "A=1M", "--skip-hidden"});
    EXPECT_EQ(plain.exitCode, 3);
    EXPECT_FALSE(plain.err.isEmpty());
    const ProgramOutcome quiet =
        Run({"--scan", "photos", "--container", "A=1M", "-q", "--output", "-", "--skip-hidden"});
    EXPECT_EQ(quiet.exitCode, 3);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
    EXPECT_EQ(quiet.out, plain.out);
    // A "-" taken as a file name would have left a file of that name in the test's directory.
    EXPECT_FALSE(QFileInfo::exists(Path("-")));
    // An error is still printed under --quiet; only warnings are held back.
    const ProgramOutcome failing = Run({"--scan", "nothere", "--container", "A=1M", "--quiet"});
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_FALSE(failing.err.isEmpty());
    EXPECT_EQ(Run({"-V"}).out, Run({"--version"}).out);
    EXPECT_TRUE(Run({"-V"}).out.startsWith("tarvex-batch "));
}

// Every bad input of these options is one message, with the line of a bad list, and nothing is
// written.
TEST_F(BatchTreeInput, BadInputGetsOneMessageAndWritesNothing) {
    // A foreign file makes farm a folder that the program must not replace.
    Write("farm/mine.txt", "not a link farm");
    Write("bad/tab.txt", "5\tphotos/a\n6 photos/b\n");
    Write("bad/size.txt", "5\tphotos/a\n-6\tphotos/b\n");
    Write("bad/empty.txt", "5\tphotos/a\n\n");
    Write("bad/path.txt", "5\tphotos/a\n6\t\n");
    Write("bad/dots.txt", "5\tphotos/a\n6\tphotos/../b\n");
    Write("bad/twice.txt", "5\tphotos/a\n6\tphotos/b\n7\tphotos/a\n");
    Write("bad/below.txt", "5\tphotos/a\n6\tphotos/a/b\n");
    Write("bad/outside.txt", "5\tphotos/a\n6\tother/b\n");
    Write("bad/nofolder.txt", "5\ta\n");
    // The byte 0xff occurs in no valid UTF-8 text.
    Write("bad/utf8.txt", "5\tphotos/a\xff\n");
    const QString list = Path("bad/");
    // The messages also pin the units, which are decimal: 2M is 2000000 and 1k is 1000. In the
    // second case the reserve of 2000 fits container A but not B, and B is the one named.
    const struct {
        const char* what;
        QStringList arguments;
        int status;
        QString message;
    } cases[] = {
        {"a reserve larger than the medium",
         {"--media", "CD=1M", "--reserve", "2M"},
         2,
         "The reserve 2000000 is larger than the capacity 1000000 of the container \"CD\"."},
        {"a reserve larger than a container",
         {"--container", "A=5M", "--container", "B=1k", "--reserve", "2k"},
         2,
         "The reserve 2000 is larger than the capacity 1000 of the container \"B\"."},
        {"a block of no bytes",
         {"--container", "A=1M", "--block-size", "0"},
         2,
         "The option --block-size needs a whole number of bytes of at least 1, not 0."},
        {"a link farm into a folder of its own",
         {"--container", "A=1M", "--link-farm", "farm"},
         2,
         "The directory " + Path("farm") +
             " holds entries that no earlier link farm made; give an empty or a new directory "
             "for the link farm."},
        {"no tab",
         {"--from-list", "bad/tab.txt"},
         1,
         "The list " + list + "tab.txt, line 2: there is no tab between the size and the path."},
        {"a size that is no whole number",
         {"--from-list", "bad/size.txt"},
         1,
         "The list " + list + "size.txt, line 2: the size -6 is not a whole number of bytes."},
        {"an empty line",
         {"--from-list", "bad/empty.txt"},
         1,
         "The list " + list + "empty.txt, line 2: there is no tab between the size and the path."},
        {"an empty path",
         {"--from-list", "bad/path.txt"},
         1,
         "The list " + list + "path.txt, line 2: the path is empty."},
        {"a path with ..",
         {"--from-list", "bad/dots.txt"},
         1,
         "The list " + list +
             "dots.txt, line 2: the path photos/../b holds an empty, \".\" or "
             "\"..\" part."},
        {"a path twice",
         {"--from-list", "bad/twice.txt"},
         1,
         "The list " + list + "twice.txt, line 3: the path photos/a was given before, on line 1."},
        {"a path below a file",
         {"--from-list", "bad/below.txt"},
         1,
         "The list " + list +
             "below.txt, line 2: the path photos/a/b lies below photos/a, which "
             "line 1 gives as a file."},
        {"a path outside the folder",
         {"--from-list", "bad/outside.txt"},
         1,
         "The list " + list +
             "outside.txt, line 2: the path other/b does not lie in the folder "
             "photos/ that the first line starts with; a list describes one "
             "folder, as a scan does."},
        {"a path in no folder",
         {"--from-list", "bad/nofolder.txt"},
         1,
         "The list " + list +
             "nofolder.txt, line 1: the path a lies in no folder; the paths of a "
             "list start with the folder they describe, as find DIR prints them."},
        {"a path that is no UTF-8",
         {"--from-list", "bad/utf8.txt"},
         1,
         "The list " + list + "utf8.txt, line 1: the path is not valid UTF-8."},
        {"a missing list",
         {"--from-list", "bad/nothere.txt"},
         1,
         "The list " + list + "nothere.txt cannot be read: No such file or directory."},
    };
    // Taken once, after the bad lists are written. Each case must leave the directory as it was,
    // so a file left by one case makes the later ones fail as well.
    const QStringList before = Listing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList arguments = c.arguments;
        // Fills in what the case does not give itself, a source or a container, so that its one
        // mistake is all that is wrong with the command line.
        if (!arguments.contains("--from-list")) {
            arguments = QStringList{"--scan", "photos"} + arguments;
        } else {
            arguments << "--container"
                      << "A=1M";
        }
        // Lists and a report file are asked for in each case, so that a run which went on despite
        // the mistake would leave something to find.
        const ProgramOutcome o =
            Run(arguments + QStringList{"--lists", "lists", "--output", "r.txt"});
        EXPECT_EQ(o.exitCode, c.status);
        // The newline at the end makes this the whole first line of the output, not just the
        // beginning of a longer message.
        EXPECT_TRUE(o.err.startsWith("tarvex-batch: " + c.message.toUtf8() + "\n"))
            << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_EQ(Listing(), before);
    }
}

}  // namespace
}  // namespace tarvex::test
