#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace tarvex {

class BatchOptions;

// The options of tarvex-batch, one entry each: how it is spelt and which value it takes, which
// other options it needs or excludes, how it is described, what the completion offers for its
// value, and how the value is stored. The parser and its combination checks (BatchOptions), the
// help (BatchHelp) and, through programs that the build runs (src/tools), the option list of the
// manual page and the bash completion are all made from it. Adding an option is one entry here
// and the field of BatchOptions that its store fills.
//
// The texts are sentences with a light markup: `literal` for a command, a value or a key (bold
// in the manual page), {name} for a file name or a placeholder within prose (italic there). The
// names of the table's options (--scan) and the placeholders of values (FILE, DIR, ...) are
// marked by themselves. %presets% stands for the disc presets with their capacities.
class BatchOptionTable {
public:
    enum class Section { Lists, Run };
    // What the completion offers for an option's value.
    enum class Completion {
        Nothing,    // names, sizes and patterns are the user's own
        File,       // file names
        Directory,  // directory names
        Words,      // the words of the value ("1|2")
        Capacity,   // after NAME=, the disc presets
    };

    // Stores an option's value (empty for a flag); throws TarvexError for a value it refuses.
    using Store = void (*)(BatchOptions& options, const QString& name, const QString& value,
                           const QLocale& locale);

    struct Option {
        const char* name = nullptr;       // "--scan"
        const char* shortName = nullptr;  // "-q", or nullptr
        // The value as the help shows it: a placeholder ("DIR"), the words it may be ("1|2"), or
        // nullptr for a flag, which takes none.
        const char* value = nullptr;
        Section section = Section::Lists;
        Completion completion = Completion::Nothing;
        bool repeatable = false;
        bool endsReading = false;                  // --help and --version: the rest is not read
        std::vector<const char*> needsOneOf = {};  // given only together with one of these
        std::vector<const char*> notWith = {};     // never together with these
        const char* help = nullptr;                // what it does
        const char* manual = nullptr;              // what the manual page says besides, or nullptr
        const char* example = nullptr;             // the arguments of an example, or nullptr
        Store store = nullptr;
    };

    static std::span<const Option> All();
    // The option of that long or short name, or nullptr.
    static const Option* Find(const QString& name);
    static QString SectionTitle(Section section);

    // "-q, --quiet", or the long name alone.
    static QString Names(const Option& option);
    // The words that a value of choice may be ("1", "2"); empty for any other value.
    static QStringList Words(const Option& option);
    // What the entry says it needs or excludes, as sentences of the markup ("Needs --scan.").
    static QString Requirements(const Option& option);
    // A text of the table with %presets% put in.
    static QString Expand(const char* text);
};

}  // namespace tarvex
