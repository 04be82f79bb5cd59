#include "model/ParentLinks.h"

#include <QHash>

#include "model/LinkForest.h"

namespace tarvex {

namespace {

// The position of each member's parent (0 for none) as its parent's name gives it: the first
// earlier member of that name, else a later one other than itself, else the root.
std::vector<int> NamedParents(const clsEntities& ents, const std::vector<QString>& names,
                              const QString& noParent) {
    const int count = ents.Count();
    // The keys make the names unique (but for an empty RootName); the first position counts.
    QHash<QString, int> positionOf;
    positionOf.reserve(count);
    for (int k = count; k >= 1; --k) {
        positionOf.insert(ents.Item(k)->EntityName(), k);
    }
    std::vector<int> parentOf(static_cast<size_t>(count) + 1, 0);
    for (int k = 2; k <= count; ++k) {
        const QString& name = names[static_cast<size_t>(k) - 1];
        if (name != noParent) {
            const int j = positionOf.value(name, 1);
            parentOf[k] = j == k ? 1 : j;
        }
    }
    return parentOf;
}

// Links to earlier members always stand. Links to later members are then taken in file order,
// except one that would close a cycle: that member goes to the root (position 1) instead.
void RefuseCycles(std::vector<int>& parentOf) {
    const int count = static_cast<int>(parentOf.size()) - 1;
    LinkForest forest(count + 1);
    for (int k = 2; k <= count; ++k) {
        if (parentOf[k] != 0 && parentOf[k] < k) {
            forest.Link(k, parentOf[k]);
        }
    }
    for (int k = 2; k <= count; ++k) {
        if (parentOf[k] > k) {
            // k has no parent yet, so it tops its tree: the link closes a cycle exactly when
            // walking up from the proposed parent ends at k.
            if (forest.Top(parentOf[k]) == k) {
                parentOf[k] = 1;
            }
            forest.Link(k, parentOf[k]);
        }
    }
}

}  // namespace

void ParentLinks::Resolve(const clsEntities& ents, const std::vector<QString>& parentNames,
                          const QString& noParent) {
    std::vector<int> parentOf = NamedParents(ents, parentNames, noParent);
    RefuseCycles(parentOf);
    for (int k = 2; k <= ents.Count(); ++k) {
        if (parentOf[k] != 0) {
            ents.Item(k)->SetParEnt(ents.Item(parentOf[k]));
        }
    }
}

}  // namespace tarvex
