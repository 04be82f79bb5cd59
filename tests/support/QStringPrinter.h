#pragma once

#include <QString>

#include <ostream>

// Lets GoogleTest show a QString (and so a QStringList) or a QByteArray as its text in a failure
// message rather than as a row of objects. Found by argument-dependent lookup, so it lives in the
// namespace of the Qt types.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}
