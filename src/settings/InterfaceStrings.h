#pragma once

#include <QString>

#include "base/TarvexError.h"

namespace tarvex {

// The texts the program shows, by number: the language file's entry when it has a usable one,
// else the built-in English default. Every lookup reads the language file afresh.
class InterfaceStrings {
public:
    // A language file name without "/" is looked for in the program's directory (for an installed
    // copy, its configuration directory); an empty name means the defaults.
    explicit InterfaceStrings(QString lngFileName = QString());

    QString StringFromIniFile(int SNum) const;

    // The text of an error in the current language, its arguments filled in.
    QString Message(const TarvexError& error) const;

    const QString& LngFileName() const { return lngFileName_; }

private:
    QString lngFileName_;
};

}  // namespace tarvex
