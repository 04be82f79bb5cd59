#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <vector>

#include "report/ListForms.h"
#include "support/RandomTrees.h"

namespace tarvex {
namespace {

// The rule itself: an unsorted entity is left out when any entity up its parent links bears the
// name of an unsorted one.
QStringList Reference(const clsEntities& unsorted) {
    QSet<QString> names;
    for (const EntityPtr& e : unsorted) {
        names.insert(e->EntityName());
    }
    QStringList outermost;
    for (const EntityPtr& e : unsorted) {
        bool below = false;
        for (EntityPtr p = e->ParEnt(); p && !below; p = p->ParEnt()) {
            below = names.contains(p->EntityName());
        }
        if (!below) {
            outermost << e->EntityName();
        }
    }
    return outermost;
}

QStringList Names(const std::vector<EntityPtr>& entities) {
    QStringList names;
    for (const EntityPtr& e : entities) {
        names << e->EntityName();
    }
    return names;
}

// Random nested trees, shuffled or not and with parents outside the collection, and random
// subsets of their members left unsorted, as the window's copies and as the batch command's
// shared entities: the same outermost entities as the rule names.
TEST(ListForms, OutermostUnsortedAreThoseNoUnsortedNameLiesAbove) {
    int filtered = 0;  // cases where some unsorted entity lies below another
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        test::RandomTrees random(seed);
        test::RandomTreeOptions options = random.RandomOptions(40);
        options.nested = true;
        const clsEntities tree = random.Tree(options);
        clsEntities copies;
        clsEntities shared;
        for (const EntityPtr& e : tree) {
            if (e->ParEnt() != nullptr && random.Chance(0.5)) {
                copies.AddEnt(*e);
                shared.AppendShared(e);
            }
        }
        EXPECT_EQ(Names(ListForms::OutermostUnsorted(copies)), Reference(copies));
        EXPECT_EQ(Names(ListForms::OutermostUnsorted(shared)), Reference(shared));
        filtered += Reference(copies).size() < copies.Count() ? 1 : 0;
    }
    EXPECT_GT(filtered, 50);
}

}  // namespace
}  // namespace tarvex
