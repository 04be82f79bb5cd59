#pragma once

#include <sys/types.h>

namespace tarvex::bench {

// Resident memory of a process as Linux counts it, in megabytes (-1 when it cannot be read).
class ProcessMemory {
public:
    // Starts the peak over from the memory in use now, so that a forked child measures its own
    // peak and not its parent's. False when the system does not allow it.
    static bool ResetPeak();
    static double Current(pid_t pid = 0);
    static double Peak(pid_t pid = 0);
};

}  // namespace tarvex::bench
