/*
 * Checks how a distribution result becomes list files: one numbered file per container, then the
 * unsorted, empty and left-out lists. The ListFilesBuild tests start from one small tree and
 * result, often add names to both, and compare the exact bytes that Build returns. Outputs, which
 * makes the lists one by one, and Check, which looks for refused names beforehand, are measured
 * against Build. The last test covers ListForms alone, which decides whether a group stands in a
 * list as one line or as the entries below it.
 */
#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/ListFiles.h"
#include "engine/TreeOperations.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

TEST(ListFiles, AFileNameIsThePlaceAndTheNameMadeSafe) {
    // Five letters more than the 40 that the file name keeps.
    const QString longName(45, u'n');
    // Each of these letters takes two QChars, so 41 of them are 82 long. The expected left(80) is
    // 40 whole letters: the limit counts letters, not QChars, and never cuts a surrogate pair in
    // half.
    const QString wideLetters = QString::fromUtf8("\xF0\x9D\x94\xB8").repeated(41);  // U+1D538
    // The position is padded to the digits of the count, but to two at least: 1 of 3 gives 01, 7
    // of 100 gives 007. Each replaced character becomes one underscore, while dots, hyphens and
    // letters such as ü stay.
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

// The container at index 1, Empty, is where the tests put names of their own, so that its list
// holds nothing but them.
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
        // The groups above are given no size, so their totals are worked out here, before anything
        // is put into the result.
        CalcTotalSizes(tree_, tree_);
        Place("Box", {"Docs/", QString::fromUtf8("Bücher/ä.txt")});
        Place("Empty", {});
        // The group and its elements are all unsorted entities, so the lists have to leave out
        // Rest/r1 and Rest/r2 themselves, being covered by Rest/.
        for (const char* name : {"Rest/", "Rest/r1", "Rest/r2", "y.txt"}) {
            result_.Unsorted.AddEnt(*tree_.Item(name));
        }
    }

    // The names must be in tree_ already, because what Item returns is dereferenced unchecked. The
    // order of the calls is the order of the containers, and so of the numbers in their file
    // names.
    void Place(const QString& container, const QStringList& names) {
        CntnrResult r;
        r.Cntnr = std::make_shared<clsContainer>();
        r.Cntnr->SetContainerName(container);
        for (const QString& n : names) {
            r.CntnrEnts.AddEnt(*tree_.Item(n));
        }
        result_.ResultTable.push_back(std::move(r));
    }

    // Both groups complete, as a scan that left nothing out below them finds them.
    ListForms Forms() const { return ListForms(tree_, {"Docs/", "Rest/"}); }

    clsEntities tree_;
    DistributionResult result_;
};

TEST_F(ListFilesBuild, ListsThePlacedNamesAndTheOutermostUnsortedOnes) {
    const std::vector<LeftOutEntry> leftOut = {
        {"Docs/.thumbs/", "Docs/.thumbs/", LeftOutReason::HiddenDirectory, {}},
        {QString::fromUtf8("bad\uFFFD"), "bad\xff", LeftOutReason::NameNotUtf8, {}},
    };
    for (const bool null : {false, true}) {
        SCOPED_TRACE(null);
        // A single char and not a string: appending '\0' adds a real NUL byte, where a C string
        // would end before it.
        const char end = null ? '\0' : '\n';
        const std::vector<ListFiles::File> files =
            ListFiles::Build(result_, Forms(), leftOut, null);
        ASSERT_EQ(files.size(), 5u);
        EXPECT_EQ(files[0].name, "01-Box.txt");
        const QByteArray utf8 = QStringLiteral("Bücher/ä.txt").toUtf8();
        // Docs/ is complete and stands for its a.txt, which therefore has no line of its own.
        EXPECT_EQ(files[0].contents, QByteArray("Docs/") + end + utf8 + end);
        EXPECT_EQ(files[1].name, "02-Empty.txt");
        // A container without entities still gets its file, so the numbers keep matching the
        // positions of the containers.
        EXPECT_EQ(files[1].contents, QByteArray());
        EXPECT_EQ(files[2].name, ListFiles::UnsortedFileName());
        EXPECT_EQ(files[2].contents, QByteArray("Rest/") + end + "y.txt" + end);
        EXPECT_EQ(files[3].name, ListFiles::EmptyFileName());
        EXPECT_EQ(files[3].contents, QByteArray());
        // The names as the file system spells them, bytes that are no UTF-8 included.
        EXPECT_EQ(files[4].name, ListFiles::LeftOutFileName());
        // The second name comes from the raw bytes of the entry, not from its display text, in
        // which U+FFFD has taken the place of the byte 0xFF.
        EXPECT_EQ(files[4].contents, QByteArray("Docs/.thumbs/") + end + "bad\xff" + end);
    }
}

