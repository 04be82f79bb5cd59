/*
 * Checks how ScanTree turns the flat entries of a scan into a tree of entities with a named root,
 * summed folder sizes and links to parents. Entries are either written by hand or scanned from a
 * temporary directory, then built and described as one line of text per entity. The same worked
 * example serves both ways, which ties the scanner's output to what Build expects. Other tests
 * cover the rule for comparing names, a distribution run over the tree, an empty outcome and a
 * missing parent.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/DistributionRun.h"
#include "sources/CatalogueScanner.h"
#include "sources/ScanTree.h"
#include "support/NamesAndErrors.h"

namespace tarvex {
namespace {

using test::ErrorNumber;
using test::Names;

// One entity as "name|type|children|size|parent", "-" for no parent.
QStringList Describe(const clsEntities& ents, const QString& base = {}) {
    // Cuts the temporary directory's path off names and parents alike, so that rows from a real
    // scan can equal the fixed ones.
    auto rel = [&](const QString& s) { return s.startsWith(base) ? s.mid(base.size()) : s; };
    QStringList rows;
    for (const EntityPtr& e : ents) {
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(rel(e->EntityName()))
                    .arg(e->EntityType())
                    .arg(e->HasChildren() ? u"y"_qs : u"n"_qs)
                    .arg(e->EntitySize())
                    .arg(e->ParEnt() ? rel(e->ParEnt()->EntityName()) : u"-"_qs);
    }
    return rows;
}

// D/ holds a.txt of 10 bytes and the sub-directories S (holding b.txt of 5 bytes) and T (empty).
const QStringList kWorkedExample = {
    u"Root|0|y|0|-"_qs,  u"D/|2|y|15|Root"_qs, u"D/a.txt|1|n|10|D/"_qs,
    u"D/S/|2|y|5|D/"_qs, u"D/T/|2|n|0|D/"_qs,  u"D/S/b.txt|1|n|5|D/S/"_qs,
};

TEST(ScanTree, BuildsTheWorkedExampleFromItsEntries) {
    ScanOutcome outcome;
    // Groups arrive with size 0 and Build adds up the files below them: D/S/ gets 5 and D/ gets 10
    // + 5 = 15, while the root stays at 0. Each parent stands before its children.
    outcome.entries = {
        {u"D/"_qs, true, 0, {}},
        {u"D/a.txt"_qs, false, 10, u"D/"_qs},
        {u"D/S/"_qs, true, 0, u"D/"_qs},
        {u"D/T/"_qs, true, 0, u"D/"_qs},
        {u"D/S/b.txt"_qs, false, 5, u"D/S/"_qs},
    };
    const clsEntities tree = ScanTree::Build(outcome, u"Root"_qs);
    EXPECT_EQ(Describe(tree), kWorkedExample);
    // Without a key rule, names are looked up regardless of letter case.
    EXPECT_EQ(tree.Item(u"d/s/B.TXT"_qs)->ParEnt(), tree.Item(u"D/S/"_qs));
}

TEST(ScanTree, BuildsTheWorkedExampleFromADirectory) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir d(tmp.path());
    ASSERT_TRUE(d.mkpath(u"D/S"_qs) && d.mkpath(u"D/T"_qs));
    for (const auto& [name, bytes] : {std::pair{u"D/a.txt"_qs, 10}, {u"D/S/b.txt"_qs, 5}}) {
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    const ScanOutcome outcome = CatalogueScanner::Scan(d.filePath(u"D"_qs), {u"Wurzel"_qs});
    // The replacement works on a copy and reaches both the root's own row and the parent column of
    // D/.
    QStringList expected = kWorkedExample;
    expected.replaceInStrings(u"Root"_qs, u"Wurzel"_qs);
    EXPECT_EQ(Describe(ScanTree::Build(outcome, u"Wurzel"_qs), tmp.path() + u'/'), expected);
}

// Two files whose names differ only in letter case stay two entities of an exact tree, through
// the distribution run too: each container may receive either, or both.
TEST(ScanTree, AnExactTreeKeepsNamesThatDifferOnlyInCaseThroughTheRun) {
    ScanOutcome outcome;
    outcome.entries = {
        {u"D/"_qs, true, 0, {}},
        {u"D/Index.html"_qs, false, 10, u"D/"_qs},
        {u"D/index.html"_qs, false, 20, u"D/"_qs},
        {u"D/big"_qs, false, 1000, u"D/"_qs},
    };
    const clsEntities tree = ScanTree::Build(outcome, u"Root"_qs, KeyRule::Exact);
    EXPECT_EQ(Describe(tree),
              QStringList({u"Root|0|y|0|-"_qs, u"D/|2|y|1030|Root"_qs, u"D/Index.html|1|n|10|D/"_qs,
                           u"D/index.html|1|n|20|D/"_qs, u"D/big|1|n|1000|D/"_qs}));
    // Under the default rule Index.html and index.html are the same key, so the entries that just
    // built an exact tree are refused.
    EXPECT_EQ(ErrorNumber([&] { ScanTree::Build(outcome, u"Root"_qs); }), str::DuplicateKey);
    clsContainers boxes;
    // The two files fill Box exactly, 10 + 20 = 30, which leaves Small empty. The file of 1000
    // fits neither box and ends up unsorted.
    boxes.Add(u"Box"_qs, 30);
    boxes.Add(u"Small"_qs, 15);
    const std::optional<DistributionResult> result =
        DistributionRun::Run(boxes, tree, SortMethod::LeastFree, u"Root"_qs);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(Names(result->ResultTable[0].CntnrEnts),
              QStringList({u"D/Index.html"_qs, u"D/index.html"_qs}));
    EXPECT_TRUE(result->ResultTable[1].CntnrEnts.IsEmpty());
    EXPECT_EQ(Names(result->Unsorted), QStringList({u"D/big"_qs}));
}

TEST(ScanTree, AnEmptyOutcomeGivesTheRootAlone) {
    EXPECT_EQ(Describe(ScanTree::Build(ScanOutcome(), u"Root"_qs)),
              QStringList{u"Root|0|n|0|-"_qs});
}

TEST(ScanTree, AnEntryOutsideTheScannedDirectoriesIsAnError) {
    ScanOutcome outcome;
    // No entry was given for the group E/, and the error names that missing parent rather than the
    // file E/x.
    outcome.entries = {{u"D/"_qs, true, 0, {}}, {u"E/x"_qs, false, 1, u"E/"_qs}};
    try {
        ScanTree::Build(outcome, u"Root"_qs);
        // Reached only when Build does not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const TarvexError& e) {
        EXPECT_EQ(e.StringNumber(), str::MissingKey);
        EXPECT_EQ(e.Args(), QStringList{u"E/"_qs});
    }
}

}  // namespace
}  // namespace tarvex
