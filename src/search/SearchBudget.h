#pragma once

#include <cstdint>
#include <functional>

namespace tarvex::fewest {

// How long the searches may go on: a cancel check that can end everything at any time (Ctrl+C),
// and a deadline that ends the exact stage only, so that a cut-short run still returns the packing
// its fast stages found. Loops call Tick() once per unit of work; the clock and the cancel are
// looked at only every kStride ticks, which keeps the check off the profile while a unit of work
// (a node, a knapsack step, a placed item) stays in the microseconds, so both are seen within a
// few milliseconds. The clock is a parameter so that tests can count work instead of time.
class SearchBudget {
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;
    static constexpr int kStride = 256;

    // No cancel and the steady clock when they are empty.
    SearchBudget(std::function<bool()> cancelled, Clock clock);
    static Clock SteadyClock();

    // The exact stage ends `seconds` from now (at once for 0 or less).
    void StartExactStage(double seconds);
    double Now() const;
    double Deadline() const { return deadline_; }
    void SetDeadline(double at) { deadline_ = at; }

    // One unit of work done; polls the cancel and the clock every kStride calls.
    void Tick() {
        if (++ticks_ % kStride == 0) {
            Poll();
        }
    }
    // Polls at once, for places that do long work between ticks.
    void Poll();

    bool Cancelled() const { return cancelled_; }
    bool TimeUp() const { return timeUp_; }
    // The exact stage must stop: cancelled or out of time.
    bool Stopped() const { return cancelled_ || timeUp_; }
    int64_t Ticks() const { return ticks_; }

private:
    std::function<bool()> cancel_;
    Clock clock_;
    double deadline_;
    int64_t ticks_ = 0;
    bool cancelled_ = false;
    bool timeUp_ = false;
};

}  // namespace tarvex::fewest
