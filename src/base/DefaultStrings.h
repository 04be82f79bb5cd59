#pragma once

#include <QString>

namespace tarvex {

// The built-in English texts of the interface strings, used whenever the language file has no
// usable entry for a number.
class DefaultStrings {
public:
    // The default of a number, or the empty text for a number without one.
    static QString Text(int number);
};

}  // namespace tarvex
