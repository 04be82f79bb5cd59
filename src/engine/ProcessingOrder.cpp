#include "engine/ProcessingOrder.h"

#include <cstddef>
#include <numeric>
#include <utility>

namespace tarvex {

std::vector<int> ProcessingOrder::Of(const std::vector<double>& capacities) {
    std::vector<int> order(capacities.size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        size_t max = i;
        for (size_t j = i; j < order.size(); ++j) {
            if (capacities[static_cast<size_t>(order[j])] >
                capacities[static_cast<size_t>(order[max])]) {
                max = j;
            }
        }
        std::swap(order[i], order[max]);
    }
    return order;
}

}  // namespace tarvex
