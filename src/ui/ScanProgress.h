#pragma once

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "settings/InterfaceStrings.h"

class QWidget;

namespace tarvex {

class RunProgressDialog;

// The progress of the start-up scan, which runs in slices on the window's thread: the scan calls
// Tick between slices. Once the scan has lasted half a second, a modal box counts the entries
// found and offers Cancel; from then on each Tick handles the events that are waiting, so that
// the box takes clicks. The wait cursor is shown while the object lives.
class ScanProgress {
public:
    static constexpr std::chrono::milliseconds kDelay{500};

    ScanProgress(QWidget& owner, const InterfaceStrings& strings);
    ~ScanProgress();

    ScanProgress(const ScanProgress&) = delete;
    ScanProgress& operator=(const ScanProgress&) = delete;

    // False once the user has cancelled.
    bool Tick(int found);
    // The same, the count left as it was (while the entries found are being added).
    bool Tick();
    bool Cancelled() const { return cancelled_; }

    // Replaces the half second before the box appears (for tests); std::nullopt restores it.
    static void SetDelayOverride(std::optional<std::chrono::milliseconds> delay);

private:
    static constexpr std::chrono::milliseconds kTextInterval{40};

    void Show();
    void Update();

    QWidget& owner_;
    const InterfaceStrings& strings_;
    QElapsedTimer elapsed_;
    QElapsedTimer sinceText_;
    std::unique_ptr<RunProgressDialog> dialog_;
    QString textTemplate_;
    int found_ = 0;
    bool cancelled_ = false;
};

}  // namespace tarvex
