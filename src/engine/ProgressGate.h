#pragma once

#include <chrono>
#include <cstdint>

#include "engine/DistributionRun.h"

namespace tarvex {

// Thrown out of a search when the progress callback asks the run to stop.
struct RunCancelled {};

// Passes a run's progress to the caller's callback without slowing the search down: Tick() is
// called for every step and looks at the clock only every few thousand steps; the callback hears
// from the run at most every kInterval. A callback that returns false cancels the run.
class ProgressGate {
public:
    static constexpr std::chrono::milliseconds kInterval{40};

    explicit ProgressGate(const ProgressCallback& callback) : callback_(callback) {}

    // A new container: reports its start at once.
    void StartContainer(int container, int containerCount, const QString& name);
    // Another pass over the counter's range for the same container begins.
    void StartPass();

    // One step of a search, or `weight` steps' worth of work; fraction() gives the share of
    // the current container's search covered so far.
    template <typename Fraction>
    void Tick(const Fraction& fraction, int64_t weight = 1) {
        ticks_ += weight;
        if (ticks_ >= kTicksPerLook) {
            ticks_ = 0;
            if (callback_) {
                Look(fraction);
            }
        }
    }

    // Reports unconditionally (used at the end of a container's search).
    void Report(double fraction);

private:
    static constexpr int64_t kTicksPerLook = 2048;

    template <typename Fraction>
    void Look(const Fraction& fraction) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ >= kInterval) {
            Report(fraction());
        }
    }

    const ProgressCallback& callback_;
    RunProgress progress_;
    int64_t ticks_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace tarvex
