/*
 * Builds the bash text that fills a completion script's placeholders from the option table. Fill
 * checks the placeholders, asks Cases for the case arms, then joins the names of all options and
 * of those with capacity values. Cases sorts the options by their kind of completion and hands the
 * groups to Arm; word lists pass through Generate first. Nothing is kept between calls.
 */
#include "tools/CompletionScript.h"

#include <QStringList>

#include "batch/BatchOptionTable.h"
#include "batch/DiscPresets.h"

namespace tarvex {

namespace {

using Completion = BatchOptionTable::Completion;

// One arm of the case: the options, then the body, each line of it indented as in the script.
QString Arm(const QStringList& options, const QStringList& body) {
    // A group may be empty, and an arm without a pattern would be a bash syntax error.
    if (options.isEmpty()) {
        return {};
    }
    QString arm =
        QStringLiteral("        ") + options.join(QStringLiteral(" | ")) + QStringLiteral(")\n");
    // The return ends the completion function, so what follows the case is reached only when no
    // arm matched.
    for (const QString& line : body + QStringList{QStringLiteral("return"), QStringLiteral(";;")}) {
        arm += QStringLiteral("            ") + line + u'\n';
    }
    return arm;
}

QString Generate(const QString& words) {
    return QStringLiteral("mapfile -t COMPREPLY < <(compgen -W \"%1\" -- \"$cur\")").arg(words);
}

QString Cases() {
    QStringList files;
    QStringList directories;
    QStringList nothing;
    QString words;
    for (const BatchOptionTable::Option& option : BatchOptionTable::All()) {
        const QString name = QString::fromLatin1(option.name);
        switch (option.completion) {
            case Completion::File:
                files << name;
                break;
            case Completion::Directory:
                directories << name;
                break;
            case Completion::Words:
                words += Arm({name}, {Generate(BatchOptionTable::Words(option).join(u' '))});
                break;
            // Options without a value get no arm. Those with a capacity join the empty completion,
            // but bash takes the first arm that matches, and the preset arm stands ahead of this
            // group's.
            case Completion::Capacity:
            case Completion::Nothing:
                if (option.value != nullptr) {
                    nothing << name;
                }
                break;
        }
    }
    QStringList presets;
    for (const DiscPreset& p : DiscPresets::All()) {
        presets << QString::fromLatin1(p.name);
    }
    const QString filenames = QStringLiteral("compopt -o filenames 2>/dev/null");
    return Arm(files,
               {filenames, QStringLiteral("mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")")}) +
           Arm(directories,
               {filenames, QStringLiteral("mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")")}) +
           words + Arm({QStringLiteral("--container-capacity")}, {Generate(presets.join(u' '))}) +
           Arm(nothing, {QStringLiteral("# Names, sizes and patterns are the user's own."),
                         QStringLiteral("COMPREPLY=()")});
}

}  // namespace

QString CompletionScript::Fill(const QString& script) {
    // The case mark must occur exactly once, while the other two may repeat and are replaced
    // everywhere.
    if (!script.contains(QString::fromLatin1(kOptions)) ||
        script.count(QString::fromLatin1(kCases)) != 1 ||
        !script.contains(QString::fromLatin1(kCapacityOptions))) {
        return {};
    }
    QStringList options;
    QStringList capacity;
    for (const BatchOptionTable::Option& option : BatchOptionTable::All()) {
        options << QString::fromLatin1(option.name);
        if (option.completion == Completion::Capacity) {
            capacity << QString::fromLatin1(option.name);
        }
    }
    QString filled = script;
    // The mark goes with its newline, because each arm already ends in one.
    filled.replace(QString::fromLatin1(kCases) + u'\n', Cases());
    filled.replace(QString::fromLatin1(kOptions), options.join(u' '));
    filled.replace(QString::fromLatin1(kCapacityOptions), capacity.join(u' '));
    return filled;
}

}  // namespace tarvex
