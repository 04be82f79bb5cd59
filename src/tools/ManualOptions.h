#pragma once

#include <QString>

namespace tarvex {

// The parts of the manual page tarvex-batch(1) that come from BatchOptionTable, in roff: the
// synopsis and the option list, every option with its value, what the help says, what the
// manual adds and what the option needs. The table's markup becomes bold (literals and option
// names) and italic (names and placeholders).
class ManualOptions {
public:
    static QString Synopsis();
    static QString Options();

    // A text of the table's markup in roff, one sentence a line.
    static QString Roff(const QString& marked);
    // Puts Synopsis() and Options() into a page in place of the two lines that stand for them,
    // kSynopsisMark and kOptionsMark; an empty text when either is not there exactly once.
    static QString Fill(const QString& page);

    static constexpr const char* kSynopsisMark = ".\\\" The synopsis from the option table";
    static constexpr const char* kOptionsMark = ".\\\" The options from the option table";
};

}  // namespace tarvex