// An unsorted entry that holds nothing did fit; it only improved no container.
TEST_F(ListFilesBuild, WhatStaysUnsortedOnlyBecauseItHoldsNothingGoesToEmptyTxt) {
    tree_.Add(kGroupType, false, tree_.Item(1), "Hollow/", 0, "Hollow/");
    tree_.Add(kGroupType, false, tree_.Item("Rest/"), "Rest/none/", 0, "Rest/none/");
    tree_.Add(kElementType, false, tree_.Item(1), "zero.txt", 0, "zero.txt");
    for (const char* name : {"Hollow/", "Rest/none/", "zero.txt"}) {
        result_.Unsorted.AddEnt(*tree_.Item(name));
    }
    // Hollow/ has to be among the complete groups here. A group that is not, and has nothing below
    // it to name, gives no lines at all, as photos/hollow/ shows in the ListForms test, and would
    // be missing from empty.txt.
    const std::vector<ListFiles::File> files = ListFiles::Build(
        result_, ListForms(tree_, {"Docs/", "Rest/", "Hollow/", "Rest/none/"}), {}, false);
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files[2].contents, "Rest/\ny.txt\n");
    // Rest/none/ holds nothing either, but it is in neither list by name: it lies below Rest/,
    // whose line in unsorted.txt covers it.
    EXPECT_EQ(files[3].contents, "Hollow/\nzero.txt\n");
}

// Each list made on its own as it is written holds what Build gives it, in whichever order the
// lists are made: empty.txt before unsorted.txt finds its entities itself.
TEST_F(ListFilesBuild, EachListMadeAsItIsWrittenHoldsWhatBuildGivesIt) {
    tree_.Add(kGroupType, false, tree_.Item(1), "Hollow/", 0, "Hollow/");
    tree_.Add(kElementType, false, tree_.Item(1), "zero.txt", 0, "zero.txt");
    for (const char* name : {"Hollow/", "zero.txt"}) {
        result_.Unsorted.AddEnt(*tree_.Item(name));
    }
    const ListForms forms(tree_, {"Docs/", "Rest/", "Hollow/"});
    const std::vector<LeftOutEntry> leftOut = {{"l", "l", LeftOutReason::SpecialFile, {}}};
    const std::vector<ListFiles::File> built = ListFiles::Build(result_, forms, leftOut, false);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the last list first" : "in order");
        // Made afresh for each order, so that nothing worked out while writing in the first order
        // can help the second.
        std::vector<ListFiles::Output> outputs = ListFiles::Outputs(result_, forms, leftOut, false);
        ASSERT_EQ(outputs.size(), built.size());
        std::vector<QByteArray> made(outputs.size());
        for (size_t k = 0; k < outputs.size(); ++k) {
            // With five lists the reversed order is 4, 3, 2, 1, 0, which writes empty.txt at index
            // 3 before unsorted.txt at index 2.
            const size_t i = reversed ? outputs.size() - 1 - k : k;
            // The bytes are appended because a list may arrive in several pieces; what counts is
            // their sum.
            outputs[i].write([&made, i](QByteArrayView bytes) { made[i] += bytes; });
        }
        for (size_t i = 0; i < outputs.size(); ++i) {
            EXPECT_EQ(outputs[i].name, built[i].name);
            EXPECT_EQ(made[i], built[i].contents) << built[i].name.toStdString();
        }
    }
    // Pins the contents themselves, as the comparison above would also pass if both ways were
    // wrong alike.
    EXPECT_EQ(built[3].contents, "Hollow/\nzero.txt\n");
}

