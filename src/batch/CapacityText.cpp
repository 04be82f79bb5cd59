/*
 * Turns a command-line text into a number of bytes. A text shaped like a name is looked up among
 * the disc presets and is never tried as a number. In other texts the letters at the end are split
 * off and looked up as a unit, and what stands before them is parsed as a number and multiplied by
 * the unit's factor. Each failure has its own message, which quotes the text as given, before
 * trimming.
 */
#include "batch/CapacityText.h"

#include <QStringList>

#include <cmath>
#include <optional>
#include <utility>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/DiscPresets.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

const std::pair<const char*, double> kUnits[] = {
    {"k", 1e3},     {"M", 1e6},        {"G", 1e9},           {"T", 1e12},
    {"Ki", 1024.0}, {"Mi", 1048576.0}, {"Gi", 1073741824.0}, {"Ti", 1099511627776.0},
};

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A text that starts with a letter and holds only letters, digits and hyphens can only be meant
// as a preset; anything else is read as a number with an optional unit.
bool LooksLikePreset(const QString& text) {
    if (text.isEmpty() || !IsAsciiLetter(text.front())) {
        return false;
    }
    for (const QChar c : text) {
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'-') {
            return false;
        }
    }
    return true;
}

// The comparison is exact, so "K" finds nothing although "k" is in the table.
template <size_t N>
std::optional<double> Lookup(const std::pair<const char*, double> (&table)[N], const QString& key) {
    for (const auto& [name, value] : table) {
        if (key == QLatin1StringView(name)) {
            return value;
        }
    }
    return std::nullopt;
}

template <size_t N>
QString Names(const std::pair<const char*, double> (&table)[N]) {
    QStringList names;
    for (const auto& entry : table) {
        names << QString::fromLatin1(entry.first);
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

CapacityText::Capacity CapacityText::Read(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (LooksLikePreset(trimmed)) {
        if (const DiscPreset* preset = DiscPresets::Find(trimmed)) {
            return {preset->capacity, preset};
        }
        throw TarvexError(str::BatchUnknownPreset, {text, Presets()});
    }
    // Walks back over the letters at the end: "1.5Ki" stops at position 3, which leaves "1.5" as
    // the number and "Ki" as the unit, 1536 bytes in all. A text without such letters keeps the
    // factor 1.
    qsizetype unitStart = trimmed.size();
    while (unitStart > 0 && IsAsciiLetter(trimmed.at(unitStart - 1))) {
        --unitStart;
    }
    double factor = 1.0;
    if (const QString unit = trimmed.mid(unitStart); !unit.isEmpty()) {
        const std::optional<double> found = Lookup(kUnits, unit);
        if (!found) {
            throw TarvexError(str::BatchUnknownUnit, {text, unit, Units()});
        }
        factor = *found;
    }
    // The product is tested, not just the number, so a value that overflows through its unit is
    // refused here too. A NaN must not get past this point, since both comparisons below would be
    // false for it.
    const std::optional<double> number = NumberText::Parse(trimmed.left(unitStart), locale);
    if (!number || !std::isfinite(*number * factor)) {
        throw TarvexError(str::BatchBadCapacity, {text});
    }
    if (*number < 0) {
        throw TarvexError(str::BatchNegativeCapacity, {text});
    }
    // The limit applies to bytes, after the unit: "8191Ti" passes, while "8192Ti" is 2^53, one
    // more than kLargest, and is refused.
    if (*number * factor > kLargest) {
        throw TarvexError(str::BatchCapacityTooLarge, {text});
    }
    return {*number * factor, nullptr};
}

QString CapacityText::Units() {
    return Names(kUnits);
}

QString CapacityText::Presets() {
    return DiscPresets::Names();
}

}  // namespace tarvex
