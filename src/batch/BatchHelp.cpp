/*
 * Builds the help text from the entries of BatchOptionTable and a few fixed paragraphs. Text puts
 * together the synopsis from Usage, the introduction, the options section by section through
 * Entry, the closing paragraphs and the examples. Table texts pass through Expand, then Plain,
 * then Wrap. Wrap indents every line it makes, and Usage and Entry cut that indent off the first
 * line to put a heading there.
 */
#include "batch/BatchHelp.h"

#include <QStringList>

#include "batch/BatchOptionTable.h"

namespace tarvex {

namespace {

using Option = BatchOptionTable::Option;

// Where the descriptions start: an option's heading that reaches it gets a line of its own.
constexpr int kDescription = 22;

constexpr const char* kIntroduction =
    "Distributes groups and elements over containers, largest container first, and writes the "
    "result report: what the window does on Load followed by Result, without asking anything. "
    "The containers come from a container record file or from --container options, the groups "
    "and elements from an entity record file, from a scan of a directory or from a list of "
    "files.";

// Each element is a paragraph of its own. The commas separate the paragraphs, while literals
// without a comma between them join into one, so each piece needs its blank at the end.
constexpr const char* kClosing[] = {
    "A relative FILE or DIR is taken relative to the current directory. Ctrl+C, SIGTERM and "
    "SIGHUP cancel a scan or a run; nothing is written then. All results are written only after "
    "the run succeeded, all of them or none: each is staged beside its target, and only once "
    "every one is complete are they put in place; a failure on the way puts the old files back, "
    "and a run that is killed meanwhile is put right by the next run into the same directory. "
    "One run at a time writes into a directory. An output that is also an input, or another "
    "output, is refused before any work. An input record file that is missing or is no regular "
    "file is an error; nothing is created.",
    "Exit status: 0 done, 1 refused or failed (the reason goes to standard error), 2 wrong "
    "usage, 3 done, but the scan left entries out (they are named on standard error), 130 "
    "cancelled.",
};

// Added to the text without Wrap, so the line breaks and indents here appear as they are.
constexpr const char* kExamples =
    "Examples:\n"
    "  tarvex-batch --containers boxes.typ --entities files.typ > result.txt\n"
    "  tarvex-batch --method 2 --format html --output result.htm\n"
    "  tarvex-batch --scan photos --container \"Disc 1=dvd\" --container \"Disc 2=dvd\" \\\n"
    "               --lists lists --output result.txt\n"
    "  rsync -a -r --files-from=lists/01-Disc_1.txt . /media/disc1/\n"
    "  tarvex-batch --scan photos --media CD=cd --lists lists --lists-format graft --output -\n"
    "  genisoimage -r -J -joliet-long -D -graft-points -path-list lists/01-CD_1.txt -o cd1.iso\n";

// "[--scan DIR]", "[-q|--quiet]", "[--exclude PATTERN]...".
QString SynopsisItem(const Option& option) {
    QString item =
        u'[' +
        (option.shortName != nullptr ? QString::fromLatin1(option.shortName) + u'|' : QString()) +
        QString::fromLatin1(option.name);
    if (option.value != nullptr) {
        item += u' ' + QString::fromLatin1(option.value);
    }
    return item + u']' + (option.repeatable ? QStringLiteral("...") : QString());
}

// The two leading blanks count towards the width that Entry compares with kDescription.
QString Heading(const Option& option) {
    QString heading = QStringLiteral("  ") + BatchOptionTable::Names(option);
    if (option.value != nullptr) {
        heading += u' ' + QString::fromLatin1(option.value);
    }
    return heading;
}

QString Entry(const Option& option) {
    // Expand comes first because the presets it inserts carry backticks, which Plain then removes.
    QString description = BatchHelp::Plain(BatchOptionTable::Expand(option.help));
    const QString requirements = BatchOptionTable::Requirements(option);
    if (!requirements.isEmpty()) {
        description += u' ' + requirements;
    }
    QString text = BatchHelp::Wrap(description, kDescription);
    if (option.example != nullptr) {
        text += QString(kDescription, u' ') + QStringLiteral("Example: ") +
                QString::fromUtf8(option.example) + u'\n';
    }
    const QString heading = Heading(option);
    // At least two blanks must separate heading and description. "  --containers FILE" has 19
    // characters and shares the line after 3 blanks; "  --container NAME=CAPACITY" has 27 and
    // stands alone. mid drops the indent that Wrap gave the first line, since the padded heading
    // fills it.
    if (heading.size() + 2 <= kDescription) {
        return heading + QString(kDescription - heading.size(), u' ') + text.mid(kDescription);
    }
    return heading + u'\n' + text;
}

}  // namespace

QString BatchHelp::Usage() {
    const QString program = QStringLiteral("tarvex-batch");
    const QString start = QStringLiteral("Usage: ") + program + u' ';
    const int indent = static_cast<int>(start.size());
    // Blanks within an item hold it together on one line.
    QStringList items;
    QStringList ends;
    for (const Option& option : BatchOptionTable::All()) {
        if (option.endsReading) {
            // Both options that end the reading have a short name, and this line counts on it;
            // SynopsisItem copes without one.
            ends << QString::fromLatin1(option.shortName) + u'|' + QString::fromLatin1(option.name);
        } else {
            items << SynopsisItem(option).replace(u' ', QChar::Nbsp);
        }
    }
    // Wrap splits at plain blanks only, so the no-break blanks must stay in until the lines are
    // made.
    QString usage = start + Wrap(items.join(u' '), indent).mid(indent);
    usage.replace(QChar::Nbsp, u' ');
    // The indent is 20, the length of "Usage: tarvex-batch ", so 20 - 12 - 1 = 7 blanks put the
    // second program name under the first.
    return usage + QString(indent - program.size() - 1, u' ') + program + u' ' +
           ends.join(QStringLiteral(" | ")) + u'\n';
}

QString BatchHelp::Text() {
    QString text = Usage() + u'\n' + Wrap(QString::fromLatin1(kIntroduction), 0);
    // The sections are named here one by one; options of a section not in this list would show up
    // in the synopsis only.
    for (const BatchOptionTable::Section section :
         {BatchOptionTable::Section::Lists, BatchOptionTable::Section::Run}) {
        text += u'\n' + BatchOptionTable::SectionTitle(section) + QStringLiteral(":\n");
        for (const Option& option : BatchOptionTable::All()) {
            if (option.section == section) {
                text += Entry(option);
            }
        }
    }
    for (const char* paragraph : kClosing) {
        text += u'\n' + Wrap(QString::fromLatin1(paragraph), 0);
    }
    return text + u'\n' + QString::fromLatin1(kExamples);
}

QString BatchHelp::Plain(const QString& marked) {
    QString plain = marked;
    // Every such character goes, paired or not, so a help text cannot show a literal brace or
    // backtick.
    plain.remove(u'`').remove(u'{').remove(u'}');
    return plain;
}

QString BatchHelp::Wrap(const QString& text, int indent, int width) {
    QString wrapped;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The indent counts towards width: with 22 blanks and a width of 79, 57 characters remain
        // for words. A longer word is not cut but gets a line of its own, and the test for an
        // empty line keeps a blank line from being put before it.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
            wrapped += QString(indent, u' ') + line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) {
        wrapped += QString(indent, u' ') + line + u'\n';
    }
    return wrapped;
}

}  // namespace tarvex
