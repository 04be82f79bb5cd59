/*
 * Runs the window program: the command line is checked once before QApplication exists and once
 * after, and either check can end the run with its own text and status before a window is made.
 */
#include <QApplication>

#include <cstdio>

#include "ui/Main.h"
#include "ui/QtDialogs.h"
#include "ui/WindowCommandLine.h"

namespace {

int Finish(const tarvex::WindowCommandLine::Exit& exit) {
    // The temporary bytes from toUtf8 live until fputs returns, and an empty text prints nothing.
    std::fputs(exit.out.toUtf8().constData(), stdout);
    std::fputs(exit.err.toUtf8().constData(), stderr);
    return exit.status;
}

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    using tarvex::WindowCommandLine;
    if (const auto exit = WindowCommandLine::BeforeStart(
            Arguments(argc, argv), [](const char* name) { return qEnvironmentVariable(name); })) {
        return Finish(*exit);
    }
    WindowCommandLine::CatchDisplayFailure();
    QApplication app(argc, argv);
    WindowCommandLine::ReleaseDisplayFailure();
    // The toolkit has taken its own options out of argc and argv.
    if (const auto exit = WindowCommandLine::AfterStart(Arguments(argc, argv))) {
        return Finish(*exit);
    }
    // Declared before the window that is given it, so that it is destroyed after the window.
    tarvex::QtDialogs dialogs;
    tarvex::Main window(dialogs);
    window.Load();
    window.show();
    return QApplication::exec();
}
