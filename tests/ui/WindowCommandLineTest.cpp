/*
 * Checks the two stages of command line handling around the start of the toolkit. BeforeStart sees
 * all arguments and the environment and may end the program with a status and text; AfterStart
 * gets what the toolkit left over and rejects anything beyond the program name. In both, an empty
 * optional means that the program goes on.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "support/QStringPrinter.h"
#include "ui/WindowCommandLine.h"

namespace tarvex::test {
namespace {

struct CommandLineCase {
    const char* what;
    QStringList arguments;
    QHash<QString, QString> env;
    bool exits;
    // Compared only when exits is true, as is startOfOut.
    int status;
    const char* startOfOut;  // of standard output, or of standard error when that is empty
};

TEST(WindowCommandLine, HelpVersionAndAMissingDisplayEndTheProgramBeforeAnyWindow) {
    const QHash<QString, QString> x11{{"DISPLAY", ":0"}};
    const CommandLineCase cases[] = {
        {"--help", {"tarvex", "--help"}, {}, true, 0, "Usage: tarvex [-h | --help]"},
        {"-h with a display", {"tarvex", "-h"}, x11, true, 0, "Usage: tarvex"},
        {"--version", {"tarvex", "--version"}, {}, true, 0, "tarvex 1.0."},
        {"-V", {"tarvex", "-V"}, x11, true, 0, "tarvex 1.0."},
        {"no display",
         {"tarvex"},
         {},
         true,
         1,
         "tarvex: there is no display to open the window on (neither DISPLAY nor "
         "WAYLAND_DISPLAY is set)."},
        {"an empty DISPLAY", {"tarvex"}, {{"DISPLAY", ""}}, true, 1, "tarvex: there is no display"},
        {"an X display", {"tarvex"}, x11, false, 0, ""},
        {"a Wayland display", {"tarvex"}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false, 0, ""},
        {"a platform of the toolkit", {"tarvex"}, {{"QT_QPA_PLATFORM", "offscreen"}}, false, 0, ""},
        {"a platform on the command line", {"tarvex", "-platform", "offscreen"}, {}, false, 0, ""},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The environment is passed in as a function, so the cases don't depend on the real one. A
        // name missing from the hash gives a null QString, which also counts as empty.
        const auto env = [&c](const char* name) { return c.env.value(QString::fromLatin1(name)); };
        const auto exit = WindowCommandLine::BeforeStart(c.arguments, env);
        // A mismatch here ends the whole test, so the remaining cases are not run.
        ASSERT_EQ(exit.has_value(), c.exits);
        if (exit) {
            EXPECT_EQ(exit->status, c.status);
            EXPECT_TRUE((exit->out.isEmpty() ? exit->err : exit->out).startsWith(c.startOfOut))
                << (exit->out + exit->err).toStdString();
            EXPECT_TRUE(exit->out.isEmpty() || exit->err.isEmpty());
            // Together with the check above, status 0 means text on standard output alone, and any
            // other status leaves standard output empty. For the missing display, status 1 goes
            // with a message on standard error.
            EXPECT_EQ(exit->status == 0, !exit->out.isEmpty());
        }
    }
}

TEST(WindowCommandLine, AnArgumentTheToolkitLeftIsWrongUsage) {
    EXPECT_FALSE(WindowCommandLine::AfterStart({"tarvex"}).has_value());
    // Only the first leftover argument, --lists, is named in the message; x is not. Status 2 tells
    // wrong usage apart from the 1 of a missing display.
    const auto exit = WindowCommandLine::AfterStart({"tarvex", "--lists", "x"});
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 2);
    EXPECT_EQ(exit->err, "tarvex: unknown argument: --lists\nTry 'tarvex --help' for more.\n");
    EXPECT_TRUE(exit->out.isEmpty());
}

}  // namespace
}  // namespace tarvex::test
