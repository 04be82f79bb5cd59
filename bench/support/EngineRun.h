#pragma once

#include <functional>

#include "BenchInstances.h"
#include "IsolatedRun.h"

namespace tarvex::bench {

// One distribution run on a generated instance, in the calling process, cancelled through its
// progress callback once `limit` seconds have passed.
class EngineRun {
public:
    // Makes the instance (not timed), then times the run with sort method `method`.
    static RunReport Measure(const std::function<Instance()>& make, int method, double limit);
};

}  // namespace tarvex::bench
