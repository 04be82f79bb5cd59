#include "ui/WindowCommandLine.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BuildInfo.h"

namespace tarvex {

namespace {

const QString kNoDisplay = QStringLiteral(
    "tarvex: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is "
    "set). Start it in a desktop session; tarvex-batch distributes without a window.\n");

// The toolkit's messages from before the window could open, with the handler they go to.
struct HeldMessages {
    QtMessageHandler previous = nullptr;
    std::vector<std::pair<QtMsgType, QString>> held;
};

HeldMessages& Held() {
    static HeldMessages held;
    return held;
}

// The toolkit's warnings before the failure say why it failed ("could not connect to display
// :1"); its own last words advise reinstalling, which would not help, and are left out unless
// nothing else tells why.
void HoldOrFail(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    HeldMessages& h = Held();
    if (type != QtFatalMsg) {
        h.held.emplace_back(type, message);
        return;
    }
    QStringList why;
    for (const auto& [kind, text] : h.held) {
        why << (text.endsWith(u'.') ? text.chopped(1) : text);
    }
    if (why.isEmpty()) {
        why << message.section(u'.', 0, 0);
    }
    const QString text = QStringLiteral("tarvex: the window cannot be opened: ") +
                         why.join(QStringLiteral("; ")) +
                         QStringLiteral(". tarvex-batch distributes without a window.\n");
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
    // The toolkit is half made: nothing of it may run on exit.
    std::_Exit(1);
}

bool Has(const QStringList& arguments, std::initializer_list<const char*> options) {
    for (const char* option : options) {
        if (arguments.contains(QLatin1String(option))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<WindowCommandLine::Exit> WindowCommandLine::BeforeStart(
    const QStringList& arguments, const std::function<QString(const char*)>& env) {
    if (Has(arguments, {"--help", "-h"})) {
        return Exit{HelpText(), {}, 0};
    }
    if (Has(arguments, {"--version", "-V"})) {
        return Exit{VersionText(), {}, 0};
    }
    // A platform named on the command line or in QT_QPA_PLATFORM (offscreen, vnc, ...) may
    // need no display; the toolkit tells when it does.
    const bool platformGiven =
        Has(arguments, {"-platform", "--platform", "-display", "--display"}) ||
        !env("QT_QPA_PLATFORM").isEmpty();
    if (!platformGiven && env("DISPLAY").isEmpty() && env("WAYLAND_DISPLAY").isEmpty()) {
        return Exit{{}, kNoDisplay, 1};
    }
    return std::nullopt;
}

std::optional<WindowCommandLine::Exit> WindowCommandLine::AfterStart(const QStringList& arguments) {
    if (arguments.size() <= 1) {
        return std::nullopt;
    }
    return Exit{{},
                QStringLiteral("tarvex: unknown argument: ") + arguments.at(1) +
                    QStringLiteral("\nTry 'tarvex --help' for more.\n"),
                2};
}

void WindowCommandLine::CatchDisplayFailure() {
    Held().previous = qInstallMessageHandler(HoldOrFail);
}

void WindowCommandLine::ReleaseDisplayFailure() {
    HeldMessages& h = Held();
    qInstallMessageHandler(h.previous);
    for (const auto& [type, text] : h.held) {
        // Passed on as they came, without the place in the toolkit's code.
        const QMessageLogContext none;
        if (h.previous != nullptr) {
            h.previous(type, none, text);
        } else {
            std::fputs((text + u'\n').toUtf8().constData(), stderr);
        }
    }
    h.held.clear();
}

QString WindowCommandLine::HelpText() {
    return QStringLiteral(R"help(Usage: tarvex [-h | --help] [-V | --version]

Tarvex distributes a tree of sized items (folders and files, or groups and elements typed in)
over containers of fixed capacity, largest first, each with the combination that leaves the
least free space. The window edits both lists, saves them with F2, loads them with F3, takes
back a change with Ctrl+Z and makes it again with Ctrl+Shift+Z or Ctrl+Y, and shows the last
result beside itself with F4.

  -h, --help     show this help and exit
  -V, --version  show the version and exit

The toolkit's options (-platform, -display, ...) are passed on to it. The settings file
Tarvex.ini lies in $XDG_CONFIG_HOME/tarvex (~/.config/tarvex) for an installed copy, the
record files in $XDG_DATA_HOME/tarvex; see tarvex(1). Without a window: tarvex-batch --help.
)help");
}

QString WindowCommandLine::VersionText() {
    return QStringLiteral("tarvex %1.%2.%3\n")
        .arg(build::kVersionMajor)
        .arg(build::kVersionMinor)
        .arg(build::kVersionRevision);
}

}  // namespace tarvex
