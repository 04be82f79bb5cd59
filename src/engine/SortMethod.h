#pragma once

namespace tarvex {

// How a container's search ends. The window's keys (Ctrl+1, Ctrl+2) and the batch command's
// --method name the methods by these numbers and turn them into this type where they read them;
// from there on the compiler checks every switch over it, which has no default, so that a new
// method finds each place that must learn it.
enum class SortMethod {
    // Every combination: the first in counter order that leaves the least free space.
    LeastFree = 1,
    // The first improvement that leaves at most the smallest candidate's size, and without one
    // as LeastFree.
    StopAtSmallest = 2,
};

// The number by which the window and the batch command name a method.
constexpr int SortMethodNumber(SortMethod method) {
    return static_cast<int>(method);
}

}  // namespace tarvex
