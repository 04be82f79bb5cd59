#include <QGroupBox>
#include <QTreeWidget>

#include <map>

#include "ui/MainFixture.h"

namespace tarvex::test {
namespace {

using MainLayout = MainFixture;

struct ResizeStep {
    int width, height;  // client area, pixels
    int treeWidth;      // TV1 afterwards, pixels
    int framesLeft;     // the three frames afterwards, pixels
};

// In twips: a frame column of 4905 (327 pixels) beside the tree.
const ResizeStep kSteps[] = {
    {508, 478, 181, 184},  // the starting size: the layout of the table
    {700, 600, 373, 376},
    {326, 250, 373, 376},  // narrower than the frames' column: only the height follows
    {200, 420, 373, 376},
    {327, 300, 0, 3},      // exactly the frames' column: no width left for the tree
    {640, 480, 313, 316},  // wider again: the rule applies once more
};

TEST_F(MainLayout, ResizingSizesTheTreeAndMovesOnlyTheThreeFrames) {
    Start();
    const QStringList frames = {"frmCntnrs", "frmElmnts", "frmAdmin"};
    std::map<QString, QRect> start;
    for (QWidget* w : main_->findChildren<QWidget*>()) {
        start[w->objectName()] = w->geometry();
    }
    for (const ResizeStep& step : kSteps) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
        main_->resize(step.width, step.height);
        EXPECT_EQ(Find<QTreeWidget>("TV1")->geometry(), QRect(0, 0, step.treeWidth, step.height));
        for (const QString& name : frames) {
            const QRect was = start[name];
            EXPECT_EQ(main_->findChild<QGroupBox*>(name)->geometry(),
                      QRect(step.framesLeft, was.y(), was.width(), was.height()))
                << name.toStdString();
        }
        for (QWidget* w : main_->findChildren<QWidget*>()) {
            const bool placedByTheRule =
                w->objectName() == "TV1" || frames.contains(w->objectName());
            if (!placedByTheRule && w->parentWidget() != nullptr &&
                w->parentWidget()->objectName().startsWith("frm")) {
                EXPECT_EQ(w->geometry(), start[w->objectName()]) << w->objectName().toStdString();
            }
        }
    }
}

// The keys that no caption shows are told by the buttons' tooltips, from the language file.
TEST_F(MainLayout, TheButtonsCarryTheirKeysAsTooltips) {
    WriteFile("Tarvex.ini", "[Language]\nLngFileName=test.lng\n");
    WriteFile("test.lng", "[Strings]\nS272=Undo: Ctrl+Z\n");
    Start();
    const std::pair<const char*, const char*> cases[] = {
        {"cmdSave",
         "Saves both lists to the record files (F2); the files they replace are kept "
         "as .bak."},
        {"cmdLoad", "Loads both lists from the record files (F3)."},
        {"cmdResult",
         "Distributes the tree over the containers and writes the report. F4 shows "
         "the last result beside the window; Ctrl+1 and Ctrl+2 choose the sort "
         "method, Ctrl+M shows it."},
        {"cmdAdd", "Undo: Ctrl+Z"},
        {"cmdEdit", "Undo: Ctrl+Z"},
        {"cmdDelete", "Undo: Ctrl+Z"},
        {"cmdElAdd", "Undo: Ctrl+Z"},
        {"cmdElEdit", "Undo: Ctrl+Z"},
        {"cmdElDelete", "Undo: Ctrl+Z"},
    };
    for (const auto& [button, tip] : cases) {
        SCOPED_TRACE(button);
        EXPECT_EQ(Find<QWidget>(button)->toolTip(), tip);
    }
}

}  // namespace
}  // namespace tarvex::test
