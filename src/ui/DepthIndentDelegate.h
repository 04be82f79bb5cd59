#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace tarvex {

// Draws the items of a list indented by the depth of what they name, as a tree would, while
// their texts stay exactly what they are. The depth of an item comes from its text when it is
// drawn, so that it always follows the tree.
class DepthIndentDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using DepthOf = std::function<int(const QString& text)>;

    DepthIndentDelegate(DepthOf depthOf, QObject* parent);

    // Pixels per level of depth.
    static constexpr int kIndent = 12;

    // The indentation of an item in pixels.
    int IndentOf(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DepthOf depthOf_;
};

}  // namespace tarvex
