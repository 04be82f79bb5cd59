/*
 * Checks the calls of CINIFile that change a file, by comparing the whole file byte for byte
 * afterwards. The fixture writes the starting content, an accessor makes the change, and Bytes
 * reads the result, so a change to an unrelated line shows up as well. Input that would alter the
 * structure of the file, and writes that fail, must leave the old content in place and report
 * nothing. Several tests point the accessor at another file halfway, which works without a new
 * setSection only because the calls that follow name their section or need none.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "IniFileFixture.h"
#include "settings/NumberText.h"
#include "support/FileSizeCap.h"

namespace tarvex::test {
namespace {

using CINIFileWrite = IniFileFixture;

TEST_F(CINIFileWrite, SetValuesCreatesTheFileTheSectionAndTheKey) {
    Ini("A").setValues("k", QString("v"));
    EXPECT_EQ(Bytes(), QByteArray("[A]\nk=v\n"));
    EXPECT_EQ(Ini("a").values("K"), QString("v"));
}

TEST_F(CINIFileWrite, SetValuesKeepsEveryOtherLineAsItWas) {
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    };
    // A new key goes after the last entry of its section, before the comments and blank lines that
    // lead to the next header, and takes over the CRLF line ends of the file. A replaced line
    // keeps the file's spelling of the key but loses its spaces: "  Key = old " becomes "Key=new".
    // A new section is set off by one blank line unless the file already ends with one. Bytes that
    // are not valid UTF-8 have to survive, so untouched lines must not be decoded and encoded
    // again.
    const Case cases[] = {
        {"; top\r\n[A]\r\na=1\r\n; about B\r\n\r\n[B]\r\nb=2\r\n", "A", "c",
         "; top\r\n[A]\r\na=1\r\nc=new\r\n; about B\r\n\r\n[B]\r\nb=2\r\n"},
        {"[A]\n  Key = old \nz=1\n", "a", "key", "[A]\nKey=new\nz=1\n"},
        {"[A]\nk=first\nk=second\n", "A", "k", "[A]\nk=new\nk=second\n"},
        {"[A]\na=1", "B", "b", "[A]\na=1\n\n[B]\nb=new\n"},
        {"[A]\n\n", "B", "b", "[A]\n\n[B]\nb=new\n"},
        {"[A]\n", "A", "k", "[A]\nk=new\n"},
        {"k=outside\n[A]\n", "", "k", "k=outside\n[A]\n\n[]\nk=new\n"},
        {"\xEF\xBB\xBF[A]\nx=\xFF\xFE\n[B]\n", "B", "b",
         "\xEF\xBB\xBF[A]\nx=\xFF\xFE\n[B]\nb=new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Write(c.before);
        Ini(c.section).setValues(c.key, QString("new"));
        EXPECT_EQ(Bytes(), QByteArray(c.after));
    }
}

TEST_F(CINIFileWrite, ValuesReadBackAsWritten) {
    struct Case {
        const char* value;
        const char* line;
    };
    // Quotes are added only where reading would change the value: around outer whitespace, or
    // around text that already stands in a matching pair. So "quoted" gets a second pair, of which
    // reading removes just one, while "open has no closing quote and is written as it is.
    const Case cases[] = {
        {"plain", "k=plain"},
        {" lead", "k=\" lead\""},
        {"trail\t", "k=\"trail\t\""},
        {"\"quoted\"", "k=\"\"quoted\"\""},
        {"'single'", "k=\"'single'\""},
        {"\"open", "k=\"open"},
        {"a \"mid\" b", "k=a \"mid\" b"},
        {"=;[x]", "k==;[x]"},
        {"\"", "k=\""},
        {"", "k="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Write("[A]\n");
        CINIFile ini = Ini("A");
        ini.setValues("k", QString::fromUtf8(c.value));
        EXPECT_EQ(Bytes(), "[A]\n" + QByteArray(c.line) + "\n");
        EXPECT_EQ(ini.values("k"), QString::fromUtf8(c.value));
    }
}

TEST_F(CINIFileWrite, ValuesOfOtherTypesAreWrittenAsText) {
    CINIFile ini = Ini("A");
    ini.setValues("int", 42);
    ini.setValues("double", 1.5);
    ini.setValues("large", 1e15);
    ini.setValues("bool", true);
    ini.setValues("none", QVariant());
    EXPECT_EQ(ini.values("int"), QString("42"));
    EXPECT_EQ(ini.values("double"), NumberText::Format(1.5));
    EXPECT_EQ(ini.values("large"), NumberText::Format(1e15));
    EXPECT_EQ(ini.values("bool"), QString("true"));
    QStringList keys;
    // An invalid QVariant still writes its key with an empty value. The count of 5 proves that the
    // entry exists, which the empty text from values cannot show.
    EXPECT_EQ(ini.enumSectionKeys(keys), 5);
    EXPECT_EQ(ini.values("none"), QString());
}

TEST_F(CINIFileWrite, WritesThatWouldBreakTheFileChangeNothing) {
    const QByteArray before = "[A]\nk=1\n";
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    };
    // Written as given, these would be read back as something else: the value "a\nb=c" would add
    // an entry b, and the key "a=b" would become key a with the value "b=v". The key of two spaces
    // is empty once trimmed.
    const Case cases[] = {
        {"line feed in value", "A", "k", "a\nb=c"},
        {"carriage return in value", "A", "k", "a\rb"},
        {"equals sign in key", "A", "a=b", "v"},
        {"line break in key", "A", "a\n[B]", "v"},
        {"empty key", "A", "  ", "v"},
        {"key taken for a header", "A", "[B]", "v"},
        {"key taken for a comment", "A", ";x", "v"},
        {"bracket in section", "A]x", "k", "v"},
        {"line break in section", "A\n[B", "k", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(before);
        Ini(c.section).setValues(c.key, QString(c.value));
        EXPECT_EQ(Bytes(), before);
    }
    CINIFile ini = Ini("A");
    // One bad entry rejects the whole list, so the valid "x=1" is not written either and k=1
    // stays.
    ini.writeSection({"x=1", "y=2\n[B]"});
    ini.writeSection({"[B]"});
    ini.addSection("B]\n", -1);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(CINIFileWrite, AFileThatCannotBeWrittenIsLeftAloneSilently) {
    const QString path = PathOf("missing-folder/test.ini");
    CINIFile ini;
    ini.setFile(path);
    ini.setSection("A");
    ini.setValues("k", QString("v"));
    ini.addSection("B", -1);
    ini.writeSection({"x=1"});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ini.values("k"), QString());
    // Neither the missing folder nor a leftover temporary file may appear.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(CINIFileWrite, AWriteThatFailsHalfwayLeavesTheFileAsItWas) {
    const QByteArray before = "[A]\nk=1\n; " + QByteArray(100, 'c') + "\n[B]\nb=2\n";
    Write(before);
    CINIFile ini = Ini("B");
    {
        // The cap equals the present size of 119 bytes, so both longer results fail partway. The
        // writeSection call, for example, would replace the 4 bytes of b=2 with 57 and need 172.
        // The block ends the cap's scope before the file is checked.
        const FileSizeCap cap(static_cast<rlim_t>(before.size()));
        ini.setValues("k", QString("a value that makes the file too large"));
        ini.writeSection({"x=1", "y=" + QString(50, u'y')});
    }
    EXPECT_EQ(Bytes(), before);
    // No partly written second file may stay behind in the directory.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"test.ini"});
}

TEST_F(CINIFileWrite, AddSectionAppendsAnEmptySection) {
    Write("[A]\nk=1\n");
    CINIFile ini = Ini("A");
    // The second argument decides whether the new section becomes the current one: 0 keeps A, -1
    // switches to the new name.
    ini.addSection("New", 0);
    EXPECT_EQ(ini.section(), QString("A"));
    EXPECT_EQ(Bytes(), QByteArray("[A]\nk=1\n\n[New]\n"));
    ini.addSection("Other", -1);
    EXPECT_EQ(ini.section(), QString("Other"));
    EXPECT_EQ(Bytes(), QByteArray("[A]\nk=1\n\n[New]\n\n[Other]\n"));

    ini.setFile(PathOf("created.ini"));
    // The first section of a new file gets no blank line before it.
    ini.addSection("First", -1);
    EXPECT_EQ(Bytes("created.ini"), QByteArray("[First]\n"));
}

TEST_F(CINIFileWrite, AddSectionLeavesAnExistingSectionAndItsDummyKeyAlone) {
    const QByteArray before = "[a]\nDummy=mine\n";
    Write(before);
    CINIFile ini = Ini("B");
    // The existing [a] matches "A" without regard to case, so nothing is written, but -1 still
    // makes it the current section.
    ini.addSection("A", -1);
    EXPECT_EQ(ini.section(), QString("A"));
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(ini.values("Dummy"), QString("mine"));
}

TEST_F(CINIFileWrite, DeleteSectionRemovesEveryHeaderOfItsNameWithItsLines) {
    Write("; top\n[A]\na=1\n\n[B]\nb=2\n[a]\nc=3\n");
    CINIFile ini = Ini("B");
    ini.deleteSection("A");
    // A section runs from its header to the next one, so the blank line before [B] goes with it.
    // Both [A] and [a] are removed; the comment above the first header belongs to no section and
    // stays.
    EXPECT_EQ(Bytes(), QByteArray("; top\n[B]\nb=2\n"));
    ini.deleteSection("Missing");
    EXPECT_EQ(Bytes(), QByteArray("; top\n[B]\nb=2\n"));
    EXPECT_EQ(ini.values("b"), QString("2"));

    ini.setFile(PathOf("absent.ini"));
    ini.deleteSection("B");
    EXPECT_FALSE(QFile::exists(PathOf("absent.ini")));
}

TEST_F(CINIFileWrite, DeleteKeyRemovesEveryEntryOfTheKeyInTheCurrentSection) {
    Write("[A]\nk=1\nj=2\nK = 3\n[B]\nk=4\n");
    CINIFile ini = Ini("a");
    ini.deleteKey("k");
    // Unlike setValues, which replaces the first match, deleting takes out "K = 3" as well;
    // otherwise values would find that entry next. The k of section B is not touched.
    EXPECT_EQ(Bytes(), QByteArray("[A]\nj=2\n[B]\nk=4\n"));
    EXPECT_EQ(ini.values("k"), QString());
    ini.deleteKey("missing");
    EXPECT_EQ(Bytes(), QByteArray("[A]\nj=2\n[B]\nk=4\n"));

    ini.setFile(PathOf("absent.ini"));
    ini.deleteKey("k");
    EXPECT_FALSE(QFile::exists(PathOf("absent.ini")));
}

TEST_F(CINIFileWrite, WriteSectionReplacesTheWholeSection) {
    struct Case {
        const char* before;
        QStringList entries;
        const char* after;
    };
    // The entries replace everything under the first header, comments included, except the blank
    // line before [B]; the later [a] section is dropped so that its entries do not remain. Entries
    // are trimmed at the ends only (" y = 2 " gives "y = 2"), empty ones are skipped, and an empty
    // list leaves the bare header.
    const Case cases[] = {
        {"; c\n[A]\nold=1\n; note\n\n[B]\nb=2\n[a]\nmore=3\n",
         {"x=1", " y = 2 ", "", "z"},
         "; c\n[A]\nx=1\ny = 2\nz\n\n[B]\nb=2\n"},
        {"[B]\nb=2\n", {"x=1"}, "[B]\nb=2\n\n[A]\nx=1\n"},
        {"[A]\nold=1\n", {}, "[A]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Write(c.before);
        CINIFile ini = Ini("A");
        ini.writeSection(c.entries);
        EXPECT_EQ(Bytes(), QByteArray(c.after));
    }
}

TEST_F(CINIFileWrite, FlushLeavesTheFileAsWritten) {
    CINIFile ini = Ini("A");
    ini.setValues("k", QString("v"));
    ini.flush();
    EXPECT_EQ(Bytes(), QByteArray("[A]\nk=v\n"));

    // Flushing must not create a file that does not exist.
    ini.setFile(PathOf("absent.ini"));
    ini.flush();
    EXPECT_FALSE(QFile::exists(PathOf("absent.ini")));
}

}  // namespace
}  // namespace tarvex::test