TEST_F(ListFilesBuild, AListFileNameIsOneThatARunWrites) {
    // A numbered name needs two digits or more, a hyphen and a lower-case .txt at the very end.
    // What stands between may be empty, as in 00-.txt; one digit, as in 1-Disc.txt, is too few.
    // The other three names must match exactly, case included.
    const std::pair<const char*, bool> cases[] = {
        {"01-Disc.txt", true},     {"123-x y.txt", true},   {"00-.txt", true},
        {"unsorted.txt", true},    {"empty.txt", true},     {"left-out.txt", true},
        {"1-Disc.txt", false},     {"01-Disc.txt~", false}, {"01-Disc.TXT", false},
        {"Unsorted.txt", false},   {"notes.txt", false},    {"01Disc.txt", false},
        {".tarvex-abc123", false}, {"keep.me", false},
    };
    for (const auto& [name, listed] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ListFiles::IsListFileName(name), listed);
    }
}

TEST_F(ListFilesBuild, RefusesANameThatItsSeparatorWouldSplit) {
    // A line break is refused only where line breaks separate the names, a NUL byte with either
    // separator. The message shows the character escaped, so that it can be read on one line.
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
        // The length is given because the name with the NUL byte would otherwise end after its
        // first letter.
        const QString name = QString::fromLatin1(c.name, 3);
        tree_.Add(kElementType, false, tree_.Item(1), name, 1, name);
        result_.ResultTable[1].CntnrEnts.AddEnt(*tree_.Item(name));
        try {
            ListFiles::Build(result_, Forms(), {}, c.null);
            ADD_FAILURE() << "accepted";
        } catch (const TarvexError& e) {
            EXPECT_EQ(e.StringNumber(), c.number);
            EXPECT_EQ(e.Args(), QStringList{c.shown});
        }
        // The name is taken out of the container and then out of the tree, so the next case meets
        // only its own.
        result_.ResultTable[1].CntnrEnts.Clear();
        tree_.Remove(name);
    }
    const QString withBreak = "a\nb";
    tree_.Add(kElementType, false, tree_.Item(1), withBreak, 1, withBreak);
    result_.ResultTable[1].CntnrEnts.AddEnt(*tree_.Item(withBreak));
    // Four bytes: the three of the name and the literal's own closing NUL, which here is the
    // expected separator.
    EXPECT_EQ(ListFiles::Build(result_, Forms(), {}, true)[1].contents, QByteArray("a\nb", 4));
    const std::vector<LeftOutEntry> brokenLine = {{"a\nb", "a\nb", LeftOutReason::SpecialFile, {}}};
    try {
        ListFiles::Build(result_, Forms(), brokenLine, false);
        ADD_FAILURE() << "a left-out name with a line break accepted";
    } catch (const TarvexError& e) {
        EXPECT_EQ(e.StringNumber(), str::BatchNameHasLineBreak);
    }
}

