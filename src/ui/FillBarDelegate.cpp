#include "ui/FillBarDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cmath>

namespace tarvex {

namespace {

// Room around the text of a bar, on each side.
constexpr int kPadding = 10;

// The bar as the style draws it for an item.
QStyleOptionProgressBar Bar(const QStyleOptionViewItem& option, const QModelIndex& index,
                            double fraction) {
    QStyleOptionProgressBar bar;
    bar.state = option.state | QStyle::State_Horizontal;
    bar.direction = option.direction;
    bar.palette = option.palette;
    bar.fontMetrics = QFontMetrics(option.font);
    bar.styleObject = option.styleObject;
    bar.rect = option.rect.adjusted(1, 1, -1, -1);
    bar.minimum = 0;
    bar.maximum = FillBarDelegate::kSteps;
    bar.progress = std::isfinite(fraction)
                       ? static_cast<int>(
                             std::lround(std::clamp(fraction, 0.0, 1.0) * FillBarDelegate::kSteps))
                       : 0;
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    return bar;
}

QStyle* StyleOf(const QStyleOptionViewItem& option) {
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

}  // namespace

void FillBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QVariant fill = index.data(kFillRole);
    if (!fill.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QStyleOptionProgressBar bar = Bar(option, index, fill.toDouble());
    // The style draws the text in the painter's font, which the row's other column may have
    // left bold: a text wider than the one measured would wrap and lose its end.
    painter->save();
    painter->setFont(option.font);
    StyleOf(option)->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    painter->restore();
}

QSize FillBarDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!index.data(kFillRole).isValid()) {
        return size;
    }
    // The style draws a bar's text on one line only when the bar is wider than the text: the
    // bar must hold the text as the style measures it, with room on either side, or the end of
    // a long text is cut off or wrapped out of sight.
    QStyleOptionProgressBar bar = Bar(option, index, 0.0);
    const QFontMetrics metrics(option.font);
    const int text =
        std::max(metrics.horizontalAdvance(bar.text), metrics.boundingRect(bar.text).width());
    const QSize contents(text + 2 * kPadding, metrics.height());
    bar.rect = QRect(QPoint(), contents);
    const QSize styled =
        StyleOf(option)->sizeFromContents(QStyle::CT_ProgressBar, &bar, contents, option.widget);
    return QSize(std::max({size.width() + 2 * kPadding, styled.width(), contents.width()}) + 2,
                 std::max(size.height(), styled.height()) + 4);
}

}  // namespace tarvex
