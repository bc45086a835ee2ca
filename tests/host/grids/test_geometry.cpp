// Base grid geometry and matrix rules: cell rectangles, ranges, hit testing, hidden columns, fixed parts, visible
// counts, and the corrections or errors bad counts, sizes and indexes get.
#include "GridFixture.h"

using namespace host;
using namespace orvtest;
using gridtest::GridTest;
using gridtest::kPitchX;
using gridtest::kPitchY;

TEST_F(GridTest, CellRectFollowsWidthsLinesAndScrolling) {
    EXPECT_EQ(grid->CellRect(0, 0), Rect(0, 0, 50, 20));
    EXPECT_EQ(grid->CellRect(2, 3), Rect(2 * kPitchX, 3 * kPitchY, 2 * kPitchX + 50, 3 * kPitchY + 20));
    EXPECT_EQ(grid->CellRect(5, 1).Right, 300) << "a cell cut by the client edge ends there";
    EXPECT_TRUE(grid->CellRect(1, 12).IsEmpty()) << "row 12 lies below the client area";
    grid->SetColWidths(1, 80);
    EXPECT_EQ(grid->CellRect(2, 1).Left, kPitchX + 81);
    grid->SetColWidths(1, -1); // hidden: no pixel, not even its line
    EXPECT_TRUE(grid->CellRect(1, 1).IsEmpty());
    EXPECT_EQ(grid->CellRect(2, 1).Left, kPitchX);
    grid->SetLeftCol(3); // columns 1 and 2 scroll out; the fixed column stays
    EXPECT_TRUE(grid->CellRect(2, 1).IsEmpty());
    EXPECT_EQ(grid->CellRect(0, 1).Left, 0);
    EXPECT_EQ(grid->CellRect(3, 1).Left, kPitchX);
    grid->SetTopRow(5);
    EXPECT_EQ(grid->CellRect(3, 5).Top, kPitchY);
    EXPECT_EQ(grid->CellRect(3, 0).Top, 0);
}

TEST_F(GridTest, BoxRectSpansFixedAndScrollingPartsAndAcceptsRowsBeyondTheCount) {
    grid->SetLeftCol(2);
    // From the fixed column across the scrolled-out column 1 to column 3.
    EXPECT_EQ(grid->BoxRect(0, 1, 3, 2), Rect(0, kPitchY, kPitchX * 2 + 50, kPitchY * 2 + 20));
    // Rows far beyond RowCount clip to the last row; reversed corners are accepted.
    TRect r = grid->BoxRect(3, 1000, 1, 1);
    EXPECT_EQ(r.Top, kPitchY);
    EXPECT_EQ(r.Bottom, 200);
    EXPECT_TRUE(grid->BoxRect(1, 1, 1, 1).IsEmpty()) << "scrolled out";
}

TEST_F(GridTest, MouseCoordFindsCellsSkipsHiddenColumnsAndAnswersMinusOneOutside) {
    grid->SetColWidths(2, -1);
    struct Case {
        int x, y;
        TGridCoord expected;
    } cases[] = {
        {0, 0, {0, 0}},     {50, 0, {0, 0}},          // the line after a cell belongs to the cell
        {51, 21, {1, 1}},   {2 * kPitchX, 5, {3, 0}}, // column 2 is hidden: its pixels are column 3's
        {250, 199, {5, 9}}, {280, 30, {-1, -1}},      {-1, 5, {-1, -1}}, {5, 200, {-1, -1}},
    };
    for (const Case& c : cases) {
        TGridCoord got = grid->MouseCoord(c.x, c.y);
        EXPECT_EQ(got, c.expected) << c.x << "," << c.y;
    }
    grid->SetColCount(3); // the grid ends before the client edge: right of it is no cell
    EXPECT_EQ(grid->MouseCoord(290, 30), (TGridCoord{-1, -1}));
}

TEST_F(GridTest, VisibleCountsAndTheMaximumTopLeft) {
    // 200 px: fixed row 21 px, then 8 whole rows of 21 px (168) and a cut one.
    EXPECT_EQ(grid->GetVisibleRowCount(), 8);
    EXPECT_EQ(grid->GetVisibleColCount(), 4);
    grid->SetRowHeights(3, 100);
    EXPECT_EQ(grid->GetVisibleRowCount(), 4);
    // Scrolling to the end leaves no empty space below the last row.
    PressKey(VK_END, {ssCtrl});
    EXPECT_EQ(grid->GetRow(), 19);
    EXPECT_EQ(grid->GetTopRow(), 20 - 8);
}

