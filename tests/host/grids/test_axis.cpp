// Axis metrics of the base grid: extents with hidden cells and lines, prefix offsets, hit lookup, moves.
#include <gtest/gtest.h>

#include <functional>

#include "host/grids/GridAxis_p.h"

using host::detail::TGridAxis;

namespace {

// Brute-force offset to check the prefix sums against.
int64_t SlowOffset(const TGridAxis& a, int index) {
    int64_t s = 0;
    for (int i = 0; i < index; ++i)
        s += a.Extent(i);
    return s;
}

TGridAxis MakeAxis() {
    TGridAxis a;
    a.SetCount(10);
    a.SetDefaultSize(20);
    a.SetLines(2, 1, 1);
    return a;
}

} // namespace

TEST(GridAxis, OffsetsMatchSumOfExtentsWithOverridesAndHiddenCells) {
    TGridAxis a = MakeAxis();
    a.SetSize(1, 50);
    a.SetSize(3, -1); // hidden: no space, no line
    a.SetSize(7, 0);  // zero width still carries its line
    EXPECT_EQ(a.Extent(3), 0);
    EXPECT_EQ(a.Extent(7), 1);
    for (int i = 0; i <= a.Count(); ++i)
        EXPECT_EQ(a.Offset(i), SlowOffset(a, i)) << i;
    a.SetLines(2, 0, 1); // a change of lines re-derives the sums
    for (int i = 0; i <= a.Count(); ++i)
        EXPECT_EQ(a.Offset(i), SlowOffset(a, i)) << i;
}

TEST(GridAxis, IndexAtFindsTheCellUnderAPixelAndSkipsHiddenCells) {
    TGridAxis a = MakeAxis();
    a.SetSize(2, -1);
    struct Case {
        int first;
        int64_t pos;
        int expected;
    } cases[] = {
        {0, 0, 0},       {0, 20, 0},  {0, 21, 1},  {0, 41, 1}, // the line after a cell belongs to that cell
        {0, 42, 3},      {2, 0, 3},   {3, 20, 3},  {3, 21, 4}, // hidden cell 2 is never found
        {0, 10'000, 10}, {0, -1, 10}, {10, 0, 10},
    };
    for (auto c : cases)
        EXPECT_EQ(a.IndexAt(c.first, c.pos), c.expected) << c.first << "," << c.pos;
}

TEST(GridAxis, TenMillionDefaultCellsCostNoStorage) {
    TGridAxis a;
    a.SetCount(10'000'000);
    a.SetDefaultSize(17);
    a.SetLines(1, 1, 1);
    a.SetSize(0, 30);
    EXPECT_EQ(a.Total(), int64_t(31) + int64_t(9'999'999) * 18);
    EXPECT_EQ(a.IndexAt(5'000'000, 18 * 3 + 5), 5'000'003);
    a.SetCount(5); // shrinking keeps overrides below the new count only
    a.SetCount(10);
    EXPECT_EQ(a.Size(0), 30);
    a.SetSize(9, 5);
    a.SetCount(9);
    a.SetCount(10);
    EXPECT_EQ(a.Size(9), 17);
}

TEST(GridAxis, MoveCarriesTheSizeAlongAndShiftsTheOthers) {
    TGridAxis a = MakeAxis();
    a.SetSize(1, 11);
    a.SetSize(2, 22);
    a.SetSize(5, 55);
    a.Move(1, 5); // 1 -> 5: cells 2..5 shift left
    EXPECT_EQ(a.Size(1), 22);
    EXPECT_EQ(a.Size(4), 55);
    EXPECT_EQ(a.Size(5), 11);
    a.Move(5, 1); // and back
    EXPECT_EQ(a.Size(1), 11);
    EXPECT_EQ(a.Size(2), 22);
    EXPECT_EQ(a.Size(5), 55);
    a.Move(0, 42); // out of range: nothing
    EXPECT_EQ(a.Size(1), 11);
}

// Each step changes the axis the way the grid does; after each the invariants hold and the offsets agree with a
// plain sum of the extents.
TEST(GridAxis, InvariantsHoldAcrossASequenceOfChanges) {
    TGridAxis a = MakeAxis();
    struct Step {
        const char* what;
        std::function<void(TGridAxis&)> change;
    } steps[] = {
        {"override a fixed cell", [](TGridAxis& x) { x.SetSize(0, 35); }},
        {"hide a scrolling cell", [](TGridAxis& x) { x.SetSize(4, -1); }},
        {"size back to the default", [](TGridAxis& x) { x.SetSize(0, 20); }},
        {"override the last cell", [](TGridAxis& x) { x.SetSize(9, 3); }},
        {"size outside the count", [](TGridAxis& x) { x.SetSize(10, 99); }},
        {"move across the override", [](TGridAxis& x) { x.Move(9, 2); }},
        {"change the lines", [](TGridAxis& x) { x.SetLines(3, 0, 2); }},
        {"shrink past an override", [](TGridAxis& x) { x.SetCount(3); }},
        {"grow again", [](TGridAxis& x) { x.SetCount(12); }},
        {"move back to the end", [](TGridAxis& x) { x.Move(2, 11); }},
        {"new default drops the overrides", [](TGridAxis& x) { x.SetDefaultSize(-1); }},
        {"override on a hidden default", [](TGridAxis& x) { x.SetSize(5, 8); }},
        {"no cells", [](TGridAxis& x) { x.SetCount(0); }},
    };
    for (const Step& s : steps) {
        s.change(a);
        EXPECT_NO_THROW(a.CheckConsistency()) << s.what;
        for (int i = 0; i <= a.Count(); ++i)
            ASSERT_EQ(a.Offset(i), SlowOffset(a, i)) << s.what << ", cell " << i;
    }
}
