/*
 * Turns the option table into roff and sets it into a manual page. Fill replaces two marked lines
 * with the results of Synopsis and Options; Options sends the table's prose through Roff, which
 * cuts it into marked spans and plain stretches. Bold and Italic wrap the spans, while Prose looks
 * for option names and placeholders in the rest. Backslashes of the text are escaped before any
 * roff escape is added, since a later pass would also change the backslashes of those escapes.
 */
#include "tools/ManualOptions.h"

#include <QRegularExpression>
#include <QStringList>

#include "batch/BatchOptionTable.h"

namespace tarvex {

namespace {

using Option = BatchOptionTable::Option;

// The placeholders of the options' values, italic wherever they stand.
const QStringList kPlaceholders = {"FILE",    "DIR",     "BYTES", "NAME", "CAPACITY",
                                   "PATTERN", "SECONDS", "SIZE",  "PATH", "NN"};

// Characters that roff would take for its own.
QString Escaped(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\e"));
    return escaped;
}

// A bare hyphen may be printed as a typographic one; \- gives the minus that can be copied into a
// shell. Bold("--scan") thus ends as \fB\%\-\-scan\fR.
QString Literal(const QString& text) {
    return Escaped(text).replace(u'-', QStringLiteral("\\-"));
}

// A command, an option or a name is never hyphenated at the end of a line.
QString Unbroken(const QString& text) {
    QStringList words = Literal(text).split(u' ');
    for (QString& word : words) {
        word.prepend(QStringLiteral("\\%"));
    }
    return words.join(u' ');
}

// The closing \fR goes to roman, not to the font before, so these spans cannot be nested.
QString Bold(const QString& text) {
    return QStringLiteral("\\fB") + Unbroken(text) + QStringLiteral("\\fR");
}

QString Italic(const QString& text) {
    return QStringLiteral("\\fI") + Unbroken(text) + QStringLiteral("\\fR");
}

// Plain prose: the table's options bold, the placeholders italic, everything else as it is.
QString Prose(const QString& text) {
    // The look-arounds accept whole words only: "read-only" yields no option and "FILEs" no
    // placeholder.
    static const QRegularExpression word(
        QStringLiteral("(?<![\\w-])(-{1,2}[A-Za-z][\\w-]*|[A-Z]+)(?![\\w-])"));
    QString roff;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
        const QString token = m.captured(1);
        const bool option = BatchOptionTable::Find(token) != nullptr;
        if (!option && !kPlaceholders.contains(token)) {
            continue;
        }
        roff += Escaped(text.mid(done, m.capturedStart(1) - done));
        roff += option ? Bold(token) : Italic(token);
        done = m.capturedEnd(1);
    }
    return roff + Escaped(text.mid(done));
}

// "FILE|-": placeholders italic, literal words bold, the signs between them as they are.
QString Value(const QString& value) {
    // "FILE|-" is cut into FILE, | and -, giving \fI\%FILE\fR|\fB\%\-\fR.
    static const QRegularExpression part(QStringLiteral("[^|=]+|[|=]"));
    QString roff;
    for (const QRegularExpressionMatch& m : part.globalMatch(value)) {
        const QString token = m.captured();
        if (token == QStringLiteral("|") || token == QStringLiteral("=")) {
            roff += token;
        } else {
            roff += kPlaceholders.contains(token) ? Italic(token) : Bold(token);
        }
    }
    return roff;
}

QString Names(const Option& option) {
    QString names = Bold(QString::fromLatin1(option.name));
    if (option.shortName != nullptr) {
        names = Bold(QString::fromLatin1(option.shortName)) + QStringLiteral(", ") + names;
    }
    return names;
}

// "[--scan DIR]" that no line break splits.
QString SynopsisItem(const Option& option) {
    QString item = u'[' +
                   (option.shortName != nullptr ? Bold(QString::fromLatin1(option.shortName)) + u'|'
                                                : QString()) +
                   Bold(QString::fromLatin1(option.name));
    if (option.value != nullptr) {
        item += QStringLiteral("\\ ") + Value(QString::fromLatin1(option.value));
    }
    return item + u']' + (option.repeatable ? QStringLiteral("...") : QString());
}

}  // namespace

