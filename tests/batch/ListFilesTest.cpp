#include <gtest/gtest.h>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/ListFiles.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

TEST(ListFiles, AFileNameIsThePlaceAndTheNameMadeSafe) {
    const QString longName(45, u'n');
    const QString wideLetters = QString::fromUtf8("\xF0\x9D\x94\xB8").repeated(41);  // U+1D538
    const struct {
        int position;
        int count;
        QString name;
        QString file;
    } cases[] = {
        {1, 3, "Disc A", "01-Disc_A.txt"},
        {2, 3, "a/b\\c:d*e?f\"g<h>i|j=k", "02-a_b_c_d_e_f_g_h_i_j_k.txt"},
        {3, 5, "tab\there\nnew", "03-tab_here_new.txt"},
        {12, 12, "x.y-z_w", "12-x.y-z_w.txt"},
        {7, 100, QString::fromUtf8("Bücher 2024"), QString::fromUtf8("007-Bücher_2024.txt")},
        {1, 2, "..", "01-...txt"},
        {1, 1, longName, "01-" + longName.left(40) + ".txt"},
        {1, 1, wideLetters, "01-" + wideLetters.left(80) + ".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(ListFiles::FileName(c.position, c.count, c.name), c.file);
    }
}

class ListFilesBuild : public ::testing::Test {
protected:
    // Box holds the group Docs and the element x.txt; Empty holds nothing; the group Rest and
    // both its elements, and y.txt, fitted nowhere.
    void SetUp() override {
        tree_ = test::TreeBuilder()
                    .Group("Docs/")
                    .Element("Docs/a.txt", 1, "Docs/")
                    .Element(QString::fromUtf8("Bücher/ä.txt"), 2)
                    .Group("Rest/")
                    .Element("Rest/r1", 5, "Rest/")
                    .Element("Rest/r2", 5, "Rest/")
                    .Element("y.txt", 9)
                    .Build();
        Place("Box", {"Docs/", QString::fromUtf8("Bücher/ä.txt")});
        Place("Empty", {});
        for (const char* name : {"Rest/", "Rest/r1", "Rest/r2", "y.txt"}) {
            result_.Unsorted.AddEnt(*tree_.Item(name));
        }
    }

    void Place(const QString& container, const QStringList& names) {
        CntnrResult r;
        r.Cntnr = std::make_shared<clsContainer>();
        r.Cntnr->SetContainerName(container);
        for (const QString& n : names) {
            r.CntnrEnts.AddEnt(*tree_.Item(n));
        }
        result_.ResultTable.push_back(std::move(r));
    }

    clsEntities tree_;
    DistributionResult result_;
};

TEST_F(ListFilesBuild, ListsThePlacedNamesAndTheOutermostUnsortedOnes) {
    for (const bool null : {false, true}) {
        SCOPED_TRACE(null);
        const char end = null ? '\0' : '\n';
        const std::vector<FileSetWriter::File> files = ListFiles::Build(result_, null);
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(files[0].name, "01-Box.txt");
        const QByteArray utf8 = QStringLiteral("Bücher/ä.txt").toUtf8();
        EXPECT_EQ(files[0].contents, QByteArray("Docs/") + end + utf8 + end);
        EXPECT_EQ(files[1].name, "02-Empty.txt");
        EXPECT_EQ(files[1].contents, QByteArray());
        EXPECT_EQ(files[2].name, ListFiles::UnsortedFileName());
        EXPECT_EQ(files[2].contents, QByteArray("Rest/") + end + "y.txt" + end);
    }
}

TEST_F(ListFilesBuild, RefusesANameThatItsSeparatorWouldSplit) {
    const struct {
        const char* name;
        bool null;
        int number;
        const char* shown;
    } cases[] = {
        {"a\nb", false, str::BatchNameHasLineBreak, "a\\nb"},
        {"a\rb", false, str::BatchNameHasLineBreak, "a\\rb"},
        {"a\0b", false, str::BatchNameHasNul, "a\\0b"},
        {"a\0b", true, str::BatchNameHasNul, "a\\0b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const QString name = QString::fromLatin1(c.name, 3);
        tree_.Add(kElementType, false, tree_.Item(1), name, 1, name);
        result_.ResultTable[1].CntnrEnts.AddEnt(*tree_.Item(name));
        try {
            ListFiles::Build(result_, c.null);
            ADD_FAILURE() << "accepted";
        } catch (const TarvexError& e) {
            EXPECT_EQ(e.StringNumber(), c.number);
            EXPECT_EQ(e.Args(), QStringList{c.shown});
        }
        result_.ResultTable[1].CntnrEnts.Clear();
        tree_.Remove(name);
    }
    const QString withBreak = "a\nb";
    tree_.Add(kElementType, false, tree_.Item(1), withBreak, 1, withBreak);
    result_.ResultTable[1].CntnrEnts.AddEnt(*tree_.Item(withBreak));
    EXPECT_EQ(ListFiles::Build(result_, true)[1].contents, QByteArray("a\nb", 4));
}

}  // namespace
}  // namespace tarvex
