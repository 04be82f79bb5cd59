/*
 * Checks CombArr as a binary counter: each FillCombArr call moves the cells on to the next number,
 * and the call that wraps round to all zeros returns false. A table pins down the return value,
 * cells and Fl after each call, and a longer run checks the whole sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/CombArr.h"

namespace tarvex {
namespace {

// Cells are numbered from 1, and cell 1 is the leftmost character, the highest binary digit.
std::string Cells(const CombArr& arr) {
    std::string s;
    for (int i = 1; i <= arr.Size(); ++i) {
        s += arr.Cell(i) ? '1' : '0';
    }
    return s;
}

struct Step {
    bool result;
    std::string cells;
    bool fl;
};

// flIn is the value of Fl before the first call; after that each call receives what the one before
// it left.
struct EnumeratorCase {
    const char* what;
    int16_t size;
    int32_t maxKol;
    bool flIn;
    std::vector<Step> steps;
};

// With n = 3 and MaxKol = 1, the third call gives 011, whose two ones exceed 1, so Fl becomes
// true; the fourth gives 100 and Fl is false again.
TEST(CombArr, StepsLikeABinaryCounter) {
    const EnumeratorCase cases[] = {
        {"n = 0 writes Fl when MaxKol > 0", 0, 1, true, {{false, "", false}}},
        {"n = 0 keeps Fl when MaxKol is 0", 0, 0, true, {{false, "", true}}},
        {"n = 1", 1, 0, false, {{true, "1", false}, {false, "0", false}}},
        {"n = 3, MaxKol = 1",
         3,
         1,
         false,
         {{true, "001", false},
          {true, "010", false},
          {true, "011", true},
          {true, "100", false},
          {true, "101", true},
          {true, "110", true},
          {true, "111", true},
          {false, "000", false}}},
        {"MaxKol >= n never flags",
         2,
         5,
         true,
         {{true, "01", false}, {true, "10", false}, {true, "11", false}, {false, "00", false}}},
        {"MaxKol 0 leaves Fl true",
         2,
         0,
         true,
         {{true, "01", true}, {true, "10", true}, {true, "11", true}, {false, "00", true}}},
        {"MaxKol negative leaves Fl false",
         2,
         -3,
         false,
         {{true, "01", false}, {true, "10", false}, {true, "11", false}, {false, "00", false}}},
        {"a second pass starts again at 1",
         2,
         0,
         false,
         {{true, "01", false},
          {true, "10", false},
          {true, "11", false},
          {false, "00", false},
          {true, "01", false}}},
    };
    for (const EnumeratorCase& c : cases) {
        SCOPED_TRACE(c.what);
        CombArr arr;
        arr.SetCombArrSize(c.size);
        arr.InitCombArr();
        bool fl = c.flIn;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(arr.FillCombArr(c.maxKol, fl), c.steps[i].result);
            EXPECT_EQ(Cells(arr), c.steps[i].cells);
            EXPECT_EQ(fl, c.steps[i].fl);
        }
    }
}

TEST(CombArr, VisitsEveryCombinationOnce) {
    CombArr arr;
    arr.SetCombArrSize(10);
    arr.InitCombArr();
    bool fl = false;
    int calls = 0;
    unsigned expected = 1;
    // Ten cells give 1 to 1023, since all zeros ends the loop. A counter that failed to stop would
    // repeat a value and fail the assertion, so the loop cannot run for ever.
    while (arr.FillCombArr(0, fl)) {
        unsigned value = 0;
        for (int i = 1; i <= arr.Size(); ++i) {
            // Cells ending in 011 are read as 0, then 1, then 1 * 2 + 1 = 3.
            value = value * 2 + (arr.Cell(i) ? 1 : 0);
        }
        ASSERT_EQ(value, expected++);
        ++calls;
    }
    EXPECT_EQ(calls, 1023);
}

TEST(CombArr, ResizingDiscardsTheOldCells) {
    CombArr arr;
    arr.SetCombArrSize(3);
    bool fl = false;
    arr.FillCombArr(0, fl);
    // No InitCombArr follows, so the two cells must be readable straight after the resize.
    arr.SetCombArrSize(2);
    EXPECT_EQ(Cells(arr), "00");
}

}  // namespace
}  // namespace tarvex
