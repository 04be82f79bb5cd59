#include "engine/SmallestFirst.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace tarvex {

namespace {

// A key whose unsigned order is the order of the sizes, equal sizes (0 and -0 among them) equal.
uint64_t KeyOf(double size) {
    const auto bits = std::bit_cast<uint64_t>(size == 0.0 ? 0.0 : size);
    constexpr uint64_t kSign = uint64_t{1} << 63;
    return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

// The smallest candidate in list order among the remaining ones; the first of equal ones.
size_t SmallestOf(const std::vector<double>& sizes, const std::vector<char>& taken) {
    size_t smallest = sizes.size();
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (taken[i] == 0 && (smallest == sizes.size() || sizes[i] < sizes[smallest])) {
            smallest = i;
        }
    }
    return smallest;
}

}  // namespace

std::vector<uint32_t> SmallestFirst::Order(const std::vector<double>& sizes, ProgressGate& gate) {
    const bool ordered =
        std::none_of(sizes.begin(), sizes.end(), [](double s) { return std::isnan(s); });
    return ordered ? Sorted(sizes, gate) : PickedOneByOne(sizes, gate);
}

// A stable radix sort of the keys, a byte at a time from the lowest, passing over the bytes that
// all keys share (the highest ones for sizes of one tree): a few passes over the positions
// instead of a comparison sort's n log n steps through the sizes. The keys are made from the
// sizes in each pass rather than kept, which would take 8 bytes more per candidate.
std::vector<uint32_t> SmallestFirst::Sorted(const std::vector<double>& sizes, ProgressGate& gate) {
    const size_t n = sizes.size();
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), uint32_t{0});
    std::vector<uint32_t> next(n);
    for (int shift = 0; shift < 64; shift += 8) {
        gate.Tick(static_cast<int64_t>(n));
        std::array<size_t, 257> starts{};
        for (const double size : sizes) {
            ++starts[((KeyOf(size) >> shift) & 0xFF) + 1];
        }
        if (std::any_of(starts.begin(), starts.end(), [n](size_t c) { return c == n; })) {
            continue;
        }
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const uint32_t p : order) {
            next[starts[(KeyOf(sizes[p]) >> shift) & 0xFF]++] = p;
        }
        order.swap(next);
    }
    return order;
}

std::vector<uint32_t> SmallestFirst::PickedOneByOne(const std::vector<double>& sizes,
                                                    ProgressGate& gate) {
    std::vector<uint32_t> order(sizes.size());
    std::vector<char> taken(sizes.size(), 0);
    for (uint32_t& next : order) {
        gate.Tick(static_cast<int64_t>(sizes.size()));
        next = static_cast<uint32_t>(SmallestOf(sizes, taken));
        taken[next] = 1;
    }
    return order;
}

int32_t SmallestFirst::Count(const std::vector<double>& sizes, const std::vector<uint32_t>& order,
                             double capacity) {
    int32_t count = 0;
    double picked = 0.0;
    for (uint32_t i : order) {
        picked += sizes[i];
        if (capacity - picked < 0) {
            break;
        }
        ++count;
    }
    return count;
}

// Adding sizes that are not negative never makes a sum smaller, so every running sum of Count is
// at most its last; and any order's total of n such sizes lies within a factor 1 + n eps of the
// exact total, and so within (1 + n eps)^2 of this one.
bool SmallestFirst::AllFit(const std::vector<double>& sizes, double capacity) {
    double total = 0.0;
    for (const double s : sizes) {
        if (!(s >= 0.0)) {
            return false;
        }
        total += s;
    }
    const double slack =
        1.0 + 2.0 * static_cast<double>(sizes.size() + 1) * std::numeric_limits<double>::epsilon();
    return std::isfinite(total) && total * slack * slack <= capacity;
}

}  // namespace tarvex
