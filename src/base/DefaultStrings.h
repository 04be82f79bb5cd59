#pragma once

#include <QString>

#include <vector>

namespace tarvex {

// The built-in English texts of the interface strings, used whenever the language file has no
// usable entry for a number.
class DefaultStrings {
public:
    // The default of a number, or the empty text for a number without one.
    static QString Text(int number);
    // Every number that has a default, in ascending order.
    static std::vector<int> Numbers();
};

}  // namespace tarvex
