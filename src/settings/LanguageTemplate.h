#pragma once

#include <QByteArray>

namespace tarvex {

// The language file that translators start from: every interface string that has a built-in
// default, under its key S<number> in the section "Strings", with that default as its text. Made
// from the table of defaults when the program is built, so that it always holds every number.
class LanguageTemplate {
public:
    // The file's bytes: UTF-8, LF line ends. Each text stands between double quotes, which
    // reading removes, so blanks at either end are kept.
    static QByteArray Contents();
};

}  // namespace tarvex
