#include "SearchProblem.h"

#include <cstddef>

namespace tarvex {

SearchProblem SearchProblem::Prefix(int count) const {
    SearchProblem prefix = *this;
    const auto n = static_cast<std::size_t>(count);
    prefix.sizes.resize(n);
    prefix.depth.resize(n);
    prefix.cutDepth.resize(n);
    prefix.parent.resize(n);
    // A parent after its child in the list may lie outside; the walk goes on above it.
    for (int& up : prefix.parent) {
        while (up >= count) {
            up = parent[static_cast<std::size_t>(up)];
        }
    }
    return prefix;
}

}  // namespace tarvex
