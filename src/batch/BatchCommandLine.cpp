/*
 * Turns the arguments of tarvex-batch into a BatchOptions, or throws TarvexError for the first
 * wrong usage met. ArgumentReader yields one argument at a time, Parse looks it up in
 * BatchOptionTable, and the entry's store writes the value into the options. The long names of the
 * options read so far are collected in a set. Only when the arguments are used up do CheckTable
 * and CheckValues judge the combinations, so the order on the command line does not matter to
 * them.
 */
#include "batch/BatchCommandLine.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/BatchOptionTable.h"

namespace tarvex {

namespace {

// Splits "--name=value" and "--name value" alike and hands out the values one by one.
class ArgumentReader {
public:
    // Keeps a reference to the list, which must therefore outlive the reader.
    explicit ArgumentReader(const QStringList& arguments) : arguments_(arguments) {}

    bool Next() {
        if (index_ >= arguments_.size()) {
            return false;
        }
        const QString& argument = arguments_.at(index_++);
        // The first "=" splits, and only after "--": "--container=Disc 1=dvd" gives the name
        // "--container" and the value "Disc 1=dvd". "-q=1" stays whole.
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
            // Taken as it stands, even with a leading "-", which lets "--from-list -" work. Moving
            // index_ on keeps Next from reading the value as an option.
            value = arguments_.at(index_++);
        }
        // Both "--lists=" and a "--lists" that ends the line arrive here with an empty value.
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

// What the table says each option needs or excludes.
void CheckTable(const QSet<QString>& given) {
    for (const BatchOptionTable::Option& option : BatchOptionTable::All()) {
        const QString name = QString::fromLatin1(option.name);
        if (!given.contains(name)) {
            continue;
        }
        const auto isGiven = [&given](const char* other) {
            return given.contains(QString::fromLatin1(other));
        };
        const std::vector<const char*>& needs = option.needsOneOf;
        if (!needs.empty() && std::none_of(needs.begin(), needs.end(), isGiven)) {
            QStringList names;
            for (const char* n : needs) {
                names << QString::fromLatin1(n);
            }
            throw TarvexError(needs.size() == 1 ? str::BatchNeedsOption : str::BatchNeedsOneOf,
                              {name, names.join(QStringLiteral(", "))});
        }
        // Since given has no order, an entry on one side of a pair refuses the pair however it was
        // typed.
        for (const char* other : option.notWith) {
            if (isGiven(other)) {
                throw TarvexError(str::BatchOptionsExclusive, {QString::fromLatin1(other), name});
            }
        }
    }
}

// The combinations that depend on the values. --entities next to --scan, and --containers next
// to --container, is not read: it only names the file that --save writes, so without --save it
// would silently do nothing.
void CheckValues(const BatchOptions& options) {
    // Graft points are read line by line; --null then only concerns the list that is read.
    if (options.listsFormat == BatchOptions::ListsFormat::Graft && options.nullSeparated &&
        options.fromList.isEmpty()) {
        throw TarvexError(str::BatchOptionsExclusive, {"--null", "--lists-format graft"});
    }
    if (options.save) {
        return;
    }
    if (options.BuildsTree() && !options.entitiesFile.isEmpty()) {
        throw TarvexError(
            str::BatchNeedsSave,
            {options.scanDirectory.isEmpty() ? "--from-list" : "--scan", "--entities", "--save"});
    }
    if (options.GivesContainers() && !options.containersFile.isEmpty()) {
        throw TarvexError(
            str::BatchNeedsSave,
            {options.containers.empty() ? "--media" : "--container", "--containers", "--save"});
    }
}

}  // namespace

BatchOptions BatchCommandLine::Parse(const QStringList& arguments, const QLocale& locale) {
    BatchOptions options;
    ArgumentReader reader(arguments);
    QSet<QString> given;
    while (reader.Next()) {
        const QString name = reader.Name();
        const BatchOptionTable::Option* option = BatchOptionTable::Find(name);
        // Like a flag, --help written with a value is no option at all.
        if (option != nullptr && option->value == nullptr && reader.HasInlineValue()) {
            option = nullptr;
        }
        if (option != nullptr && option->endsReading) {
            // Returns before the checks of combinations, and later arguments are not looked at:
            // "--help --bogus" succeeds, "--bogus --help" throws.
            option->store(options, name, {}, locale);
            return options;
        }
        if (!name.startsWith(u'-')) {
            throw TarvexError(str::BatchUnexpectedArgument, {name});
        }
        // The long name is the key, so "-q --quiet" counts as a repeated option. An unknown option
        // has only the name as typed.
        const QString key = option != nullptr ? QString::fromLatin1(option->name) : name;
        if (given.contains(key) && (option == nullptr || !option->repeatable)) {
            throw TarvexError(str::BatchRepeatedOption, {name});
        }
        if (option == nullptr) {
            throw TarvexError(str::BatchUnknownOption, {name});
        }
        // Value is asked for only when the option takes one; otherwise a flag would swallow the
        // argument after it.
        option->store(options, name, option->value == nullptr ? QString() : reader.Value(), locale);
        given.insert(key);
    }
    CheckTable(given);
    CheckValues(options);
    return options;
}

}  // namespace tarvex