TEST_F(GridTest, BadCountsSizesAndIndexesAreCorrectedOrRefusedWithoutChange) {
    grid->SetCol(3);
    grid->SetRow(4);
    grid->SetColWidths(2, 44); // sizes of their own, so a half-done move would show
    grid->SetRowHeights(3, 33);
    struct Bad {
        const char* what;
        std::function<void()> act;
        const char* message;
    } refused[] = {
        {"negative fixed cols", [&] { grid->SetFixedCols(-1); }, SGridIndexOutOfRange},
        {"fixed cols = count", [&] { grid->SetFixedCols(6); }, SFixedColTooBig},
        {"fixed rows > count", [&] { grid->SetFixedRows(25); }, SFixedRowTooBig},
        {"col beyond count", [&] { grid->SetCol(6); }, SGridIndexOutOfRange},
        {"col in the fixed part", [&] { grid->SetCol(0); }, SGridIndexOutOfRange},
        {"row negative", [&] { grid->SetRow(-3); }, SGridIndexOutOfRange},
        {"width of a missing column", [&] { grid->SetColWidths(9, 10); }, SGridIndexOutOfRange},
        {"height of a missing row", [&] { grid->GetRowHeights(-1); }, SGridIndexOutOfRange},
        {"move to a missing column", [&] { grid->MoveColumn(2, 6); }, SGridIndexOutOfRange},
        {"move a missing row", [&] { grid->MoveRow(-1, 3); }, SGridIndexOutOfRange},
        {"tab stop of a missing column", [&] { grid->SetTabStops(6, false); }, SGridIndexOutOfRange},
        {"selection outside",
         [&] {
             grid->SetSelection(TGridRect{1, 1, 7, 2});
         },
         SGridIndexOutOfRange},
    };
    for (const Bad& b : refused) {
        try {
            b.act();
            ADD_FAILURE() << b.what << " did not raise";
        } catch (const EInvalidGridOperation& e) {
            EXPECT_STREQ(e.what(), b.message) << b.what;
        }
        EXPECT_EQ(grid->GetFixedCols(), 1) << b.what;
        EXPECT_EQ(grid->GetCol(), 3) << b.what;
        EXPECT_EQ(grid->GetRow(), 4) << b.what;
        EXPECT_EQ(grid->GetColWidths(2), 44) << b.what;
        EXPECT_EQ(grid->GetRowHeights(3), 33) << b.what;
    }
    // Corrected instead of raised.
    grid->SetColWidths(2, -7);
    EXPECT_EQ(grid->GetColWidths(2), 44) << "below -1 is ignored";
    grid->SetDefaultRowHeight(-5);
    EXPECT_EQ(grid->GetDefaultRowHeight(), 20);
    grid->SetLeftCol(99);
    EXPECT_EQ(grid->GetLeftCol(), 5);
    grid->SetLeftCol(-4);
    EXPECT_EQ(grid->GetLeftCol(), 1) << "never into the fixed part";
    grid->SetRowCount(-2);
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_EQ(grid->GetFixedRows(), 0) << "fixed rows shrink below the count";
    EXPECT_EQ(grid->GetRow(), 0);
    grid->SetColCount(2);
    EXPECT_EQ(grid->GetCol(), 1) << "the current cell follows a shrinking matrix";
}

TEST(GridScale, TenMillionRowsAndAThousandColumnsCostLikeASmallGrid) {
    orvtest::TestForm form(400, 300);
    auto* g = form.Add<TCoordGrid>(0, 0, 300, 200);
    g->SetScrollBars(ssNone);
    Focus(g);
    g->SetColCount(1000);
    g->SetRowCount(10'000'000);
    g->SetDefaultColWidth(50);
    g->SetDefaultRowHeight(20);
    g->SetTopRow(9'999'000);
    g->SetLeftCol(990);
    EXPECT_EQ(g->MouseCoord(60, 30), (TGridCoord{990, 9'999'000}));
    EXPECT_EQ(g->CellRect(991, 9'999'001), Rect(2 * kPitchX, 2 * kPitchY, 2 * kPitchX + 50, 2 * kPitchY + 20));
    PaintPending();
    g->SetRecordDrawnCells(true);
    g->Invalidate();
    orvtest::PaintPending();
    // Only what shows is painted: 10 rows x 6 columns (the last ones cut by the client edge).
    EXPECT_EQ(g->DrawnCells().size(), size_t(10 * 6));
    PressKey(VK_END, {ssCtrl});
    EXPECT_EQ(g->GetRow(), 9'999'999);
    EXPECT_EQ(g->GetCol(), 999);
}
