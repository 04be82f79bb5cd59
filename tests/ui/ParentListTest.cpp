/*
 * Checks a combo box that lists parent names, and the delegate that indents its items. The list
 * tests put a ParentList around a plain QComboBox, fill or prune through the wrapper, and read the
 * outcome back from the wrapper and from the box, so the two have to agree. The delegate test
 * needs no shown widget: it paints into an image and looks for the first dark column.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include "ui/DepthIndentDelegate.h"
#include "ui/ParentList.h"

namespace tarvex {
namespace {

QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) {
        items << box.itemText(i);
    }
    return items;
}

TEST(ParentList, FindsItemsByTheirExactText) {
    QComboBox box;
    ParentList parents(box);
    // "D/" stands at 1 and 3 so that the first and last index differ, and item 1 starts out
    // selected so that the move to the appended item 4 shows.
    parents.Fill({"Root", "D/", "D/S/", "D/"}, 1);
    parents.AppendAndSelect("D/T/");
    struct Case {
        const char* text;
        int first, last;
    };
    // Texts that differ from an item in case alone, and the empty text, give -1 from both lookups.
    const Case cases[] = {
        {"Root", 0, 0}, {"D/", 1, 3},     {"D/S/", 2, 2},   {"D/T/", 4, 4},
        {"d/", -1, -1}, {"ROOT", -1, -1}, {"D/s/", -1, -1}, {"", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parents.IndexOf(c.text), c.first);
        EXPECT_EQ(parents.LastIndexOf(c.text), c.last);
    }
    EXPECT_EQ(parents.Selected(), 4);
    EXPECT_EQ(parents.SelectedText(), "D/T/");
}

TEST(ParentList, PruneKeepsTheSelectedItemOrLeavesNoneSelected) {
    struct Case {
        const char* name;
        int selected;  // before the prune, in Root A B C D
        int after;
    };
    // Pruning takes out A and B: C, selected at 3, moves up to 1, while a selected B at 2 goes and
    // leaves -1 rather than a neighbour.
    const Case cases[] = {
        {"the selected item stays and moves up", 3, 1},
        {"the selected item goes", 2, -1},
        {"nothing was selected", -1, -1},
        {"the first item stays where it was", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox box;
        ParentList parents(box);
        parents.Fill({"Root", "A", "B", "C", "D"}, c.selected);
        parents.Prune([](const QString& text) { return text != "A" && text != "B"; });
        EXPECT_EQ(Items(box), QStringList({"Root", "C", "D"}));
        EXPECT_EQ(parents.Selected(), c.after);
        // Lookups must give the positions after the removal: C went from 3 to 1, D from 4 to 2.
        EXPECT_EQ(parents.IndexOf("C"), 1);
        EXPECT_EQ(parents.LastIndexOf("D"), 2);
        EXPECT_EQ(parents.IndexOf("A"), -1);
        EXPECT_EQ(parents.SelectedText(), c.after < 0 ? QString() : Items(box)[c.after]);
    }
}

TEST(ParentList, GivenDepthsItsListDrawsTheItemsIndented) {
    QComboBox box;
    // The depth is the name's length less one, so "R", "AB" and "ABC" get 0, 1 and 2, the same as
    // their rows.
    ParentList parents(box, [](const QString& name) { return static_cast<int>(name.size()) - 1; });
    parents.Fill({"R", "AB", "ABC"}, 0);
    const auto* delegate = qobject_cast<const DepthIndentDelegate*>(box.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    for (int i = 0; i < box.count(); ++i) {
        EXPECT_EQ(delegate->IndentOf(box.model()->index(i, 0)), i * DepthIndentDelegate::kIndent);
    }
    EXPECT_EQ(Items(box), QStringList({"R", "AB", "ABC"}));
    QComboBox plain;
    ParentList withoutDepths(plain);
    EXPECT_EQ(qobject_cast<const DepthIndentDelegate*>(plain.itemDelegate()), nullptr);
}

// The leftmost column of the image that holds a dark pixel, or -1.
int FirstInkColumn(const QImage& image) {
    // Going column by column from the left makes the first hit the leftmost one.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                return x;
            }
        }
    }
    return -1;
}

TEST(DepthIndentDelegate, DrawsTheTextIndentedByItsDepth) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem("X"));
    QListView view;
    view.setModel(&model);
    int first[2] = {};
    // Both rounds draw the same "X", so the blank edge of the letter itself cancels out in the
    // difference.
    for (const int depth : {0, 3}) {
        const DepthIndentDelegate delegate([depth](const QString&) { return depth; }, nullptr);
        QImage image(200, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = image.rect();
        option.palette.setColor(QPalette::Text, Qt::black);
        delegate.paint(&painter, option, model.index(0, 0));
        painter.end();
        first[depth == 0 ? 0 : 1] = FirstInkColumn(image);
        EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).width(),
                  QStyledItemDelegate().sizeHint(option, model.index(0, 0)).width() +
                      depth * DepthIndentDelegate::kIndent);
    }
    // With no ink, -1 would make the difference meaningless.
    ASSERT_GE(first[0], 0);
    EXPECT_EQ(first[1] - first[0], 3 * DepthIndentDelegate::kIndent);
}

}  // namespace
}  // namespace tarvex
