#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <random>
#include <utility>

#include "batch/CaseTwins.h"

namespace tarvex {
namespace {

// The rule itself: the first member whose folded name an earlier one had, and the first of those.
std::optional<std::pair<int, int>> Reference(const clsEntities& tree) {
    QHash<QString, int> byKey;
    int position = 0;
    for (const EntityPtr& e : tree) {
        const QString key = clsEntities::FoldKey(e->EntityName());
        if (const auto it = byKey.constFind(key); it != byKey.constEnd()) {
            return std::pair(it.value(), position);
        }
        byKey.insert(key, position);
        ++position;
    }
    return std::nullopt;
}

clsEntities Tree(const QStringList& names) {
    clsEntities tree(KeyRule::Exact);
    for (const QString& name : names) {
        tree.Add(kElementType, false, nullptr, name, 1.0, name);
    }
    return tree;
}

TEST(CaseTwins, FindsTheFirstPairAsTheTreeGoes) {
    const struct {
        QStringList names;
        std::optional<std::pair<int, int>> twins;
    } kCases[] = {
        {{}, std::nullopt},
        {{"a", "b", "c"}, std::nullopt},
        {{"a", "A"}, std::pair(0, 1)},
        {{"x", "b", "B", "X"}, std::pair(1, 2)},
        // The later twin decides; its match is the first name it folds like.
        {{"q", "p", "P", "Q", "p/"}, std::pair(1, 2)},
        {{"Q", "r", "q", "R", "qQ"}, std::pair(0, 2)},
        {{"\u00c4rger", "\u00e4rger", "x"}, std::pair(0, 1)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.names.join(u' ').toStdString());
        const clsEntities tree = Tree(c.names);
        EXPECT_EQ(CaseTwins::First(tree), c.twins);
        EXPECT_EQ(Reference(tree), c.twins);
    }
}

// Random trees of names from a small alphabet in both cases, many with twins, some without:
// the same pair as the rule names.
TEST(CaseTwins, AgreesWithTheRuleOnRandomTrees) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        const int count = static_cast<int>(random() % 40);
        const int letters = 1 + static_cast<int>(random() % 4);
        int distinct = 1;
        for (int i = 0; i < letters; ++i) {
            distinct *= 6;
        }
        QStringList names;
        while (names.size() < std::min(count, distinct)) {
            QString name;
            for (int i = 0; i < letters; ++i) {
                const QChar c(static_cast<char16_t>(u'a' + random() % 3));
                name += random() % 2 == 0 ? c : c.toUpper();
            }
            if (!names.contains(name)) {
                names << name;
            }
        }
        SCOPED_TRACE(names.join(u' ').toStdString());
        const clsEntities tree = Tree(names);
        ASSERT_EQ(CaseTwins::First(tree), Reference(tree));
    }
}

}  // namespace
}  // namespace tarvex
