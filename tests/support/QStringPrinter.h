#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show a QString (and so a QStringList) as its text in a failure message rather
// than as a row of two-byte objects. Found by argument-dependent lookup, so it lives in the
// namespace of QString.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
