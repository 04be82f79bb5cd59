/*
 * Runs tarvex-batch with the method fewest and checks that its results agree with each other: the
 * JSON, text and HTML reports, the list files and the link farm. SetUp lays out the same music
 * tree before each test; runs on it either extend base_ or bring their own arguments, while the
 * triplets and the record file are inputs that their tests write themselves. Whether the lower
 * bound is reached is left to the run, so the tests compare the disc count with the reported bound
 * and do not fix a count for the music tree.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "BatchDirectoryFixture.h"
#include "support/TreeBuilder.h"

namespace tarvex::test {
namespace {

// Albums of tracks in artist folders, sizes from a fixed sequence, and one file that no disc
// holds.
class BatchFewest : public BatchDirectoryFixture {
protected:
    void SetUp() override {
        // The base class checks the temporary directory, so it has to come before the first file
        // is made.
        BatchDirectoryFixture::SetUp();
        quint32 seed = 2112;
        for (int i = 0; i < 48; ++i) {
            // Unsigned arithmetic wraps at 2^32, so every run gets the same sizes. The shift below
            // drops the low bits, which repeat quickly in such a generator; the sizes lie between
            // 30000 and 199999 bytes.
            seed = seed * 1103515245u + 12345u;
            // The remainders by 4 and by 3 repeat together after 12 files, so the 48 tracks make
            // 12 albums of 4 tracks each.
            MakeFile(
                QStringLiteral("music/artist%1/album%2/track%3.flac").arg(i % 4).arg(i % 3).arg(i),
                30000 + (seed >> 8) % 170000);
        }
        // At 3000000 bytes it is larger than the 990000 a disc offers, so it ends among the
        // unsorted unless it is excluded.
        MakeFile("music/video.mkv", 3000000);
    }

    // Report lines end in CR LF, so the split leaves an empty piece behind the last one; empty
    // pieces at the end are dropped first. An empty report gives an empty string.
    static QString LastLine(const QByteArray& report) {
        QStringList lines = QString::fromUtf8(report).split(QStringLiteral("\r\n"));
        while (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines.isEmpty() ? QString() : lines.last();
    }

    // The method and its value must stay the last two entries, as a test below removes them to get
    // the default method. A disc offers 1000000 bytes less the reserve of 10000, which makes
    // 990000.
    const QStringList base_{"--scan",       "music", "--media",          "Disc=1M",
                            "--block-size", "2048",  "--entry-overhead", "200",
                            "--reserve",    "10k",   "--method",         "fewest"};
};

// The whole command: the JSON, the lists and the report of the same run agree, the sizes are
// those on the medium, and the report's last line tells the proof.
TEST_F(BatchFewest, TheCommandWritesTheListsAndEndsTheReportWithTheProof) {
    const ProgramOutcome json = Run(base_ + QStringList{"--format", "json", "--lists", "lists"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
    const QJsonArray containers = doc["containers"].toArray();
    ASSERT_GE(containers.size(), 3);
    ASSERT_TRUE(doc.contains("lowerBound"));
    // A true lower bound cannot exceed a count that was reached, and the count is proven the
    // fewest exactly when the two are equal.
    EXPECT_LE(doc["lowerBound"].toDouble(), containers.size());
    EXPECT_EQ(doc["proven"].toBool(), doc["lowerBound"].toDouble() == containers.size());
    EXPECT_TRUE(doc["openedFolders"].toArray().contains(QJsonValue("music/")));
    // Starts above any capacity here, so the first disc passes; after that no disc may be fuller
    // than the one before it.
    double previous = 1e18;
    for (const QJsonValue& c : containers) {
        EXPECT_EQ(c["capacity"].toDouble(), 990000.0);
        EXPECT_LE(c["used"].toDouble(), previous);
        previous = c["used"].toDouble();
        for (const QJsonValue& e : c["entities"].toArray()) {
            if (e["kind"] == "element") {
                // A file takes whole blocks plus its entry overhead: 30000 bytes need 15 blocks,
                // 15 * 2048 + 200 = 30920, and without the 200 a multiple of 2048 is left.
                EXPECT_EQ((static_cast<qint64>(e["size"].toDouble()) - 200) % 2048, 0);
            }
        }
    }
    const QJsonArray unsorted = doc["unsorted"].toArray();
    ASSERT_EQ(unsorted.size(), 1);
    EXPECT_EQ(unsorted[0]["name"], "music/video.mkv");

    QStringList expectedLists;
    // A list is named by its two-digit position and its disc, with an underscore for the space:
    // Disc 1 gives 01-Disc_1.txt. Digits sort before letters, so the three fixed names come after
    // these.
    for (int i = 1; i <= containers.size(); ++i) {
        expectedLists << QStringLiteral("%1-Disc_%2.txt").arg(i, 2, 10, QChar(u'0')).arg(i);
    }
    expectedLists << "empty.txt"
                  << "left-out.txt"
                  << "unsorted.txt";
    EXPECT_EQ(QDir(Path("lists")).entryList(QDir::Files, QDir::Name), expectedLists);
    EXPECT_EQ(Read("lists/unsorted.txt"), "music/video.mkv\n");

    const ProgramOutcome text = Run(base_);
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QString opened = QString::number(doc["openedFolders"].toArray().size());
    const QString count = QString::number(containers.size());
    const QString last = LastLine(text.out);
    // Either outcome is accepted; the JSON of the earlier run decides which sentence the text
    // report must end with.
    if (doc["proven"].toBool()) {
        EXPECT_EQ(last, QStringLiteral("Discs of Disc: %1, the fewest possible, as the lower bound "
                                       "%1 proves; folders opened: %2.")
                            .arg(count, opened));
    } else {
        EXPECT_TRUE(last.contains("more than the fewest")) << last.toStdString();
    }
    const ProgramOutcome html = Run(base_ + QStringList{"--format", "html"});
    ASSERT_EQ(html.exitCode, 0);
    // The sentence comes from the text report, so this also holds the two formats to the same
    // wording.
    EXPECT_TRUE(html.out.contains((last + "<BR>\r\n    </B></FONT>").toUtf8()));

    // The first method needs at least as many discs, and its report has no such line.
    QStringList first = base_;
    // Takes off the value fewest and then the option --method itself.
    first.removeLast();
    first.removeLast();
    const ProgramOutcome one = Run(first + QStringList{"--format", "json"});
    ASSERT_EQ(one.exitCode, 0);
    const QJsonObject oneDoc = QJsonDocument::fromJson(one.out).object();
    EXPECT_GE(oneDoc["containers"].toArray().size(), containers.size());
    EXPECT_FALSE(oneDoc.contains("lowerBound"));
    EXPECT_FALSE(LastLine(Run(first).out).startsWith("Discs of"));
}

// A given container is filled first, as the first method fills it, then the discs follow.
TEST_F(BatchFewest, TheGivenContainersComeFirst) {
    const ProgramOutcome o =
        Run(base_ + QStringList{"--container", "Stick=2M", "--format", "json"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QJsonArray containers = QJsonDocument::fromJson(o.out).object()["containers"].toArray();
    ASSERT_GE(containers.size(), 2);
    // Discs are numbered on their own, so the one at index 1, behind the given container, is still
    // Disc 1.
    EXPECT_EQ(containers[0]["name"], "Stick");
    EXPECT_EQ(containers[1]["name"], "Disc 1");
    // That is 95 percent of the 2M, so the stick must be nearly full before a disc is begun.
    EXPECT_GE(containers[0]["used"].toDouble(), 1900000.0);
}

// Falkenauer's triplets, three sizes filling each disc exactly: the quick packings miss the
// bound, the exact stage has work to do, and a run whose time limit ends it at once gives the
// gap instead of the proof. Either way the last line says what the JSON says.
TEST_F(BatchFewest, TheLastLineSaysTheProofOrTheGapAsTheJsonDoes) {
    QByteArray list;
    quint32 seed = 5;
    // Both ends are included: draw(380, 495) picks one of 116 values. The seed is captured by
    // reference, so each call continues the same sequence.
    const auto draw = [&seed](int low, int high) {
        seed = seed * 1103515245u + 12345u;
        return low + static_cast<int>((seed >> 8) % static_cast<quint32>(high - low + 1));
    };
    // Each round cuts 1000 into three sizes, such as 400, 270 and 330. As b is at most half of
    // what a leaves, the third is never below b. Times 1000, the three fill a disc of 1000000
    // exactly.
    for (int disc = 0; disc < 167; ++disc) {
        int a = 0;
        int b = 0;
        do {
            a = draw(380, 495);
            b = draw(250, (1000 - a) / 2);
        } while (1000 - a - b >= 500 || 1000 - a - b < 250);
        for (const int size : {a, b, 1000 - a - b}) {
            // The length of the list so far ends each name. It grows with every line, so names
            // stay distinct even where two sizes of a disc are equal.
            list += QByteArray::number(size * 1000) + "\tt/d" + QByteArray::number(disc) + '-' +
                    QByteArray::number(size) + "-" + QByteArray::number(list.size()) + '\n';
        }
    }
    Write("triplets.txt", list);
    const QStringList arguments{"--from-list", "triplets.txt", "--media",      "D=1000000",
                                "--method",    "fewest",       "--time-limit", "0.001"};
    const ProgramOutcome json = Run(arguments + QStringList{"--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
    const qsizetype count = doc["containers"].toArray().size();
    const auto bound = static_cast<qsizetype>(doc["lowerBound"].toDouble());
    // The sizes add up to 167 full discs, and the triplets show that 167 are enough: no valid
    // bound lies above that number and no packing needs fewer.
    EXPECT_LE(bound, 167);
    EXPECT_GE(count, 167);
    EXPECT_EQ(doc["proven"].toBool(), count == bound);
    const QString last = LastLine(Run(arguments).out);
    const QString opened = QString::number(doc["openedFolders"].toArray().size());
    if (doc["proven"].toBool()) {
        EXPECT_EQ(last, QStringLiteral("Discs of D: %1, the fewest possible, as the lower "
                                       "bound %1 proves; folders opened: %2.")
                            .arg(count)
                            .arg(opened));
    } else {
        // With 170 discs and a bound of 167, for example, the line must say at most 3 more than
        // the fewest.
        EXPECT_EQ(last, QStringLiteral("Discs of D: %1, at most %2 more than the fewest, whose "
                                       "lower bound is %3; folders opened: %4.")
                            .arg(count)
                            .arg(count - bound)
                            .arg(bound)
                            .arg(opened));
    }
}

// Excludes, graft lists and a link farm work as with the other methods: what is excluded goes
// nowhere, every disc has its graft list and its farm folder.
TEST_F(BatchFewest, ExcludesGraftListsAndLinkFarmsTakeTheDiscs) {
    // Excluding the video takes away the one file that is too large, so nothing may stay unsorted.
    const ProgramOutcome o =
        Run(base_ + QStringList{"--exclude", "*.mkv", "--lists", "lists", "--lists-format", "graft",
                                "--link-farm", "farm", "--format", "json"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(o.out).object();
    EXPECT_EQ(doc["excluded"].toInt(), 1);
    EXPECT_TRUE(doc["unsorted"].toArray().isEmpty());
    const QJsonArray containers = doc["containers"].toArray();
    ASSERT_GE(containers.size(), 3);
    QStringList farm;
    for (int i = 1; i <= containers.size(); ++i) {
        const QString name = QStringLiteral("%1-Disc_%2").arg(i, 2, 10, QChar(u'0')).arg(i);
        farm << name;
        const QByteArray graft = Read("lists/" + name + ".txt");
        ASSERT_FALSE(graft.isEmpty()) << name.toStdString();
        // Without trimmed, the newline at the end would give an empty last line, which holds no
        // source path and would fail the check.
        for (const QByteArray& line : graft.trimmed().split('\n')) {
            EXPECT_TRUE(line.contains("=music/")) << line.toStdString();
        }
    }
    // The padded numbers make the order by name the same as the order of the discs.
    EXPECT_EQ(QDir(Path("farm")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), farm);
}

// A record file may hold sizes that are no whole bytes: the fewest discs refuse such a tree by
// name and write nothing, where method 1 takes it.
TEST_F(BatchFewest, ATreeWithSizesThatAreNoWholeBytesIsRefusedByName) {
    // One fractional size among the two is enough for the refusal, and the message has to name
    // that element.
    TreeBuilder()
        .Element("half.bin", 1.5)
        .Element("whole.bin", 2)
        .Build()
        .SaveToFile(Path("e.typ"));
    const QStringList arguments{"--entities", "e.typ", "--media", "D=10", "--lists", "lists"};
    const ProgramOutcome fewest = Run(arguments + QStringList{"--method", "fewest"});
    EXPECT_EQ(fewest.exitCode, 1);
    EXPECT_EQ(fewest.err,
              "tarvex-batch: half.bin: the size 1.5 is not a whole number of bytes "
              "from 0 up, which the fewest discs need; give such sizes, or use "
              "--method 1 or 2.\n");
    EXPECT_TRUE(fewest.out.isEmpty());
    // Checked before the last run, which is given the same --lists option and is expected to
    // succeed.
    EXPECT_FALSE(QDir(Path("lists")).exists());
    EXPECT_EQ(Run(arguments).exitCode, 0);
}

// Wrong usage stops the command with status 2 before anything is scanned or written.
TEST_F(BatchFewest, WrongUsageIsRefusedWithTheUsageStatus) {
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--scan", "music", "--method", "fewest", "--container", "A=1M"},
         "The option --method fewest needs the option --media."},
        {{"--scan", "music", "--media", "D=1M", "--time-limit", "5"},
         "The option --time-limit needs the option --method fewest."},
        {{"--scan", "music", "--media", "D=1M", "--method", "fewest", "--time-limit", "0"},
         "The option --time-limit needs a number of seconds above 0 and at most 86400, not 0."},
        {{"--scan", "music", "--media", "D=1M", "--method", "least"},
         "The option --method does not take the value least; it takes 1|2|fewest."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Every case asks for lists as well, so that the missing directory shows that the command
        // stopped before writing.
        const ProgramOutcome o = Run(c.arguments + QStringList{"--lists", "lists"});
        // Status 2 stands for wrong usage, unlike the 1 for the refused tree in the test above.
        EXPECT_EQ(o.exitCode, 2);
        // Only the start is compared, so more text may follow the message line.
        EXPECT_TRUE(o.err.startsWith(QByteArray("tarvex-batch: ") + c.message + '\n'))
            << o.err.toStdString();
        EXPECT_TRUE(o.out.isEmpty());
        EXPECT_FALSE(QDir(Path("lists")).exists());
    }
}

}  // namespace
}  // namespace tarvex::test
