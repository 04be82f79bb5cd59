#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace tarvex {

// The exponent of the lowest set bit of a finite non-zero double: v is a whole multiple of
// 2^LowestBitExponent(v). Sums of sizes that share such a unit are exact while they stay below
// 2^53 units, which is what the exact sums of the run and of the search rely on.
inline int LowestBitExponent(double v) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent);
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    return exponent - 53 + std::countr_zero(mantissa);
}

}  // namespace tarvex
