#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarvex {

// What the window program makes of its command line and its surroundings before any window
// exists. --help and --version print and end; without a display to open the window on, it says
// so and ends with status 1 rather than let the toolkit abort with its advice to reinstall. The
// toolkit's own options (-platform, -display, ...) are the toolkit's; anything else is wrong
// usage, status 2.
class WindowCommandLine {
public:
    // What to do instead of opening the window: the text for standard output or standard error,
    // and the exit status.
    struct Exit {
        QString out;
        QString err;
        int status = 0;
    };

    // For the arguments as given (the program's name first) and a way to read the environment;
    // nothing when the window is to open.
    static std::optional<Exit> BeforeStart(const QStringList& arguments,
                                           const std::function<QString(const char*)>& env);
    // For the arguments the toolkit has left (the program's name first).
    static std::optional<Exit> AfterStart(const QStringList& arguments);

    // From now until ReleaseDisplayFailure, the toolkit's fatal failure to open its display
    // ends the program with status 1 and one line that gives the toolkit's reason; its warnings
    // meanwhile are held back and told with it, or passed on at the release.
    static void CatchDisplayFailure();
    static void ReleaseDisplayFailure();

    static QString HelpText();
    static QString VersionText();
};

}  // namespace tarvex
