#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "engine/CandidateList.h"
#include "engine/CandidatePool.h"
#include "search/ProgressGate.h"

namespace tarvex {
namespace {

// A tree whose members are named as given, the root among them where it is named "Root".
clsEntities TreeOf(const QStringList& names) {
    clsEntities tree;
    for (const QString& name : names) {
        tree.Add(name == QStringLiteral("Root") ? kRootType : kElementType, false, nullptr, name,
                 1.0, name);
    }
    return tree;
}

// The candidates are the tree's members but the root, in order and the very same objects,
// wherever the root stands among them (a record file can put it anywhere).
TEST(CandidateList, IsTheTreeWithoutItsRoot) {
    const struct {
        QStringList members;
        QStringList candidates;
    } kCases[] = {
        {{"Root"}, {}},
        {{"Root", "a", "b", "c"}, {"a", "b", "c"}},
        {{"a", "Root", "b", "c"}, {"a", "b", "c"}},
        {{"a", "b", "c", "Root"}, {"a", "b", "c"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.members.join(u' ').toStdString());
        const clsEntities tree = TreeOf(c.members);
        ProgressGate gate({});
        const CandidatePool pool(tree, QStringLiteral("Root"), gate);
        const CandidateList& list = pool.Entities();
        ASSERT_EQ(list.size(), static_cast<size_t>(c.candidates.size()));
        EXPECT_EQ(pool.RootIndex(), c.members.indexOf(QStringLiteral("Root")));
        for (size_t i = 0; i < list.size(); ++i) {
            const QString& name = c.candidates[static_cast<qsizetype>(i)];
            EXPECT_EQ(list[i]->EntityName(), name);
            EXPECT_EQ(list[i].get(), tree.Item(name).get());
            EXPECT_EQ(pool.Entity(static_cast<int>(i)).get(), tree.Item(name).get());
            EXPECT_EQ(pool.Size(static_cast<int>(i)), 1.0);
        }
    }
}

}  // namespace
}  // namespace tarvex
