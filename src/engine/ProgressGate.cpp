#include "engine/ProgressGate.h"

namespace tarvex {

void ProgressGate::StartContainer(int container, int containerCount, const QString& name) {
    progress_.container = container;
    progress_.containerCount = containerCount;
    progress_.containerName = name;
    Report(0.0);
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
