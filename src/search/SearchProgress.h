#pragma once

#include <functional>

namespace tarvex {

// Where the searches of a run stand, for a progress display: the container being filled, 1-based
// in processing order, how many there are, and the share of the whole run already done, 0 to 1,
// which never goes back within a run. The search knows containers by number only; the engine
// adds their names for its own callers.
struct SearchProgress {
    int container = 0;
    int containerCount = 0;
    double fraction = 0.0;
};

// Called from the thread that searches, at least every few tens of milliseconds of work;
// returning false asks the search to stop.
using SearchProgressCallback = std::function<bool(const SearchProgress&)>;

}  // namespace tarvex
