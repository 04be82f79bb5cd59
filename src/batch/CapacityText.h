#pragma once

#include <QLocale>
#include <QString>

namespace tarvex {

struct DiscPreset;

// Reads the capacity of a container given on the command line: a number as the locale writes
// numbers, optionally followed by a unit (k, M, G, T for powers of 1000, Ki, Mi, Gi, Ti for powers
// of 1024), or the name of a disc preset (cd, dvd, dvd-dl, bd, bd-dl). Units and presets are
// case-sensitive: "K" is refused rather than guessed as 1000 or 1024.
class CapacityText {
public:
    struct Capacity {
        double bytes = 0.0;
        const DiscPreset* preset = nullptr;  // when the text named one
    };

    // The largest number of bytes that a size or a capacity may have: every whole number up to it
    // is exact as a double, and every text of a larger number reads as 2^53 or more, so that no
    // size is rounded unseen.
    static constexpr double kLargest = 9007199254740991.0;  // 2^53 - 1

    // Throws TarvexError (str::BatchUnknownUnit, BatchUnknownPreset, BatchBadCapacity,
    // BatchNegativeCapacity, BatchCapacityTooLarge) naming the unknown unit or preset, or the
    // text that is no number, a negative one or one beyond kLargest.
    static Capacity Read(const QString& text, const QLocale& locale = QLocale::system());
    static double Parse(const QString& text, const QLocale& locale = QLocale::system()) {
        return Read(text, locale).bytes;
    }

    // The lists that the messages and the help name.
    static QString Units();
    static QString Presets();
};

}  // namespace tarvex
