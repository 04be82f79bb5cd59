#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

#include "BatchDirectoryFixture.h"

namespace tarvex::test {
namespace {

using BatchLists = BatchDirectoryFixture;

// What a copy of a directory tree takes: the length of every regular file and of every link
// (which rsync -a and tar store as links), and the relative paths of everything in it.
struct Copied {
    qint64 bytes = 0;
    QStringList paths;
};

Copied Measure(const QString& root) {
    Copied copied;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        lstat(QFile::encodeName(path).constData(), &st);
        if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
            copied.bytes += st.st_size;
        }
        copied.paths << path.mid(root.size() + 1) + (S_ISDIR(st.st_mode) ? "/" : "");
    }
    copied.paths.sort();
    return copied;
}

int Shell(const QString& command, const QString& directory) {
    QProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("/bin/sh"), {"-c", command});
    EXPECT_TRUE(process.waitForFinished(120000));
    return process.exitCode();
}

// The example of a backup that went wrong: photos/ holding a.jpg (1 MB), trip.jpg (3 MB),
// Trip/B.jpg (3 MB) and the hidden .thumbs/cache.db (5 MB), planned onto an 8 MB stick. The plan
// counted 7 MB while "photos/" in the list made rsync copy 12 MB. Now every list holds what was
// counted, whichever tool copies it and whether links are followed or not.
TEST_F(BatchLists, RsyncAndTarCopyExactlyWhatThePlanCounted) {
    MakeFile("photos/a.jpg", 1000000);
    MakeFile("photos/trip.jpg", 3000000);
    MakeFile("photos/Trip/B.jpg", 3000000);
    MakeFile("photos/.thumbs/cache.db", 5000000);
    MakeDir("photos/empty");
    MakeFifo("photos/pipe");
    MakeLink("Trip", "photos/album");
    MakeLink("a.jpg", "photos/a-link.jpg");
    const struct {
        const char* what;
        bool followLinks;
        const char* copy;  // %1: the list, %2: the destination
    } cases[] = {
        {"rsync -a", false, "rsync -a -r --files-from=%1 . %2/"},
        {"tar", false, "tar --verbatim-files-from -cf - -T %1 | tar -xf - -C %2"},
        {"rsync -aL", true, "rsync -a -r -L --files-from=%1 . %2/"},
        {"tar -h", true, "tar -h --verbatim-files-from -cf - -T %1 | tar -xf - -C %2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList arguments = {"--scan",   "photos", "--container",  "Stick=8M",
                                 "--lists",  "lists",  "--format",     "json",
                                 "--output", "r.json", "--skip-hidden"};
        if (c.followLinks) {
            arguments << "--follow-links";
        }
        const ProgramOutcome o = Run(arguments);
        ASSERT_EQ(o.exitCode, 3) << o.err.toStdString();
        const QJsonObject doc = ReadJson("r.json");
        const QJsonObject stick = doc["containers"][0].toObject();
        ASSERT_EQ(stick["entities"].toArray().size(), 1);
        EXPECT_EQ(stick["entities"][0]["name"].toString(), "photos/");
        EXPECT_EQ(stick["entities"][0]["listed"].toString(), "contents");

        const QString destination = Path(QStringLiteral("copy-%1").arg(c.followLinks));
        QDir(destination).removeRecursively();
        MakeDir(destination);
        ASSERT_EQ(Shell(QString::fromLatin1(c.copy).arg(Path("lists/01-Stick.txt"), destination),
                        dir_.path()),
                  0);
        const Copied copied = Measure(destination);
        EXPECT_EQ(copied.bytes, static_cast<qint64>(stick["used"].toDouble()));
        EXPECT_FALSE(copied.paths.join(' ').contains(".thumbs"))
            << copied.paths.join(' ').toStdString();
        EXPECT_FALSE(copied.paths.contains("photos/pipe"));
        EXPECT_TRUE(copied.paths.contains("photos/empty/"));
    }
    // Links as links: the link to Trip is an entry of 4 bytes, and the hidden folder and the FIFO
    // are what is left out.
    const ProgramOutcome o =
        Run({"--scan", "photos", "--container", "Stick=8M", "--lists", "lists", "--skip-hidden"});
    EXPECT_EQ(Read("lists/01-Stick.txt"),
              "photos/a-link.jpg\nphotos/a.jpg\nphotos/album\nphotos/trip.jpg\nphotos/Trip/\n"
              "photos/empty/\n");
    EXPECT_EQ(Read("lists/left-out.txt"), "photos/.thumbs/\nphotos/pipe\n");
}

