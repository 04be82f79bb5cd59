/*
 * Tracks two reasons for a search to stop, cancellation by the caller and a deadline, and brings
 * them up to date in Poll. The deadline is infinite until StartExactStage sets one.
 */
#include "SearchBudget.h"

#include <chrono>
#include <limits>
#include <utility>

namespace tarvex::fewest {

SearchBudget::SearchBudget(std::function<bool()> cancelled, Clock clock)
    : cancel_(std::move(cancelled)),
      clock_(clock ? std::move(clock) : SteadyClock()),
      deadline_(std::numeric_limits<double>::infinity()) {}

SearchBudget::Clock SearchBudget::SteadyClock() {
    return [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

void SearchBudget::StartExactStage(double seconds) {
    deadline_ = Now() + seconds;
    // A stage given no time is over at once, without waiting for a Poll.
    timeUp_ = seconds <= 0.0;
}

double SearchBudget::Now() const {
    return clock_();
}

void SearchBudget::Poll() {
    // Once cancelled, the callback is not asked again.
    if (cancel_ && !cancelled_ && cancel_()) {
        cancelled_ = true;
    }
    if (!timeUp_ && clock_() >= deadline_) {
        timeUp_ = true;
    }
}

}  // namespace tarvex::fewest
