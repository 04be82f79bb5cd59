/*
 * Turns the share of the current container and the step within it into one fraction of the run,
 * and hands it to the callback. A refusal leaves Report as a RunCancelled exception.
 */
#include "search/ProgressGate.h"

#include <algorithm>

namespace tarvex {

void ProgressGate::StartContainer(int container, int containerCount) {
    progress_.container = container;
    progress_.containerCount = containerCount;
    share_ = 0.0;
    step_ = 0.0;
    Report();
}

void ProgressGate::SetShare(double share) {
    if (share > share_) {
        share_ = std::min(share, 1.0);
        step_ = 0.0;
    }
}

void ProgressGate::BeginStep() {
    // From a share of 0.2, a finished step leads to 0.2 + 0.8 * 0.125 = 0.3.
    share_ += (1.0 - share_) * kStepShare * step_;
    step_ = 0.0;
}

void ProgressGate::SetStep(double step) {
    step_ = std::clamp(step, step_, 1.0);
}

void ProgressGate::Look() {
    if (std::chrono::steady_clock::now() - last_ >= kInterval) {
        Report();
    }
}

void ProgressGate::Report() {
    last_ = std::chrono::steady_clock::now();
    if (!callback_) {
        return;
    }
    const double count = std::max(progress_.containerCount, 1);
    const double share = share_ + (1.0 - share_) * kStepShare * step_;
    // Containers count from 1: halfway through the second of four gives 1.5 / 4 = 0.375.
    const double done = (progress_.container - 1 + share) / count;
    progress_.fraction = std::clamp(done, progress_.fraction, 1.0);
    if (!callback_(progress_)) {
        throw RunCancelled{};
    }
}

}  // namespace tarvex