// On Linux Index.html and index.html are two files: both are in the plan. Every entry the scan
// leaves out is named, on standard error and in the lists, not only the first five, and the
// status says that something was left out.
TEST_F(BatchLists, EveryEntryLeftOutIsNamedAndNamesDifferingInCaseAreBothKept) {
    MakeFile("docs/Index.html", 10);
    MakeFile("docs/index.html", 20);
    for (const char* hidden : {".a", ".b", ".c", ".d", ".e", ".f"}) {
        MakeFile(QStringLiteral("docs/%1/x").arg(hidden), 1);
    }
    MakeFifo("docs/fifo");
    const ProgramOutcome o = Run({"--scan", "docs", "--container", "C=1k", "--lists", "lists",
                                  "--format", "json", "--output", "r.json", "--skip-hidden"});
    EXPECT_EQ(o.exitCode, 3);
    QByteArray expectedErr =
        "tarvex-batch: Entries on disk left out of the tree, so that no list and no total holds "
        "them: 7.\n";
    QByteArray expectedList;
    QJsonArray expectedJson;
    for (const char* hidden : {".a", ".b", ".c", ".d", ".e", ".f"}) {
        const QByteArray name = QByteArray("docs/") + hidden + "/";
        expectedErr += "tarvex-batch: " + name + ": a hidden directory, not scanned\n";
        expectedList += name + "\n";
        expectedJson.append(
            QJsonObject{{"name", QString::fromLatin1(name)}, {"reason", "hidden-directory"}});
    }
    expectedErr += "tarvex-batch: docs/fifo: a device, FIFO or socket\n";
    expectedList += "docs/fifo\n";
    expectedJson.append(QJsonObject{{"name", "docs/fifo"}, {"reason", "special-file"}});
    EXPECT_EQ(o.err, expectedErr);
    EXPECT_EQ(Read("lists/left-out.txt"), expectedList);
    const QJsonObject doc = ReadJson("r.json");
    EXPECT_EQ(doc["leftOut"].toArray(), expectedJson);
    EXPECT_EQ(Read("lists/01-C.txt"), "docs/Index.html\ndocs/index.html\n");
    EXPECT_EQ(doc["containers"][0]["used"].toDouble(), 30);
}

// A link is stored by copying tools as a link: three links to a file of 500 MB take a few bytes,
// not 1.5 GB; --follow-links counts them by their targets, for copies that follow them, and names
// the one whose target lies outside the scanned directory.
TEST_F(BatchLists, LinksAreSizedAsTheCopyStoresThem) {
    MakeFile("lib/big.so.1.0", 500000000);
    MakeFile("elsewhere/far.bin", 1000);
    for (const char* link : {"big.so", "big.so.1", "big-compat.so"}) {
        MakeLink("big.so.1.0", QStringLiteral("lib/%1").arg(link));
    }
    MakeLink(Path("elsewhere/far.bin"), "lib/far");
    const QStringList arguments = {"--scan", "lib",      "--container", "A=600M",   "--container",
                                   "B=600M", "--format", "json",        "--output", "r.json"};
    {
        SCOPED_TRACE("links as links");
        const ProgramOutcome o = Run(arguments);
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
        const QJsonObject doc = ReadJson("r.json");
        const double links = 3 * QByteArray("big.so.1.0").size() + Path("elsewhere/far.bin").size();
        EXPECT_EQ(doc["containers"][0]["used"].toDouble(), 500000000 + links);
        EXPECT_EQ(doc["unsorted"].toArray().size(), 0);
    }
    {
        SCOPED_TRACE("links followed");
        const ProgramOutcome o = Run(arguments + QStringList{"--follow-links"});
        EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
        EXPECT_EQ(o.err,
                  "tarvex-batch: Links whose targets lie outside lib, each sized by its "
                  "target: 1.\ntarvex-batch: lib/far -> " +
                      QFileInfo(Path("elsewhere/far.bin")).canonicalFilePath().toUtf8() + "\n");
        const QJsonObject doc = ReadJson("r.json");
        // Four times 500 MB: two fit, with the file outside, and two are left over.
        EXPECT_EQ(doc["containers"][0]["used"].toDouble() + doc["containers"][1]["used"].toDouble(),
                  1000001000);
        double unsorted = 0;
        for (const QJsonValue& v : doc["unsorted"].toArray()) {
            unsorted += v["kind"] == "element" ? v["size"].toDouble() : 0;
        }
        EXPECT_EQ(unsorted, 1000000000);
    }
}

// An empty folder fits anywhere but improves no container: it is no leftover that did not fit.
TEST_F(BatchLists, EmptyFoldersGoToEmptyTxtAndAreMarkedInTheJson) {
    MakeFile("stuff/a", 1000);
    MakeFile("stuff/b", 2000);
    MakeDir("stuff/e1");
    MakeDir("stuff/e2/e3");
    const ProgramOutcome o = Run({"--scan", "stuff", "--container", "C=1000", "--lists", "lists",
                                  "--format", "json", "--output", "r.json"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_EQ(Read("lists/01-C.txt"), "stuff/a\n");
    EXPECT_EQ(Read("lists/unsorted.txt"), "stuff/b\n");
    EXPECT_EQ(Read("lists/empty.txt"), "stuff/e1/\nstuff/e2/\n");
    QStringList unsorted;
    for (const QJsonValue& v : ReadJson("r.json")["unsorted"].toArray()) {
        unsorted << v["name"].toString() + u'|' + v["listed"].toString() + u'|' +
                        (v["empty"].toBool() ? "empty" : "-");
    }
    EXPECT_EQ(unsorted, QStringList({"stuff/b|whole|-", "stuff/e1/|whole|empty",
                                     "stuff/e2/|whole|empty", "stuff/e2/e3/|inside|empty"}));
}

}  // namespace
}  // namespace tarvex::test
