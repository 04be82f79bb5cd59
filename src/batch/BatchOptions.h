#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

// What the command line of tarvex-batch asks for. File names given there are made absolute
// against the current directory; an empty name means "as the settings file says". The directory
// to scan is kept as written, since it starts the names of the entities.
class BatchOptions {
public:
    enum class Action { Run, Help, Version };
    enum class Format { Text, Html, Json };

    // A container given with --container.
    struct Container {
        QString name;
        double capacity = 0.0;
    };

    // Reads the arguments that follow the program name; capacities are read by the number rules
    // of locale. Throws TarvexError (one of the str::Batch messages) on wrong usage.
    // --help and --version end the reading where they stand.
    static BatchOptions Parse(const QStringList& arguments,
                              const QLocale& locale = QLocale::system());

    // The synopsis and the full text of --help.
    static QString Usage();
    static QString HelpText();
    static QString VersionText();

    Action action = Action::Run;
    QString containersFile;
    QString entitiesFile;
    QString languageFile;
    int sortMethod = 1;
    Format format = Format::Text;
    QString outputFile;  // empty: standard output (also for /dev/stdout)
    QString scanDirectory;
    std::vector<Container> containers;
    bool save = false;
    QString listsDirectory;
    bool nullSeparated = false;
    bool followLinks = false;
};

}  // namespace tarvex
