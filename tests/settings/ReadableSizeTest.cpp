/*
 * Checks how a byte count is written as text with a binary unit, in the C and the German locale,
 * including counts that are negative, huge or not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "settings/ReadableSize.h"

namespace tarvex::test {
namespace {

TEST(ReadableSize, TakesTheLargestUnitThatLeavesAtLeastOneWithThreeDigits) {
    struct Case {
        double bytes;
        const char* text;
    };
    // A unit is 1024 of the one before: 737280000 / 1048576 is 703.125, hence 703 MiB. A value
    // from 1000 to 1023 keeps its four digits, EiB takes whatever is larger, and a negative count
    // picks its unit by its size without the sign.
    const Case cases[] = {
        {0, "0 B"},
        {100, "100 B"},
        {0.5, "0.5 B"},
        {1023, "1023 B"},
        {1024, "1.00 KiB"},
        {1536, "1.50 KiB"},
        {12.5 * 1024 * 1024, "12.5 MiB"},
        {700 * 1024, "700 KiB"},
        {1023.4 * 1024, "1023 KiB"},
        {737280000, "703 MiB"},
        {4700372992, "4.38 GiB"},
        {25025314816, "23.3 GiB"},
        {3.5 * 1024.0 * 1024 * 1024 * 1024, "3.50 TiB"},
        {1e21, "867 EiB"},
        {1e24, "867362 EiB"},
        {-1536, "-1.50 KiB"},
        {-5, "-5 B"},
    };
    const QLocale c(QLocale::C);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(ReadableSize::Text(k.bytes, c), QString::fromLatin1(k.text));
    }
}

TEST(ReadableSize, WritesTheLocalesDecimalSeparatorAndNoGrouping) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ReadableSize::Text(1536, german), "1,50 KiB");
    EXPECT_EQ(ReadableSize::Text(12.5, german), "12,5 B");
    EXPECT_EQ(ReadableSize::Text(1e24, german), "867362 EiB");
}

TEST(ReadableSize, ANumberThatIsNotFiniteIsWrittenAsNumbersAre) {
    const QLocale c(QLocale::C);
    // Only the unit is checked; the text before it is left open.
    EXPECT_EQ(ReadableSize::Text(std::numeric_limits<double>::infinity(), c).right(2), " B");
    EXPECT_EQ(ReadableSize::Text(std::nan(""), c).right(2), " B");
}

}  // namespace
}  // namespace tarvex::test
