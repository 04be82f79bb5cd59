#include "search/ProgressGate.h"

#include <algorithm>

namespace tarvex {

void ProgressGate::StartContainer(int container, int containerCount) {
    progress_.container = container;
    progress_.containerCount = containerCount;
    share_ = 0.0;
    Report();
}

void ProgressGate::SetShare(double share) {
    share_ = std::clamp(share, share_, 1.0);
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
    const double done = (progress_.container - 1 + share_) / count;
    progress_.fraction = std::clamp(done, progress_.fraction, 1.0);
    if (!callback_(progress_)) {
        throw RunCancelled{};
    }
}

}  // namespace tarvex
