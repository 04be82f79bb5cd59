#include "sources/ScanTree.h"

#include <QHash>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/TreeOperations.h"

namespace tarvex {

clsEntities ScanTree::Build(const ScanOutcome& outcome, const QString& RootName, KeyRule rule) {
    clsEntities ents(rule);
    const EntityPtr root = ents.Add(kRootType, false, nullptr, RootName, 0.0, RootName);
    // Exact names, as the window's parent list compares them.
    QHash<QString, EntityPtr> groups;
    for (const ScanEntry& entry : outcome.entries) {
        const EntityPtr parent = entry.parent.isEmpty() ? root : groups.value(entry.parent);
        if (!parent) {
            throw TarvexError(str::MissingKey, {entry.parent});
        }
        const EntityPtr added =
            ents.Add(entry.isGroup ? kGroupType : kElementType, false, parent, entry.name,
                     entry.isGroup ? 0.0 : static_cast<double>(entry.size), entry.name);
        parent->SetHasChildren(true);
        if (entry.isGroup) {
            groups.insert(entry.name, added);
        }
    }
    CalcTotalSizes(ents, ents);
    return ents;
}

}  // namespace tarvex
