/*
 * Checks what CINIFile gives back for a key: which line of the file is found, how its value is
 * trimmed, unquoted and cut, and what comes back when there is none. The tests write exact bytes
 * through the fixture and read them with values or getValue. Lookups go to the file again, so one
 * accessor sees content written after it was set up.
 */
#include <gtest/gtest.h>

#include "IniFileFixture.h"

namespace tarvex::test {
namespace {

using CINIFileRead = IniFileFixture;

TEST_F(CINIFileRead, FindsValuesByTheRulesOfTheFile) {
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    };
    // An entry before the first header belongs to no section, not even the one with the empty
    // name, which needs a "[]" line. Of several matching entries the first wins, and the search
    // goes on through later headers of the same name. One pair of matching quotes is removed and
    // protects the spaces inside it; "x' has no matching pair and stays as it is.
    const Case cases[] = {
        {"[Main]\nStartDir=/home/u\n", "Main", "StartDir", "/home/u"},
        {"[STRINGS]\ns17=Sichern\n", "Strings", "S17", "Sichern"},
        {"[A]\n  key  =   some value  \t\n", "A", "key", "some value"},
        {"[A]\nk=\"  two  words \"\n", "A", "k", "  two  words "},
        {"[A]\nk=' x '\n", "A", "k", " x "},
        {"[A]\nk=\"x'\n", "A", "k", "\"x'"},
        {"[A]\nk=\"\n", "A", "k", "\""},
        {"[A]\nk=a \"b\" c\n", "A", "k", "a \"b\" c"},
        {"[A]\nk=a=b\n", "A", "k", "a=b"},
        {"[A]\nk=first\nK=second\n", "A", "k", "first"},
        {"[A]\n[B]\nk=1\n", "A", "k", ""},
        {"[A]\nx=1\n[B]\nk=b\n[a]\nk=2\n", "A", "k", "2"},
        {"[A]\n;k=1\n", "A", ";k", ""},
        {"k=1\n[A]\n", "", "k", ""},
        {"[]\nk=1\n", "", "k", "1"},
        {"[A]\r\nk=v\r\n", "A", "k", "v"},
        {"[A]\nk=v", "A", "k", "v"},
        {"[A]\nk=v\r", "A", "k", "v"},
        {"[A]\nk=\n", "A", "k", ""},
        {"[A]\nk=  \t \n", "A", "k", ""},
        {"[A]\nk=\"\"\n", "A", "k", ""},
        {"[A]\nk\n", "A", "k", ""},
        {"[A]\nj=1\n", "A", "k", ""},
        {"[B]\nk=1\n", "A", "k", ""},
        {"[A]\nk=Gr\xC3\xB6\xC3\x9F"
         "e\n",
         "A", "k",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
        {"  [ A ] trailing\nk=v\n", " a ", " K ", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file);
        EXPECT_EQ(Ini(QString::fromUtf8(c.section)).values(QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expected));
    }
}

TEST_F(CINIFileRead, AByteOrderMarkCountsOnlyAtTheStartOfTheFile) {
    const QString markedKey = QChar(0xFEFF) + QString("k");
    // The first mark is skipped, so [A] is recognized. The second is part of its key, so plain "k"
    // finds nothing, and writing with the marked key replaces that same line.
    Write("\xEF\xBB\xBF[A]\n\xEF\xBB\xBFk=marked\n");
    CINIFile ini = Ini("A");
    EXPECT_EQ(ini.values("k"), QString());
    EXPECT_EQ(ini.values(markedKey), QString("marked"));
    ini.setValues(markedKey, QString("again"));
    EXPECT_EQ(ini.values(markedKey), QString("again"));
    EXPECT_EQ(Bytes(), QByteArray("\xEF\xBB\xBF[A]\n\xEF\xBB\xBFk=again\n"));
}

TEST_F(CINIFileRead, MissingFileOrNoFileNameGivesTheEmptyText) {
    EXPECT_EQ(Ini("A", "absent.ini").values("k"), QString());
    CINIFile noFile;
    noFile.setSection("A");
    EXPECT_EQ(noFile.values("k"), QString());
}

TEST_F(CINIFileRead, SettingTheFileEmptiesTheSection) {
    CINIFile ini;
    ini.setSection("A");
    // setFile resets the current section, so setSection has to come after it, as in the fixture's
    // Ini. Here the "A" set earlier is lost and k is not found.
    ini.setFile(Write("[A]\nk=in A\n"));
    EXPECT_EQ(ini.section(), QString());
    EXPECT_EQ(ini.file(), PathOf("test.ini"));
    EXPECT_EQ(ini.values("k"), QString());

    // With the section empty, the lookup reads the entries under "[]", not those under [A].
    Write("[A]\nk=in A\n[]\nk=unnamed\n");
    EXPECT_EQ(ini.values("k"), QString("unnamed"));
}

TEST_F(CINIFileRead, CutsLongValuesToTheirFirst254Characters) {
    const QString e = QString::fromUtf8("\xC3\xA9");
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // outside the 16-bit range
    struct Case {
        QString value;
        QString expected;
    };
    // The limit counts whole characters, not 16-bit units: 300 clefs are cut to 254 clefs, which
    // take 508 units, and a clef in place 254 is kept whole. Quotes are removed before the cut, so
    // they do not use up any of the 254.
    const Case cases[] = {
        {QString(300, u'x'), QString(254, u'x')},
        {QString(255, u'x'), QString(254, u'x')},
        {QString(254, u'x'), QString(254, u'x')},
        {u'"' + QString(300, u' ') + u'"', QString(254, u' ')},
        {e.repeated(300), e.repeated(254)},
        {clef.repeated(300), clef.repeated(254)},
        {QString(253, u'x') + clef + u'y', QString(253, u'x') + clef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.size());
        Write("[A]\nk=" + c.value.toUtf8() + "\n");
        EXPECT_EQ(Ini("A").values("k"), c.expected);
    }
}

TEST_F(CINIFileRead, GetValueTellsWhenItGaveTheDefault) {
    Write("[A]\nfound=yes\nempty=\nsame=dflt\n");
    const CINIFile ini = Ini("A");
    struct Case {
        const char* key;
        const char* expected;
        int16_t failed;
    };
    // An empty value is treated like a missing key. The entry "same" shows why the flag is needed:
    // its text equals the default, yet it was found, so the flag is 0.
    const Case cases[] = {
        {"found", "yes", 0},
        {"empty", "dflt", -1},
        {"missing", "dflt", -1},
        {"same", "dflt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts at 7, which is neither result, so the call must set the flag on success too.
        int16_t failed = 7;
        EXPECT_EQ(ini.getValue(c.key, "dflt", failed), QString(c.expected));
        EXPECT_EQ(failed, c.failed);
    }
}

}  // namespace
}  // namespace tarvex::test
