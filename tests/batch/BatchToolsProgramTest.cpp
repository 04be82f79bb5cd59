#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "BatchDirectoryFixture.h"

namespace tarvex::test {
namespace {

// Runs made to be read by rsync, tar, genisoimage and xorriso, which then really read them.
class BatchTools : public BatchDirectoryFixture {
protected:
    // A shell command in the test's directory; its exit status, with its output in out.
    int Shell(const QString& command, QByteArray* out = nullptr) const {
        QProcess sh;
        sh.setWorkingDirectory(dir_.path());
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.start("/bin/sh", {"-c", command});
        EXPECT_TRUE(sh.waitForFinished(300000));
        const QByteArray output = sh.readAll();
        if (out != nullptr) {
            *out = output;
        }
        EXPECT_EQ(sh.exitCode(), 0) << command.toStdString() << "\n" << output.toStdString();
        return sh.exitCode();
    }

    // Every file (with its length) and folder below a directory, by its path inside it.
    std::set<QString> Tree(const QString& root) const {
        std::set<QString> tree;
        QDirIterator it(Path(root),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info(path);
            tree.insert(
                path.mid(Path(root).size()) +
                (info.isDir() ? QStringLiteral("/") : QStringLiteral(" %1").arg(info.size())));
        }
        return tree;
    }

    // The sectors of the image of a graft list, as genisoimage and as xorriso would make it.
    qint64 GenisoimageSectors(const QString& list) const {
        QByteArray out;
        Shell("genisoimage -r -J -joliet-long -D -graft-points -quiet -print-size -path-list '" +
                  list + "'",
              &out);
        return out.trimmed().split('\n').back().toLongLong();
    }
    qint64 XorrisoSectors(const QString& list) const {
        QByteArray out;
        Shell("xorriso -outdev stdio:/dev/null -joliet on -pathspecs as_mkisofs -path-list '" +
                  list + "' -print_size -rollback_end",
              &out);
        const QRegularExpressionMatch m =
            QRegularExpression("Image size\\s*:\\s*(\\d+)s").match(QString::fromUtf8(out));
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }

