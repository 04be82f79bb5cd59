/*
 * Answers range questions about subset sums from a table over how many sizes are taken and which
 * multiple of the modulus they reach. Prepare settles the table's shape through Work, then Build
 * adds the items in list order, noting for each cell the item that first reached it. FirstIn
 * follows those notes from the highest member down, while Largest needs just the rows of bits.
 * Both rely on Prepare having returned true and on the list of sizes staying unchanged since.
 */
#include "search/ResidueTable.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>

#include "search/BitRow.h"
#include "search/ProgressGate.h"

namespace tarvex {

namespace {

// Clamped at 0, since multiples below 0 have no cell; b must be above 0.
int64_t CeilDiv(int64_t a, int64_t b) {
    return a <= 0 ? 0 : (a + b - 1) / b;
}

}  // namespace

// The common difference of the sizes is the modulus; every size then leaves the same remainder.
// Equal sizes are their own modulus.
bool ResidueTable::FindModulus(int64_t hi) {
    if (weights_.empty() || hi < 0) {
        return false;
    }
    const int64_t w0 = weights_.front();
    int64_t g = 0;
    for (int64_t w : weights_) {
        g = std::gcd(g, std::abs(w - w0));
        if (g == 1) {
            break;  // and so it stays
        }
    }
    // Sizes 7, 12 and 17 differ by 5 and 10, so the modulus is 5 and the remainder 2; with hi = 30
    // there are min(3, 15) + 1 = 4 rows and multiples up to 6, which makes 28 cells.
    modulus_ = g == 0 ? w0 : g;
    remainder_ = w0 % modulus_;
    rows_ = remainder_ == 0
                ? 1
                : std::min<int64_t>(static_cast<int64_t>(weights_.size()), hi / remainder_) + 1;
    qCap_ = hi / modulus_;
    // Divided rather than multiplied, so that the cell count cannot overflow.
    return qCap_ + 1 <= kLargestTable / rows_;
}

// Also sets the modulus, rows_ and qCap_ for this hi, and Build sizes its tables by them.
int64_t ResidueTable::Work(int64_t hi) {
    if (!FindModulus(hi)) {
        return 0;
    }
    const auto words = static_cast<int64_t>(bitrow::Words(qCap_));
    const auto n = static_cast<int64_t>(weights_.size());
    if (remainder_ == 0) {
        return n * words;
    }
    // Item i reaches the rows up to i + 1.
    const int64_t full = std::max<int64_t>(n - (rows_ - 1), 0);
    const int64_t growing = n - full;
    // With 5 items and 4 rows, the first 3 items move 1, 2 and 3 rows and the other 2 move 3 each,
    // 12 rows in all.
    return (growing * (growing + 1) / 2 + full * (rows_ - 1)) * words;
}

bool ResidueTable::Prepare(int64_t hi) {
    const int64_t work = Work(hi);
    if (work == 0 || work > kBudget) {
        return false;
    }
    Build();
    return true;
}

void ResidueTable::Build() {
    words_ = bitrow::Words(qCap_);
    const auto rows = static_cast<size_t>(rows_);
    bits_.assign(rows * words_, 0);
    first_.assign(rows * static_cast<size_t>(qCap_ + 1), kNever);
    rowLow_.assign(rows, 0);
    rowHigh_.assign(rows, -1);
    // The empty set, made by a prefix of length 0; every pair AddItem marks grows from this bit.
    bits_[0] = 1;
    first_[0] = 0;
    rowHigh_[0] = 0;
    gate_.BeginStep();
    for (size_t i = 0; i < weights_.size(); ++i) {
        AddItem(i);
        gate_.SetStep(static_cast<double>(i + 1) / static_cast<double>(weights_.size()));
    }
    const auto blocks = static_cast<size_t>(qCap_ / 64 + 1);
    blockFirst_.assign(rows * blocks, kNever);
    for (size_t r = 0; r < rows; ++r) {
        for (int64_t q = 0; q <= qCap_; ++q) {
            uint32_t& block = blockFirst_[r * blocks + static_cast<size_t>(q / 64)];
            block = std::min(block, first_[Cell(static_cast<int64_t>(r), q)]);
        }
    }
}

// Every pair some set of the items before this one makes, moved by this item's pair: the pairs
// it makes for the first time were first made with this item as the highest member.
void ResidueTable::AddItem(size_t item) {
    const int64_t q = (weights_[item] - remainder_) / modulus_;
    const int64_t step = remainder_ == 0 ? 0 : 1;
    const auto wordShift = static_cast<int64_t>(q / 64);
    const auto bitShift = static_cast<unsigned>(q % 64);
    const auto lastWord = static_cast<int64_t>(words_) - 1;
    // Multiples above qCap_ have no cell of their own in the row. For qCap_ = 6 the mask keeps
    // bits 0 to 6; a full last word is a separate case because a shift by 64 is undefined.
    const uint64_t lastMask =
        qCap_ % 64 == 63 ? ~uint64_t{0} : (uint64_t{1} << (qCap_ % 64 + 1)) - 1;
    const auto top = std::min<int64_t>(rows_ - 1, static_cast<int64_t>(item) + step);
    int64_t work = 0;
    // Higher rows first: each row takes from the one below before this item has changed it, so no
    // set holds the item twice.
    for (int64_t row = top; row >= step; --row) {
        const auto from = static_cast<size_t>(row - step);
        if (rowHigh_[from] < 0) {
            continue;
        }
        const uint64_t* src = bits_.data() + from * words_;
        uint64_t* dst = bits_.data() + static_cast<size_t>(row) * words_;
        const int64_t low = rowLow_[from];
        const int64_t high = rowHigh_[from];
        const int64_t end = std::min(lastWord, high + wordShift + (bitShift != 0 ? 1 : 0));
        const int64_t begin = low + wordShift;
        // From the top down, so that a row moved onto itself reads only words not yet written.
        for (int64_t k = end; k >= begin; --k) {
            const int64_t s = k - wordShift;
            uint64_t moved = s <= high ? src[s] << bitShift : 0;
            // Bits carried over from the word below; with no bit shift there are none, and the
            // shift by 64 would be undefined.
            if (bitShift != 0 && s - 1 >= low && s - 1 <= high) {
                moved |= src[s - 1] >> (64 - bitShift);
            }
            if (k == lastWord) {
                moved &= lastMask;
            }
            uint64_t fresh = moved & ~dst[k];
            if (fresh == 0) {
                continue;
            }
            dst[k] |= fresh;
            const auto r = static_cast<size_t>(row);
            if (rowHigh_[r] < 0) {
                rowLow_[r] = k;
                rowHigh_[r] = k;
            } else {
                rowLow_[r] = std::min(rowLow_[r], k);
                rowHigh_[r] = std::max(rowHigh_[r], k);
            }
            while (fresh != 0) {
                const int bit = std::countr_zero(fresh);
                fresh &= fresh - 1;
                // Written once per cell, since later items find the bit already set; as items come
                // in list order, item + 1 is the shortest prefix.
                first_[Cell(row, k * 64 + bit)] = static_cast<uint32_t>(item + 1);
            }
        }
        work += end - begin + 1;
    }
    gate_.Tick(work);
}

// Single cells up to a block boundary, then whole blocks, then single cells: 60 to 200 reads cells
// 60 to 63, the blocks at 64 and 128, and cells 192 to 200.
uint32_t ResidueTable::ShortestInRow(int64_t row, int64_t from, int64_t to) const {
    uint32_t best = kNever;
    const auto blocks = static_cast<size_t>(qCap_ / 64 + 1);
    int64_t q = from;
    for (; q <= to && q % 64 != 0; ++q) {
        best = std::min(best, first_[Cell(row, q)]);
    }
    for (; q + 63 <= to; q += 64) {
        best = std::min(
            best, blockFirst_[static_cast<size_t>(row) * blocks + static_cast<size_t>(q / 64)]);
    }
    for (; q <= to; ++q) {
        best = std::min(best, first_[Cell(row, q)]);
    }
    return best;
}

uint32_t ResidueTable::ShortestPrefix(int64_t lo, int64_t hi) const {
    uint32_t best = kNever;
    for (int64_t row = 0; row < rows_; ++row) {
        const int64_t base = row * remainder_;
        if (base > hi) {
            break;
        }
        const int64_t from = CeilDiv(lo - base, modulus_);
        const int64_t to = std::min(qCap_, (hi - base) / modulus_);
        if (from <= to) {
            best = std::min(best, ShortestInRow(row, from, to));
        }
    }
    return best;
}

SearchAnswer ResidueTable::FirstIn(int64_t lo, int64_t hi) const {
    if (hi < 0 || lo > hi) {
        return SearchAnswer::No();
    }
    std::vector<int> members;
    int64_t sum = 0;
    // Once lo is 0 or less, adding nothing more already lands in the range.
    while (lo > 0) {
        const uint32_t prefix = ShortestPrefix(lo, hi);
        if (prefix == kNever || prefix == 0) {
            // Below a member found, the rest is always there: the table says where.
            return members.empty() ? SearchAnswer::No() : SearchAnswer::Unknown();
        }
        // For sizes 7, 12 and 17 and the range [19, 24], 7 + 12 needs a prefix of 2 and 7 + 17 one
        // of 3, so position 1 is the highest member. The rest is then sought in [7, 12], where
        // position 0 is enough. It always lies below h, so no position comes up twice.
        const auto h = static_cast<int>(prefix - 1);
        members.push_back(h);
        const int64_t w = weights_[static_cast<size_t>(h)];
        sum += w;
        lo -= w;
        hi -= w;
        gate_.Tick(rows_);
    }
    std::reverse(members.begin(), members.end());
    return SearchAnswer::Yes(sum, std::move(members));
}

SearchAnswer ResidueTable::Largest(int64_t lo, int64_t hi) const {
    int64_t best = -1;
    for (int64_t row = 0; row < rows_; ++row) {
        const int64_t base = row * remainder_;
        if (base > hi) {
            break;
        }
        const int64_t from = CeilDiv(lo - base, modulus_);
        const int64_t to = std::min(qCap_, (hi - base) / modulus_);
        if (from > to) {
            continue;
        }
        const int64_t q = bitrow::LastAtMost(bits_.data() + static_cast<size_t>(row) * words_, to);
        if (q >= from) {
            best = std::max(best, q * modulus_ + base);
        }
    }
    return best < 0 ? SearchAnswer::No() : SearchAnswer::Yes(best);
}

}  // namespace tarvex
