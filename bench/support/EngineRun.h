#pragma once

#include <functional>

#include "BenchInstances.h"
#include "IsolatedRun.h"
#include "engine/SortMethod.h"

namespace tarvex::bench {

// One distribution run on a generated instance, in the calling process, cancelled through its
// progress callback once `limit` seconds have passed.
class EngineRun {
public:
    // Makes the instance (not timed), then times the run with sort method `method`.
    static RunReport Measure(const std::function<Instance()>& make, SortMethod method,
                             double limit);
};

}  // namespace tarvex::bench
