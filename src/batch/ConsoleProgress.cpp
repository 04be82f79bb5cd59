/*
 * Draws a progress line in place and tells the caller whether to go on. Both callbacks pass
 * through Show, which takes the text as a function so that nothing is formatted for a call that
 * draws nothing. Draw and Finish share drawnLength_, which says both whether a line is there and
 * how many characters must be blanked.
 */
#include "batch/ConsoleProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "base/InterruptFlag.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

constexpr int kDefaultWidth = 80;
constexpr qint64 kRedrawMilliseconds = 100;

int TerminalWidth(int fd) {
    winsize size = {};
    // The call can succeed and still report zero columns, so that case takes the default width
    // too.
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return kDefaultWidth;
}

}  // namespace

ConsoleProgress::ConsoleProgress(std::FILE* stream, bool terminal, int width,
                                 const InterfaceStrings& strings, std::chrono::milliseconds delay)
    : stream_(stream), terminal_(terminal), width_(width), strings_(strings), delay_(delay) {
    sinceStart_.start();
}

ConsoleProgress ConsoleProgress::ForStandardError(const InterfaceStrings& strings) {
    const bool terminal = isatty(STDERR_FILENO) == 1;
    return ConsoleProgress(stderr, terminal, terminal ? TerminalWidth(STDERR_FILENO) : 0, strings);
}

bool ConsoleProgress::operator()(const RunProgress& progress) {
    return Show([&] { return LineText(progress); });
}

bool ConsoleProgress::Scan(int found) {
    return Show([&] { return ScanLineText(found); });
}

bool ConsoleProgress::Show(const std::function<QString()>& text) {
    // Tested before anything about drawing, so that Ctrl+C also stops a run whose output is no
    // terminal or whose delay has not passed.
    if (InterruptFlag::IsSet()) {
        return false;
    }
    if (!terminal_ || sinceStart_.elapsed() < delay_.count()) {
        return true;
    }
    // The first draw must not ask sinceDraw_, which is started only by Draw.
    if (drawnLength_ == 0 || sinceDraw_.elapsed() >= kRedrawMilliseconds) {
        Draw(text());
    }
    return true;
}

QString ConsoleProgress::LineText(const RunProgress& progress) const {
    const QLocale locale = QLocale::system();
    // Rounded down, so that 0.999 shows as 99 and not as a finished 100.
    const double percent = std::clamp(std::floor(progress.fraction * 100.0), 0.0, 100.0);
    return TarvexError::Fill(strings_.StringFromIniFile(str::BatchProgress),
                             {NumberText::Format(progress.container, locale),
                              NumberText::Format(progress.containerCount, locale),
                              progress.containerName, NumberText::Format(percent, locale)});
}

QString ConsoleProgress::ScanLineText(int found) const {
    return TarvexError::Fill(strings_.StringFromIniFile(str::ScanProgress),
                             {NumberText::Format(found, QLocale::system())});
}

void ConsoleProgress::Draw(const QString& line) {
    const QString shown = line.left(std::max(width_ - 1, 1));
    // An unchanged line is not written again, but the wait for the next redraw starts over. The
    // length is tested as well because drawn_ keeps its text after Finish.
    if (drawnLength_ > 0 && shown == drawn_) {
        sinceDraw_.start();
        return;
    }
    // Spaces cover what a longer line left behind: 30 characters after 40 get 10 spaces, and
    // drawnLength_ stays at 40.
    const QString padding(std::max<qsizetype>(drawnLength_ - shown.size(), 0), u' ');
    std::fputs((u'\r' + shown + padding).toUtf8().constData(), stream_);
    std::fflush(stream_);
    drawnLength_ = std::max(drawnLength_, shown.size());
    drawn_ = shown;
    sinceDraw_.start();
}

void ConsoleProgress::Finish() {
    if (drawnLength_ == 0) {
        return;
    }
    std::fputs((u'\r' + QString(drawnLength_, u' ') + u'\r').toUtf8().constData(), stream_);
    std::fflush(stream_);
    // Makes a second call, such as the destructor's, do nothing, and lets the next Show draw
    // without waiting for the redraw interval.
    drawnLength_ = 0;
}

}  // namespace tarvex
