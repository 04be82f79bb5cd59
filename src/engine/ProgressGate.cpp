/*
 * Fills in one progress record that persists between calls and hands it to the callback, so that a
 * cancelled run unwinds by exception.
 */
#include "engine/ProgressGate.h"

namespace tarvex {

void ProgressGate::StartContainer(int container, int containerCount, const QString& name) {
    progress_.container = container;
    progress_.containerCount = containerCount;
    progress_.containerName = name;
    progress_.pass = 1;
    Report(0.0);
}

// Silent by itself: the new number goes out with the next Report.
void ProgressGate::StartPass() {
    ++progress_.pass;
}

void ProgressGate::Report(double fraction) {
    last_ = std::chrono::steady_clock::now();
    if (!callback_) {
        return;
    }
    progress_.fraction = fraction;
    if (!callback_(progress_)) {
        throw RunCancelled{};
    }
}

}  // namespace tarvex
