// Base grid scrolling: the grid's own scroll bars driven by the mouse (arrows, page areas, thumb with and without
// thumb tracking), scroll bar messages, and the wheel moving pixels when the current row leaves the view.
#include <set>

#include "GridFixture.h"
#include "host/controls/Input.h"
#include "host/win/User.h"

using namespace host;
using namespace orvtest;
using gridtest::GridTest;
using gridtest::kPitchX;
using gridtest::kPitchY;

namespace {
// The fixture's grid with 100 rows and both bars shown: the client area is what the bars leave of 300 x 200,
// 7 rows show whole, so TopRow runs from 1 to 93.
class ScrollBarTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        grid->SetRowCount(100);
        grid->SetScrollBars(ssBoth);
        Focus(grid);
        cw = grid->GetClientWidth();
        ch = grid->GetClientHeight();
        ASSERT_LT(cw, 300) << "the vertical bar takes its width";
        ASSERT_LT(ch, 200) << "the horizontal bar takes its height";
    }
    int VertPos() const { return GetScrollPos(grid->GetHandle(), SB_VERT); }
    int HorzPos() const { return GetScrollPos(grid->GetHandle(), SB_HORZ); }
    // A point on the vertical bar, Y from the client top.
    int barX() const { return cw + 8; }
    int cw = 0, ch = 0;
};
} // namespace

TEST_F(ScrollBarTest, ArrowsAndPageAreasOfTheBarsScrollWithoutMovingTheCurrentCell) {
    ASSERT_EQ(grid->GetVisibleRowCount(), 7);
    Click(grid, barX(), ch - 5); // down arrow
    EXPECT_EQ(grid->GetTopRow(), 2);
    EXPECT_EQ(VertPos(), 1);
    Click(grid, barX(), 5); // up arrow
    EXPECT_EQ(grid->GetTopRow(), 1);
    Click(grid, barX(), ch - 25); // page area below the thumb
    EXPECT_EQ(grid->GetTopRow(), 8);
    EXPECT_EQ(VertPos(), 7);
    Click(grid, cw - 5, ch + 8); // right arrow of the horizontal bar
    EXPECT_EQ(grid->GetLeftCol(), 2);
    EXPECT_EQ(HorzPos(), 1);
    EXPECT_EQ(grid->GetCol(), 1);
    EXPECT_EQ(grid->GetRow(), 1);
}

// A touchpad tap or a quick click reaches the host as press and release in one batch, handled after both arrived.
TEST_F(ScrollBarTest, AQuickArrowClickScrollsOneStepAndAHeldArrowRepeatsUntilReleased) {
    auto QuickClick = [&](int Y) {
        const TPoint P = grid->ClientToScreen({barX(), Y});
        InputMouseMove(P, {});
        InputMouseButton(P, mbLeft, true, {ssLeft});
        InputMouseButton(P, mbLeft, false, {});
        ProcessMessages();
    };
    QuickClick(20); // the thumb, right below the up arrow: it leaves no tracking behind
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_EQ(grid->GetTopRow(), 1);
    // A whole drag of the thumb read in one batch: it lands where the pointer was let go.
    const TPoint Grab = grid->ClientToScreen({barX(), 20}), Drop = grid->ClientToScreen({barX(), ch / 2});
    InputMouseMove(Grab, {});
    InputMouseButton(Grab, mbLeft, true, {ssLeft});
    InputMouseMove(Drop, {ssLeft});
    InputMouseButton(Drop, mbLeft, false, {});
    ProcessMessages();
    EXPECT_GT(grid->GetTopRow(), 30);
    EXPECT_EQ(GetCapture(), HWND(0));
    SendMessage(grid->GetHandle(), WM_VSCROLL, SB_TOP, 0);
    QuickClick(ch - 5);
    EXPECT_EQ(grid->GetTopRow(), 2);
    AdvanceTime(2000);
    EXPECT_EQ(grid->GetTopRow(), 2) << "the click must not keep repeating";
    EXPECT_EQ(GetCapture(), HWND(0));
    Click(grid, barX(), 5); // the next click is not swallowed
    EXPECT_EQ(grid->GetTopRow(), 1);
    // Held: one step at once, the repeat after 400 ms, then every 50 ms, and nothing after the release.
    MouseDown(grid, barX(), ch - 5);
    EXPECT_EQ(grid->GetTopRow(), 2);
    AdvanceTime(400 + 3 * 50);
    EXPECT_EQ(grid->GetTopRow(), 6);
    MouseUp(grid, barX(), ch - 5);
    AdvanceTime(1000);
    EXPECT_EQ(grid->GetTopRow(), 6);
}

