#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace tarvex {

// Rows of bits for subset-sum tables: bit s set means the sum s can be made.
namespace bitrow {

inline size_t Words(int64_t bits) {
    return static_cast<size_t>((bits + 64) / 64);
}

inline bool Test(const uint64_t* row, int64_t bit) {
    return (row[static_cast<size_t>(bit) / 64] >> (static_cast<unsigned>(bit) % 64) & 1U) != 0;
}

inline void Set(uint64_t* row, int64_t bit) {
    row[static_cast<size_t>(bit) / 64] |= uint64_t{1} << (static_cast<unsigned>(bit) % 64);
}

// to |= from shifted up by `shift` bits; both rows `words` long, bits beyond the row dropped.
// Going down from the top word, it may work in place (to == from).
inline void OrShifted(uint64_t* to, const uint64_t* from, int64_t shift, size_t words) {
    const auto wordShift = static_cast<size_t>(shift) / 64;
    const auto bitShift = static_cast<unsigned>(shift) % 64;
    if (wordShift >= words) {
        return;
    }
    if (bitShift == 0) {
        for (size_t i = words; i-- > wordShift;) {
            to[i] |= from[i - wordShift];
        }
        return;
    }
    for (size_t i = words; i-- > wordShift + 1;) {
        to[i] |= (from[i - wordShift] << bitShift) | (from[i - wordShift - 1] >> (64 - bitShift));
    }
    to[wordShift] |= from[0] << bitShift;
}

// row shifted up by `shift` bits in place, bits beyond the row dropped.
inline void ShiftUp(uint64_t* row, int64_t shift, size_t words) {
    if (shift == 0) {
        return;
    }
    const auto wordShift = std::min(static_cast<size_t>(shift) / 64, words);
    const auto bitShift = static_cast<unsigned>(shift) % 64;
    for (size_t i = words; i-- > wordShift;) {
        const uint64_t high = row[i - wordShift] << bitShift;
        const uint64_t low =
            bitShift != 0 && i > wordShift ? row[i - wordShift - 1] >> (64 - bitShift) : 0;
        row[i] = high | low;
    }
    std::fill(row, row + wordShift, uint64_t{0});
}

// The first set bit in [from, to], or -1.
inline int64_t FirstIn(const uint64_t* row, int64_t from, int64_t to) {
    if (from > to) {
        return -1;
    }
    auto word = static_cast<size_t>(from) / 64;
    const auto last = static_cast<size_t>(to) / 64;
    uint64_t bits = row[word] & (~uint64_t{0} << (static_cast<unsigned>(from) % 64));
    while (true) {
        if (bits != 0) {
            const int64_t found = static_cast<int64_t>(word * 64) + std::countr_zero(bits);
            return found <= to ? found : -1;
        }
        if (++word > last) {
            return -1;
        }
        bits = row[word];
    }
}

// The last set bit in [0, to], or -1.
inline int64_t LastAtMost(const uint64_t* row, int64_t to) {
    if (to < 0) {
        return -1;
    }
    auto word = static_cast<size_t>(to) / 64;
    const unsigned top = static_cast<unsigned>(to) % 64;
    uint64_t bits = row[word] & (top == 63 ? ~uint64_t{0} : (uint64_t{2} << top) - 1);
    while (true) {
        if (bits != 0) {
            return static_cast<int64_t>(word * 64) + 63 - std::countl_zero(bits);
        }
        if (word == 0) {
            return -1;
        }
        bits = row[--word];
    }
}

}  // namespace bitrow

}  // namespace tarvex
