/*
 * Answers a tooltip request for column 0 from the label and the stored size, and passes every
 * other request to QTreeWidgetItem unchanged.
 */
#include "ui/EntityTreeItem.h"

#include "settings/ReadableSize.h"

namespace tarvex {

EntityTreeItem::EntityTreeItem(const QString& text, double size)
    : QTreeWidgetItem(QStringList{text}), size_(size) {}

QVariant EntityTreeItem::data(int column, int role) const {
    if (role == Qt::ToolTipRole && column == 0) {
        return text(0) + u'\n' + ReadableSize::Text(size_);
    }
    return QTreeWidgetItem::data(column, role);
}

}  // namespace tarvex
