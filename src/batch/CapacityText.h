#pragma once

#include <QLocale>
#include <QString>

namespace tarvex {

// Reads the capacity of a container given on the command line: a number as the locale writes
// numbers, optionally followed by a unit (k, M, G, T for powers of 1000, Ki, Mi, Gi, Ti for powers
// of 1024), or the name of a disc preset (cd, dvd, dvd-dl, bd, bd-dl). Units and presets are
// case-sensitive: "K" is refused rather than guessed as 1000 or 1024.
class CapacityText {
public:
    // Throws TarvexError (str::BatchUnknownUnit, BatchUnknownPreset, BatchBadCapacity,
    // BatchNegativeCapacity) naming the unknown unit or preset, or the text that is no number or
    // a negative one.
    static double Parse(const QString& text, const QLocale& locale = QLocale::system());

    // The lists that the messages and the help name.
    static QString Units();
    static QString Presets();
};

}  // namespace tarvex
