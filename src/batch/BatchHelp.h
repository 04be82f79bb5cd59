#pragma once

#include <QString>

namespace tarvex {

// The synopsis and the text of `tarvex-batch --help`, made from BatchOptionTable: every option
// with its value, what it does, what it needs and an example, in the table's order, between a
// few paragraphs about the command as a whole. The texts' markup is dropped; lines are wrapped
// to fit a terminal of 80 columns.
class BatchHelp {
public:
    static constexpr int kWidth = 79;

    // "Usage: tarvex-batch [--containers FILE] ...", one line per form of the command.
    static QString Usage();
    static QString Text();

    // A text of the table as plain text: `literal` and {name} without their marks.
    static QString Plain(const QString& marked);
    // Words of text put on lines of at most width characters, each after indent blanks.
    static QString Wrap(const QString& text, int indent, int width = kWidth);
};

}  // namespace tarvex
