#pragma once

class QKeyEvent;

namespace tarvex {

// The codes of the window's key table, taken from a Qt key event: the keys keep the codes of the
// classic key notifications (digit keys 49 and 50, M 77, Y 89, Z 90, F1 to F4 112 to 115). The
// letters are those of the keyboard layout in use.
class KeyCode {
public:
    static constexpr int kDigit1 = 49;
    static constexpr int kDigit2 = 50;
    static constexpr int kM = 77;
    static constexpr int kY = 89;
    static constexpr int kZ = 90;
    static constexpr int kF1 = 112;
    static constexpr int kF2 = 113;
    static constexpr int kF3 = 114;
    static constexpr int kF4 = 115;

    // The code of the key, or 0 for a key the table has no use for. The digits count only on the
    // main keyboard, also when Shift turns them into another character.
    static int Of(const QKeyEvent& event);
};

}  // namespace tarvex
