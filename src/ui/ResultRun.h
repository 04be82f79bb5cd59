#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/TarvexError.h"
#include "engine/DistributionResult.h"
#include "engine/DistributionRun.h"
#include "settings/InterfaceStrings.h"

class QWidget;

namespace tarvex {

class RunProgressDialog;

// One distribution run of the Result command, on a worker thread. While it exists the window is
// disabled under the wait cursor; once the run has lasted half a second a modal progress box
// shows which container is being filled and how far its search has come, with a Cancel button.
// The end of the run is announced on the window's thread through a queued call.
class ResultRun {
public:
    // Neither a result nor an error: the run was cancelled.
    struct Outcome {
        std::optional<DistributionResult> result;
        std::optional<TarvexError> error;
    };

    static constexpr std::chrono::milliseconds kProgressDelay{500};
    // After this long, a run of sort method 1 says that method 2 is usually much faster.
    static constexpr std::chrono::milliseconds kHintDelay{3000};

    ResultRun(QWidget& window, const InterfaceStrings& strings);
    // Stops a run that is still going and waits for it; then enables the window again and
    // restores the cursor.
    ~ResultRun();

    ResultRun(const ResultRun&) = delete;
    ResultRun& operator=(const ResultRun&) = delete;

    // The run reads the lists until it ends, so they must not change before finished is called,
    // which happens on the window's thread.
    void Start(const clsContainers& Cntnrs, const clsEntities& Ents, SortMethod method,
               const QString& RootName, std::function<void()> finished);

    // Only after finished was called.
    Outcome TakeOutcome();

private:
    bool Report(const RunProgress& progress);
    void Poll();
    void ShowProgress();
    void RequestStop();

    QWidget& window_;
    const InterfaceStrings& strings_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::optional<RunProgress> latest_;  // guarded by mutex_
    Outcome outcome_;                    // written by the worker, read after it was joined
    QElapsedTimer elapsed_;
    SortMethod method_ = SortMethod::LeastFree;
    QTimer poll_;
    std::unique_ptr<RunProgressDialog> dialog_;
    std::thread worker_;
};

}  // namespace tarvex