// The check before anything is written throws what the lists would throw, for the first name
// in the order the lists meet them: the containers' in turn, then the unsorted entities in one
// walk, whether they go to unsorted.txt or to empty.txt, then the left-out entries. A tree whose
// names no list refuses passes.
TEST_F(ListFilesBuild, TheCheckThrowsWhatTheListsWouldThrowForTheFirstNameTheyMeet) {
    const QString empty = QString::fromLatin1("e\nmpty");
    const QString full = QString::fromLatin1("f\rull");
    tree_.Add(kElementType, false, tree_.Item(1), empty, 0, empty);
    tree_.Add(kElementType, false, tree_.Item(1), full, 3, full);
    const std::vector<LeftOutEntry> brokenLine = {{"l\nx", "l\nx", LeftOutReason::SpecialFile, {}}};
    // The empty name has size 0 and belongs in empty.txt, the full one has size 3 and belongs in
    // unsorted.txt. With the empty one first in the walk it is the one refused, although
    // unsorted.txt comes before empty.txt among the files: the order of the walk decides, not that
    // of the files.
    const struct {
        const char* what;
        QStringList unsorted;
        QStringList placed;
        bool leftOut;
        bool null;
        const char* shown;  // the name refused, or none
    } cases[] = {
        {"nothing refused", {}, {}, false, false, nullptr},
        {"a line break with NUL bytes between the names", {empty, full}, {}, false, true, nullptr},
        {"the empty one first in the walk", {empty, full}, {}, true, false, "e\\nmpty"},
        {"the full one first in the walk", {full, empty}, {}, true, false, "f\\rull"},
        {"a container before the unsorted", {empty}, {full}, true, false, "f\\rull"},
        {"only a left-out entry", {}, {}, true, false, "l\\nx"},
    };
    DistributionResult& result = result_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the fixture's unsorted names and those of the case before, so that only the names
        // of this case can be refused.
        result.Unsorted.Clear();
        result.ResultTable[1].CntnrEnts.Clear();
        for (const QString& name : c.unsorted) {
            result.Unsorted.AddEnt(*tree_.Item(name));
        }
        for (const QString& name : c.placed) {
            result.ResultTable[1].CntnrEnts.AddEnt(*tree_.Item(name));
        }
        const std::vector<LeftOutEntry> leftOut =
            c.leftOut ? brokenLine : std::vector<LeftOutEntry>{};
        // Both errors are kept until after the calls, so that a case where only one of the two
        // throws is noticed too.
        std::optional<TarvexError> built;
        try {
            ListFiles::Build(result, Forms(), leftOut, c.null);
        } catch (const TarvexError& e) {
            built = e;
        }
        std::optional<TarvexError> checked;
        try {
            ListFiles::Check(result, Forms(), leftOut, c.null, nullptr, tree_);
        } catch (const TarvexError& e) {
            checked = e;
        }
        // These must stop the test on failure, since the optionals are dereferenced below.
        ASSERT_EQ(built.has_value(), c.shown != nullptr);
        ASSERT_EQ(checked.has_value(), c.shown != nullptr);
        if (c.shown != nullptr) {
            EXPECT_EQ(built->Args(), QStringList{c.shown});
            EXPECT_EQ(checked->StringNumber(), built->StringNumber());
            EXPECT_EQ(checked->Args(), built->Args());
        }
    }
}

// rsync --files-from takes a line that starts with "#" or ";" for a comment, with --from0 too; "./"
// in front names the same path. Other names, and names of deeper entries, are left as they are.
TEST_F(ListFilesBuild, NamesThatRsyncWouldTakeForCommentsStartWithDotSlash) {
    // Only the very first character of a line matters: a#b, dir/#c and /#abs have their sign
    // further in and stay unchanged.
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"#x/", "./#x/"}, {";y", "./;y"}, {"a#b", "a#b"}, {"dir/#c", "dir/#c"}, {"/#abs", "/#abs"},
    };
    for (const bool null : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (null ? " with NUL bytes" : ""));
            const QString name = QString::fromUtf8(c.name);
            tree_.Add(kElementType, false, tree_.Item(1), name, 1, name);
            result_.ResultTable[1].CntnrEnts.AddEnt(*tree_.Item(name));
            // The same name is also a left-out entry, so one case checks both the container's list
            // and left-out.txt.
            const std::vector<LeftOutEntry> leftOut = {
                {name, name.toUtf8(), LeftOutReason::SpecialFile, {}}};
            const std::vector<ListFiles::File> files =
                ListFiles::Build(result_, Forms(), leftOut, null);
            const QByteArray line = QByteArray(c.line) + (null ? '\0' : '\n');
            EXPECT_EQ(files[1].contents, line);
            EXPECT_EQ(files.back().contents, line);
            result_.ResultTable[1].CntnrEnts.Clear();
            tree_.Remove(name);
        }
    }
}

