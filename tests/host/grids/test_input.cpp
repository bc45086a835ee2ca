// Base grid input through window messages: navigation keys, clicks and drag selection, timed scrolling, the wheel,
// column and row sizing and column moving by mouse with their notifications.
#include "GridFixture.h"

using namespace host;
using namespace orvtest;
using gridtest::GridTest;
using gridtest::kPitchX;
using gridtest::kPitchY;
using gridtest::RGB;

namespace {
constexpr int kScrollStepMs = 70; // a little more than the selecting timer's period
}

TEST_F(GridTest, NavigationKeysMoveTheCurrentCell) {
    grid->SetColWidths(3, -1); // hidden columns are stepped over
    grid->SetOptions(grid->GetOptions() + goTabs);
    grid->SetTabStops(4, false);
    struct Step {
        WORD key;
        TShiftState shift;
        int col, row;
    } steps[] = {
        {VK_RIGHT, {}, 2, 1},      {VK_RIGHT, {}, 4, 1},      {VK_DOWN, {}, 4, 2},  {VK_END, {}, 5, 2},
        {VK_HOME, {}, 1, 2},       {VK_NEXT, {}, 1, 10},      {VK_PRIOR, {}, 1, 2}, {VK_END, {ssCtrl}, 5, 19},
        {VK_HOME, {ssCtrl}, 1, 1}, {VK_UP, {}, 1, 1},         {VK_LEFT, {}, 1, 1}, // stops at the fixed part
        {VK_TAB, {}, 2, 1},        {VK_TAB, {}, 5, 1},                             // 3 hidden, 4 no tab stop
        {VK_TAB, {}, 1, 2},        {VK_TAB, {ssShift}, 5, 1},                      // wraps to the next / previous row
    };
    for (const Step& s : steps) {
        PressKey(s.key, s.shift);
        EXPECT_EQ(grid->GetCol(), s.col) << "key " << s.key;
        EXPECT_EQ(grid->GetRow(), s.row) << "key " << s.key;
    }
    // The current cell is kept in view.
    PressKey(VK_END, {ssCtrl});
    EXPECT_FALSE(grid->CellRect(5, 19).IsEmpty());
    EXPECT_GT(grid->topLeftChanged, 0);
}

TEST_F(GridTest, ClicksAndDragsSelectCells) {
    grid->SetOptions(grid->GetOptions() + goRangeSelect);
    auto c = Centre(3, 4);
    Click(grid, c.X, c.Y);
    EXPECT_EQ(grid->GetCol(), 3);
    EXPECT_EQ(grid->GetRow(), 4);
    Click(grid, 25, 10); // fixed cell: nothing moves
    EXPECT_EQ(grid->GetCol(), 3);
    auto a = Centre(2, 2), b = Centre(4, 5);
    Drag(grid, a.X, a.Y, b.X, b.Y);
    EXPECT_EQ(grid->GetSelection(), (TGridRect{2, 2, 4, 5}));
    auto d = Centre(1, 6);
    Click(grid, d.X, d.Y, mbLeft, {ssShift}); // Shift extends from the anchor
    EXPECT_EQ(grid->GetSelection(), (TGridRect{1, 2, 2, 6}));
    EXPECT_EQ(grid->FGridState, gsNormal);
}

TEST_F(GridTest, ClickEventsFollowTheCurrentCellAndMouseEventsSeeTheGridsWork) {
    int clicks = 0, dblClicks = 0;
    TGridCoord atDown{-1, -1};
    grid->OnClick = [&](TObject*) { ++clicks; };
    grid->OnDblClick = [&](TObject*) { ++dblClicks; };
    grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        atDown = {grid->GetCol(), grid->GetRow()};
    };
    auto c = Centre(3, 4);
    Click(grid, c.X, c.Y);
    EXPECT_EQ(atDown, (TGridCoord{3, 4})) << "OnMouseDown fires after the cell moved";
    EXPECT_EQ(clicks, 1);
    Click(grid, 25, 10); // a fixed cell: no move, no click
    EXPECT_EQ(clicks, 1);
    PressKey(VK_DOWN); // a keyboard move clicks too
    EXPECT_EQ(clicks, 2);
    AdvanceTime(1000);
    DoubleClick(grid, c.X, c.Y);
    EXPECT_EQ(dblClicks, 1);
}

