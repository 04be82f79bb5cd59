#pragma once

#include <QString>

#include "model/clsEntities.h"

namespace tarvex::test {

// Builds entity trees for tests in a line each:
//   clsEntities tree = TreeBuilder().Group("Docs").Element("a.txt", 30, "Docs").Build();
// The root comes first; a parent is named by its exact name and must already exist. Parents get
// their HasChildren flag set as the element commands would set it; sizes are stored as given.
class TreeBuilder {
public:
    explicit TreeBuilder(const QString& rootName = QStringLiteral("Root"),
                         KeyRule rule = KeyRule::IgnoreCase);

    TreeBuilder& Element(const QString& name, double size, const QString& parent = QString());
    TreeBuilder& Group(const QString& name, const QString& parent = QString(), double size = 0.0);
    // Groups g0, g1, ..., g(depth-1), each inside the one before, g0 under `parent`.
    TreeBuilder& Chain(int depth, const QString& parent = QString());
    // Any type and flag, for trees that break the usual rules.
    TreeBuilder& Entity(int16_t type, const QString& name, double size, const QString& parent,
                        bool hasChildren);

    clsEntities Build() { return std::move(tree_); }

private:
    EntityPtr ParentOf(const QString& parent) const;

    QString rootName_;
    clsEntities tree_;
};

}  // namespace tarvex::test
