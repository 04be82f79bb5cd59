#include "base/InterruptFlag.h"

#include <csignal>
#include <initializer_list>

namespace tarvex {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

}  // namespace

void InterruptFlag::Install() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART, so that a call blocked in the system (opening a FIFO that nobody reads,
    // writing to a full pipe) returns and the flag is seen.
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

bool InterruptFlag::IsSet() {
    return interrupted != 0;
}

void InterruptFlag::Reset() {
    interrupted = 0;
}

}  // namespace tarvex
