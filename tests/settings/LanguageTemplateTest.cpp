/*
 * Checks that the language file produced by the build agrees with the defaults compiled into the
 * program. The file is compared byte for byte with LanguageTemplate::Contents, then read back
 * through InterfaceStrings and CINIFile as a user's file would be. A last test checks the list of
 * numbers on which the others rely.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "base/DefaultStrings.h"
#include "settings/CINIFile.h"
#include "settings/InterfaceStrings.h"
#include "settings/LanguageTemplate.h"

namespace tarvex::test {
namespace {

// The file that the build writes and installs.
const QString kBuiltTemplate = QStringLiteral(TARVEX_BINARY_DIR "/English.lng");

TEST(LanguageTemplate, TheBuiltFileIsTheTemplateOfTheseDefaults) {
    QFile file(kBuiltTemplate);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kBuiltTemplate.toStdString();
    // Fails when a default text was changed but the file was not built again.
    EXPECT_EQ(file.readAll(), LanguageTemplate::Contents());
}

TEST(LanguageTemplate, ReadBackItGivesEveryDefaultExactly) {
    // A missing key would go unnoticed here, because the lookup falls back to the same default;
    // the key comparison in the next test closes that gap. What this test does catch is a text
    // that trimming, quotes or the 254-character cut would alter.
    const InterfaceStrings strings(kBuiltTemplate);
    const std::vector<int> numbers = DefaultStrings::Numbers();
    // Without this, an empty list would let the loop pass without checking anything.
    ASSERT_FALSE(numbers.empty());
    for (const int number : numbers) {
        SCOPED_TRACE(number);
        EXPECT_EQ(strings.StringFromIniFile(number), DefaultStrings::Text(number));
    }
}

TEST(LanguageTemplate, HoldsOneKeyForEachNumberWithADefaultAndNoOther) {
    CINIFile ini;
    ini.setFile(kBuiltTemplate);
    ini.setSection(QStringLiteral("Strings"));
    QStringList keys;
    ASSERT_GT(ini.enumSectionKeys(keys), 0);
    QStringList expected;
    for (const int number : DefaultStrings::Numbers()) {
        expected << u'S' + QString::number(number);
    }
    // Compares lists, not sets, so a repeated key or a different order fails too.
    EXPECT_EQ(keys, expected);
    QStringList sections;
    ini.enumSections(sections);
    EXPECT_EQ(sections, QStringList({"Strings"}));
}

TEST(DefaultStrings, NumbersAreAscendingAndEachHasAText) {
    const std::vector<int> numbers = DefaultStrings::Numbers();
    QSet<int> all(numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(numbers[i]);
        EXPECT_FALSE(DefaultStrings::Text(numbers[i]).isEmpty());
        if (i > 0) {
            // Strictly ascending order also rules out duplicates.
            EXPECT_LT(numbers[i - 1], numbers[i]);
        }
    }
    // The texts of the window and the report, and no number between or around them.
    for (int n = 1; n <= 45; ++n) {
        EXPECT_TRUE(all.contains(n)) << n;
    }
    for (int n = 100; n <= 106; ++n) {
        EXPECT_TRUE(all.contains(n)) << n;
    }
    for (const int n : {0, 46, 99, 107, 199}) {
        EXPECT_FALSE(all.contains(n)) << n;
    }
}

}  // namespace
}  // namespace tarvex::test