    QStringList NumberedLists(const QString& directory) const {
        return QDir(Path(directory)).entryList({"[0-9][0-9]-*.txt"}, QDir::Files, QDir::Name);
    }
};

// A preset sizes the files as a disc image stores them, so that every image of its lists fits the
// disc, made with either tool; a plain number of bytes implies nothing, and the same plan then
// gives an image larger than the disc. The files are sparse: measuring an image reads none. Their
// lengths are whole sectors, so that the plan of bare lengths fills the disc as closely.
TEST_F(BatchTools, ThePresetsFitTheirDiscsAndAPlainNumberImpliesNothing) {
    for (int i = 0; i < 1000; ++i) {
        MakeFile(QStringLiteral("music/album %1/track %2.flac").arg(i / 25).arg(i % 25),
                 2048 * (340 + (i * 7919) % 45));
    }
    const ProgramOutcome preset =
        Run({"--scan", "music", "--media", "CD=cd", "--lists", "cd", "--lists-format", "graft",
             "--format", "json", "--output", "cd.json"});
    ASSERT_EQ(preset.exitCode, 0) << preset.err.toStdString();
    const QJsonObject doc = ReadJson("cd.json");
    const QJsonObject first = doc["containers"][0].toObject();
    EXPECT_EQ(first["capacity"].toDouble(), 737280000.0 - 1048576.0);
    const QStringList lists = NumberedLists("cd");
    ASSERT_GE(lists.size(), 2);
    for (const QString& list : lists) {
        SCOPED_TRACE(list.toStdString());
        EXPECT_LE(GenisoimageSectors(Path("cd/" + list)), 360000);
        EXPECT_LE(XorrisoSectors(Path("cd/" + list)), 360000);
    }
    // A file of the plan counts its sectors, and 200 bytes and 4 per byte of its name in whole
    // steps of 512.
    for (const QJsonValue& e : first["entities"].toArray()) {
        if (e["kind"] == "element") {
            const QString name = e["name"].toString();
            const qint64 length = QFileInfo(Path(name)).size();
            const qint64 name_bytes = name.section('/', -1).toUtf8().size();
            const qint64 records = (200 + 4 * name_bytes + 511) / 512 * 512;
            EXPECT_EQ(e["size"].toDouble(), (length + 2047) / 2048 * 2048 + records);
            break;
        }
    }
    const ProgramOutcome plain =
        Run({"--scan", "music", "--media", "CD=737280000", "--lists", "plain", "--lists-format",
             "graft", "--format", "json", "--output", "plain.json"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(ReadJson("plain.json")["containers"][0]["capacity"].toDouble(), 737280000.0);
    EXPECT_GT(GenisoimageSectors(Path("plain/01-CD_1.txt")), 360000);
}

// rsync reads a line that starts with "#" or ";" as a comment, with --from0 too: such names are
// written as "./#...", which rsync, tar and xorriso read as the same path.
TEST_F(BatchTools, NamesThatStartWithAHashOrASemicolonAreCopiedByRsync) {
    MakeFile("#x/a.txt", 10);
    MakeFile("#x/b.txt", 20);
    MakeFile(";y/c.txt", 30);
    for (const bool null : {false, true}) {
        SCOPED_TRACE(null ? "NUL bytes" : "lines");
        for (const char* top : {"#x", ";y"}) {
            QStringList arguments = {"--scan",  top, "--container",  "All=1M",
                                     "--lists", "L", "--force-lists"};
            if (null) {
                arguments << "--null";
            }
            ASSERT_EQ(Run(arguments).exitCode, 0);
            const char end = null ? '\0' : '\n';
            EXPECT_EQ(Read("L/01-All.txt"), QByteArray("./") + top + "/" + end);
            const QString copy = QStringLiteral("copy-%1").arg(null);
            QDir(Path(copy)).removeRecursively();
            MakeDir(copy);
            Shell(QStringLiteral("rsync -a -r %1 --files-from=L/01-All.txt . %2/")
                      .arg(null ? "--from0" : "", copy));
            EXPECT_EQ(Tree(copy + "/" + top), Tree(top));
        }
    }
}

// Graft lists are read back right by genisoimage and by xorriso -pathspecs as_mkisofs, whatever
// backslashes and equals signs the names hold; a file whose name ends in a backslash, which
// genisoimage cannot read back, is left out and named.
TEST_F(BatchTools, GraftListsWithBackslashesAreReadRightByBothTools) {
    const char* files[] = {"t/a\\b",    "t/\\start", "t/two\\\\x", "t/eq=x",
                           "t/eq\\=y",  "t/b\\=",    "t/d\\x/g",   "t/dir=/h",
                           "t/dir\\/f", "t/#hash",   "t/;semi",    "t/sp ace"};
    for (const char* f : files) {
        MakeFile(QString::fromUtf8(f), 3);
    }
    MakeFile("t/end\\", 3);
    MakeFifo("t/fifo");  // so that t/ is listed by its contents
    const ProgramOutcome o =
        Run({"--scan", "t", "--container", "All=1M", "--lists", "L", "--lists-format", "graft",
             "--format", "json", "--output", "r.json"});
    ASSERT_EQ(o.exitCode, 3) << o.err.toStdString();
    EXPECT_TRUE(
        o.err.contains("tarvex-batch: t/end\\: the name ends in a backslash, which no "
                       "graft list can carry\n"))
        << o.err.toStdString();
    EXPECT_EQ(Read("L/left-out.txt"), "t/fifo\nt/end\\\n");
    std::set<QString> expected;
    for (const char* f : files) {
        expected.insert(QString::fromUtf8(f).mid(1) + " 3");
    }
    for (const char* folder : {"/d\\x/", "/dir=/", "/dir\\/"}) {
        expected.insert(folder);
    }
    const struct {
        const char* tool;
        const char* make;
    } tools[] = {
        {"genisoimage",
         "genisoimage -r -J -joliet-long -D -graft-points -quiet -o %1.iso "
         "-path-list L/01-All.txt"},
        {"xorriso",
         "xorriso -outdev %1.iso -joliet on -pathspecs as_mkisofs -path-list "
         "L/01-All.txt"},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.tool);
        Shell(QString::fromLatin1(t.make).arg(t.tool));
        Shell(QStringLiteral("xorriso -osirrox on -indev %1.iso -extract / out-%1").arg(t.tool));
        EXPECT_EQ(Tree(QStringLiteral("out-%1").arg(t.tool)), expected);
    }
}

// The README's recipes, run as written on a tree with hidden folders, names that start with "#"
// or ";", backslashes and eight levels: every file of the tree comes out of the copies and the
// images of the lists, and nothing else.
TEST_F(BatchTools, TheReadmeRecipesCopyAnAwkwardTreeWhole) {
    const char* files[] = {"home/.config/app/settings.ini",
                           "home/.ssh/id",
                           "home/#notes.txt",
                           "home/;semi.txt",
                           "home/back\\slash.txt",
                           "home/d\\x/f",
                           "home/a/b/c/d/e/f/g/h/deep.txt",
                           "home/a/b/c/d/e/top.txt",
                           "home/.hidden"};
    qint64 size = 1000;
    for (const char* f : files) {
        MakeFile(QString::fromUtf8(f), size);
        size += 1000;
    }
    const std::set<QString> home = Tree("home");
    {
        SCOPED_TRACE("plain lists: rsync and tar");
        ASSERT_EQ(Run({"--scan", "home", "--media", "Stick=40k", "--lists", "lists", "--output",
                       "/dev/null"})
                      .exitCode,
                  0);
        ASSERT_GE(NumberedLists("lists").size(), 2);
        for (const QString& list : NumberedLists("lists")) {
            SCOPED_TRACE(list.toStdString());
            Shell("mkdir -p rsync && rsync -a -r --files-from=lists/" + list + " . rsync/");
            Shell("tar --verbatim-files-from -cf stick.tar -T lists/" + list +
                  " && mkdir -p tar && tar -xf stick.tar -C tar");
        }
        EXPECT_EQ(Tree("rsync/home"), home);
        EXPECT_EQ(Tree("tar/home"), home);
    }
    {
        SCOPED_TRACE("graft lists: genisoimage and xorriso");
        ASSERT_EQ(Run({"--scan", "home", "--media", "Stick=40k", "--lists", "graft",
                       "--lists-format", "graft", "--output", "/dev/null"})
                      .exitCode,
                  0);
        ASSERT_GE(NumberedLists("graft").size(), 2);
        for (const QString& list : NumberedLists("graft")) {
            SCOPED_TRACE(list.toStdString());
            Shell("genisoimage -r -J -joliet-long -D -graft-points -quiet -path-list graft/" +
                  list + " -o g.iso && xorriso -osirrox on -indev g.iso -extract / genisoimage");
            Shell("xorriso -outdev x.iso -joliet on -pathspecs as_mkisofs -path-list graft/" +
                  list + " && xorriso -osirrox on -indev x.iso -extract / xorriso && rm x.iso");
        }
        EXPECT_EQ(Tree("genisoimage"), home);
        EXPECT_EQ(Tree("xorriso"), home);
    }
}

}  // namespace
}  // namespace tarvex::test
