/*
 * Records SIGINT in a process-wide flag that stays raised until Reset.
 */
#include "batch/InterruptFlag.h"

#include <csignal>

namespace tarvex {

namespace {

// A handler may portably write this type, and volatile makes ordinary code read it afresh.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

}  // namespace

void InterruptFlag::Install() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Lets system calls such as read resume after the signal.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptFlag::IsSet() {
    return interrupted != 0;
}

void InterruptFlag::Reset() {
    interrupted = 0;
}

}  // namespace tarvex
