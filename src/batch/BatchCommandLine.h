#pragma once

#include <QLocale>
#include <QStringList>

#include "batch/BatchOptions.h"

namespace tarvex {

// Reads the command line of tarvex-batch by its table of options (BatchOptionTable): "--name
// value" and "--name=value" alike, a short name where the table gives one, and then the
// combinations that the table and the values allow.
class BatchCommandLine {
public:
    // Reads the arguments that follow the program name; capacities are read by the number rules
    // of locale. Throws TarvexError (one of the str::Batch messages) on wrong usage. --help and
    // --version end the reading where they stand.
    static BatchOptions Parse(const QStringList& arguments,
                              const QLocale& locale = QLocale::system());
};

}  // namespace tarvex
