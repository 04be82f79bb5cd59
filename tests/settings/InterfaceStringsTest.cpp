/*
 * Checks how InterfaceStrings finds the text for a number: first in the language file, under the
 * key S plus the number in section [Strings], then in the built-in defaults. The file's text wins
 * when it is not blank; a file that is missing, unsuitable or lacks the key leads to the default,
 * and a number without a default gives an empty text. Values follow the reading rules of INI
 * files, including trimming, quotes and the cut at 254 characters. Error messages take their
 * template the same way and then have their arguments filled in.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <climits>
#include <map>

#include "ProgramDirectoryFixture.h"
#include "base/DefaultStrings.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "settings/IniDocument.h"
#include "settings/InterfaceStrings.h"
#include "support/BlockingCall.h"

namespace tarvex::test {
namespace {

// The English texts of the window and the report, character for character.
const std::map<int, const char*> kWindowTexts = {
    {1, " Containers "},
    {2, " Name "},
    {3, " Capacity "},
    {4, " List of containers "},
    {5, "Add"},
    {6, "Edit"},
    {7, "Delete"},
    {8, " Elements "},
    {9, " Name "},
    {10, " Size "},
    {11, " Type "},
    {12, " Parent "},
    {13, "Add"},
    {14, "Edit"},
    {15, "Delete"},
    {16, " Administration "},
    {17, "Save"},
    {18, "Load"},
    {19, "Result"},
    {20, "Element"},
    {21, "Group"},
    {22, "Root"},
    {23, "Field %s must be not empty."},
    {24, "Field %s must be not number."},
    {25, "Input error."},
    {26, "Name %s is present yet."},
    {27, "Type must be specified before add."},
    {28, "Parent must be specified before add."},
    {29, "There is no selected item."},
    {30, "It is impossible to edit %s."},
    {31, "Type select error."},
    {32, "Group select error."},
    {33, "There is no containers."},
    {34, "There is no groups or elements."},
    {35, "Output file name"},
    {36, "This process can take a few minutes. Do you want to continue?"},
    {37, "Container %s"},
    {38, "Group %s"},
    {39, "Element %s"},
    {40, "Total size"},
    {41, "Free size"},
    {42, "Empty."},
    {43, "Not sorted elements"},
    {44,
     "The process of tree building from the starting catalogue can take a few minutes. Do you want "
     "to continue?"},
    {45, "Sort method"},
    {100, "About"},
    {101, "Program"},
    {102, "Version"},
    {103, "Status"},
    {104, "Program language"},
    {105, "OS"},
    {106, "Author"},
};

TEST(InterfaceStringDefaults, GiveTheEnglishTextOfEveryNumber) {
    // A std::map silently drops a repeated key of its initializer list. The count of 45 texts from
    // 1 to 45 and 7 from 100 to 106 catches a number entered twice.
    ASSERT_EQ(kWindowTexts.size(), 52u);
    const InterfaceStrings strings;
    // The loop also covers the gaps: 0, 46 to 99, 107 to 199 and negative numbers must give an
    // empty text. It stops before 200, the number of str::DuplicateKey, which has a text of its
    // own.
    for (int n = -3; n < 200; ++n) {
        SCOPED_TRACE(n);
        const auto it = kWindowTexts.find(n);
        const QString expected = it == kWindowTexts.end() ? QString() : QString(it->second);
        EXPECT_EQ(strings.StringFromIniFile(n), expected);
        EXPECT_EQ(DefaultStrings::Text(n), expected);
    }
    EXPECT_EQ(strings.StringFromIniFile(INT_MIN), QString());
    EXPECT_EQ(strings.StringFromIniFile(INT_MAX), QString());
}

// Only the presence of these texts is checked, not their wording, which may change without
// touching this test.
TEST(InterfaceStringDefaults, TheProgramsOwnMessagesHaveTexts) {
    for (int n : {str::DuplicateKey, str::SaveFailed, str::LoadTruncated, str::ScanProgress}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(DefaultStrings::Text(n).isEmpty());
    }
}

// Gives each test a language file whose content it can choose.
class LanguageFile : public ProgramDirectoryFixture {
protected:
    // Writes the content to lang.lng and returns an object that knows just the path of that file.
    // The text is read at lookup, so a later Write to the same name changes what the object
    // returns.
    InterfaceStrings Strings(const QByteArray& content) {
        return InterfaceStrings(Write(content, "lang.lng"));
    }
};

TEST_F(LanguageFile, TakesTheFilesTextForAnyNumber) {
    struct Case {
        int number;
        const char* key;
    };
    // The key is the plain decimal form with its sign, so -5 is looked up as "S-5". Numbers
    // without a default, such as 46 or INT_MIN, are still searched in the file.
    const Case cases[] = {
        {17, "S17"},   {22, "S22"},   {0, "S0"},   {46, "S46"},   {99, "S99"},
        {107, "S107"}, {199, "S199"}, {-5, "S-5"}, {200, "S200"}, {INT_MIN, "S-2147483648"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString text = QString("from the file ") + c.key;
        EXPECT_EQ(Strings("[Strings]\n" + QByteArray(c.key) + "=" + text.toUtf8() + "\n")
                      .StringFromIniFile(c.number),
                  text);
    }
}

TEST_F(LanguageFile, FallsBackToTheDefaultForAnEmptyOrBlankValue) {
    // Covers a blank value, a quoted empty one, a missing key, the wrong section, an entry before
    // any header and an empty file. They all have to end at the default, so that a half-translated
    // file never leaves a control without its text.
    for (const char* content : {"[Strings]\nS17=\n", "[Strings]\nS17=   \n", "[Strings]\nS17=\t \n",
                                "[Strings]\nS17=\"\"\n", "[Strings]\nS18=Laden\n",
                                "[Other]\nS17=Sichern\n", "S17=Sichern\n", ""}) {
        SCOPED_TRACE(content);
        EXPECT_EQ(Strings(content).StringFromIniFile(str::Save), QString("Save"));
    }
    EXPECT_EQ(InterfaceStrings(PathOf("absent.lng")).StringFromIniFile(str::Save), QString("Save"));
}

TEST_F(LanguageFile, MatchesSectionAndKeyWithoutRegardToCase) {
    EXPECT_EQ(Strings("[STRINGS]\ns17=Sichern\n").StringFromIniFile(str::Save), QString("Sichern"));
}

TEST_F(LanguageFile, ReturnsTheTextUnchangedButCutTo254Characters) {
    // Spaces around the unquoted S23 are trimmed, while the quotes of S26 keep its spaces. The
    // placeholder %s comes back unfilled, and the 300 letters of S36 are cut to 254.
    const InterfaceStrings strings =
        Strings("[Strings]\nS23=  Feld %s darf nicht leer sein.  \nS26=\" %s \"\nS36=" +
                QByteArray(300, 'w') + "\n");
    EXPECT_EQ(strings.StringFromIniFile(str::FieldEmpty), QString("Feld %s darf nicht leer sein."));
    EXPECT_EQ(strings.StringFromIniFile(str::NamePresent), QString(" %s "));
    EXPECT_EQ(strings.StringFromIniFile(str::RunQuestion), QString(254, u'w'));
}

TEST_F(LanguageFile, ReadsTheFileAfreshAtEveryLookup) {
    const InterfaceStrings strings = Strings("[Strings]\nS17=Sichern\n");
    EXPECT_EQ(strings.StringFromIniFile(str::Save), QString("Sichern"));
    // The same object must see the new text, and after the file is removed the default. Caching
    // texts in InterfaceStrings would break both.
    Write("[Strings]\nS17=Speichern\n", "lang.lng");
    EXPECT_EQ(strings.StringFromIniFile(str::Save), QString("Speichern"));
    ASSERT_TRUE(QFile::remove(PathOf("lang.lng")));
    EXPECT_EQ(strings.StringFromIniFile(str::Save), QString("Save"));
}

TEST_F(LanguageFile, ANameWithoutSlashIsLookedForInTheProgramsDirectory) {
    Write("[Strings]\nS17=Sichern\n", "de.lng");
    // The bare name must resolve to the directory that Write puts files in, not to the working
    // directory of the test run.
    EXPECT_EQ(InterfaceStrings("de.lng").StringFromIniFile(str::Save), QString("Sichern"));
    EXPECT_EQ(InterfaceStrings().StringFromIniFile(str::Save), QString("Save"));
}

// The texts of error messages come from the language file too: one that is no regular file or
// is larger than 1 MiB gives the defaults, at once and without a second error.
TEST_F(LanguageFile, AFileThatIsNoRegularFileOrLargerThanOneMebibyteGivesTheDefaults) {
    const QByteArray entry = "[Strings]\nS17=Sichern\n";
    // Pads the entry to exactly size bytes with one line of semicolons, which is read as a
    // comment. The entry has 22 bytes, so size - 23 semicolons and a line feed follow. The entry
    // itself stays valid, so only the size can cause the default.
    const auto padded = [&](qint64 size) {
        return entry + QByteArray(size - entry.size() - 1, ';') + '\n';
    };
    ASSERT_TRUE(MakeFifo(PathOf("fifo.lng")));
    Write(padded(IniDocument::kMaxFileBytes + 1), "large.lng");
    Write(padded(IniDocument::kMaxFileBytes), "limit.lng");
    // The limit is inclusive: a file of exactly kMaxFileBytes is read and gives "Sichern", one
    // byte more gives the default. /dev/zero has no end, so reading it whole would never finish.
    const struct {
        QString file;
        const char* text;
    } cases[] = {
        {PathOf("fifo.lng"), "Save"},
        {"/dev/zero", "Save"},
        {dir_.path(), "Save"},
        {PathOf("large.lng"), "Save"},
        {PathOf("limit.lng"), "Sichern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString text;
        // Opening a FIFO for reading normally blocks until some process opens it for writing. A
        // lookup that did so would hang, so it runs under EndsWithoutAWriter, which must report
        // that it ended.
        EXPECT_TRUE(EndsWithoutAWriter(PathOf("fifo.lng"), [&] {
            text = InterfaceStrings(c.file).StringFromIniFile(str::Save);
        }));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
}

TEST_F(LanguageFile, MessagesFillTheTranslatedTemplate) {
    const TarvexError error(str::DuplicateKey, {"abc"});
    // Without a file the default template is filled; with one, the S200 text is used and its %1
    // becomes "abc".
    EXPECT_EQ(InterfaceStrings().Message(error),
              TarvexError::Fill(DefaultStrings::Text(str::DuplicateKey), {"abc"}));
    EXPECT_EQ(Strings("[Strings]\nS200=Doppelt: %1\n").Message(error), QString("Doppelt: abc"));
}

}  // namespace
}  // namespace tarvex::test