TEST_F(GridTest, HoldingTheMouseBelowTheGridScrollsOnATimer) {
    auto c = Centre(2, 3);
    MouseDown(grid, c.X, c.Y);
    MouseMove(grid, c.X, 230); // below the client area, the grid holds the capture
    int top = grid->GetTopRow();
    AdvanceTime(300);
    EXPECT_GT(grid->GetTopRow(), top);
    EXPECT_GT(grid->GetRow(), 3) << "the current cell follows while selecting";
    MouseUp(grid, c.X, 230);
    top = grid->GetTopRow();
    AdvanceTime(300);
    EXPECT_EQ(grid->GetTopRow(), top) << "the timer stops with the release";
}

TEST_F(GridTest, HoldingTheMouseBeyondEachEdgeScrollsThatWayOverHiddenCells) {
    grid->SetColCount(10); // LeftCol runs from 1 to 6
    grid->SetColWidths(3, -1);
    grid->SetRowHeights(6, -1);
    struct Case {
        const char* where;
        int x, y;        // where the pointer is held, client coordinates
        int left, top;   // top-left before
        int left2, top2; // and after one timer step
    } cases[] = {
        {"over the fixed column", 25, 100, 4, 7, 2, 7}, // column 3 is hidden: straight to 2
        {"right of the grid", 320, 100, 2, 7, 4, 7},    {"over the fixed row", 100, 10, 2, 7, 2, 5}, // row 6 is hidden
        {"below the grid", 100, 230, 2, 5, 2, 7},       {"below and right", 320, 230, 1, 1, 2, 2},
    };
    for (const Case& k : cases) {
        grid->SetLeftCol(k.left);
        grid->SetTopRow(k.top);
        AdvanceTime(1000);
        auto c = Centre(k.left, k.top);
        MouseDown(grid, c.X, c.Y);
        MouseMove(grid, k.x, k.y);
        AdvanceTime(kScrollStepMs);
        EXPECT_EQ(grid->GetLeftCol(), k.left2) << k.where;
        EXPECT_EQ(grid->GetTopRow(), k.top2) << k.where;
        EXPECT_GE(grid->GetColWidths(grid->GetCol()), 0) << k.where << ": the current cell is never a hidden one";
        EXPECT_GE(grid->GetRowHeights(grid->GetRow()), 0) << k.where;
        MouseUp(grid, k.x, k.y);
    }
}

TEST_F(GridTest, WheelMovesTheCurrentRow) {
    Wheel(grid, 100, 100, -2);
    EXPECT_EQ(grid->GetRow(), 3);
    Wheel(grid, 100, 100, 1);
    EXPECT_EQ(grid->GetRow(), 2);
}

TEST_F(GridTest, ColumnAndRowSizingByMouse) {
    grid->SetOptions(grid->GetOptions() + goColSizing + goRowSizing);
    int border = 2 * kPitchX + 50; // right edge of column 2
    EXPECT_TRUE(grid->Sizing(border + 1, 10));
    EXPECT_FALSE(grid->Sizing(border - 20, 10));
    EXPECT_FALSE(grid->Sizing(border, 50)) << "columns size in the fixed rows only";
    grid->colWidthsChanged = 0;
    Drag(grid, border, 10, border + 30, 10);
    EXPECT_EQ(grid->GetColWidths(2), 80);
    EXPECT_EQ(grid->colWidthsChanged, 1);
    EXPECT_EQ(grid->FGridState, gsNormal);
    // Shrinking past the cell's left edge stops at 0.
    border = 2 * kPitchX + 80;
    Drag(grid, border, 10, 10, 10);
    EXPECT_EQ(grid->GetColWidths(2), 0);
    int rowBorder = 3 * kPitchY + 20;
    grid->rowHeightsChanged = 0;
    Drag(grid, 25, rowBorder, 25, rowBorder + 20);
    EXPECT_EQ(grid->GetRowHeights(3), 40);
    EXPECT_EQ(grid->rowHeightsChanged, 1);
    // Without the options the borders are plain cells.
    grid->SetOptions(grid->GetOptions() - goColSizing);
    EXPECT_FALSE(grid->Sizing(3 * kPitchX + 50, 10));
}

