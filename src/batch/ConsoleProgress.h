#pragma once

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <cstdio>
#include <functional>

#include "engine/DistributionRun.h"
#include "settings/InterfaceStrings.h"

namespace tarvex {

// The one-line progress indicator of the batch command on a terminal: shown once a scan or a run
// has lasted a moment, redrawn in place at most ten times a second and wiped by Finish. It is also
// where Ctrl+C reaches the run: the callback asks the run to stop once InterruptFlag is set.
class ConsoleProgress {
public:
    // Shows nothing unless `terminal`; lines are cut to `width` - 1 characters so that they
    // never wrap.
    ConsoleProgress(std::FILE* stream, bool terminal, int width, const InterfaceStrings& strings,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(500));

    ~ConsoleProgress() { Finish(); }
    ConsoleProgress(const ConsoleProgress&) = delete;
    ConsoleProgress& operator=(const ConsoleProgress&) = delete;

    // Standard error, when it is a terminal, with the terminal's width.
    static ConsoleProgress ForStandardError(const InterfaceStrings& strings);

    // A second line below the progress, drawn once the progress has been shown for `after`
    // since the start, for advice on long work.
    void SetHint(const QString& hint, std::chrono::milliseconds after);

    // The run's progress callback.
    bool operator()(const RunProgress& progress);
    // The scan's progress callback, with the number of entries found so far.
    bool Scan(int found);

    // Removes the line if one was drawn; the destructor does it too, so that a failing run
    // leaves no half line in front of its message.
    void Finish();

    QString LineText(const RunProgress& progress) const;
    QString ScanLineText(int found) const;

private:
    // Draws the line that text gives, when the time has come; false once Ctrl+C was pressed.
    bool Show(const std::function<QString()>& text);
    void Draw(const QString& line);

    std::FILE* stream_;
    bool terminal_;
    int width_;
    const InterfaceStrings& strings_;
    std::chrono::milliseconds delay_;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceDraw_;
    QString drawn_;              // the text on the line now
    qsizetype drawnLength_ = 0;  // the longest text drawn since the line was last wiped
    QString hint_;
    std::chrono::milliseconds hintAfter_{0};
    qsizetype hintLength_ = 0;  // the hint's length on the line below, 0 while it is not there
};

}  // namespace tarvex
