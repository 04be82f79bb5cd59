/*
 * Parses the command line, answers help and version at once, and hands a run to BatchCommand,
 * whose result becomes the exit status. Wrong usage is reported on stderr, which keeps stdout for
 * the text that was asked for.
 */
#include <QCoreApplication>

#include <cstdio>

#include "base/TarvexError.h"
#include "batch/BatchCommand.h"
#include "batch/BatchCommandLine.h"
#include "batch/BatchHelp.h"
#include "batch/BatchOptions.h"
#include "settings/InterfaceStrings.h"
#include "settings/Settings.h"

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

// Wrong usage is told in the language that the settings file names, since the command line
// that could name another one did not make sense.
int UsageError(const tarvex::TarvexError& error) {
    // Parsing has failed, so there are no options to use, and the settings are read afresh just to
    // find the language file.
    const tarvex::Settings settings;
    const tarvex::InterfaceStrings strings(settings.LngFileName());
    Print(stderr, QStringLiteral("tarvex-batch: ") + strings.Message(error) + u'\n');
    Print(stderr, tarvex::BatchHelp::Usage());
    Print(stderr, QStringLiteral("Try 'tarvex-batch --help' for more.\n"));
    return static_cast<int>(tarvex::BatchExit::Usage);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tarvex::BatchOptions options;
    try {
        // QCoreApplication::arguments() needs the application object made above. The first
        // argument is the program's name and is dropped. The handler covers parsing only, not
        // errors thrown while the command runs.
        options = tarvex::BatchCommandLine::Parse(QCoreApplication::arguments().mid(1));
    } catch (const tarvex::TarvexError& error) {
        return UsageError(error);
    }
    switch (options.action) {
        case tarvex::BatchOptions::Action::Help:
            Print(stdout, tarvex::BatchHelp::Text());
            return static_cast<int>(tarvex::BatchExit::Success);
        case tarvex::BatchOptions::Action::Version:
            Print(stdout, tarvex::BatchOptions::VersionText());
            return static_cast<int>(tarvex::BatchExit::Success);
        case tarvex::BatchOptions::Action::Run:
            break;
    }
    return static_cast<int>(tarvex::BatchCommand(options, stdout, stderr).Execute());
}
