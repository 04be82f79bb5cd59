#include "ui/KeyCode.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace tarvex {

namespace {

// X keycodes of the digit keys 1 and 2 of the main keyboard, the same in the evdev and the older
// keycode sets; Wayland compositors hand on the same numbers.
constexpr quint32 kX11Digit1 = 10;
constexpr quint32 kX11Digit2 = 11;

bool ReportsX11KeyCodes() {
    const QString platform = QGuiApplication::platformName();
    return platform.startsWith(QLatin1String("xcb")) ||
           platform.startsWith(QLatin1String("wayland"));
}

// With Shift held the toolkit reports the shifted character ("@" for 2 on a US keyboard), so the
// key itself is recognised by its position.
int DigitByPosition(const QKeyEvent& event) {
    if (!ReportsX11KeyCodes()) {
        return 0;
    }
    switch (event.nativeScanCode()) {
        case kX11Digit1:
            return KeyCode::kDigit1;
        case kX11Digit2:
            return KeyCode::kDigit2;
        default:
            return 0;
    }
}

}  // namespace

int KeyCode::Of(const QKeyEvent& event) {
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    switch (event.key()) {
        case Qt::Key_1:
            return keypad ? 0 : kDigit1;
        case Qt::Key_2:
            return keypad ? 0 : kDigit2;
        case Qt::Key_M:
            return kM;
        case Qt::Key_Y:
            return kY;
        case Qt::Key_Z:
            return kZ;
        case Qt::Key_F1:
            return kF1;
        case Qt::Key_F2:
            return kF2;
        case Qt::Key_F3:
            return kF3;
        case Qt::Key_F4:
            return kF4;
        default:
            return keypad ? 0 : DigitByPosition(event);
    }
}

}  // namespace tarvex
