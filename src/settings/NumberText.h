#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarvex {

// The one place that reads and writes numbers in text, by the rules of a locale (the user's by
// default): what the input fields accept, what the lists, the tree and the report show.
class NumberText {
public:
    // A text is numeric when it is one number as the locale writes it: blanks around, an optional
    // sign, digits whose integer part may be grouped by the locale's grouping separator in
    // groups of exactly three (after a first group of one to three digits), the locale's decimal
    // separator and an optional exponent (E or e and a signed integer). Infinity, NaN,
    // hexadecimal and values beyond the range of a double are not numbers.
    static std::optional<double> Parse(const QString& text,
                                       const QLocale& locale = QLocale::system());
    static bool IsNumeric(const QString& text, const QLocale& locale = QLocale::system()) {
        return Parse(text, locale).has_value();
    }

    // General form at 15 significant digits, no grouping, the locale's decimal separator, no
    // separator for whole numbers, and exponent form from 10^15 on and below 10^-4 (1E+15,
    // 1E-05).
    static QString Format(double value, const QLocale& locale = QLocale::system());

    // A whole number in plain decimal digits and an optional "-", whatever the locale: Parse
    // reads these digits in every locale, and no length in bytes turns into exponent form.
    static QString Decimal(int64_t value);
};

}  // namespace tarvex
