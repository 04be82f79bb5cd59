#pragma once

#include <QTreeWidgetItem>

namespace tarvex {

// A node of the entity tree view. Its tooltip gives the whole label, for labels too long for the
// view, and the size in a readable unit (4.38 GiB) below it. The tooltip is made only when it is
// asked for, so that a rebuild of a large tree formats no size it does not show.
class EntityTreeItem : public QTreeWidgetItem {
public:
    EntityTreeItem(const QString& text, double size);

    QVariant data(int column, int role) const override;

private:
    double size_;
};

}  // namespace tarvex
