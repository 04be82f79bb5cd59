#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvex {

// The combination cells that the distribution run steps through like a binary counter: cell 1 is
// the most significant digit, cell n the least. Each FillCombArr adds one; Fl tells whether the
// combination now standing has more than MaxKol true cells. Only the reference run in the tests
// steps through it; the engine finds the combination the counter would end with without it.
class CombArr {
public:
    // Discards the old cells and makes Size cells, all false. Size must not be negative.
    void SetCombArrSize(int16_t Size);
    void InitCombArr();
    // Advances by one; false when the counter has wrapped back to all false. With MaxKol 0 or
    // less Fl is left as it was.
    bool FillCombArr(int32_t MaxKol, bool& Fl);

    int Size() const { return static_cast<int>(cells_.size()); }
    // 1-based.
    bool Cell(int i) const { return cells_[static_cast<size_t>(i - 1)] != 0; }

private:
    std::vector<char> cells_;
};

}  // namespace tarvex
