#pragma once

namespace tarvex {

// Ctrl+C for the batch command, and the SIGTERM and SIGHUP of a shutdown or a closed terminal: a
// handler that only raises a flag, which the run's progress callback and the command read to
// stop cleanly.
class InterruptFlag {
public:
    // Installs the handler; from then on SIGINT, SIGTERM and SIGHUP no longer end the process.
    static void Install();
    static bool IsSet();
    static void Reset();
};

}  // namespace tarvex
