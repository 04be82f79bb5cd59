/*
 * Checks how NumberText turns text into doubles and numbers into text under different locales.
 * Parse gives an empty optional for text that is no finite number in the given locale. Format
 * writes a general form with up to 15 significant digits and the locale's decimal sign, and
 * Decimal writes whole numbers as plain digits. The last two tests join both directions, since
 * text that was written must parse back to the same value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/NumberText.h"

namespace tarvex {
namespace {

// One text and its expected result; value is compared only when numeric is true.
struct ParseCase {
    const char* text;
    bool numeric;
    double value;
};

void CheckParse(const QLocale& locale, std::initializer_list<ParseCase> cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> v = NumberText::Parse(QString::fromUtf8(c.text), locale);
        // ASSERT_EQ leaves this function on a mismatch, so *v below is read only when it holds a
        // value. The remaining cases of the list are then not run.
        ASSERT_EQ(v.has_value(), c.numeric);
        if (c.numeric) {
            // The comparison is exact, without a tolerance: Parse has to give the very double that
            // the literal in the table stands for.
            EXPECT_EQ(*v, c.value);
        }
    }
}

TEST(NumberText, ParsesByTheRulesOfTheCLocale) {
    const QLocale c = QLocale::c();
    // Too small and too large are treated differently: 1e-400 becomes 0 and counts as a number,
    // while 1e309 exceeds the largest double and is refused, as are "inf", "nan" and hexadecimal
    // forms. Outer blanks and tabs are allowed, inner ones are not.
    CheckParse(c, {
                      {"0", true, 0.0},
                      {"1536", true, 1536.0},
                      {"  12  ", true, 12.0},
                      {"\t7\t", true, 7.0},
                      {"-5", true, -5.0},
                      {"+5", true, 5.0},
                      {"1.50", true, 1.5},
                      {".5", true, 0.5},
                      {"5.", true, 5.0},
                      {"1e3", true, 1000.0},
                      {"1E+3", true, 1000.0},
                      {"2.5e-1", true, 0.25},
                      {"1,234,567", true, 1234567.0},
                      {"12,345", true, 12345.0},
                      {"1,000.5", true, 1000.5},
                      {"-999,999", true, -999999.0},
                      // A separator counts only between groups of exactly three digits.
                      {"1,2", false, 0},
                      {"1,5", false, 0},
                      {"1,5e3", false, 0},
                      {"1,2345", false, 0},
                      {"1234,567", false, 0},
                      {"1,23,456", false, 0},
                      {"1,000.5,5", false, 0},
                      {"1e-400", true, 0.0},
                      {"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
                      {"", false, 0},
                      {"   ", false, 0},
                      {"abc", false, 0},
                      {"12a", false, 0},
                      {"1 2", false, 0},
                      {",5", false, 0},
                      {"5,", false, 0},
                      {"1,,2", false, 0},
                      {"1.2.3", false, 0},
                      {".", false, 0},
                      {"-", false, 0},
                      {"--5", false, 0},
                      {"1e", false, 0},
                      {"1e+", false, 0},
                      {"e5", false, 0},
                      {"inf", false, 0},
                      {"-Infinity", false, 0},
                      {"nan", false, 0},
                      {"0x1A", false, 0},
                      {"&H1A", false, 0},
                      {"1e309", false, 0},
                      {"-1e400", false, 0},
                      {"1e99999999999999999999", false, 0},
                  });
}

TEST(NumberText, ParsesWithADecimalComma) {
    const QLocale de(QLocale::German, QLocale::Germany);
    // The roles of the two signs are swapped. In "12.345" the point separates a group of three
    // digits, which gives 12345, but "1.5" is refused because its group has one digit. It must not
    // be read as 15 or as one and a half.
    CheckParse(de, {
                       {"12,5", true, 12.5},
                       {"1.234,5", true, 1234.5},
                       {"-0,25", true, -0.25},
                       {"1,5E3", true, 1500.0},
                       {"1.000,5", true, 1000.5},
                       {"12.345", true, 12345.0},
                       {"1,5", true, 1.5},
                       {"1.5", false, 0},
                       {"1.5E3", false, 0},
                       {"1.2345,6", false, 0},
                       {"1,2,3", false, 0},
                       {"12,5.", false, 0},
                   });
}

// A value with its expected text in the C locale and in the German one.
struct FormatCase {
    double value;
    const char* c;
    const char* de;
};

TEST(NumberText, FormatsInGeneralFormAtFifteenDigits) {
    // Plain digits are used up to 15 places: 999999999999999 stays as it is, 1e15 becomes "1E+15".
    // On the small side 0.0001 is plain and 0.00001 becomes "1E-05", with at least two exponent
    // digits. Rounding to 15 digits turns 0.1 + 0.2, which is slightly above 0.3 as a double, into
    // "0.3". Negative zero loses its sign, and digits are not grouped.
    const FormatCase cases[] = {
        {0.0, "0", "0"},
        {-0.0, "0", "0"},
        {1536.0, "1536", "1536"},
        {0.5, "0.5", "0,5"},
        {12.5, "12.5", "12,5"},
        {-5.0, "-5", "-5"},
        {1234567.0, "1234567", "1234567"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
        {999999999999999.0, "999999999999999", "999999999999999"},
        {1e15, "1E+15", "1E+15"},
        {1e20, "1E+20", "1E+20"},
        {123456789012345678.0, "1.23456789012346E+17", "1,23456789012346E+17"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-05", "1E-05"},
        {-2.5e-7, "-2.5E-07", "-2,5E-07"},
        {4700372992.0, "4700372992", "4700372992"},
    };
    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    for (const FormatCase& fc : cases) {
        SCOPED_TRACE(fc.c);
        EXPECT_EQ(NumberText::Format(fc.value, c), QString::fromUtf8(fc.c));
        EXPECT_EQ(NumberText::Format(fc.value, de), QString::fromUtf8(fc.de));
    }
}

TEST(NumberText, WrittenNumbersReadBack) {
    const QLocale de(QLocale::German, QLocale::Germany);
    // These values need no more than 15 significant digits, so they survive the trip exactly. A
    // value such as 1.0 / 3.0 would not, because Format drops its last digits.
    for (double v : {1536.0, 0.5, -12.25, 1e15, 3.5e-9, 4700372992.0}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(NumberText::Parse(NumberText::Format(v, de), de), v);
        EXPECT_EQ(NumberText::Parse(NumberText::Format(v, QLocale::c()), QLocale::c()), v);
    }
}

// Lengths in bytes: plain digits, never grouped or in exponent form, read back in any locale.
TEST(NumberText, WholeNumbersInDecimalReadBackInEveryLocale) {
    // Arabic as used in Egypt has its own digits and separators, so Parse must accept plain ASCII
    // digits there as well.
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Arabic, QLocale::Egypt),
                               QLocale(QLocale::Hindi, QLocale::India)};
    // The value 1000000000000000 is the point where Format changes to "1E+15"; Decimal has to keep
    // writing plain digits.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},
        {1536, "1536"},
        {4700372992, "4700372992"},
        {1000000000000000, "1000000000000000"},
        {-7, "-7"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NumberText::Decimal(value), QString::fromLatin1(text));
        for (const QLocale& locale : locales) {
            SCOPED_TRACE(locale.name().toStdString());
            // The cast is exact, because these values lie well below 2^53, up to which a double
            // holds every whole number.
            EXPECT_EQ(NumberText::Parse(NumberText::Decimal(value), locale),
                      static_cast<double>(value));
        }
    }
}

}  // namespace
}  // namespace tarvex
