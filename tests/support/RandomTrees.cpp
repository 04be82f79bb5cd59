/*
 * Draws random entity trees and container lists from one generator, so a result depends on the
 * seed and on the order of the calls before it. RandomOptions picks a shape, Tree builds entities,
 * then group sizes, then flags, then the final arrangement, and Containers scales capacities to
 * the elements of such a tree. Tree and CloneTree both end up with copied entities whose parent
 * links Repoint has to move over, matching originals to copies by name.
 */
#include "support/RandomTrees.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/TreeOperations.h"

namespace tarvex::test {

namespace {

const char* KindName(SizeKind kind) {
    switch (kind) {
        case SizeKind::SmallIntegers:
            return "small integers";
        case SizeKind::Integers:
            return "integers";
        case SizeKind::Fractions:
            return "fractions";
        case SizeKind::Huge:
            return "huge";
        case SizeKind::Signed:
            return "signed";
        case SizeKind::Files:
            return "file sizes";
    }
    return "?";
}

// Re-points parent links from the objects of one collection to their copies in another.
void Repoint(const clsEntities& from, const clsEntities& to) {
    // A copy's link still refers to the original parent, so the map leads from the original's
    // address to the copy of the same name. Names must therefore be unique within the collection.
    std::unordered_map<const clsEntity*, EntityPtr> copyOf;
    for (const EntityPtr& e : from) {
        copyOf[e.get()] = to.Item(e->EntityName());
    }
    for (const EntityPtr& e : to) {
        // A root, or an entity whose parent lies outside the source collection, finds no entry and
        // keeps its link.
        const auto it = e->ParEnt() ? copyOf.find(e->ParEnt().get()) : copyOf.end();
        if (it != copyOf.end()) {
            e->SetParEnt(it->second);
        }
    }
}

}  // namespace

RandomTreeOptions RandomTrees::RandomOptions(int maxEntities) {
    RandomTreeOptions o;
    o.entities = 1 + Below(maxEntities);
    o.nested = Chance(0.7);
    // Nested trees get a share of 0.15, 0.3 or 0.45; a draw of 1 gives 0.15 + 0.3 * 1 / 2.0 = 0.3.
    o.groupShare = o.nested ? 0.15 + 0.3 * Below(3) / 2.0 : 0.0;
    if (!o.nested && Chance(0.2)) {
        o.groupShare = 0.3;  // empty groups beside the elements
    }
    // The bound covers the six values of SizeKind, so a new kind needs a larger one here.
    o.sizes = static_cast<SizeKind>(Below(6));
    o.computedGroupSizes = Chance(0.8);
    o.flippedFlags = Chance(0.25) ? 0.2 : 0.0;
    o.shuffled = Chance(0.3);
    o.detachedParents = Chance(0.1);
    o.foldersFirst = o.nested && Chance(0.2);
    if (Chance(0.1)) {
        o.copies = 2 + Below(3);
        o.nested = true;
    }
    return o;
}

double RandomTrees::Size(SizeKind kind) {
    switch (kind) {
        case SizeKind::SmallIntegers:
            return Below(8);
        case SizeKind::Integers:
            return 1 + Below(1000);
        case SizeKind::Fractions:
            return (1 + Below(60)) / 10.0;
        case SizeKind::Huge:
            // Draws of 4 and 2 plus the fraction give 5e10 + 2 + 0.1 = 50000000002.1, a large size
            // with small differences in its last digits.
            return 1e10 * (1 + Below(100)) + Below(3) + (Chance(0.3) ? 0.1 : 0.0);
        case SizeKind::Signed:
            // Runs from -6 to 14, or to 14.25 with the quarter added.
            return Below(21) - 6 + (Chance(0.3) ? 0.25 : 0.0);
        case SizeKind::Files:
            // A uniform exponent spreads the sizes evenly over the orders of magnitude, from about
            // 9.8e8 to about 9.7e11.
            return std::round(std::exp(std::uniform_real_distribution<double>(20.7, 27.6)(rng_)));
    }
    return 0.0;
}

// Copies of one folder whose files differ from the first copy's by a few units each.
void RandomTrees::AddCopies(clsEntities& tree, const RandomTreeOptions& o) {
    const EntityPtr root = tree.Item(1);
    // Each copy's share includes its folder: 12 entities in 3 copies give 12 / 3 - 1 = 3 files per
    // folder. A share too small for that still gets one file.
    const int files = std::max(1, o.entities / o.copies - 1);
    std::vector<double> sizes;
    for (int i = 0; i < files; ++i) {
        sizes.push_back(Size(o.sizes));
    }
    for (int c = 1; c <= o.copies; ++c) {
        const QString folder = QStringLiteral("c%1").arg(c);
        const EntityPtr group = tree.Add(kGroupType, true, root, folder, 0.0, folder);
        root->SetHasChildren(true);
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("c%1f%2").arg(c).arg(i + 1);
            // Later copies add 0, 1 or 2 to the shared base size, so some files can equal those of
            // the first copy.
            const double nudge = c == 1 ? 0.0 : Below(3);
            tree.Add(kElementType, false, group, name, sizes[static_cast<size_t>(i)] + nudge, name);
        }
    }
}

