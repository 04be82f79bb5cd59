#pragma once

#include <QFontMetrics>
#include <QString>

#include <vector>

namespace tarvex {

// How wide labels are drawn in a font, estimated from the advances of their characters, each
// character measured once. Measuring every label of a large tree exactly would cost more than
// the rest of a rebuild; the estimate costs a look-up per character. Kerning, ligatures and
// shaping take a little width away far more often than they add any, so the estimate is rarely
// below the drawn width, and never by more than a small margin that Of adds.
class LabelWidths {
public:
    explicit LabelWidths(const QFont& font);

    int Of(const QString& text);

private:
    QFontMetrics metrics_;
    std::vector<int> advances_;  // by UTF-16 code unit; -1 until measured
};

}  // namespace tarvex
