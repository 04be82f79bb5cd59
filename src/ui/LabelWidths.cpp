/*
 * Sums cached character advances, measuring a character when it first occurs.
 */
#include "ui/LabelWidths.h"

namespace tarvex {

namespace {

constexpr size_t kCodeUnits = 0x10000;

}  // namespace

LabelWidths::LabelWidths(const QFont& font) : metrics_(font), advances_(kCodeUnits, -1) {}

int LabelWidths::Of(const QString& text) {
    // Starts with one average character as the margin, so empty text gets that width too.
    int width = metrics_.averageCharWidth();
    for (const QChar c : text) {
        int& advance = advances_[c.unicode()];
        if (advance < 0) {
            advance = metrics_.horizontalAdvance(c);
        }
        width += advance;
    }
    return width;
}

}  // namespace tarvex
