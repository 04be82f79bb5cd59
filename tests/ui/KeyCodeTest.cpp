/*
 * Checks the code KeyCode::Of gives for a key event, using a table of keys and modifiers. Each row
 * is made into a QKeyEvent, and a key outside the table of codes, such as F5 or Escape, must give
 * 0.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ui/KeyCode.h"

namespace tarvex {
namespace {

TEST(KeyCode, GivesTheTableCodesAndZeroForOtherKeys) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    // The keypad modifier makes a known digit give 0, even together with Control, while Shift, Alt
    // or Control leave its code as it is.
    const Case cases[] = {
        {Qt::Key_1, Qt::ControlModifier, KeyCode::kDigit1},
        {Qt::Key_2, Qt::ShiftModifier | Qt::AltModifier, KeyCode::kDigit2},
        {Qt::Key_2, Qt::KeypadModifier, 0},
        {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, 0},
        {Qt::Key_3, Qt::ControlModifier, 0},
        {Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier, KeyCode::kM},
        {Qt::Key_Z, Qt::ControlModifier, KeyCode::kZ},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, KeyCode::kZ},
        {Qt::Key_Y, Qt::ControlModifier, KeyCode::kY},
        {Qt::Key_X, Qt::ControlModifier, 0},
        {Qt::Key_F1, Qt::NoModifier, KeyCode::kF1},
        {Qt::Key_F2, Qt::AltModifier, KeyCode::kF2},
        {Qt::Key_F3, Qt::ControlModifier, KeyCode::kF3},
        {Qt::Key_F4, Qt::NoModifier, KeyCode::kF4},
        {Qt::Key_F5, Qt::NoModifier, 0},
        {Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0},
    };
    // EXPECT_EQ lets the loop go on, so one wrong row does not hide the rows after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        const QKeyEvent event(QEvent::KeyRelease, c.key, c.modifiers);
        EXPECT_EQ(KeyCode::Of(event), c.code);
    }
}

}  // namespace
}  // namespace tarvex