QString ManualOptions::Roff(const QString& marked) {
    QString roff;
    qsizetype i = 0;
    while (i < marked.size()) {
        const QChar c = marked[i];
        const QChar close = c == u'`' ? u'`' : c == u'{' ? u'}' : QChar();
        const qsizetype end = close.isNull() ? -1 : marked.indexOf(close, i + 1);
        if (end > i) {
            const QString span = marked.mid(i + 1, end - i - 1);
            roff += c == u'`' ? Bold(span) : Italic(span);
            i = end + 1;
            continue;
        }
        // An opening mark without its partner lands here as prose. Starting one past i takes at
        // least one character, so such a mark cannot hold the loop in place.
        qsizetype next = i + 1;
        while (next < marked.size() && marked[next] != u'`' && marked[next] != u'{') {
            ++next;
        }
        roff += Prose(marked.mid(i, next - i));
        i = next;
    }
    // A sentence a line, as roff wants it; a line that starts with a dot or a quote would be
    // taken for a request.
    static const QRegularExpression sentenceEnd(QStringLiteral("\\. (?=[A-Z\\\\])"));
    // The backslash in the pattern catches a sentence that starts with a font change; "e.g. this"
    // stays on its line. Splitting must come before the loop below, which has to see every new
    // line start.
    roff.replace(sentenceEnd, QStringLiteral(".\n"));
    QStringList lines = roff.split(u'\n');
    for (QString& line : lines) {
        if (line.startsWith(u'.') || line.startsWith(u'\'')) {
            // \& prints nothing but keeps the dot or quote from being first.
            line.prepend(QStringLiteral("\\&"));
        }
    }
    return lines.join(u'\n');
}

// Options with endsReading go into a second synopsis block as alternatives; both their names are
// written without a null test, so the table must give them a short name.
QString ManualOptions::Synopsis() {
    QString roff = QStringLiteral(".SY tarvex\\-batch\n");
    QStringList ends;
    for (const Option& option : BatchOptionTable::All()) {
        if (option.endsReading) {
            ends << Bold(QString::fromLatin1(option.shortName)) + u'|' +
                        Bold(QString::fromLatin1(option.name));
        } else {
            roff += SynopsisItem(option) + u'\n';
        }
    }
    return roff + QStringLiteral(".YS\n.SY tarvex\\-batch\n") + ends.join(QStringLiteral(" | ")) +
           QStringLiteral("\n.YS\n");
}

QString ManualOptions::Options() {
    QString roff;
    // One pass over the table for each section keeps the table's order within it; an option of a
    // section not listed here would not appear.
    for (const BatchOptionTable::Section section :
         {BatchOptionTable::Section::Lists, BatchOptionTable::Section::Run}) {
        roff += QStringLiteral(".SS ") + BatchOptionTable::SectionTitle(section) + u'\n';
        for (const Option& option : BatchOptionTable::All()) {
            if (option.section != section) {
                continue;
            }
            // .TP takes the next line as the tag, so names and value must share one line; the
            // texts after it form the indented body.
            roff += QStringLiteral(".TP\n") + Names(option);
            if (option.value != nullptr) {
                roff += u' ' + Value(QString::fromLatin1(option.value));
            }
            roff += u'\n' + Roff(BatchOptionTable::Expand(option.help)) + u'\n';
            if (option.manual != nullptr) {
                roff += Roff(BatchOptionTable::Expand(option.manual)) + u'\n';
            }
            const QString requirements = BatchOptionTable::Requirements(option);
            if (!requirements.isEmpty()) {
                roff += Roff(requirements) + u'\n';
            }
        }
    }
    return roff;
}

QString ManualOptions::Fill(const QString& page) {
    QStringList lines = page.split(u'\n');
    const QString marks[] = {QString::fromLatin1(kSynopsisMark), QString::fromLatin1(kOptionsMark)};
    for (const QString& mark : marks) {
        // Whole lines are compared, so a mark with a blank after it does not count.
        if (lines.count(mark) != 1) {
            return {};
        }
    }
    for (QString& line : lines) {
        if (line == marks[0]) {
            // The text ends in a newline and join adds one, so the last is dropped to avoid an
            // empty line in the page.
            line = Synopsis().chopped(1);
        } else if (line == marks[1]) {
            line = Options().chopped(1);
        }
    }
    return lines.join(u'\n');
}

}  // namespace tarvex
