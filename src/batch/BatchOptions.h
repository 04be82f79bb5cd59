#pragma once

#include <QString>
#include <QStringList>

#include "engine/ResultReport.h"

namespace tarvex {

// What the command line of tarvex-batch asks for. File names given there are made absolute
// against the current directory; an empty name means "as the settings file says".
class BatchOptions {
public:
    enum class Action { Run, Help, Version };

    // Reads the arguments that follow the program name. Throws TarvexError (strings 242 to 246)
    // on wrong usage. --help and --version end the reading where they stand.
    static BatchOptions Parse(const QStringList& arguments);

    // The one-line synopsis and the full text of --help.
    static QString Usage();
    static QString HelpText();
    static QString VersionText();

    Action action = Action::Run;
    QString containersFile;
    QString entitiesFile;
    QString languageFile;
    int sortMethod = 1;
    ReportFormat format = ReportFormat::Text;
    QString outputFile;  // empty: standard output
};

}  // namespace tarvex
