#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

#include "engine/DistributionResult.h"
#include "report/ListForms.h"
#include "sources/LeftOutEntry.h"

namespace tarvex {

// The result of a distribution as one JSON document, for scripts: "containers" in processing
// order, each with its "name", "capacity", "used" and "free" space and the placed "entities";
// the "unsorted" entities, every candidate that fitted nowhere; and "leftOut", what the scan
// left out of the tree, each with its "name", its "reason" and, where the system gave one, its
// "error". An entity has a "name", a "kind" ("element", "group", or "other" with the stored "type"
// number), a "size" and "listed": "whole" when the list files name it by its own name, "contents"
// when they name its counted files and empty sub-folders instead, or (unsorted only) "inside" when
// an unsorted group above it stands for it. An unsorted entity also tells whether it is "empty"
// (in empty.txt rather than unsorted.txt when outermost). Numbers are JSON numbers; the text is
// UTF-8. A run of the fewest discs adds its "lowerBound" on the discs of the medium, whether the
// count is "proven" to be the fewest, and the "openedFolders", the names of the folders whose
// contents were placed apart.
class ResultJson {
public:
    struct Proof {
        double lowerBound = 0.0;
        bool proven = false;
        QStringList openedFolders;
    };

    // excluded: the number of entries that --exclude took away, when patterns were given.
    static QByteArray Build(const DistributionResult& result, const ListForms& forms,
                            const std::vector<LeftOutEntry>& leftOut,
                            std::optional<int> excluded = std::nullopt,
                            const std::optional<Proof>& proof = std::nullopt);

    // The "reason" of a left-out entry.
    static QString ReasonName(LeftOutReason reason);
};

}  // namespace tarvex