// photos/ holds its counted files, the complete Trip/, an empty folder, a folder whose only
// entry was left out, and deep/ with a left-out entry further down.
TEST(ListForms, AGroupIsListedWholeOnlyWhenEverythingBelowItWasCounted) {
    // KeyRule::Exact lets names that differ only in case, such as sub/y and sub/Y, stand side by
    // side as two entries.
    const clsEntities tree = test::TreeBuilder("Root", KeyRule::Exact)
                                 .Group("photos/")
                                 .Element("photos/a.jpg", 1, "photos/")
                                 .Element("photos/trip.jpg", 3, "photos/")
                                 .Group("photos/Trip/", "photos/")
                                 .Element("photos/Trip/B.jpg", 3, "photos/Trip/")
                                 .Group("photos/empty/", "photos/")
                                 .Group("photos/hollow/", "photos/")
                                 .Group("photos/deep/", "photos/")
                                 .Element("photos/deep/x", 1, "photos/deep/")
                                 .Group("photos/deep/sub/", "photos/deep/")
                                 .Element("photos/deep/sub/y", 1, "photos/deep/sub/")
                                 .Element("photos/deep/sub/Y", 1, "photos/deep/sub/")
                                 .Build();
    // The complete groups are named by hand. photos/hollow/ is not among them because its only
    // entry was left out, nor are photos/ and photos/deep/, which have a left-out entry somewhere
    // below.
    const ListForms scanned(tree, {"photos/Trip/", "photos/empty/"});
    // Without such a list there is only the tree to go by. A group with entries is then opened, so
    // Trip/ becomes Trip/B.jpg, and one with nothing below it is named itself, as no other line
    // could stand for it.
    const ListForms recorded(tree);
    const struct {
        const char* entity;
        ListForms::Form scannedForm;
        // Contents may come to no lines: the scanned photos/hollow/ disappears from its own list
        // and from that of photos/, since naming it whole would take in the entry that was left
        // out.
        QStringList scannedLines;
        ListForms::Form recordedForm;
        QStringList recordedLines;
    } cases[] = {
        {"photos/",
         ListForms::Form::Contents,
         {"photos/a.jpg", "photos/trip.jpg", "photos/Trip/", "photos/empty/", "photos/deep/x",
          "photos/deep/sub/y", "photos/deep/sub/Y"},
         ListForms::Form::Contents,
         {"photos/a.jpg", "photos/trip.jpg", "photos/Trip/B.jpg", "photos/empty/", "photos/hollow/",
          "photos/deep/x", "photos/deep/sub/y", "photos/deep/sub/Y"}},
        {"photos/Trip/",
         ListForms::Form::Whole,
         {"photos/Trip/"},
         ListForms::Form::Contents,
         {"photos/Trip/B.jpg"}},
        {"photos/hollow/",
         ListForms::Form::Contents,
         {},
         ListForms::Form::Whole,
         {"photos/hollow/"}},
        {"photos/a.jpg",
         ListForms::Form::Whole,
         {"photos/a.jpg"},
         ListForms::Form::Whole,
         {"photos/a.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity);
        const clsEntity& e = *tree.Item(c.entity);
        EXPECT_EQ(scanned.FormOf(e), c.scannedForm);
        EXPECT_EQ(scanned.Lines(e), c.scannedLines);
        EXPECT_EQ(recorded.FormOf(e), c.recordedForm);
        EXPECT_EQ(recorded.Lines(e), c.recordedLines);
    }
}

}  // namespace
}  // namespace tarvex
