#pragma once

#include <QString>

#include "report/ResultOverview.h"

namespace tarvex {

// How the result view names what it lists. A scanned tree names its entries by their full
// paths, whose start (the scanned folder) is the same for all and whose end is a file name:
// what tells one placement from another is the folders in between. So entries are shown by
// their paths below the folder that holds all of them, and an entry below a placed folder by its
// path below that folder. Names that are no paths (a tree typed in) are shown as they are.
class EntryPaths {
public:
    // The longest folder, ending in "/", that holds every entry of the overview; empty when
    // some name lies in no folder, or when only the file system's root holds them all.
    static QString CommonFolder(const ResultOverview& overview);

    // The part of name below folder; the whole name when it does not lie below it, or when
    // nothing would be left.
    static QString Below(const QString& name, const QString& folder);
};

}  // namespace tarvex
