#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "search/SearchProgress.h"

namespace tarvex {

// Thrown out of a search when the progress callback asks the run to stop.
struct RunCancelled {};

// Passes a run's progress to the caller's callback without slowing the search down: Tick() is
// called for every piece of work and looks at the clock only every few thousand units; the
// callback hears from the run at most every kInterval. The share it reports is of the whole run:
// finished containers count, and it never goes back. A callback that returns false cancels the
// run. The gate keeps its own copy of the callback.
class ProgressGate {
public:
    static constexpr std::chrono::milliseconds kInterval{40};

    explicit ProgressGate(SearchProgressCallback callback) : callback_(std::move(callback)) {}

    // A new container: reports its start at once.
    void StartContainer(int container, int containerCount);
    // How much of the current container's search is done, 0 to 1; a smaller value than before
    // is ignored.
    void SetShare(double share);
    // A piece of work begins (one question, one walk, one table): what the last one came to is
    // kept. A search can seldom tell how many such pieces are left, so each fills an eighth of
    // the share that is left, until SetShare moves the share on.
    void BeginStep();
    // How far the piece of work now going on has come, 0 to 1.
    void SetStep(double step);
    // Work done, in units of about one step of a search.
    void Tick(int64_t weight = 1) {
        ticks_ += weight;
        if (ticks_ >= kTicksPerLook) {
            ticks_ = 0;
            if (callback_) {
                Look();
            }
        }
    }
    // Reports unconditionally.
    void Report();

private:
    static constexpr int64_t kTicksPerLook = 2048;

    void Look();

    static constexpr double kStepShare = 0.125;

    SearchProgressCallback callback_;
    SearchProgress progress_;
    double share_ = 0.0;
    double step_ = 0.0;
    int64_t ticks_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace tarvex
