#pragma once

namespace tarvex {

// Ctrl+C for the batch command: a SIGINT handler that only raises a flag, which the run's
// progress callback and the command read to stop cleanly.
class InterruptFlag {
public:
    // Installs the handler; from then on SIGINT no longer ends the process.
    static void Install();
    static bool IsSet();
    static void Reset();
};

}  // namespace tarvex
