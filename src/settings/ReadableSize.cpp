/*
 * Divides a byte count by 1024 until it fits a unit, then chooses the decimals from the scaled
 * value.
 */
#include "settings/ReadableSize.h"

#include <cmath>
#include <iterator>

#include "settings/NumberText.h"

namespace tarvex {

namespace {

const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};

}  // namespace

QString ReadableSize::Text(double bytes, const QLocale& locale) {
    // Scaling works on the magnitude and copysign restores the sign: -2048 gives 2, then -2.00
    // KiB.
    double value = std::fabs(bytes);
    if (!std::isfinite(bytes) || value < 1024) {
        return NumberText::Format(bytes, locale) + QStringLiteral(" B");
    }
    size_t unit = 0;
    value /= 1024;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    QLocale plain = locale;
    // Values from 1000 to 1023 have four digits and could otherwise be grouped.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(std::copysign(value, bytes), 'f', decimals) + u' ' +
           QString::fromLatin1(kUnits[unit]);
}

}  // namespace tarvex
