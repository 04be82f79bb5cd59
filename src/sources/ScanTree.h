#pragma once

#include <QString>

#include "model/clsEntities.h"
#include "sources/CatalogueScanner.h"

namespace tarvex {

// The entity tree that a catalogue scan yields, built as the element Add of the window builds it
// when the scan drives it: the root first, then one entity per entry in scan order, each keyed by
// its name, under the group of its directory (the root for the start directory), with the
// parent marked as having children; the group sizes are computed once at the end.
class ScanTree {
public:
    // Throws TarvexError (str::MissingKey) for an entry whose directory is no earlier entry, and
    // (str::DuplicateKey) for a name that is already a key. With KeyRule::Exact, names that
    // differ only in letter case are different keys, as the files are.
    static clsEntities Build(const ScanOutcome& outcome, const QString& RootName,
                             KeyRule rule = KeyRule::IgnoreCase);
};

}  // namespace tarvex
