#include <gtest/gtest.h>

#include <QComboBox>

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
    parents.Fill({"Root", "D/", "D/S/", "D/"}, 1);
    parents.AppendAndSelect("D/T/");
    struct Case {
        const char* text;
        int first, last;
    };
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
        EXPECT_EQ(parents.IndexOf("C"), 1);
        EXPECT_EQ(parents.LastIndexOf("D"), 2);
        EXPECT_EQ(parents.IndexOf("A"), -1);
        EXPECT_EQ(parents.SelectedText(), c.after < 0 ? QString() : Items(box)[c.after]);
    }
}

}  // namespace
}  // namespace tarvex
