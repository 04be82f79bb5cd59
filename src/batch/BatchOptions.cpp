#include "batch/BatchOptions.h"

#include <QFileInfo>
#include <QSet>

#include <optional>

#include "BuildInfo.h"
#include "model/TarvexError.h"
#include "settings/NumberText.h"
#include "settings/StringNumbers.h"

namespace tarvex {

namespace {

// Splits "--name=value" and "--name value" alike and hands out the values one by one.
class ArgumentReader {
public:
    explicit ArgumentReader(const QStringList& arguments) : arguments_(arguments) {}

    bool Next() {
        if (index_ >= arguments_.size()) {
            return false;
        }
        const QString& argument = arguments_.at(index_++);
        const qsizetype equals =
            argument.startsWith(QStringLiteral("--")) ? argument.indexOf(u'=') : -1;
        name_ = equals < 0 ? argument : argument.left(equals);
        inlineValue_ = equals < 0 ? std::optional<QString>() : argument.mid(equals + 1);
        return true;
    }

    const QString& Name() const { return name_; }
    bool HasInlineValue() const { return inlineValue_.has_value(); }

    QString Value() {
        QString value;
        if (inlineValue_) {
            value = *inlineValue_;
        } else if (index_ < arguments_.size()) {
            value = arguments_.at(index_++);
        }
        if (value.isEmpty()) {
            throw TarvexError(str::BatchMissingValue, {name_});
        }
        return value;
    }

private:
    const QStringList& arguments_;
    qsizetype index_ = 0;
    QString name_;
    std::optional<QString> inlineValue_;
};

QString AbsoluteFile(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

int SortMethodValue(const QString& name, const QString& value) {
    if (value == QStringLiteral("1") || value == QStringLiteral("2")) {
        return value.toInt();
    }
    throw TarvexError(str::BatchBadValue, {name, value, QStringLiteral("1|2")});
}

ReportFormat FormatValue(const QString& name, const QString& value) {
    if (value == QStringLiteral("text")) {
        return ReportFormat::Text;
    }
    if (value == QStringLiteral("html")) {
        return ReportFormat::Html;
    }
    throw TarvexError(str::BatchBadValue, {name, value, QStringLiteral("text|html")});
}

// Stores the value of an option that takes one; false when the name is no such option.
bool ReadValueOption(ArgumentReader& reader, BatchOptions& options) {
    const QString& name = reader.Name();
    if (name == QStringLiteral("--containers")) {
        options.containersFile = AbsoluteFile(reader.Value());
    } else if (name == QStringLiteral("--entities")) {
        options.entitiesFile = AbsoluteFile(reader.Value());
    } else if (name == QStringLiteral("--language")) {
        options.languageFile = AbsoluteFile(reader.Value());
    } else if (name == QStringLiteral("--method")) {
        options.sortMethod = SortMethodValue(name, reader.Value());
    } else if (name == QStringLiteral("--format")) {
        options.format = FormatValue(name, reader.Value());
    } else if (name == QStringLiteral("--output")) {
        options.outputFile = AbsoluteFile(reader.Value());
    } else {
        return false;
    }
    return true;
}

std::optional<BatchOptions::Action> FlagAction(const QString& name) {
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h")) {
        return BatchOptions::Action::Help;
    }
    if (name == QStringLiteral("--version")) {
        return BatchOptions::Action::Version;
    }
    return std::nullopt;
}

}  // namespace

BatchOptions BatchOptions::Parse(const QStringList& arguments) {
    BatchOptions options;
    ArgumentReader reader(arguments);
    QSet<QString> seen;
    while (reader.Next()) {
        const QString name = reader.Name();
        if (const auto action = FlagAction(name); action && !reader.HasInlineValue()) {
            options.action = *action;
            return options;
        }
        if (!name.startsWith(u'-')) {
            throw TarvexError(str::BatchUnexpectedArgument, {name});
        }
        if (seen.contains(name)) {
            throw TarvexError(str::BatchRepeatedOption, {name});
        }
        if (!ReadValueOption(reader, options)) {
            throw TarvexError(str::BatchUnknownOption, {name});
        }
        seen.insert(name);
    }
    return options;
}

QString BatchOptions::Usage() {
    return QStringLiteral(
        "Usage: tarvex-batch [--containers FILE] [--entities FILE] [--language FILE]\n"
        "                    [--method 1|2] [--format text|html] [--output FILE]\n");
}

QString BatchOptions::HelpText() {
    return Usage() + QStringLiteral(R"help(
Distributes the groups and elements of an entity record file over the containers of a
container record file, largest container first, and writes the result report: what the
window does on Load followed by Result, without asking anything.

Options:
  --containers FILE   Container record file. Default: "CntnrsFileName" in section "Files"
                      of Tarvex.ini next to the program, else TarvexCntnrs.typ there.
                      Example: --containers boxes.typ
  --entities FILE     Entity record file. Default: "EntsFileName" of Tarvex.ini, else
                      TarvexEnts.typ next to the program.
                      Example: --entities /data/lists/files.typ
  --language FILE     Language file for the report texts and messages. Default:
                      "LngFileName" in section "Language" of Tarvex.ini, else English.
                      Example: --language Deutsch.lng
  --method 1|2        Sort method. 1 (default) searches every combination for each
                      container; 2 stops a container's search as soon as a better fit
                      leaves no more free space than the smallest candidate's size.
                      Example: --method 2
  --format text|html  Report format, default text.
                      Example: --format html
  --output FILE       Write the report to FILE, replacing it without asking. Default:
                      standard output.
                      Example: --output result.htm
  -h, --help          Show this help and exit.
  --version           Show the version and exit.

A relative FILE is taken relative to the current directory. Ctrl+C cancels a run; nothing
is written then.

Exit status: 0 report written, 1 refused or failed (the reason goes to standard error),
2 wrong usage, 130 cancelled.

Examples:
  tarvex-batch --containers boxes.typ --entities files.typ > result.txt
  tarvex-batch --method 2 --format html --output result.htm
)help");
}

QString BatchOptions::VersionText() {
    const QLocale c(QLocale::C);
    return QStringLiteral("tarvex-batch ") + NumberText::Format(build::kVersionMajor, c) + u'.' +
           NumberText::Format(build::kVersionMinor, c) + u'.' +
           NumberText::Format(build::kVersionRevision, c) + u'\n';
}

}  // namespace tarvex
