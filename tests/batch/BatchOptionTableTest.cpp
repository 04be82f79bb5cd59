#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QSet>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/BatchCommandLine.h"
#include "batch/BatchHelp.h"
#include "batch/BatchOptionTable.h"

namespace tarvex {
namespace {

using Option = BatchOptionTable::Option;

// The words of an example as a shell splits them: blanks outside quotes, '...' and "..." kept
// whole.
QStringList ShellWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (const QChar c : line) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else {
                word += c;
            }
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            inWord = true;
        } else if (c == u' ') {
            if (inWord) {
                words << word;
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words << word;
    }
    return words;
}

// The value that an option's example gives it.
QString ExampleValue(const Option& option) {
    const QStringList words = ShellWords(QString::fromUtf8(option.example));
    const qsizetype at = words.indexOf(QString::fromLatin1(option.name));
    return at >= 0 && at + 1 < words.size() ? words[at + 1] : QString();
}

// The arguments that make an option of the table stand as given: with a value that it takes.
QStringList Given(const char* name) {
    const Option* option = BatchOptionTable::Find(QString::fromLatin1(name));
    QStringList arguments{QString::fromLatin1(name)};
    if (option->value != nullptr) {
        arguments << ExampleValue(*option);
    }
    return arguments;
}

std::optional<TarvexError> Refusal(const QStringList& arguments) {
    try {
        BatchCommandLine::Parse(arguments, QLocale::c());
        return std::nullopt;
    } catch (const TarvexError& e) {
        return e;
    }
}

// An entry that names an option the table does not hold, or lacks what the help, the manual page
// and the completion are made from, would make them wrong without a word.
TEST(BatchOptionTable, EveryEntryIsCompleteAndNamesOnlyOptionsOfTheTable) {
    QSet<QString> names;
    for (const Option& option : BatchOptionTable::All()) {
        const QString name = QString::fromLatin1(option.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(name.startsWith(QStringLiteral("--")));
        EXPECT_FALSE(names.contains(name));
        names.insert(name);
        EXPECT_NE(option.help, nullptr);
        EXPECT_NE(option.store, nullptr);
        EXPECT_EQ(option.example == nullptr, option.endsReading);
        EXPECT_EQ(option.completion == BatchOptionTable::Completion::Words,
                  !BatchOptionTable::Words(option).isEmpty());
        if (option.value == nullptr) {
            EXPECT_EQ(option.completion, BatchOptionTable::Completion::Nothing);
            EXPECT_FALSE(option.repeatable);
        }
        for (const auto* list : {&option.needsOneOf, &option.notWith}) {
            for (const char* other : *list) {
                SCOPED_TRACE(other);
                EXPECT_NE(BatchOptionTable::Find(QString::fromLatin1(other)), nullptr);
            }
        }
        if (option.shortName != nullptr) {
            EXPECT_EQ(BatchOptionTable::Find(QString::fromLatin1(option.shortName)), &option);
        }
    }
    EXPECT_EQ(BatchOptionTable::Find("--no-such-option"), nullptr);
}

// Every example of the help is a command line that the parser takes, together with what the
// option needs: help and parser cannot drift apart.
TEST(BatchOptionTable, EveryExampleIsReadByTheParser) {
    for (const Option& option : BatchOptionTable::All()) {
        if (option.example == nullptr) {
            continue;
        }
        SCOPED_TRACE(option.example);
        QStringList arguments = ShellWords(QString::fromUtf8(option.example));
        if (!option.needsOneOf.empty() &&
            !arguments.contains(QString::fromLatin1(option.needsOneOf.front()))) {
            arguments << Given(option.needsOneOf.front());
        }
        const std::optional<TarvexError> refused = Refusal(arguments);
        EXPECT_FALSE(refused.has_value()) << (refused ? refused->what() : "");
    }
}

// Each word of a value of choice is read, each into a value of its own, and any other word is
// wrong usage that names the words.
TEST(BatchOptionTable, EveryWordOfAValueOfChoiceIsRead) {
    for (const Option& option : BatchOptionTable::All()) {
        const QStringList words = BatchOptionTable::Words(option);
        if (words.isEmpty()) {
            continue;
        }
        SCOPED_TRACE(option.name);
        QStringList needs;
        if (!option.needsOneOf.empty()) {
            needs = Given(option.needsOneOf.front());
        }
        QSet<int> read;
        for (const QString& word : words) {
            SCOPED_TRACE(word.toStdString());
            const BatchOptions o = BatchCommandLine::Parse(
                QStringList{QString::fromLatin1(option.name), word} + needs, QLocale::c());
            read.insert(static_cast<int>(o.sortMethod) * 100 + static_cast<int>(o.format) * 10 +
                        static_cast<int>(o.listsFormat));
        }
        EXPECT_EQ(read.size(), words.size());
        const std::optional<TarvexError> other =
            Refusal(QStringList{QString::fromLatin1(option.name), "nonsense"} + needs);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(other->StringNumber(), str::BatchBadValue);
        EXPECT_EQ(other->Args().value(2), QString::fromLatin1(option.value));
    }
}

// What an entry says it needs or excludes is what the parser holds it to.
TEST(BatchOptionTable, TheParserRefusesWhatTheTableSaysAnOptionNeedsOrExcludes) {
    int checked = 0;
    for (const Option& option : BatchOptionTable::All()) {
        const QString name = QString::fromLatin1(option.name);
        SCOPED_TRACE(name.toStdString());
        if (!option.needsOneOf.empty()) {
            ++checked;
            const std::optional<TarvexError> alone = Refusal(Given(option.name));
            ASSERT_TRUE(alone.has_value());
            QStringList needed;
            for (const char* n : option.needsOneOf) {
                needed << QString::fromLatin1(n);
                SCOPED_TRACE(n);
                EXPECT_FALSE(Refusal(Given(option.name) + Given(n)).has_value());
            }
            EXPECT_EQ(alone->StringNumber(),
                      needed.size() == 1 ? str::BatchNeedsOption : str::BatchNeedsOneOf);
            EXPECT_EQ(alone->Args(), QStringList({name, needed.join(QStringLiteral(", "))}));
        }
        for (const char* other : option.notWith) {
            ++checked;
            const std::optional<TarvexError> both = Refusal(Given(option.name) + Given(other));
            ASSERT_TRUE(both.has_value());
            EXPECT_EQ(both->StringNumber(), str::BatchOptionsExclusive);
            EXPECT_EQ(both->Args(), QStringList({QString::fromLatin1(other), name}));
        }
        if (!option.repeatable && !option.endsReading) {
            const std::optional<TarvexError> twice =
                Refusal(Given(option.name) + Given(option.name));
            ASSERT_TRUE(twice.has_value());
            EXPECT_EQ(twice->StringNumber(), str::BatchRepeatedOption);
        }
    }
    EXPECT_GE(checked, 12);
}

// The help holds every option of the table in its section, with its value, what it needs and
// its example; the synopsis names each one.
TEST(BatchOptionTable, TheHelpShowsEveryOptionOfTheTable) {
    const QString help = BatchHelp::Text();
    const QString usage = BatchHelp::Usage();
    const QString plainHelp = QString(help).replace(u'\n', u' ').simplified();
    for (const Option& option : BatchOptionTable::All()) {
        const QString name = QString::fromLatin1(option.name);
        SCOPED_TRACE(name.toStdString());
        QString heading = QStringLiteral("\n  ") + BatchOptionTable::Names(option);
        if (option.value != nullptr) {
            heading += u' ' + QString::fromLatin1(option.value);
        }
        const qsizetype at = help.indexOf(heading);
        ASSERT_GE(at, 0);
        const QString section = BatchOptionTable::SectionTitle(option.section) + u':';
        EXPECT_LT(help.indexOf(section), at);
        EXPECT_TRUE(usage.contains(name));
        const QString requirements = BatchOptionTable::Requirements(option);
        EXPECT_TRUE(plainHelp.contains(requirements)) << requirements.toStdString();
        if (option.example != nullptr) {
            EXPECT_TRUE(help.contains(QStringLiteral("Example: ") +
                                      QString::fromUtf8(option.example) + u'\n'));
        }
    }
    // Lines fit a terminal, but for the examples, which a shell takes as they stand.
    for (const QString& line :
         help.left(help.indexOf(QStringLiteral("\nExamples:"))).split(u'\n')) {
        if (!line.contains(QStringLiteral("Example: "))) {
            EXPECT_LE(line.size(), BatchHelp::kWidth) << line.toStdString();
        }
    }
    EXPECT_TRUE(plainHelp.contains(QStringLiteral("disc preset: cd (737280000 bytes), dvd")));
    EXPECT_FALSE(help.contains(u'`') || help.contains(u'{') || help.contains("%presets%"));
}

}  // namespace
}  // namespace tarvex
