/*
 * Runs the built tarvex-batch on a directory tree of known sizes and checks that what it reports,
 * writes and refuses agrees with the files on disk. A fixture makes the tree afresh for each test
 * in a temporary directory and starts the program there, so relative names in arguments, reports
 * and expectations mean the same files. The results are read back by separate routes: the text
 * report through regular expressions, the JSON report through Qt, the record files through
 * clsContainers and clsEntities. Text and JSON entries are brought to one form, Placed, so that
 * they compare directly. The tables of containers, capacities and file names must change together.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "ProgramRun.h"
#include "batch/ListFiles.h"
#include "engine/CatalogueScanner.h"
#include "engine/ScanTree.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {
namespace {

using Outcome = test::ProgramOutcome;

// Files of the scanned directory, sparse, so that sizes of gigabytes cost no disk space.
const std::pair<const char*, qint64> kFiles[] = {
    {"photos/a.bin", 700000000},     {"photos/b.bin", 4000000000},
    {"photos/big.bin", 9000000000},  {"photos/.hidden", 10},
    {"photos/S/c.bin", 1500000000},  {"photos/S/d.bin", 500000000},
    {"photos/T/e.bin", 3000000000},  {"photos/T/f.txt", 1200},
    {"photos/V/v1.bin", 6000000000}, {"photos/V/v2.bin", 6000000000},
    {"photos/.cache/skipped", 5},
};

// Options and values alternate, so the value of container i, counted from 1, is at index 2 * i -
// 1; the save test relies on this. A name may itself hold "=", and the last one ends it:
// "Disc=B=2Gi" is the name "Disc=B" with 2 * 1024^3 = 2147483648 bytes.
const QStringList kContainers = {"--container", "Disc A=dvd", "--container", "Disc=B=2Gi",
                                 "--container", "C=cd",       "--container", "Stick=1.5G",
                                 "--container", "Tiny=1.5k"};
// Sizes as the files' lengths, with no reserve, although the presets would imply sizes on the disc,
// and hidden folders left out as the window leaves them: these runs compare the plan with the
// files on disk.
const QStringList kAsOnDisk = {"--block-size",    "1", "--entry-overhead",  "0",
                               "--name-overhead", "0", "--folder-overhead", "0",
                               "--reserve",       "0", "--skip-hidden"};
// The capacities those give, and the container names as the list files write them.
const std::vector<double> kCapacities = {4700372992.0, 2147483648.0, 737280000.0, 1.5e9, 1500.0};
// Spaces and "=" become "_" in a list file's name. The list test looks names up with at(), which
// throws for a missing key, so a new container needs an entry here too.
const std::map<QString, QString> kFileNames = {
    {"Disc A", "Disc_A"}, {"Disc=B", "Disc_B"}, {"C", "C"}, {"Stick", "Stick"}, {"Tiny", "Tiny"}};

// What standard error says of the one entry that the scan of photos leaves out.
const QByteArray kCacheLeftOut =
    "tarvex-batch: Entries on disk left out of the tree, so that no list and no total holds "
    "them: 1.\ntarvex-batch: photos/.cache/: a hidden directory, not scanned\n";

// The common form of an entity from either report. Equality compares the sizes as doubles without
// tolerance, which is exact here because they are whole numbers far below 2^53.
struct Placed {
    // "element" or "group" in lower case, as the JSON spells it; the text report's capitals are
    // lowered on reading.
    QString kind;
    QString name;
    double size = 0;
    bool operator==(const Placed&) const = default;
};

struct Box {
    QString name;
    double capacity = 0;
    std::vector<Placed> entities;
    // Left empty when the text has no size line for this container, so that a missing line stays
    // distinct from a printed 0. The comparison with the JSON then assumes 0 used and the whole
    // capacity free.
    std::optional<double> used;
    std::optional<double> free;
};

struct TextReport {
    std::vector<Box> boxes;
    std::vector<Placed> unsorted;
};

// Reads back the plain-text report: container lines, entity lines, size lines.
TextReport ParseText(const QByteArray& text) {
    // The name is matched greedily and the last group admits no parentheses, so only the final
    // "(...)" is taken as the number, even if the name has parentheses of its own. The line
    // Container "Disc A (4700372992)": gives "Disc A" and 4700372992.
    static const QRegularExpression container(R"re(^Container "(.*) \(([^()]*)\)":$)re");
    static const QRegularExpression entity(R"re(^\d+\. (Element|Group) "(.*) \(([^()]*)\)"\.$)re");
    static const QRegularExpression size(R"re(^(Total|Free) size: (.*)\.$)re");
    TextReport report;
    // The list that receives the next entity line. It points into report.boxes, whose elements may
    // move when it grows, so it is set again directly after each push_back. A container line or
    // the heading of the unsorted elements must come before the first entity line.
    std::vector<Placed>* entities = nullptr;
    // The report ends its lines with CR LF. The patterns are anchored at both ends, so a split at
    // "\n" alone would leave a "\r" that keeps them from matching.
    for (const QString& line : QString::fromUtf8(text).split(QStringLiteral("\r\n"))) {
        if (const auto m = container.match(line); m.hasMatch()) {
            report.boxes.push_back({m.captured(1), m.captured(2).toDouble(), {}, {}, {}});
            entities = &report.boxes.back().entities;
        } else if (line == QStringLiteral("Not sorted elements:")) {
            entities = &report.unsorted;
        } else if (const auto e = entity.match(line); e.hasMatch()) {
            // Lowering "Element" and "Group" here is what lets these entries compare equal to
            // those read from the JSON.
            entities->push_back({e.captured(1).toLower(), e.captured(2), e.captured(3).toDouble()});
        } else if (const auto s = size.match(line); s.hasMatch() && entities != &report.unsorted) {
            (s.captured(1) == QStringLiteral("Total") ? report.boxes.back().used
                                                      : report.boxes.back().free) =
                s.captured(2).toDouble();
        }
    }
    return report;
}

// Reads a JSON array into the same form as ParseText, keeping its order. A key that is absent or
// holds no array gives an empty list, not a failure, so callers compare the result with something
// known.
std::vector<Placed> Entities(const QJsonValue& array) {
    std::vector<Placed> entities;
    for (const QJsonValue& v : array.toArray()) {
        const QJsonObject e = v.toObject();
        entities.push_back({e["kind"].toString(), e["name"].toString(), e["size"].toDouble()});
    }
    return entities;
}

// Keeps the order of the entries, so the result can be compared element by element with a list
// from the text report.
std::vector<Placed> Only(const std::vector<Placed>& entities, const QString& kind) {
    std::vector<Placed> kept;
    std::copy_if(entities.begin(), entities.end(), std::back_inserter(kept),
                 [&](const Placed& p) { return p.kind == kind; });
    return kept;
}

// A scanned entity's name is its path; a group's ends in "/" and covers what lies below.
bool Covers(const Placed& p, const QString& file) {
    // The trailing "/" keeps neighbours apart: "photos/S/" covers "photos/S/c.bin" but would not
    // cover "photos/Sx/c.bin". A group also covers its own name, which callers that compare groups
    // with groups must rule out.
    return p.kind == QStringLiteral("group") ? file.startsWith(p.name) : file == p.name;
}

// One entity as "name|type|children|size|parent".
QStringList Describe(const clsEntities& ents) {
    // Rows follow the order of the collection, so two trees are equal only if their entities also
    // come in the same order. An entity without a parent gets "-" in the last field.
    QStringList rows;
    for (const EntityPtr& e : ents) {
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(e->EntityName())
                    .arg(e->EntityType())
                    .arg(e->HasChildren())
                    .arg(e->EntitySize())
                    .arg(e->ParEnt() ? e->ParEnt()->EntityName() : QStringLiteral("-"));
    }
    return rows;
}

// tarvex-batch on a directory tree made in a temporary directory, run from that directory.
class ScanProgram : public ::testing::Test {
protected:
    // A fatal failure inside MakeFile returns only from MakeFile, so the loop goes on, but
    // GoogleTest does not run the test body once SetUp has recorded one.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const auto& [name, size] : kFiles) {
            MakeFile(name, size);
        }
        // A directory without files, size 0, which the list test expects in empty.txt and in none
        // of the other lists.
        ASSERT_TRUE(QDir(dir_.path()).mkpath("photos/U"));
        // Must exist before the program runs, because the list test puts files of its own into it
        // and Write does not create directories.
        ASSERT_TRUE(QDir(dir_.path()).mkpath("lists"));
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Creates the parent directories first, then sets the length with resize, without writing any
    // data. The assertions need a void function, so a caller that depends on the file sees a
    // failure only in the test result.
    void MakeFile(const QString& name, qint64 size) const {
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QFileInfo(Path(name)).path()));
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }

    // Replaces whatever the file held. The directory has to exist already.
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A file that
    // cannot be opened yields empty bytes, but the test has failed by then, so a comparison with
    // an empty list cannot hide a missing file.
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    // Text that does not parse fails the test and gives an empty object, so later lookups yield
    // empty values and do not crash.
    QJsonObject ReadJson(const QString& name) const {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(Read(name), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return doc.object();
    }

    Outcome Run(const QStringList& arguments, const QString& program = TARVEX_BATCH_PATH) const {
        return test::RunProgram(arguments, dir_.path(), program);
    }

    // Gives a test a program whose own folder it controls, since default record files and
    // Tarvex.ini are looked for next to the program. QFile::copy does not overwrite, so a folder
    // can be used only once in a test.
    QString CopyProgram(const QString& folder) const {
        EXPECT_TRUE(QDir(dir_.path()).mkpath(folder));
        const QString copy = Path(folder + "/tarvex-batch");
        EXPECT_TRUE(QFile::copy(TARVEX_BATCH_PATH, copy));
        return copy;
    }

    // Every file and directory below the temporary directory, hidden ones included.
    QStringList Listing() const {
        QStringList all;
        // Hidden entries must be asked for explicitly; without that flag a stray dot file such as
        // .lists.tarvex would go unnoticed.
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            all << it.next();
        }
        // Directory iteration has no fixed order, so sorting is what makes listings from before
        // and after a run comparable.
        all.sort();
        return all;
    }

    QTemporaryDir dir_;
};

TEST_F(ScanProgram, TheJsonHoldsTheResultOfTheTextReport) {
    const QStringList run = QStringList{"--scan", "photos"} + kContainers + kAsOnDisk;
    // The hidden photos/.cache/ is left out, so both runs end with the status of their own.
    const Outcome text = Run(run);
    ASSERT_EQ(text.exitCode, 3) << text.err.toStdString();
    // With --output the report goes to the file, so standard output must stay empty and standard
    // error holds just the note on the skipped directory.
    const Outcome json = Run(run + QStringList{"--format", "json", "--output", "r.json"});
    ASSERT_EQ(json.exitCode, 3) << json.err.toStdString();
    EXPECT_TRUE(json.out.isEmpty());
    EXPECT_EQ(json.err, kCacheLeftOut);

    const TextReport report = ParseText(text.out);
    const QJsonObject doc = ReadJson("r.json");
    const QJsonArray containers = doc["containers"].toArray();
    std::vector<double> largestFirst = kCapacities;
    // Sorting through reverse iterators puts the largest first, the order in which both reports
    // give the containers. It differs from the command line: Stick with 1500000000 bytes comes
    // before C with 737280000, although C was given first.
    std::sort(largestFirst.rbegin(), largestFirst.rend());
    ASSERT_EQ(report.boxes.size(), largestFirst.size());
    ASSERT_EQ(containers.size(), static_cast<qsizetype>(report.boxes.size()));
    for (size_t i = 0; i < report.boxes.size(); ++i) {
        const Box& box = report.boxes[i];
        const QJsonObject c = containers[static_cast<qsizetype>(i)].toObject();
        SCOPED_TRACE(box.name.toStdString());
        EXPECT_EQ(box.capacity, largestFirst[i]);
        EXPECT_EQ(c["name"].toString(), box.name);
        EXPECT_EQ(c["capacity"].toDouble(), box.capacity);
        EXPECT_EQ(Entities(c["entities"]), box.entities);
        double sum = 0;
        for (const Placed& p : box.entities) {
            sum += p.size;
        }
        // A container without size lines in the text must appear in the JSON as 0 used and its
        // full capacity free.
        EXPECT_EQ(c["used"].toDouble(), box.used.value_or(0));
        EXPECT_EQ(c["free"].toDouble(), box.free.value_or(box.capacity));
        EXPECT_EQ(c["used"].toDouble(), sum);
        EXPECT_EQ(c["used"].toDouble() + c["free"].toDouble(), box.capacity);
    }
    const std::vector<Placed> unsorted = Entities(doc["unsorted"]);
    // The JSON also lists groups that found no place, while the text names only elements, so the
    // groups are dropped before comparing.
    EXPECT_EQ(Only(unsorted, "element"), report.unsorted);

    // Every file lands in one container or among the unsorted elements, never in two places.
    for (const auto& [file, size] : kFiles) {
        SCOPED_TRACE(file);
        // Counts the container entries that account for this file, either by its own name or
        // through a group above it. A file placed both alone and inside a group would give 2.
        int places = 0;
        for (const QJsonValue& c : containers) {
            for (const Placed& p : Entities(c.toObject()["entities"])) {
                places += Covers(p, file) ? 1 : 0;
            }
        }
        // Only elements count here. An unsorted group's files are listed as elements as well, so
        // counting the group too would give 2 for a file such as photos/V/v1.bin, whose 6000000000
        // bytes exceed the largest container.
        const bool isUnsorted = std::any_of(unsorted.begin(), unsorted.end(), [&](auto& p) {
            return p.kind == "element" && p.name == file;
        });
        // Only the file in the hidden directory is expected nowhere. photos/.hidden is a hidden
        // file, not a hidden directory, so it must still be placed once.
        const bool scanned = !QString(file).contains("/.cache/");
        EXPECT_EQ(places + (isUnsorted ? 1 : 0), scanned ? 1 : 0);
    }
}

TEST_F(ScanProgram, TheListFilesNameWhatEachContainerReceived) {
    // The order matters: the second pass, with NUL bytes, finds the list files and the marker that
    // the first pass left behind.
    for (const bool null : {false, true}) {
        SCOPED_TRACE(null ? "NUL bytes" : "lines");
        Write("lists/01-Disc_A.txt", "from an earlier run\n");
        // The marker does not name this file, so the program has to leave it alone in both passes,
        // which the end of the loop checks.
        Write("lists/keep.me", "not ours");
        if (!null) {
            // An earlier run wrote the list; the run with lines is then the earlier run.
            Write("lists/.lists.tarvex", ListFiles::MarkerHeading() + "\n01-Disc_A.txt\n");
        }
        QStringList arguments =
            QStringList{"--scan", "photos"} + kContainers + kAsOnDisk +
            QStringList{"--format", "json", "--output", "r.json", "--lists", "lists"};
        if (null) {
            arguments << "--null";
        }
        const Outcome o = Run(arguments);
        ASSERT_EQ(o.exitCode, 3) << o.err.toStdString();
        const char end = null ? '\0' : '\n';
        // Builds the bytes a list file should hold. The separator follows the last name too, and a
        // container that received nothing gives an empty file.
        auto contents = [end](const std::vector<Placed>& entities) {
            QByteArray bytes;
            for (const Placed& p : entities) {
                bytes += p.name.toUtf8() + end;
            }
            return bytes;
        };

        const QJsonObject doc = ReadJson("r.json");
        QStringList expectedFiles = {".lists.tarvex", "empty.txt", "keep.me", "left-out.txt",
                                     "unsorted.txt"};
        // List files are numbered in the order of the report, largest container first, and padded
        // to two digits: Disc A gives 01-Disc_A.txt, while Stick, fourth on the command line,
        // gives 03-Stick.txt.
        int position = 0;
        for (const QJsonValue& v : doc["containers"].toArray()) {
            const QJsonObject c = v.toObject();
            const QString file = QStringLiteral("%1-%2.txt")
                                     .arg(++position, 2, 10, QChar('0'))
                                     .arg(kFileNames.at(c["name"].toString()));
            SCOPED_TRACE(file.toStdString());
            // Only photos/ itself holds what was left out, and it is too large for any of them.
            for (const QJsonValue& e : c["entities"].toArray()) {
                EXPECT_EQ(e["listed"].toString(), "whole") << e["name"].toString().toStdString();
            }
            EXPECT_EQ(Read("lists/" + file), contents(Entities(c["entities"])));
            expectedFiles << file;
        }
        // A group that fitted nowhere stands for its contents, which are unsorted too; the empty
        // photos/U/ only improved no container.
        const std::vector<Placed> unsorted = Entities(doc["unsorted"]);
        std::vector<Placed> outermost;
        std::vector<Placed> empty;
        for (const Placed& p : unsorted) {
            // Keeps an entry only if no other unsorted entry covers it: with photos/V/ and
            // photos/V/v1.bin both unsorted, only photos/V/ remains. The test on the names is
            // needed because a group covers itself and would otherwise be dropped.
            if (std::none_of(unsorted.begin(), unsorted.end(), [&](const Placed& q) {
                    return q.name != p.name && Covers(q, p.name);
                })) {
                (p.size == 0 ? empty : outermost).push_back(p);
            }
        }
        // Makes sure that the filter dropped at least one nested entry; otherwise the check of
        // unsorted.txt would not show that contents are folded into their group.
        EXPECT_LT(outermost.size() + empty.size(), unsorted.size());
        EXPECT_EQ(Read("lists/unsorted.txt"), contents(outermost));
        EXPECT_EQ(Read("lists/empty.txt"), QByteArray("photos/U/") + end);
        EXPECT_EQ(Read("lists/left-out.txt"), QByteArray("photos/.cache/") + end);
        expectedFiles.sort();
        // Compares the whole directory, hidden files included, so a surplus list fails the test
        // just as a missing one does.
        EXPECT_EQ(
            QDir(Path("lists"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            expectedFiles);
        EXPECT_EQ(Read("lists/keep.me"), "not ours");
    }
}

TEST_F(ScanProgram, SaveWritesTheRecordFilesThatTheWindowLoads) {
    const QString programDefault = CopyProgram("bin");
    const QString programWithSettings = CopyProgram("set");
    ASSERT_TRUE(QDir(dir_.path()).mkpath("saved"));
    // %tarvexpath% is replaced by the folder of the program, so for the copy in set/ the first
    // path leads through set/../saved to saved/boxes.typ, as the last case below expects.
    Write("set/Tarvex.ini",
          "[Files]\r\nCntnrsFileName=%tarvexpath%/../saved/boxes.typ\r\n"
          "EntsFileName=%tarvexpath%/../saved/files.typ\r\n");
    const struct {
        const char* what;
        QStringList arguments;
        QString program;
        QString containersFile;
        QString entitiesFile;
    } cases[] = {
        {"the files named",
         {"--containers", "c.typ", "--entities", "e.typ"},
         TARVEX_BATCH_PATH,
         Path("c.typ"),
         Path("e.typ")},
        {"the default files next to the program",
         {},
         programDefault,
         Path("bin/TarvexCntnrs.typ"),
         Path("bin/TarvexEnts.typ")},
        {"the files of the settings",
         {},
         programWithSettings,
         Path("saved/boxes.typ"),
         Path("saved/files.typ")},
    };
    // The expected tree comes from the scanner called directly on the absolute path. The runs
    // below pass the same absolute path to --scan, because entity names contain it and a relative
    // one would give other names.
    const QStringList expectedTree =
        Describe(ScanTree::Build(CatalogueScanner::Scan(Path("photos"), {"Root"}), "Root"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = Run(
            QStringList{"--save", "--scan", Path("photos")} + kContainers + kAsOnDisk + c.arguments,
            c.program);
        ASSERT_EQ(o.exitCode, 3) << o.err.toStdString();
        // Saving does not replace the report, which still goes to standard output and begins with
        // the largest container.
        EXPECT_TRUE(o.out.startsWith("Container \"Disc A (4700372992)\":"));

        clsContainers containers;
        containers.LoadFromFile(c.containersFile);
        ASSERT_EQ(containers.Count(), static_cast<int>(kCapacities.size()));
        // Items are counted from 1. The saved containers keep the order of the command line,
        // unlike the report, so they are compared with kCapacities unsorted.
        for (int i = 1; i <= containers.Count(); ++i) {
            EXPECT_EQ(containers.Item(i)->ContainerName(),
                      kContainers[2 * i - 1].section('=', 0, -2));
            EXPECT_EQ(containers.Item(i)->ContainerCapacity(), kCapacities[i - 1]);
        }
        clsEntities tree;
        // The root name must be the one given to ScanTree::Build above, or the two descriptions
        // could not agree.
        tree.LoadFromFile("Root", c.entitiesFile);
        EXPECT_EQ(Describe(tree), expectedTree);
    }
}

// On Linux they are two files, and a backup needs both; the window's record files, which compare
// names without regard to case, cannot hold them.
TEST_F(ScanProgram, NamesThatDifferOnlyInCaseAreBothKeptButCannotBeSaved) {
    // These two names need a file system that tells upper from lower case; elsewhere the second
    // call would resize the first file and the total would be 4, not 7.
    MakeFile("dup/Same.txt", 3);
    MakeFile("dup/same.txt", 4);
    const Outcome o = Run({"--scan", "dup", "--container", "A=1k", "--lists", "lists"});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("1. Group \"dup/ (7)\"."));
    EXPECT_EQ(Read("lists/01-A.txt"), "dup/\n");

    // Taken after the successful run, whose lists are already there, so that only what the refused
    // run adds or removes can show.
    const QStringList before = Listing();
    const Outcome saved = Run({"--scan", "dup", "--container", "A=1k", "--save", "--containers",
                               "c.typ", "--entities", "e.typ", "--lists", "lists"});
    EXPECT_EQ(saved.exitCode, 1);
    EXPECT_EQ(saved.err,
              "tarvex-batch: The names \"dup/Same.txt\" and \"dup/same.txt\" differ only in letter "
              "case, and the record files tell names apart without regard to case, so --save "
              "cannot store both. Nothing was written.\n");
    EXPECT_TRUE(saved.out.isEmpty());
    EXPECT_EQ(Listing(), before);
}

TEST_F(ScanProgram, BadInputGetsOneMessageAndWritesNothing) {
    // Nothing below photos is left out, so that standard error holds the one message.
    ASSERT_TRUE(QDir(Path("photos/.cache")).removeRecursively());
    // The folder holds 10 + 100 = 110 bytes. In the case with a container of 50 it cannot be
    // placed whole, so this file has to be listed under its own name, and that brings out the line
    // break.
    MakeFile("odd/new\nline.txt", 10);
    MakeFile("odd/other.bin", 100);
    // longParent has 5 + 60 + 1 = 66 characters and longName 66 + 60 + 1 = 127, all ASCII, so the
    // message about the record must give 193 bytes.
    const QString longParent = "deep/" + QString(60, 'd') + "/";
    const QString longName = longParent + QString(60, 'e') + "/";
    MakeFile(longName + "f", 1);
    ASSERT_TRUE(QDir(dir_.path()).mkpath("locked"));
    // Takes away all permissions. This does not stop root, which is why the cases that use the
    // directory carry needsUnprivilegedUser.
    ASSERT_TRUE(QFile::setPermissions(Path("locked"), QFileDevice::Permissions()));
    const QString units = "k, M, G, T, Ki, Mi, Gi, Ti";
    const QString presets = "cd, dvd, dvd-dl, bd, bd-dl";
    struct Case {
        const char* what;
        QStringList arguments;
        int exitCode;
        // The text expected right after "tarvex-batch: ". It is compared as a beginning, so a case
        // may stop before the message ends.
        QString message;
        bool needsUnprivilegedUser = false;
    };
    const Case cases[] = {
        {"unknown unit",
         {"--scan", "photos", "--container", "A=5Q"},
         2,
         "The capacity 5Q has the unknown unit Q; the units are " + units + "."},
        {"unknown preset",
         {"--scan", "photos", "--container", "A=floppy"},
         2,
         "The capacity floppy is neither a number nor a known preset; the presets are " + presets +
             "."},
        {"missing =",
         {"--scan", "photos", "--container", "dvd"},
         2,
         "The option --container takes NAME=CAPACITY, not dvd."},
        {"bad number",
         {"--scan", "photos", "--container", "A=1.2.3k"},
         2,
         "The capacity 1.2.3k is not a number, or too large."},
        {"--null without --lists",
         {"--scan", "photos", "--container", "A=cd", "--null"},
         2,
         "The option --null needs one of the options --lists, --from-list."},
        {"--entities with --scan but no --save",
         {"--scan", "photos", "--container", "A=cd", "--entities", "e.typ"},
         2,
         "With --scan, the option --entities only names the file that --save writes"},
        {"missing directory",
         {"--scan", "missing", "--container", "A=cd"},
         1,
         "The starting catalogue \"missing\" does not exist or is not a directory."},
        {"a file as --scan",
         {"--scan", "photos/a.bin", "--container", "A=cd"},
         1,
         "The starting catalogue \"photos/a.bin\" does not exist or is not a directory."},
        {"unreadable directory",
         {"--scan", "locked", "--container", "A=cd"},
         1,
         "The directory locked cannot be read: Permission denied.",
         true},
        {"--lists directory in a missing directory",
         {"--scan", "photos", "--container", "A=cd", "--lists", "nolists/lists"},
         1,
         "The list files cannot be written to " + Path("nolists/lists") +
             ": No such file or directory."},
        {"a file as --lists",
         {"--scan", "photos", "--container", "A=cd", "--lists", "photos/a.bin"},
         1,
         "The list files cannot be written to " + Path("photos/a.bin") + ": Not a directory."},
        {"unwritable --lists directory",
         {"--scan", "photos", "--container", "A=cd", "--lists", "locked"},
         1,
         "The list files cannot be written to " + Path("locked") + ": Permission denied.",
         true},
        {"json output in a missing directory",
         {"--scan", "photos", "--container", "A=cd", "--format", "json", "--output",
          "missing/r.json"},
         1,
         "The report cannot be written to " + Path("missing/r.json") +
             ": No such file or directory."},
        {"a directory as --output",
         {"--scan", "photos", "--container", "A=cd", "--output", "photos"},
         1,
         "The report cannot be written to " + Path("photos") + ": Is a directory."},
        {"record file in a missing directory",
         {"--scan", "photos", "--container", "A=cd", "--save", "--containers", "missing/c.typ",
          "--entities", "e.typ"},
         1,
         "The file " + Path("missing/c.typ") + " cannot be written: No such file or directory."},
        {"a path too long for a record",
         {"--scan", "deep", "--container", "A=cd", "--save", "--containers", "c.typ", "--entities",
          "e.typ"},
         1,
         "The entry \"" + longName + "\" cannot be saved: its name and its parent's name take " +
             QString::number(longName.size() + longParent.size()) + " bytes together"},
        {"a line break in a listed name",
         {"--scan", "odd", "--container", "A=50", "--lists", "lists"},
         1,
         "The name \"odd/new\\nline.txt\" holds a line break, which a list of one name per line "
         "cannot carry; give --null for lists separated by NUL bytes."},
    };
    const bool privileged = geteuid() == 0;
    for (const Case& k : cases) {
        if (k.needsUnprivilegedUser && privileged) {
            continue;
        }
        SCOPED_TRACE(k.what);
        // Every case asks for a report file, and for list files unless the case is about them,
        // so that the check below sees any output that a failure let through.
        QStringList arguments = k.arguments;
        // The argument is added only where a case does not set its own, since a few cases are
        // about the report file itself.
        if (!arguments.contains("--output")) {
            arguments << "--output"
                      << "r.txt";
        }
        // The case with --null alone must not get --lists, because that would supply the very
        // option whose absence it checks.
        if (!arguments.contains("--lists") && !arguments.contains("--null")) {
            arguments << "--lists"
                      << "lists";
        }
        // Taken anew for each case, so a file left by one case is not blamed on the next.
        const QStringList before = Listing();
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.exitCode, k.exitCode);
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        const QString err = QString::fromUtf8(o.err);
        EXPECT_TRUE(err.startsWith("tarvex-batch: " + k.message)) << err.toStdString();
        // Status 2 stands for wrong usage and brings the usage text along; status 1 stands for a
        // run that failed and must not.
        EXPECT_EQ(err.contains("Usage: tarvex-batch"), k.exitCode == 2);
        if (k.exitCode == 1) {
            EXPECT_EQ(err.count('\n'), 1);
        }
        EXPECT_EQ(Listing(), before);
    }
    // Gives the owner access again, so that the temporary directory can be cleared when dir_ is
    // destroyed.
    QFile::setPermissions(Path("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
}  // namespace tarvex
