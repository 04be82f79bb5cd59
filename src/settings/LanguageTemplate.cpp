/*
 * Builds the language file template as one byte string: a fixed head of comments that ends with
 * the section header, then one quoted line for each number that DefaultStrings lists, in the order
 * of that list.
 */
#include "settings/LanguageTemplate.h"

#include <QString>

#include "base/DefaultStrings.h"

namespace tarvex {

namespace {

// The section header has to stay last, because the entries are appended directly behind this text
// and belong to it.
const char kHeader[] =
    "; Tarvex language file: every text of the program under its number, in English.\n"
    ";\n"
    "; To translate, copy this file, replace the texts and name the copy in Tarvex.ini:\n"
    ";   [Language]\n"
    ";   LngFileName=%tarvexpath%/MyLanguage.lng\n"
    ";\n"
    "; Each text stands between double quotes, which are not part of it; blanks inside them\n"
    "; are. %s and %1, %2, ... mark where the program puts a name or a number. A key that is\n"
    "; left out or left empty shows the English text; a text is read up to its 254th\n"
    "; character. Lines that start with a semicolon are comments.\n"
    "\n"
    "[Strings]\n";

}  // namespace

QByteArray LanguageTemplate::Contents() {
    QByteArray bytes(kHeader);
    for (const int number : DefaultStrings::Numbers()) {
        bytes += "S" + QByteArray::number(number) + "=\"" + DefaultStrings::Text(number).toUtf8() +
                 "\"\n";
    }
    return bytes;
}

}  // namespace tarvex
