#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include "BatchDirectoryFixture.h"

namespace tarvex::test {
namespace {

// A tree of 60 files in nested folders, with sizes from a fixed sequence, so that a run needs
// several containers of each kind below.
class BatchMedia : public BatchDirectoryFixture {
protected:
    void SetUp() override {
        BatchDirectoryFixture::SetUp();
        quint32 seed = 12345;
        for (int i = 0; i < 60; ++i) {
            seed = seed * 1103515245u + 12345u;
            const qint64 size = 20000 + (seed >> 8) % 480000;
            MakeFile(QStringLiteral("photos/f%1/g%2/file%3.jpg").arg(i % 5).arg(i % 3).arg(i),
                     size);
        }
    }

    static QJsonArray Containers(const QByteArray& json) {
        return QJsonDocument::fromJson(json).object()["containers"].toArray();
    }
};

// The JSON and the report of a run with --media are those of the same run with the containers
// given one by one, before and after the others and between equal ones, for both methods; one
// more would stay empty, or nothing is left.
TEST_F(BatchMedia, AMediumGivesTheRunOfItsContainersGivenOneByOne) {
    const struct {
        const char* what;
        QStringList given;
        QStringList method;
    } cases[] = {
        {"the medium alone", {}, {}},
        {"after a larger container", {"--container", "Big=3M"}, {}},
        {"with an equal and a smaller one",
         {"--container", "Small=300k", "--container", "Same=1M"},
         {}},
        {"sort method 2",
         {"--container", "Same=1M", "--container", "Small=300k"},
         {"--method", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList base = QStringList{"--scan", "photos"} + c.method + c.given;
        const ProgramOutcome json =
            Run(base + QStringList{"--media", "Disc=1M", "--format", "json"});
        ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
        const int k = static_cast<int>(Containers(json.out).size()) - c.given.size() / 2;
        EXPECT_GE(k, 3);
        QStringList oneByOne = base;
        for (int i = 1; i <= k; ++i) {
            oneByOne << "--container" << QStringLiteral("Disc %1=1M").arg(i);
        }
        EXPECT_EQ(Run(oneByOne + QStringList{"--format", "json"}).out, json.out);
        EXPECT_EQ(Run(oneByOne).out, Run(base + QStringList{"--media", "Disc=1M"}).out);
        const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
        if (!doc["unsorted"].toArray().isEmpty()) {
            const ProgramOutcome more =
                Run(oneByOne + QStringList{"--container", QStringLiteral("Disc %1=1M").arg(k + 1),
                                           "--format", "json"});
            for (const QJsonValue& v : Containers(more.out)) {
                if (v["name"] == QStringLiteral("Disc %1").arg(k + 1)) {
                    EXPECT_TRUE(v["entities"].toArray().isEmpty());
                }
            }
        }
    }
}

// Splitting a folder over discs needs no option per disc, and what no disc can hold is all that
// stays unsorted.
TEST_F(BatchMedia, OnlyWhatNoContainerCanTakeStaysUnsorted) {
    MakeFile("photos/huge.tif", 5000000);
    const ProgramOutcome o =
        Run({"--scan", "photos", "--media", "CD=1M", "--reserve", "10k", "--format", "json"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(o.out).object();
    const QJsonArray unsorted = doc["unsorted"].toArray();
    ASSERT_EQ(unsorted.size(), 1);
    EXPECT_EQ(unsorted[0]["name"], "photos/huge.tif");
    for (const QJsonValue& v : doc["containers"].toArray()) {
        EXPECT_EQ(v["capacity"].toDouble(), 990000.0);
        EXPECT_FALSE(v["entities"].toArray().isEmpty());
    }
}

// Many small files: the plan with blocks of 2048 bytes, an overhead per entry and a reserve
// holds on the disc, as genisoimage measures the image of each graft list.
TEST_F(BatchMedia, APlanWithBlocksHoldsOnTheDisc) {
    for (int i = 0; i < 400; ++i) {
        MakeFile(QStringLiteral("small/d%1/n%2.txt").arg(i % 20).arg(i), 1 + (i * 7919) % 3000);
    }
    const double capacity = 800000;
    const ProgramOutcome o = Run({"--scan", "small", "--media", "Disc=800k", "--block-size", "2048",
                                  "--entry-overhead", "512", "--reserve", "400k", "--lists",
                                  "lists", "--lists-format", "graft", "--format", "json"});
    ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
    const QJsonArray containers = Containers(o.out);
    ASSERT_GE(containers.size(), 2);
    // Every size is whole blocks plus the overhead: a file of 1 byte counts 2560.
    for (const QJsonValue& c : containers) {
        for (const QJsonValue& e : c["entities"].toArray()) {
            if (e["kind"] == "element") {
                EXPECT_EQ((static_cast<qint64>(e["size"].toDouble()) - 512) % 2048, 0);
            }
        }
    }
    const QString genisoimage = QStandardPaths::findExecutable("genisoimage");
    if (genisoimage.isEmpty()) {
        GTEST_SKIP() << "genisoimage is not installed; the plan's sizes were checked";
    }
    for (int i = 1; i <= containers.size(); ++i) {
        SCOPED_TRACE(i);
        QProcess image;
        image.setWorkingDirectory(dir_.path());
        image.start(
            genisoimage,
            {"-r", "-J", "-joliet-long", "-graft-points", "-quiet", "-print-size", "-path-list",
             Path(QStringLiteral("lists/%1-Disc_%2.txt").arg(i, 2, 10, QChar('0')).arg(i))});
        ASSERT_TRUE(image.waitForFinished());
        const double blocks = image.readAllStandardOutput().trimmed().toDouble();
        EXPECT_GT(blocks, 0);
        EXPECT_LE(blocks * 2048, capacity);
    }
}

}  // namespace
}  // namespace tarvex::test
