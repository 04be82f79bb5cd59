#pragma once

#include <QLocale>
#include <QString>

namespace tarvex {

// A size in bytes in the unit a reader takes in at a glance: bytes below 1024, else the largest
// of KiB, MiB, GiB, TiB, PiB and EiB (powers of 1024) that leaves at least 1, with three
// significant digits (4.38 GiB, 12.5 MiB, 700 KiB) in the locale's decimal separator.
class ReadableSize {
public:
    static QString Text(double bytes, const QLocale& locale = QLocale::system());
};

}  // namespace tarvex
