// Base grid painting on the headless backend: grid lines, fixed cells, the focused cell, only the invalid part
// repainted, and scrolling by moving pixels.
#include <set>

#include "GridFixture.h"

using namespace host;
using namespace orvtest;
using gridtest::GridTest;
using gridtest::kPitchX;
using gridtest::kPitchY;

using gridtest::RGB;

namespace {
// Cells of one row in the order painted.
std::set<int> RowsOf(const std::vector<TGridCoord>& cells) {
    std::set<int> rows;
    for (auto c : cells)
        rows.insert(c.Y);
    return rows;
}
} // namespace

TEST_F(GridTest, PixelsShowLinesFixedCellsAndTheFocusedCell) {
    grid->SetFixedColor(clYellow);
    grid->SetColor(clWhite);
    PaintPending();
    // Fixed cells are filled with FixedColor (inside their raised edge), scrolling cells with Color.
    EXPECT_EQ(Pixel(grid, 25, 10), RGB(clYellow));
    EXPECT_EQ(Pixel(grid, kPitchX * 2 + 25, kPitchY * 3 + 15), RGB(clWhite));
    // Lines: black in the fixed part, silver between scrolling cells; none inside a cell.
    EXPECT_EQ(Pixel(grid, 50, 5), RGB(clBlack));
    EXPECT_EQ(Pixel(grid, kPitchX * 2 + 50, kPitchY * 3 + 5), RGB(clSilver));
    EXPECT_EQ(Pixel(grid, kPitchX * 2 + 10, kPitchY * 4 - 1), RGB(clSilver));
    // Right of the last column (6 x 51 = 306 > 300 here, so shrink the grid) the area is Color.
    grid->SetColCount(4);
    PaintPending();
    EXPECT_TRUE(AllPixels(grid, Rect(4 * kPitchX, 0, 300, 200), RGB(clWhite)));
    // The current cell of the focused grid carries a dotted focus frame; another cell does not.
    TRect cur = grid->CellRect(grid->GetCol(), grid->GetRow());
    EXPECT_GT(CountPixels(grid, Rect(cur.Left, cur.Top, cur.Right, cur.Top + 1), RGB(clWhite)), 0);
    EXPECT_LT(CountPixels(grid, Rect(cur.Left, cur.Top, cur.Right, cur.Top + 1), RGB(clWhite)), cur.Width());
    TRect other = grid->CellRect(2, 2);
    EXPECT_TRUE(AllPixels(grid, Rect(other.Left, other.Top, other.Right, other.Top + 1), RGB(clWhite)));
}

TEST_F(GridTest, SelectionIsHighlightedAndRowSelectHighlightsTheWholeRow) {
    grid->SetOptions(grid->GetOptions() + goRowSelect);
    grid->SetRow(3);
    PaintPending();
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(Pixel(grid, c * kPitchX + 25, 3 * kPitchY + 10), RGB(clHighlight)) << c;
    EXPECT_NE(Pixel(grid, 2 * kPitchX + 25, 4 * kPitchY + 10), RGB(clHighlight));
}

TEST_F(GridTest, OnlyTheInvalidPartIsRepainted) {
    PaintPending();
    grid->SetRecordDrawnCells(true);
    grid->ClearDrawnCells();
    grid->InvalidateCell(3, 4);
    PaintPending();
    ASSERT_FALSE(grid->DrawnCells().empty());
    for (auto c : grid->DrawnCells()) {
        EXPECT_GE(c.X, 2);
        EXPECT_LE(c.X, 4);
        EXPECT_GE(c.Y, 3);
        EXPECT_LE(c.Y, 5);
    }
    // A keyboard move repaints the old and the new current cell, not the grid.
    grid->ResetDrawCount();
    PressKey(VK_RIGHT);
    PaintPending();
    EXPECT_LE(grid->DrawCount(), 12);
}

TEST_F(GridTest, ScrollingByOneRowMovesPixelsAndPaintsOneRow) {
    grid->SetRowColours(true);
    PaintPending();
    TColor row5 = Pixel(grid, 2 * kPitchX + 25, 5 * kPitchY + 10);
    EXPECT_EQ(row5, RGB(TCoordGrid::RowColour(5)));
    grid->SetRecordDrawnCells(true);
    SendMessage(grid->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
    PaintPending();
    EXPECT_EQ(grid->GetTopRow(), 2);
    // Row 5 now shows one pitch higher, moved rather than repainted; only the uncovered bottom row was drawn.
    EXPECT_EQ(Pixel(grid, 2 * kPitchX + 25, 4 * kPitchY + 10), row5);
    std::set<int> painted = RowsOf(grid->DrawnCells());
    EXPECT_LE(painted.size(), size_t(2)) << "uncovered row (and the cut one below it)";
    EXPECT_EQ(painted.count(5), 0u);
    // A column scroll likewise paints only the uncovered column strip.
    grid->ClearDrawnCells();
    SendMessage(grid->GetHandle(), WM_HSCROLL, SB_LINERIGHT, 0);
    PaintPending();
    EXPECT_EQ(grid->GetLeftCol(), 2);
    std::set<int> cols;
    for (auto c : grid->DrawnCells())
        cols.insert(c.X);
    EXPECT_EQ(cols.count(2), 0u) << "column 2 moved into column 1's place without a repaint";
}

TEST_F(GridTest, RightToLeftMirrorsCellsAndHitTesting) {
    grid->SetBiDiMode(bdRightToLeft);
    grid->SetFixedColor(clYellow);
    PaintPending();
    // The fixed column now lies at the right edge.
    EXPECT_EQ(Pixel(grid, 299 - 25, 50), RGB(clYellow));
    EXPECT_EQ(grid->MouseCoord(299 - 10, 5), (TGridCoord{0, 0}));
    EXPECT_EQ(grid->MouseCoord(299 - kPitchX - 10, kPitchY + 5), (TGridCoord{1, 1}));
}

TEST_F(GridTest, LineWidthLineOptionsAndTheDefaultDrawingSwitch) {
    grid->SetColor(clWhite);
    grid->SetGridLineWidth(3);
    EXPECT_EQ(grid->CellRect(2, 3), Rect(2 * 53, 3 * 23, 2 * 53 + 50, 3 * 23 + 20));
    PaintPending();
    for (int dx = 0; dx < 3; ++dx)
        EXPECT_EQ(Pixel(grid, 2 * 53 + 50 + dx, 3 * 23 + 5), RGB(clSilver)) << dx;
    // Without lines between scrolling columns they sit edge to edge; the fixed column keeps its line.
    grid->SetOptions(grid->GetOptions() - goVertLine);
    EXPECT_EQ(grid->CellRect(1, 1).Left, 53);
    EXPECT_EQ(grid->CellRect(2, 1).Left, 103);
    PaintPending();
    EXPECT_EQ(Pixel(grid, 51, 3 * 23 + 5), RGB(clBlack));
    // Off, the grid fills no cell: what the cell painter leaves (here: what was there) stays.
    grid->SetDefaultDrawing(false);
    grid->OnDrawCell = [](TObject*, int, int, const TRect&, TGridDrawState) {};
    grid->SetColor(clRed);
    PaintPending();
    EXPECT_EQ(CountPixels(grid, grid->CellRect(1, 1), RGB(clRed)), 0);
    EXPECT_EQ(CountPixels(grid, grid->CellRect(2, 3), RGB(clRed)), 0);
    grid->SetColCount(3);
    PaintPending();
    EXPECT_EQ(Pixel(grid, 290, 100), RGB(clRed)) << "the area after the last column still takes Color";
}
