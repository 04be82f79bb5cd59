/*
 * Checks how CINIFile lists section names and the keys, values and pairs of the current section.
 * The tests write a small INI file through the fixture, open an accessor with Ini and compare the
 * returned count and the filled list. A call with nothing to list returns -1, not 0, and empties
 * the list.
 */
#include <gtest/gtest.h>

#include "IniFileFixture.h"

namespace tarvex::test {
namespace {

using CINIFileEnum = IniFileFixture;

// Goes into the output lists beforehand, so that a call that appends, or leaves its argument
// untouched, is caught.
const QStringList kStale = {"stale"};

TEST_F(CINIFileEnum, EnumSectionsGivesEachNameOnceInFileOrder) {
    // "[ a ]" is trimmed and equals "A" without regard to case, so it is not listed again; "[]"
    // counts as a section with an empty name. That leaves 3.
    Write("k=0\n[A]\n[b]\nx=1\n; [c]\n[ a ]\n[]\n");
    QStringList names = kStale;
    EXPECT_EQ(Ini("").enumSections(names), 3);
    EXPECT_EQ(names, QStringList({"A", "b", ""}));
}

TEST_F(CINIFileEnum, EnumSectionsGivesMinusOneAndNoNamesWithoutSections) {
    for (const char* content : {"", "k=1\n; [A]\n", "\n\n"}) {
        SCOPED_TRACE(content);
        Write(content);
        QStringList names = kStale;
        EXPECT_EQ(Ini("").enumSections(names), -1);
        EXPECT_TRUE(names.isEmpty());
    }
    QStringList names = kStale;
    EXPECT_EQ(Ini("", "absent.ini").enumSections(names), -1);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(CINIFileEnum, EnumeratesTheEntriesOfTheCurrentSectionIndexForIndex) {
    const QString longValue(300, u'v');
    // The second header [a] continues section A, so its entries follow those of the first. The
    // line without an equals sign keeps its place with an empty key and value, which keeps both
    // lists aligned.
    Write("[A]\n k = v \nnoequals\n; comment\n\nq=\"x y\"\n[B]\nb=1\n[a]\nk=second\nl=" +
          longValue.toUtf8() + "\n");
    const CINIFile ini = Ini("A");
    const QStringList keys = {"k", "", "q", "k", "l"};
    // Unlike values(), the enumeration keeps the quotes and does not cut the 300 characters.
    const QStringList values = {"v", "", "\"x y\"", "second", longValue};

    QStringList found = kStale;
    EXPECT_EQ(ini.enumSectionKeys(found), 5);
    EXPECT_EQ(found, keys);
    found = kStale;
    EXPECT_EQ(ini.enumSectionValues(found), 5);
    EXPECT_EQ(found, values);
    std::pair<QStringList, QStringList> pairs{kStale, kStale};
    EXPECT_EQ(ini.enumSectionValuePairs(pairs), 5);
    EXPECT_EQ(pairs.first, keys);
    EXPECT_EQ(pairs.second, values);
}

TEST_F(CINIFileEnum, EmptyOrMissingSectionsGiveMinusOneAndNoArrays) {
    Write("[A]\n; only a comment\n\n[B]\nb=1\n");
    for (const char* section : {"A", "Missing"}) {
        SCOPED_TRACE(section);
        const CINIFile ini = Ini(section);
        QStringList keys = kStale;
        QStringList values = kStale;
        std::pair<QStringList, QStringList> pairs{kStale, kStale};
        EXPECT_EQ(ini.enumSectionKeys(keys), -1);
        EXPECT_EQ(ini.enumSectionValues(values), -1);
        EXPECT_EQ(ini.enumSectionValuePairs(pairs), -1);
        EXPECT_TRUE(keys.isEmpty());
        EXPECT_TRUE(values.isEmpty());
        EXPECT_TRUE(pairs.first.isEmpty());
        EXPECT_TRUE(pairs.second.isEmpty());
    }
}

TEST_F(CINIFileEnum, ASectionTooLargeForASixteenBitCountGivesMinusOne) {
    QByteArray content = "[A]\n";
    // Keys k0 to k32767 make 32768 entries, one more than a signed 16-bit count can hold.
    for (int i = 0; i < 32768; ++i) {
        content += "k" + QByteArray::number(i) + "=1\n";
    }
    Write(content);
    QStringList keys = kStale;
    EXPECT_EQ(Ini("A").enumSectionKeys(keys), -1);
    EXPECT_TRUE(keys.isEmpty());
    // Cutting the content before its last entry leaves 32767 entries, the largest count that still
    // succeeds.
    Write(content.left(content.lastIndexOf("k32767")));
    EXPECT_EQ(Ini("A").enumSectionKeys(keys), 32767);
    EXPECT_EQ(keys.size(), 32767);
}

}  // namespace
}  // namespace tarvex::test