TEST_F(GridTest, ColumnMovingByMouseMovesWidthAndFiresColumnMoved) {
    grid->SetOptions(grid->GetOptions() + goColMoving);
    grid->SetColWidths(2, 60);
    int from = -1, to = -1;
    grid->OnColumnMoved = [&](TObject*, int f, int t) { from = f, to = t; };
    int y = 10, x2 = 2 * kPitchX + 25;
    // A press that stays within the drag threshold moves nothing.
    Drag(grid, x2, y, x2 + 3, y);
    EXPECT_EQ(from, -1);
    AdvanceTime(1000); // the next press is no double click
    Drag(grid, x2, y, 4 * kPitchX + 15, y, 6);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 4);
    EXPECT_EQ(grid->GetColWidths(4), 60);
    EXPECT_EQ(grid->GetColWidths(2), 50);
    // A descendant can refuse the drag at its start.
    from = to = -1;
    grid->refuseDrag = true;
    AdvanceTime(1000);
    Drag(grid, x2, y, 4 * kPitchX + 15, y, 6);
    EXPECT_EQ(from, -1);
    EXPECT_EQ(grid->FGridState, gsNormal);
    // Cancel mode in the middle of a move ends it without a move.
    grid->refuseDrag = false;
    AdvanceTime(1000);
    MouseDown(grid, x2, y);
    MouseMove(grid, x2 + 40, y);
    SendMessage(grid->GetHandle(), WM_CANCELMODE, 0, 0);
    MouseUp(grid, x2 + 80, y);
    EXPECT_EQ(from, -1);
}

TEST_F(GridTest, CtrlPageAndShiftKeysScrollJumpAndExtend) {
    // 8 whole rows show from TopRow and 4 whole columns from LeftCol; TopRow stops at 12, LeftCol at 2.
    struct Step {
        WORD key;
        TShiftState shift;
        int col, row, top;
        TGridRect sel;
    } steps[] = {
        {VK_DOWN, {ssCtrl}, 1, 1, 2, {1, 1, 1, 1}}, // Ctrl+Up/Down scroll without moving the cell
        {VK_DOWN, {ssCtrl}, 1, 1, 3, {1, 1, 1, 1}},
        {VK_UP, {ssCtrl}, 1, 1, 2, {1, 1, 1, 1}},
        {VK_NEXT, {ssCtrl}, 1, 9, 2, {1, 9, 1, 9}},  // last row shown whole
        {VK_PRIOR, {ssCtrl}, 1, 2, 2, {1, 2, 1, 2}}, // first row shown
        {VK_RIGHT, {ssCtrl}, 4, 2, 2, {4, 2, 4, 2}}, // last column shown whole
        {VK_LEFT, {ssCtrl}, 1, 2, 2, {1, 2, 1, 2}},
        {VK_NEXT, {}, 1, 10, 10, {1, 10, 1, 10}}, // a page moves the cell and the top row alike
        {VK_NEXT, {}, 1, 18, 12, {1, 18, 1, 18}},
        {VK_NEXT, {}, 1, 19, 12, {1, 19, 1, 19}},
        {VK_PRIOR, {}, 1, 11, 4, {1, 11, 1, 11}},
        {VK_RIGHT, {ssShift}, 2, 11, 4, {1, 11, 2, 11}}, // Shift extends the selection from the anchor
        {VK_DOWN, {ssShift}, 2, 12, 5, {1, 11, 2, 12}},  // row 12 was below the view
        {VK_RIGHT, {}, 3, 12, 5, {3, 12, 3, 12}},
    };
    for (const Step& s : steps) {
        PressKey(s.key, s.shift);
        SCOPED_TRACE(testing::Message() << "key " << s.key << " to " << s.col << "," << s.row);
        EXPECT_EQ(grid->GetCol(), s.col);
        EXPECT_EQ(grid->GetRow(), s.row);
        EXPECT_EQ(grid->GetTopRow(), s.top);
        EXPECT_EQ(grid->GetSelection(), s.sel);
    }
}

