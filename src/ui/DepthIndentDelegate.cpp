#include "ui/DepthIndentDelegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace tarvex {

namespace {

// Deeper levels than this are drawn at this depth, so that a deep tree keeps its texts in view.
constexpr int kMaxDrawnDepth = 20;

}  // namespace

DepthIndentDelegate::DepthIndentDelegate(DepthOf depthOf, QObject* parent)
    : QStyledItemDelegate(parent), depthOf_(std::move(depthOf)) {}

int DepthIndentDelegate::IndentOf(const QModelIndex& index) const {
    const int depth = depthOf_(index.data(Qt::DisplayRole).toString());
    return std::clamp(depth, 0, kMaxDrawnDepth) * kIndent;
}

// The background spans the whole row, as for any item; only the text and its mark move right.
void DepthIndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    item.rect.setLeft(item.rect.left() + IndentOf(index));
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}

QSize DepthIndentDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(IndentOf(index), 0);
}

}  // namespace tarvex