clsEntities RandomTrees::Tree(const RandomTreeOptions& o) {
    clsEntities tree;
    // The root is the first group, so there is a parent to draw from the start, and parents
    // precede their children.
    std::vector<EntityPtr> groups{tree.Add(kRootType, false, nullptr, "Root", 0.0, "Root")};
    if (o.copies > 0) {
        AddCopies(tree, o);
    }
    for (int i = 1; i <= o.entities && o.copies == 0; ++i) {
        const bool group = Chance(o.groupShare);
        const EntityPtr parent =
            o.nested ? groups[static_cast<size_t>(Below(static_cast<int>(groups.size())))]
                     : groups.front();
        const QString name = QStringLiteral("%1%2").arg(group ? "g" : "e").arg(i);
        EntityPtr e = tree.Add(group ? kGroupType : kElementType, false, parent, name,
                               group ? 0.0 : Size(o.sizes), name);
        parent->SetHasChildren(true);
        if (group) {
            groups.push_back(e);
        }
    }
    if (o.computedGroupSizes) {
        // Runs while flags and parent links still agree with the tree; the steps below may disturb
        // both.
        CalcTotalSizes(tree, tree);
    } else {
        for (const EntityPtr& e : tree) {
            if (e->IsGroup()) {
                e->SetEntitySize(Size(o.sizes));
            }
        }
    }
    for (const EntityPtr& e : tree) {
        if (e->EntityType() != kRootType && Chance(o.flippedFlags)) {
            e->SetHasChildren(!e->HasChildren());
        }
    }
    if (!o.shuffled && !o.detachedParents && !o.foldersFirst) {
        return tree;
    }
    std::vector<EntityPtr> order(tree.begin() + 1, tree.end());
    if (o.shuffled) {
        std::shuffle(order.begin(), order.end(), rng_);
    }
    if (o.foldersFirst) {
        // Comes after the shuffle so that groups still lead when both options are set, and keeps
        // the order within each half.
        std::stable_partition(order.begin(), order.end(),
                              [](const EntityPtr& e) { return e->IsGroup(); });
    }
    clsEntities arranged;
    arranged.AddEnt(*tree.Item(1));
    for (const EntityPtr& e : order) {
        arranged.AddEnt(*e);
    }
    // Without this step the links go on pointing at the objects of the local tree, which is what
    // detachedParents asks for.
    if (!o.detachedParents) {
        Repoint(tree, arranged);
    }
    return arranged;
}

clsContainers RandomTrees::Containers(const clsEntities& tree, SizeKind sizes) {
    double total = 0.0;
    for (const EntityPtr& e : tree) {
        // Groups are left out because their sizes would count the same elements again.
        if (e->IsElement()) {
            total += e->EntitySize();
        }
    }
    clsContainers containers;
    const int count = 1 + Below(4);
    double last = 0.0;
    for (int i = 0; i < count; ++i) {
        double capacity = 0.0;
        const int kind = Below(10);
        // A first container has no predecessor to repeat, so a draw of 0 there falls through to
        // the share of the total.
        if (kind == 0 && i > 0) {
            capacity = last;
        } else if (kind == 1) {
            // Zero or the negated size; for Signed sizes the negation can come out positive.
            capacity = Size(sizes) * (Chance(0.5) ? 0.0 : -1.0);
        } else if (kind == 2) {
            capacity = Size(sizes) / 3.0;
        } else {
            // Shares run from 1/8 to 6/8: a total of 800 and a draw of 2 give 800 * 3 / 8 = 300.
            capacity = total * (1 + Below(6)) / 8.0;
            if (sizes == SizeKind::Fractions) {
                capacity = std::round(capacity * 10.0) / 10.0;
            } else if (sizes != SizeKind::Signed) {
                capacity = std::round(capacity);
            }
        }
        last = capacity;
        containers.Add(QStringLiteral("Box %1").arg(i + 1), capacity);
    }
    return containers;
}

clsEntities CloneTree(const clsEntities& tree) {
    clsEntities copy = tree.Copy();
    Repoint(tree, copy);
    return copy;
}

void CutParentLinks(const clsEntities& tree) {
    // The const covers the collection only; the caller's own entities lose their parents.
    for (const EntityPtr& e : tree) {
        e->SetParEnt(nullptr);
    }
}

std::string Describe(const RandomTreeOptions& o) {
    return std::to_string(o.entities) + " entities, " + (o.nested ? "nested" : "flat") +
           ", groups " + std::to_string(o.groupShare) + ", " + KindName(o.sizes) +
           (o.computedGroupSizes ? "" : ", free group sizes") +
           (o.flippedFlags > 0 ? ", flipped flags" : "") + (o.shuffled ? ", shuffled" : "") +
           (o.detachedParents ? ", detached parents" : "") +
           (o.foldersFirst ? ", folders first" : "") +
           (o.copies > 0 ? ", " + std::to_string(o.copies) + " copies" : "");
}

}  // namespace tarvex::test