TEST_F(GridTest, RowSelectTurnsLeftRightIntoScrollingAndHomeEndIntoRowJumps) {
    grid->SetOptions(grid->GetOptions() + goRowSelect);
    struct Step {
        WORD key;
        TShiftState shift;
        int left, row;
    } steps[] = {
        {VK_RIGHT, {}, 2, 1},       {VK_RIGHT, {}, 2, 1}, // LeftCol stops where the last column ends in view
        {VK_LEFT, {}, 1, 1},        {VK_END, {}, 1, 19},       {VK_HOME, {}, 1, 1},
        {VK_RIGHT, {ssCtrl}, 2, 1}, {VK_LEFT, {ssCtrl}, 1, 1},
    };
    for (const Step& s : steps) {
        PressKey(s.key, s.shift);
        EXPECT_EQ(grid->GetLeftCol(), s.left) << "key " << s.key;
        EXPECT_EQ(grid->GetRow(), s.row) << "key " << s.key;
        EXPECT_EQ(grid->GetSelection(), (TGridRect{1, s.row, 5, s.row})) << "key " << s.key;
    }
}

TEST_F(GridTest, RowMovingByMouseMovesHeightAndFiresRowMoved) {
    grid->SetOptions(grid->GetOptions() + goRowMoving);
    grid->SetRowHeights(2, 30); // rows 3, 4, 5 then start at 73, 94, 115
    int from = -1, to = -1;
    grid->OnRowMoved = [&](TObject*, int f, int t) { from = f, to = t; };
    Drag(grid, 25, 2 * kPitchY + 10, 25, 120, 6);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 5);
    EXPECT_EQ(grid->GetRowHeights(5), 30);
    EXPECT_EQ(grid->GetRowHeights(2), 20);
    EXPECT_EQ(grid->FGridState, gsNormal);
    // The press on a fixed-column cell did not make a cell current.
    EXPECT_EQ(grid->GetRow(), 1);
}

TEST_F(GridTest, DragsShowTheSizingLineAndTheMoveMarker) {
    grid->SetOptions(grid->GetOptions() + goColSizing + goColMoving);
    grid->SetColor(clWhite);
    PaintPending();
    int border = kPitchX + 50; // right edge of column 1
    int y = 5 * kPitchY + 10;  // a scrolling row, far from the press
    MouseDown(grid, border, 10);
    MouseMove(grid, border + 15, 10);
    EXPECT_EQ(Pixel(grid, border + 15, y), RGB(clBlack)) << "the sizing line crosses the whole grid";
    MouseUp(grid, border + 15, 10);
    EXPECT_EQ(grid->GetColWidths(1), 65);
    EXPECT_EQ(Pixel(grid, border + 15, y), RGB(clSilver)) << "the column's own line now lies there";
    // Moving column 2 past column 3: a marker at the drop column's far edge until the release.
    AdvanceTime(1000);
    TRect c3 = grid->CellRect(3, 0);
    MouseDown(grid, grid->CellRect(2, 0).Left + 10, 10);
    MouseMove(grid, c3.Left + 20, 10);
    MouseMove(grid, c3.Left + 25, 10);
    EXPECT_EQ(Pixel(grid, c3.Right, y), RGB(clBlack));
    MouseUp(grid, c3.Left + 25, 10);
    EXPECT_NE(Pixel(grid, c3.Right, y), RGB(clBlack));
}

TEST_F(GridTest, SelectCellRefusesCellsToKeysAndClicksAndTheDesignBoostAddsSizing) {
    grid->OnSelectCell = [](TObject*, int c, int, bool& can) { can = c != 3; };
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    EXPECT_EQ(grid->GetCol(), 2) << "column 3 refused";
    auto c3 = Centre(3, 2), c4 = Centre(4, 2);
    Click(grid, c3.X, c3.Y);
    EXPECT_EQ(grid->GetRow(), 1);
    Click(grid, c4.X, c4.Y);
    EXPECT_EQ(grid->GetCol(), 4);
    EXPECT_EQ(grid->GetRow(), 2);
    // While designed the grid sizes as if goColSizing and goRowSizing were set.
    int border = 2 * kPitchX + 50;
    EXPECT_FALSE(grid->Sizing(border, 10));
    grid->SetDesigning(true);
    EXPECT_TRUE(grid->Sizing(border, 10));
    EXPECT_TRUE(grid->Sizing(25, 3 * kPitchY + 20));
    grid->SetDesignOptionsBoost({});
    EXPECT_FALSE(grid->Sizing(border, 10));
    grid->SetDesigning(false);
}
