/*
 * Holds the width that LabelWidths::Of estimates for a label against the advance QFontMetrics
 * measures for the same text and font. The estimate must lie between that advance and a limit
 * somewhat above it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include "ui/LabelWidths.h"

namespace tarvex {
namespace {

TEST(LabelWidths, TheEstimateLeavesRoomForTheDrawnLabel) {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    LabelWidths widths(font);
    // The labels include kerning pairs, ligature letters, combining marks, right-to-left text and
    // a character outside the BMP, where adding up single characters can miss the drawn width.
    const char* labels[] = {
        "Element \"/home/user/Music/album 12/track 07.flac\" (12345678)",
        "Element \"AVAVAVAVAV WAWAWA To Ty Te LT\" (1)",
        "Group \"office affluent ffi fl\" (0)",
        "Element \"e\u0301e\u0301 n\u0303o\u0308\" (3)",
        "Element \"\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\" (2)",
        "Element \"\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb\" (4)",
        "Element \"\U0001F600 smile\" (5)",
        "",
    };
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        const QString text = QString::fromUtf8(label);
        const int estimate = widths.Of(text);
        // With an advance of 400 and a maxWidth of 30, estimates from 400 to 560 pass.
        EXPECT_GE(estimate, metrics.horizontalAdvance(text));
        // Not so far above that the view would scroll much further than its widest label.
        EXPECT_LE(estimate, metrics.horizontalAdvance(text) * 5 / 4 + 2 * metrics.maxWidth());
    }
}

}  // namespace
}  // namespace tarvex
