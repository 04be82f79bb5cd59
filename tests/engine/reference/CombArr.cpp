/*
 * Keeps the counter's cells as chars of 0 or 1, sized by SetCombArrSize and stepped by
 * FillCombArr.
 */
#include "reference/CombArr.h"

#include <algorithm>
#include <stdexcept>

namespace tarvex {

void CombArr::SetCombArrSize(int16_t Size) {
    if (Size < 0) {
        throw std::invalid_argument("CombArr::SetCombArrSize: negative size");
    }
    cells_.assign(static_cast<size_t>(Size), 0);
}

void CombArr::InitCombArr() {
    std::fill(cells_.begin(), cells_.end(), 0);
}

bool CombArr::FillCombArr(int32_t MaxKol, bool& Fl) {
    bool result = true;
    bool carriedThrough = true;
    // The carry runs from the last cell: 0 1 1 becomes 1 0 0, and 1 1 1 wraps to 0 0 0.
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) {
        if (*it == 0) {
            *it = 1;
            carriedThrough = false;
            break;
        }
        *it = 0;
    }
    // With no cells the loop never runs, so the result is false at once.
    if (carriedThrough) {
        const auto falseCells = std::count(cells_.begin(), cells_.end(), 0);
        if (falseCells == static_cast<std::ptrdiff_t>(cells_.size())) {
            result = false;
        }
    }
    if (MaxKol > 0) {
        const auto trueCells = std::count(cells_.begin(), cells_.end(), 1);
        Fl = trueCells > MaxKol;
    }
    return result;
}

}  // namespace tarvex