TEST_F(ScrollBarTest, TheThumbScrollsOnReleaseOrWhileDraggedWithThumbTracking) {
    // The thumb starts right below the up arrow.
    MouseDown(grid, barX(), 20);
    MouseMove(grid, barX(), ch / 2);
    EXPECT_EQ(grid->GetTopRow(), 1) << "without thumb tracking the grid waits for the release";
    MouseUp(grid, barX(), ch / 2);
    int top = grid->GetTopRow();
    EXPECT_GT(top, 30);
    EXPECT_LT(top, 70);
    EXPECT_EQ(VertPos(), top - 1);
    SendMessage(grid->GetHandle(), WM_VSCROLL, SB_TOP, 0);
    grid->SetOptions(grid->GetOptions() + goThumbTracking);
    MouseDown(grid, barX(), 20);
    MouseMove(grid, barX(), ch / 2);
    EXPECT_EQ(grid->GetTopRow(), top) << "thumb tracking follows the drag";
    MouseUp(grid, barX(), ch / 2);
    EXPECT_EQ(grid->GetTopRow(), top);
}

TEST_F(ScrollBarTest, ScrollMessagesMoveTheTopRowAndTheBar) {
    struct Step {
        int code, pos, top;
    } steps[] = {
        {SB_LINEDOWN, 0, 2},         {SB_PAGEDOWN, 0, 9},    {SB_THUMBPOSITION, 40, 41}, // position of the message
        {SB_THUMBPOSITION, 0, 1},    {SB_BOTTOM, 0, 93},     {SB_LINEDOWN, 0, 93},       // never past the end
        {SB_PAGEUP, 0, 86},          {SB_THUMBTRACK, 5, 86}, // ignored without thumb tracking
        {SB_THUMBPOSITION, 500, 93}, {SB_TOP, 0, 1},         {SB_LINEUP, 0, 1},
    };
    for (const Step& s : steps) {
        SendMessage(grid->GetHandle(), WM_VSCROLL, MakeWParam(s.code, s.pos), 0);
        EXPECT_EQ(grid->GetTopRow(), s.top) << "code " << s.code << " pos " << s.pos;
        EXPECT_EQ(VertPos(), s.top - 1) << "code " << s.code << " pos " << s.pos;
    }
    grid->SetOptions(grid->GetOptions() + goThumbTracking);
    SendMessage(grid->GetHandle(), WM_VSCROLL, MakeWParam(SB_THUMBTRACK, 5), 0);
    EXPECT_EQ(grid->GetTopRow(), 6);
    SendMessage(grid->GetHandle(), WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 1), 0);
    EXPECT_EQ(grid->GetLeftCol(), 2);
}

TEST_F(GridTest, WheelPastTheLastRowShownScrollsByMovingPixels) {
    grid->SetRowColours(true);
    grid->SetRow(8); // the last row shown whole
    PaintPending();
    TPoint inRow5{2 * kPitchX + 25, 5 * kPitchY + 10};
    TColor row5 = Pixel(grid, inRow5.X, inRow5.Y);
    ASSERT_EQ(row5, gridtest::RGB(TCoordGrid::RowColour(5)));
    grid->SetRecordDrawnCells(true);
    Wheel(grid, 100, 100, -1);
    PaintPending();
    EXPECT_EQ(grid->GetRow(), 9);
    EXPECT_EQ(grid->GetTopRow(), 2);
    EXPECT_EQ(Pixel(grid, inRow5.X, inRow5.Y - kPitchY), row5) << "row 5 moved up one pitch";
    std::set<int> painted;
    for (auto c : grid->DrawnCells())
        painted.insert(c.Y);
    EXPECT_EQ(painted.count(5), 0u) << "moved, not repainted";
    EXPECT_LE(painted.size(), size_t(3)) << "the old and new current rows and the uncovered one";
}

TEST(GridScrollRange, DraggingTheThumbReachesRowsBeyondSixteenBits) {
    orvtest::TestForm form(400, 300);
    auto* g = form.Add<TCoordGrid>(0, 0, 300, 200);
    g->SetRowCount(10'000'000);
    g->SetDefaultRowHeight(20);
    Focus(g);
    int x = g->GetClientWidth() + 8, ch = g->GetClientHeight();
    Drag(g, x, 20, x, ch + 40); // past the bar's end: the thumb stops at the bottom
    EXPECT_GT(g->GetTopRow(), 9'900'000);
    EXPECT_EQ(GetScrollPos(g->GetHandle(), SB_VERT), g->GetTopRow() - 1);
}
