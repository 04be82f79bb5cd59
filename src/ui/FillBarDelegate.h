#pragma once

#include <QStyledItemDelegate>

namespace tarvex {

// Draws the items that carry a fill (kFillRole, a fraction from 0 to 1) as a bar filled to that
// length with their text on it, and every other item as usual.
class FillBarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kFillRole = Qt::UserRole + 1;
    // Steps of the bar from empty to full.
    static constexpr int kSteps = 1000;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tarvex
