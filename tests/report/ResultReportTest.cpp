/*
 * Pins down the bytes ResultReport builds as text and as HTML, and how it writes them to a file.
 * The results are put together by hand, many of them through ReportExample, which copies entities
 * of a shared example tree into container rows and the unsorted list. The building tests compare a
 * whole report or look for a run of lines in it, and cover language strings, number formats,
 * escaping, UTF-8 and long lists. The file tests demand that a failed write throws a TarvexError
 * with the path and a reason and leaves the directory as it was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "model/clsContainers.h"
#include "report/ResultReport.h"
#include "support/FileSizeCap.h"
#include "support/ReportExamples.h"

namespace tarvex {
namespace {

// Several lines given in one call become one byte string, so a contains check on it demands that
// they follow each other directly and in this order.
QByteArray Lines(std::initializer_list<const char*> lines) {
    return test::ReportExamples::Lines(lines);
}

// Results of the example built by hand, as the two sort methods leave them.
class ReportExample {
public:
    ReportExample()
        : tree_(test::ReportExamples::Tree()), containers_(test::ReportExamples::Containers()) {
        // Item counts positions from 1. The pointers are taken in the body, when the containers
        // are already in place.
        boxA_ = containers_.Item(1);
        boxB_ = containers_.Item(2);
    }

    // Copies the named entities into a new row and derives the sizes from them: b.txt and c.txt in
    // Box A give 40 + 60 = 100 used and 0 free. The names must exist in the tree, as the found
    // entity is dereferenced at once.
    CntnrResult Placed(const ContainerPtr& container, const QStringList& names) const {
        CntnrResult r;
        r.Cntnr = container;
        for (const QString& name : names) {
            r.CntnrEnts.AddEnt(*tree_.Item(name));
        }
        r.UsedSize = r.CntnrEnts.TotalSize();
        r.FreeSize = container->ContainerCapacity() - r.UsedSize;
        return r;
    }

    // Appends in the order of the names, which sets the numbers in the report: Docs, a.txt and
    // b.txt become positions 1, 2 and 3.
    void Leave(DistributionResult& result, const QStringList& names) const {
        for (const QString& name : names) {
            result.Unsorted.AddEnt(*tree_.Item(name));
        }
    }

    // b.txt (40) and c.txt (60) fill Box A's 100 exactly, a.txt goes to Box B, and d.txt with its
    // 200 is too large for Box A.
    DistributionResult FirstMethod() const {
        DistributionResult result;
        result.ResultTable.push_back(Placed(boxA_, {"b.txt", "c.txt"}));
        result.ResultTable.push_back(Placed(boxB_, {"a.txt"}));
        Leave(result, {"d.txt"});
        return result;
    }

    DistributionResult SecondMethod() const {
        DistributionResult result;
        result.ResultTable.push_back(Placed(boxA_, {"Docs"}));
        // An empty container keeps its row, so the report has to show it too.
        result.ResultTable.push_back(Placed(boxB_, {}));
        Leave(result, {"c.txt", "d.txt"});
        return result;
    }

    const clsEntities& Tree() const { return tree_; }
    const ContainerPtr& BoxA() const { return boxA_; }

private:
    clsEntities tree_;
    clsContainers containers_;
    ContainerPtr boxA_;
    ContainerPtr boxB_;
};

// A fixed locale keeps the expected numbers independent of the settings of the machine that runs
// the tests.
const QLocale kC(QLocale::C);

TEST(ResultReport, TextOfTheFirstSortMethodExample) {
    const ReportExample example;
    EXPECT_EQ(
        ResultReport::Build(example.FirstMethod(), ReportFormat::Text, InterfaceStrings(), kC),
        test::ReportExamples::FirstMethodText());
}

TEST(ResultReport, HtmlOfTheSecondSortMethodExample) {
    const ReportExample example;
    EXPECT_EQ(
        ResultReport::Build(example.SecondMethod(), ReportFormat::Html, InterfaceStrings(), kC),
        test::ReportExamples::SecondMethodHtml());
}

// A language file in its own temporary directory.
class LanguageFile {
public:
    // path_ is built from dir_, so dir_ has to be declared first. An empty argument leaves just
    // the section header, and the cases that pass one expect the standard English wording.
    explicit LanguageFile(const QByteArray& strings) : path_(dir_.filePath("lang.lng")) {
        QFile file(path_);
        // ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT. The file is closed when the constructor ends, so the text is written out before
        // Strings reads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Strings]\r\n" + strings);
    }
    InterfaceStrings Strings() const { return InterfaceStrings(path_); }

private:
    // Removes the directory with the language file when this object goes, so the object must live
    // until the strings are loaded.
    QTemporaryDir dir_;
    QString path_;
};

// Each case builds a small result and names the lines that must appear in the text report.
TEST(ResultReport, EdgeCasesOfTheLines) {
    const ReportExample example;
    struct Case {
        const char* what;
        // The results are built only when their case runs. Lambdas have types of their own, so
        // std::function is what lets them share one array.
        std::function<DistributionResult()> result;
        QByteArray language;
        QLocale locale;
        QByteArray expectedPart;
    };
    const Case cases[] = {
        {"empty container: no size lines",
         [&] {
             // The expected part runs from the heading through "Empty." to the separator, so a
             // size line slipping in between would break the match.
             DistributionResult r;
             r.ResultTable.push_back(example.Placed(example.BoxA(), {}));
             return r;
         },
         {},
         kC,
         Lines({R"r(Container "Box A (100)":)r", "Empty.", "", "*** *** ***", ""})},
        {"nothing left over",
         [&] { return DistributionResult(); },
         {},
         kC,
         Lines({"Not sorted elements:", "Empty.", "", "*** *** ***", ""})},
        {"only groups left over",
         [&] {
             // Docs is a group, and the total of the unsorted list counts elements only: it reads
             // 0 whatever size the group has.
             DistributionResult r;
             example.Leave(r, {"Docs"});
             return r;
         },
         {},
         kC,
         Lines({"Not sorted elements:", "Total size: 0.", ""})},
        {"a group before two elements",
         [&] {
             // The group takes position 1, so the elements start at 2. The total is 30 + 40 = 70;
             // adding the group that holds them would count them twice.
             DistributionResult r;
             example.Leave(r, {"Docs", "a.txt", "b.txt"});
             return r;
         },
         {},
         kC,
         Lines({"Not sorted elements:", R"r(2. Element "a.txt (30)".)r",
                R"r(3. Element "b.txt (40)".)r", "Total size: 70."})},
        {"container label without placeholder",
         [&] {
             // Without a placeholder the whole label is kept and the quoted name follows directly,
             // with no blank put in between.
             DistributionResult r;
             r.ResultTable.push_back(example.Placed(example.BoxA(), {}));
             return r;
         },
         "S37=Box\r\n", kC, Lines({R"r(Box"Box A (100)":)r"})},
        {"element label cut at an upper-case placeholder",
         [&] {
             // The placeholder is found in upper case as well, and the label ends where it stands:
             // "Item " stays with its blank, " of" is dropped.
             DistributionResult r;
             example.Leave(r, {"d.txt"});
             return r;
         },
         "S39=Item %S of\r\n", kC, Lines({R"r(1. Item "d.txt (200)".)r"})},
        {"decimal comma",
         [&] {
             // The locale must reach both the entity's own line and the total, so both show 12,5.
             DistributionResult r;
             r.Unsorted.Add(kElementType, false, nullptr, "x", 12.5, "x");
             return r;
         },
         {},
         QLocale(QLocale::German, QLocale::Germany),
         Lines({R"r(1. Element "x (12,5)".)r", "Total size: 12,5."})},
        {"decimal point",
         [&] {
             DistributionResult r;
             r.Unsorted.Add(kElementType, false, nullptr, "x", 12.5, "x");
             return r;
         },
         {},
         QLocale(QLocale::English, QLocale::UnitedStates),
         Lines({"Total size: 12.5."})},
        {"other types get no line but use up a position",
         [&] {
             DistributionResult r;
             CntnrResult placed = example.Placed(example.BoxA(), {});
             // These two types are neither element nor group. They get no line, but c.txt behind
             // them is still number 3, and its line must follow the heading directly.
             placed.CntnrEnts.Add(kRootType, false, nullptr, "r", 5, "r");
             placed.CntnrEnts.Add(7, false, nullptr, "seven", 5, "seven");
             placed.CntnrEnts.AddEnt(*example.Tree().Item("c.txt"));
             // Placed worked out the sizes while the row was empty, so they are set again here: 5
             // + 5 + 60 = 70 used and 100 - 70 = 30 free.
             placed.UsedSize = 70;
             placed.FreeSize = 30;
             r.ResultTable.push_back(std::move(placed));
             return r;
         },
         {},
         kC,
         Lines({R"r(Container "Box A (100)":)r", R"r(3. Element "c.txt (60)".)r", "Total size: 70.",
                "Free size: 30."})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to stay alive through Build, as its directory is removed with it.
        const LanguageFile language(c.language);
        const QByteArray report =
            ResultReport::Build(c.result(), ReportFormat::Text, language.Strings(), c.locale);
        EXPECT_TRUE(report.contains(c.expectedPart)) << report.toStdString();
    }
}

TEST(ResultReport, LargeAndFractionalNumbersFollowTheNumberRule) {
    DistributionResult r;
    r.Unsorted.Add(kElementType, false, nullptr, "big", 1e20, "big");
    // At 1e20 neighbouring doubles lie 16384 apart, so adding -0.25 changes nothing and the total
    // is written as 1E+20 again. The small number keeps its leading zero.
    r.Unsorted.Add(kElementType, false, nullptr, "neg", -0.25, "neg");
    const QByteArray report = ResultReport::Build(r, ReportFormat::Text, InterfaceStrings(), kC);
    EXPECT_TRUE(report.contains(Lines({R"r(1. Element "big (1E+20)".)r",
                                       R"r(2. Element "neg (-0.25)".)r", "Total size: 1E+20."})))
        << report.toStdString();
}

TEST(ResultReport, HtmlEscapesNamesAndTextKeepsThemVerbatim) {
    clsContainers containers;
    CntnrResult placed;
    placed.Cntnr = containers.Add(R"r(<b>"A&B"</b>)r", 10);
    placed.CntnrEnts.Add(kElementType, false, nullptr, "<script>x</script>", 1, "s");
    placed.CntnrEnts.Add(kGroupType, false, nullptr, R"r(Tom & "Jerry")r", 2, "t");
    DistributionResult r;
    r.ResultTable.push_back(std::move(placed));
    r.Unsorted.Add(kElementType, false, nullptr, "a<b>c", 3, "a");

    const QByteArray html = ResultReport::Build(r, ReportFormat::Html, InterfaceStrings(), kC);
    // Only the names are escaped. The quotes the report itself puts around a name and its size
    // stay as they are, and so do its <BR> tags.
    EXPECT_TRUE(
        html.contains(Lines({R"r(Container "&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt; (10)":<BR>)r",
                             R"r(1. Element "&lt;script&gt;x&lt;/script&gt; (1)".<BR>)r",
                             R"r(2. Group "Tom &amp; &quot;Jerry&quot; (2)".<BR>)r"})))
        << html.toStdString();
    // Needs a check of its own, as the unsorted list starts counting at 1 again.
    EXPECT_TRUE(html.contains(Lines({R"r(1. Element "a&lt;b&gt;c (3)".<BR>)r"})));
    EXPECT_FALSE(html.contains("<script>"));

    const QByteArray text = ResultReport::Build(r, ReportFormat::Text, InterfaceStrings(), kC);
    EXPECT_TRUE(text.contains(
        Lines({R"r(Container "<b>"A&B"</b> (10)":)r", R"r(1. Element "<script>x</script> (1)".)r",
               R"r(2. Group "Tom & "Jerry" (2)".)r"})))
        << text.toStdString();
}

// A report of several megabytes, made into one reservation from a bound on its size, has every
// line once and in order, in both forms, with names of the characters that grow most in UTF-8
// and in HTML, and its closing line after them.
TEST(ResultReport, LongReportsKeepEveryLineInOrder) {
    // The single entity tries the size bound where the fixed parts of the report outweigh the
    // list; the large counts try it where the list does.
    for (const int count : {1, 60000, 140000}) {
        for (const ReportFormat format : {ReportFormat::Text, ReportFormat::Html}) {
            SCOPED_TRACE(testing::Message()
                         << count << " entities, html " << (format == ReportFormat::Html));
            DistributionResult r;
            for (int i = 1; i <= count; ++i) {
                r.Unsorted.AppendShared(std::make_shared<clsEntity>());
                // Item counts from 1, so position i is the entity just appended.
                clsEntity& e = *r.Unsorted.Item(i);
                e.SetEntityType(kElementType);
                // The euro sign takes three bytes in UTF-8, and in HTML the characters &, " and <
                // become five, six and four.
                e.SetEntityName(
                    QStringLiteral("/a/long/folder/of/the/tree/\u20ac&\"<%1.dat").arg(i));
                e.SetEntitySize(i);
            }
            const QByteArray report =
                ResultReport::Build(r, format, InterfaceStrings(), kC, QStringLiteral("end"));
            const QList<QByteArray> lines = report.split('\n');
            // The HTML page has six lines before the first heading, the text form none. Splitting
            // at the line feed leaves the carriage return at the end of a line, so br includes it.
            const qsizetype head = format == ReportFormat::Html ? 6 : 0;
            const QByteArray br = format == ReportFormat::Html ? "<BR>\r" : "\r";
            // The highest index read below is head + count + 1, the line with the total, so the
            // list must be longer than that.
            ASSERT_GT(lines.size(), head + count + 1);
            EXPECT_EQ(lines[head], "Not sorted elements:" + br);
            for (int i = 1; i <= count; ++i) {
                QString name = QStringLiteral("/a/long/folder/of/the/tree/\u20ac&\"<%1.dat").arg(i);
                if (format == ReportFormat::Html) {
                    name = name.toHtmlEscaped();
                }
                // The first arg call fills both places of %1, because the entity's size equals its
                // position. The name goes in last.
                const QString expected =
                    QStringLiteral("%1. Element \"%2 (%1)\".").arg(i).arg(name);
                // Stops at the first wrong line; going on could print a failure for up to 140000
                // lines.
                ASSERT_EQ(lines[head + i], expected.toUtf8() + br) << i;
            }
            EXPECT_TRUE(lines[head + count + 1].startsWith("Total size: "));
            // The closing line passed to Build comes after the total, and in HTML still inside the
            // body, before the tags that end the page.
            EXPECT_TRUE(report.endsWith(
                format == ReportFormat::Html
                    ? QByteArray("end<BR>\r\n    </B></FONT>\r\n  </BODY>\r\n</HTML>\r\n")
                    : QByteArray("end\r\n")));
        }
    }
}

TEST(ResultReport, NamesAreWrittenAsUtf8) {
    DistributionResult r;
    r.Unsorted.Add(kElementType, false, nullptr, QStringLiteral("Größe €"), 1, "g");
    const QByteArray report = ResultReport::Build(r, ReportFormat::Text, InterfaceStrings(), kC);
    // The literal is split before the e because a hex escape takes in as many hex digits as
    // follow, and "\x9fe" would be read as one character.
    EXPECT_TRUE(
        report.contains("1. Element \"Gr\xc3\xb6\xc3\x9f"
                        "e \xe2\x82\xac (1)\"."));
}

TEST(ResultReport, WriteToFileReplacesAnExistingFile) {
    const ReportExample example;
    const QTemporaryDir dir;
    const QString path = dir.filePath("result.htm");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than the new report, so any old bytes left behind it would show in the
        // comparison.
        old.write(QByteArray(100000, 'x'));
    }
    ResultReport::WriteToFile(path, example.SecondMethod(), ReportFormat::Html, InterfaceStrings(),
                              kC);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), ResultReport::Build(example.SecondMethod(), ReportFormat::Html,
                                                     InterfaceStrings(), kC));
}

TEST(ResultReport, WriteToFileThrowsWhenThePathCannotBeWritten) {
    const ReportExample example;
    const QTemporaryDir dir;
    // Two ways to fail: a folder that does not exist, and a path that is itself a directory.
    const QString paths[] = {dir.filePath("missing/result.txt"), dir.path()};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        try {
            ResultReport::WriteToFile(path, example.FirstMethod(), ReportFormat::Text,
                                      InterfaceStrings(), kC);
            ADD_FAILURE() << "no error";
        } catch (const TarvexError& e) {
            EXPECT_EQ(e.StringNumber(), str::ReportWriteFailed);
            ASSERT_EQ(e.Args().size(), 2);
            EXPECT_EQ(e.Args().at(0), path);
            // The reason comes with the failure and may differ between systems, so it only has to
            // be there.
            EXPECT_FALSE(e.Args().at(1).isEmpty());
        }
    }
    // Neither the missing folder nor a partly written file may be left in the directory.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ResultReport, WriteToFileOnAFullDiskThrowsAndKeepsTheOldReport) {
    const ReportExample example;
    const QTemporaryDir dir;
    const QString path = dir.filePath("result.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the last report");
    }
    std::optional<TarvexError> error;
    try {
        // The cap holds only inside the try block, so the checks below run without it. The report
        // has to be longer than 100 bytes for the write to fail.
        const test::FileSizeCap cap(100);
        ResultReport::WriteToFile(path, example.FirstMethod(), ReportFormat::Text,
                                  InterfaceStrings(), kC);
    } catch (const TarvexError& e) {
        error = e;
    }
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(error->StringNumber(), str::ReportWriteFailed);
    ASSERT_EQ(error->Args().size(), 2);
    EXPECT_EQ(error->Args().at(0), path);
    EXPECT_FALSE(error->Args().at(1).isEmpty());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // A writer that emptied the old file before writing would have lost this text by the time the
    // error came.
    EXPECT_EQ(kept.readAll(), "the last report");
    // The directory lists the old report alone, so a partly written file beside it would fail
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"result.txt"});
}

}  // namespace
}  // namespace tarvex
