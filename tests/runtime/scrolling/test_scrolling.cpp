// Scrolling and record position, driven as a user drives the grid: scroll bar messages and thumb drags on the
// window's own bar, wheel notches, dataset moves; on an in-memory dataset and a SQLite table of 1,000,000 rows.
#include "ScrollFixture.h"

#include <cstdlib>
#include <functional>
#include <limits>

namespace orvtest {
namespace {

using orv::dgForceSequence;
using orv::dgThumbTracking;

void AddOption(orv::TOrvCustomDBGrid* Grid, orv::TOrvDBGridOption Option) {
    orv::TOrvDBGridOptions O = Grid->GetOptions();
    O.Include(Option);
    Grid->SetOptions(O);
}

// The pixels of client rectangle R, row by row.
std::vector<host::TColor> Pixels(host::TControl* C, const host::TRect& R) {
    PaintPending();
    std::vector<host::TColor> P;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            P.push_back(Pixel(C, X, Y));
    return P;
}

TEST_F(ScrollTest, ScrollBarRangeAndPositionFollowTheRecordNumber) {
    Bind(50);
    struct Case {
        const char* Move;
        std::function<void(host::TDataSet*)> Do;
        int Pos;
    };
    const Case Cases[] = {
        {"first", [](host::TDataSet* D) { D->First(); }, 1},
        {"ten on", [](host::TDataSet* D) { D->MoveBy(10); }, 11},
        {"record 37", [](host::TDataSet* D) { D->SetRecNo(37); }, 37},
        {"last", [](host::TDataSet* D) { D->Last(); }, 50},
        {"one back", [](host::TDataSet* D) { D->Prior(); }, 49},
    };
    for (const Case& C : Cases) {
        C.Do(DataSet());
        const host::TScrollInfo Bar = VertBar();
        EXPECT_EQ(Bar.nPos, C.Pos) << C.Move;
        EXPECT_EQ(Bar.nMin, 1) << C.Move;
        EXPECT_EQ(static_cast<int>(Bar.nPage), VisibleRows()) << C.Move;
        EXPECT_EQ(Bar.nMax, 50 + VisibleRows() - 1) << C.Move;
        EXPECT_EQ(Grid->GetRow(), Grid->TitleOffset() + Grid->DataLink()->GetActiveRecord()) << C.Move;
    }
}

// Records that all fit give a thumb over the whole track, counted or numbered, wherever the current record is.
TEST_F(ScrollTest, RecordsThatAllFitFillTheTrack) {
    Bind(5);
    ASSERT_EQ(VisibleRows(), 5);
    for (bool Counted : {false, true}) {
        if (Counted) AddOption(Grid, dgForceSequence);
        for (int RecNo : {1, 3, 5}) {
            DataSet()->SetRecNo(RecNo);
            const host::TScrollInfo Bar = VertBar();
            EXPECT_EQ(Bar.nMax - Bar.nMin + 1, static_cast<int>(Bar.nPage)) << RecNo << (Counted ? " counted" : "");
        }
    }
}

TEST_F(ScrollTest, EachScrollCodeMovesTheDatasetAsTheBarSays) {
    Bind(50);
    struct Case {
        const char* Name;
        int Code;
        // Record number after the message, from record 25 on the last of B buffered rows, V of them visible.
        std::function<int(int B, int V)> Expected;
    };
    const Case Cases[] = {
        {"line up: the record above the top row", host::SB_LINEUP, [](int B, int) { return 25 - B; }},
        {"line down: the record below the last row", host::SB_LINEDOWN, [](int, int) { return 26; }},
        {"page up", host::SB_PAGEUP, [](int, int V) { return 25 - V; }},
        {"page down", host::SB_PAGEDOWN, [](int, int V) { return 25 + V; }},
        {"top", host::SB_TOP, [](int, int) { return 1; }},
        {"bottom", host::SB_BOTTOM, [](int, int) { return 50; }},
        {"thumb track without thumb tracking", host::SB_THUMBTRACK, [](int, int) { return 25; }},
        {"end of scrolling", host::SB_ENDSCROLL, [](int, int) { return 25; }},
        {"unknown code", 99, [](int, int) { return 25; }},
    };
    for (const Case& C : Cases) {
        DataSet()->First();
        DataSet()->MoveBy(24);
        const int B = Grid->DataLink()->GetRecordCount();
        const int V = VisibleRows();
        ASSERT_GT(V, 3);
        ASSERT_EQ(Grid->DataLink()->GetActiveRecord(), B - 1);
        VScroll(C.Code);
        EXPECT_EQ(RecNo(), C.Expected(B, V)) << C.Name;
        EXPECT_EQ(VertBar().nPos, RecNo()) << C.Name;
        EXPECT_EQ(Grid->GetRow(), Grid->TitleOffset() + Grid->DataLink()->GetActiveRecord()) << C.Name;
    }
}

TEST_F(ScrollTest, ThumbDraggedToTheMiddleOfAMillionRowsLandsAtTheMiddleRecord) {
    BindSQLite(1000000);
    ASSERT_EQ(VertBar().nMax, 1000000 + VisibleRows() - 1);
    const int ArrowH = host::GetSystemMetrics(host::SM_CYVSCROLL);
    const int BarH = Grid->GetClientHeight();
    const host::TRect Thumb = {0, ArrowH, 0, ArrowH + 8}; // the thumb's smallest length at record 1
    const int Travel = BarH - 2 * ArrowH - Thumb.Height();
    const int PerPixel = 1000000 / Travel + 1;
    const int GrabY = Thumb.Top + Thumb.Height() / 2;
    for (bool Tracking : {false, true}) {
        if (Tracking) AddOption(Grid, dgThumbTracking);
        DataSet()->First();
        MouseDown(Grid, BarX(), GrabY);
        MouseMove(Grid, BarX(), GrabY + Travel / 4, {host::ssLeft});
        MouseMove(Grid, BarX(), GrabY + Travel / 2, {host::ssLeft});
        // While dragging the dataset follows the thumb only with thumb tracking.
        if (Tracking)
            EXPECT_NEAR(RecNo(), 500000, PerPixel);
        else
            EXPECT_EQ(RecNo(), 1);
        MouseUp(Grid, BarX(), GrabY + Travel / 2);
        EXPECT_NEAR(RecNo(), 500000, PerPixel) << "tracking " << Tracking;
        EXPECT_EQ(VertBar().nPos, RecNo());
        EXPECT_EQ(Grid->GetRecNumber(), RecNo());
        EXPECT_EQ(Grid->GetRecCount(), 1000000);
    }
    // The bottom arrow steps one record past the buffered rows, the top of the bar goes to the first record.
    const int Below = RecNo() + Grid->DataLink()->GetRecordCount() - Grid->DataLink()->GetActiveRecord();
    VScroll(host::SB_LINEDOWN);
    EXPECT_EQ(RecNo(), Below);
    VScroll(host::SB_BOTTOM);
    EXPECT_EQ(RecNo(), 1000000);
    EXPECT_EQ(VertBar().nPos, 1000000);
}

TEST_F(ScrollTest, WithoutRecordNumbersTheThumbSaysTopMiddleOrBottom) {
    Data->SetSequenced(false);
    Bind(50);
    const int V = VisibleRows();
    EXPECT_EQ(VertBar().nMin, 0);
    EXPECT_EQ(VertBar().nMax, 4);
    EXPECT_EQ(VertBar().nPage, 0u);
    EXPECT_EQ(VertBar().nPos, 0);
    DataSet()->MoveBy(20);
    EXPECT_EQ(VertBar().nPos, 2);
    DataSet()->Last();
    EXPECT_EQ(VertBar().nPos, 4);
    struct Case {
        int Pos;
        int MovedBy; // from record 25
    };
    for (const Case C : {Case{1, -V}, Case{2, 0}, Case{3, V}}) {
        DataSet()->First();
        DataSet()->MoveBy(24);
        VScroll(host::SB_THUMBPOSITION, C.Pos);
        EXPECT_EQ(DataSet()->FieldByName("ID")->GetAsInteger(), 25 + C.MovedBy) << "thumb at " << C.Pos;
    }
    VScroll(host::SB_THUMBPOSITION, 4);
    EXPECT_TRUE(DataSet()->GetEOF());
    VScroll(host::SB_THUMBPOSITION, 0);
    EXPECT_TRUE(DataSet()->GetBOF());
}

TEST_F(ScrollTest, CountedSequenceFollowsTheWheelTheBarAndTheEnds) {
    FillPeople(Data, 50);
    Data->SetSequenced(false);
    Data->MoveBy(19);
    AddOption(Grid, dgForceSequence);
    Grid->SetDataSource(Source);
    Focus(Grid);
    EXPECT_EQ(Grid->GetRecCount(), 50);
    EXPECT_EQ(Grid->GetRecNumber(), 20);
    EXPECT_EQ(Data->FieldByName("ID")->GetAsInteger(), 20) << "counting leaves the current record";
    EXPECT_EQ(VertBar().nMax, 50 + VisibleRows() - 1);
    const int Row = Grid->GetRow();
    Wheel(Grid, 100, 100, -3);
    EXPECT_EQ(Grid->GetRecNumber(), 23);
    EXPECT_EQ(Data->FieldByName("ID")->GetAsInteger(), 23);
    EXPECT_EQ(Grid->GetRow(), Row) << "the current record stays on its screen row";
    EXPECT_EQ(VertBar().nPos, 23);
    Wheel(Grid, 100, 100, 1);
    EXPECT_EQ(Grid->GetRecNumber(), 22);
    Data->Last();
    EXPECT_EQ(Grid->GetRecNumber(), 50);
    EXPECT_EQ(VertBar().nPos, 50);
    Grid->SetRecNumber(10);
    EXPECT_EQ(Data->FieldByName("ID")->GetAsInteger(), 10);
    EXPECT_EQ(Grid->GetRecNumber(), 10);
    VScroll(host::SB_TOP);
    EXPECT_EQ(Grid->GetRecNumber(), 1);
    // During an insert the new row has no number and the rows below it keep theirs.
    Data->MoveBy(4);
    Data->Insert();
    EXPECT_EQ(Grid->GetRecNumber(), -1);
    Data->Cancel();
    EXPECT_EQ(Grid->GetRecNumber(), 5);
}

TEST_F(ScrollTest, CountedSequenceOfAnEmptyDatasetIsZero) {
    FillPeople(Data, 0);
    AddOption(Grid, dgForceSequence);
    Grid->SetDataSource(Source);
    EXPECT_EQ(Grid->GetRecCount(), 0);
    EXPECT_EQ(Grid->GetRecNumber(), 0);
}

TEST_F(ScrollTest, WheelOnAnUntouchedAppendedRowKeepsItDownAndDropsItUp) {
    Bind(10);
    Data->Append();
    Wheel(Grid, 100, 100, -1);
    EXPECT_EQ(Data->GetState(), host::dsInsert) << "wheel down on the appended row leaves it";
    Wheel(Grid, 100, 100, 1);
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
    EXPECT_EQ(Data->GetRecordCount(), 10);
    EXPECT_EQ(RecNo(), 10);
}

TEST_F(ScrollTest, ApplicationWheelHandlerTakesTheNotch) {
    Bind(10);
    Grid->OnMouseWheelDown = [](host::TObject*, host::TShiftState, host::TPoint, bool& Handled) { Handled = true; };
    Wheel(Grid, 100, 100, -2);
    EXPECT_EQ(RecNo(), 1);
}

TEST_F(ScrollTest, OneRowScrollMovesThePixelsAndRepaintsOnlyTheChangedRows) {
    Bind(50);
    const int B = Grid->DataLink()->GetRecordCount(); // buffered rows, the last one perhaps cut by the bottom
    const int T = Grid->TitleOffset();
    DataSet()->MoveBy(B - 1); // the last buffered row is current
    PaintPending();
    auto RowPixels = [&](int R) { return Pixels(Grid, Grid->CellRect(Grid->DataToRawColumn(1), T + R)); };
    std::vector<std::vector<host::TColor>> Before;
    for (int R = 0; R < B; ++R)
        Before.push_back(RowPixels(R));
    Grid->Painted.clear();
    DataSet()->MoveBy(1);
    // The old current record (one row up now) loses its highlight, the uncovered row is new; nothing else paints.
    EXPECT_EQ(Grid->PaintedRows(), (std::set<int>{T + B - 2, T + B - 1}));
    for (int R = 0; R + 2 < B; ++R)
        EXPECT_EQ(RowPixels(R), Before[R + 1]) << "row " << R << " shows what the row below showed";
    EXPECT_NE(RowPixels(B - 3), RowPixels(B - 4));
    // A jump past the visible rows repaints every data row instead.
    Grid->Painted.clear();
    DataSet()->MoveBy(B + 1);
    PaintPending();
    for (int R = 0; R < B; ++R)
        EXPECT_TRUE(Grid->PaintedRows().count(T + R)) << "row " << R;
}

TEST_F(ScrollTest, TimedScrollMovesPastTheBufferedRows) {
    Bind(50);
    const int B = Grid->DataLink()->GetRecordCount();
    DataSet()->MoveBy(20); // record 21 on the last buffered row, record 22 - B on the top one
    Grid->TimedScroll(host::TScrollDirections{host::sdDown});
    EXPECT_EQ(RecNo(), 22);
    Grid->TimedScroll(host::TScrollDirections{host::sdUp});
    EXPECT_EQ(RecNo(), 22 - B);
    Grid->TimedScroll(host::TScrollDirections{host::sdLeft});
    EXPECT_EQ(RecNo(), 22 - B);
}

TEST_F(ScrollTest, LeftColumnStaysRightOfTheFrozenColumnsAndIsReportedOncePerChange) {
    Form->SetClientWidth(160);
    Bind(10);
    Grid->SetFixedCols(1);
    std::vector<int> Reported;
    Grid->OnColumnScroll = [&](host::TObject* Sender, int LeftIndex) {
        EXPECT_EQ(Sender, Grid);
        Reported.push_back(LeftIndex);
    };
    const int FirstScrolling = Grid->IndicatorOffset() + 1;
    ASSERT_EQ(Grid->GetLeftCol(), FirstScrolling);
    Grid->SetLeftCol(0);
    EXPECT_EQ(Grid->GetLeftCol(), FirstScrolling);
    EXPECT_TRUE(Reported.empty());
    host::SendMessage(Grid->GetHandle(), host::WM_HSCROLL, host::MakeWParam(host::SB_LINEDOWN, 0), 0);
    EXPECT_EQ(Grid->GetLeftCol(), FirstScrolling + 1);
    Grid->SetLeftCol(FirstScrolling + 1); // no change, no report
    Grid->SetLeftCol(FirstScrolling);
    EXPECT_EQ(Reported, (std::vector<int>{2, 1}));
}

TEST_F(ScrollTest, ScrollBarsSettingShowsTheBarsItNames) {
    Form->SetClientWidth(160); // the columns are wider than the grid: a horizontal bar has something to do
    Bind(50);
    struct Case {
        host::TScrollStyle Style;
        bool Horizontal, Vertical;
    };
    const Case Cases[] = {{host::ssVertical, false, true},
                          {host::ssNone, false, false},
                          {host::ssHorizontal, true, false},
                          {host::ssBoth, true, true}};
    for (const Case& C : Cases) {
        Grid->SetScrollBars(C.Style);
        ProcessMessages();
        EXPECT_EQ(host::IsScrollBarVisible(Grid->GetHandle(), host::SB_HORZ), C.Horizontal) << int(C.Style);
        EXPECT_EQ(host::IsScrollBarVisible(Grid->GetHandle(), host::SB_VERT), C.Vertical) << int(C.Style);
    }
    // The vertical bar keeps following the dataset after coming back.
    DataSet()->SetRecNo(30);
    EXPECT_EQ(VertBar().nPos, 30);
    EXPECT_THROW(Grid->SetScrollBars(static_cast<host::TScrollStyle>(9)), host::EInvalidArgument);
    EXPECT_EQ(Grid->GetScrollBars(), host::ssBoth);
}

// In row-scroll mode the columns scroll under a fixed current column. Sizing a column lays the grid out again; the
// row count, the rows shown and the scrolled-to column stay as they were.
TEST_F(ScrollTest, RowScrollModeKeepsTheRowCountAndTheScrolledColumnsWhenAColumnIsSized) {
    Bind(50);
    Grid->SetOptions(orv::OrvDBGridDefaultOptions + orv::dgRowSelect + orv::dgRowScroll);
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        Grid->GetColumns()->GetColumn(I)->SetWidth(150);
    ProcessMessages();
    ASSERT_TRUE(host::IsScrollBarVisible(Grid->GetHandle(), host::SB_HORZ));
    DataSet()->MoveBy(30);
    PressKey(host::VK_RIGHT);
    PressKey(host::VK_RIGHT);
    const int Rows = Grid->GetRowCount(), Left = Grid->GetLeftCol(), Row = Grid->GetRow(), Col = Grid->GetCol();
    ASSERT_GT(Left, Col) << "the columns scrolled, the current column stayed";
    const host::TRect R = Grid->CellRect(Left, 0);
    const int Y = (R.Top + R.Bottom) / 2;
    AdvanceTime(1000);
    Drag(Grid, R.Right - 1, Y, R.Right - 41, Y, 4);
    ProcessMessages();
    EXPECT_EQ(Grid->GetColumns()->GetColumn(Grid->RawToDataColumn(Left))->GetWidth(), 110);
    EXPECT_EQ(Grid->GetRowCount(), Rows);
    EXPECT_EQ(Grid->GetLeftCol(), Left);
    EXPECT_EQ(Grid->GetRow(), Row);
    EXPECT_EQ(Grid->GetCol(), Col);
    EXPECT_EQ(Data->FieldByName("ID")->GetAsInteger(), 31);
}

// Record numbers outside 1 to the count are taken as the nearest end, with or without a counted sequence.
TEST_F(ScrollTest, RecordNumbersBeyondEitherEndGoToThatEnd) {
    Bind(20);
    for (bool Counted : {false, true}) {
        if (Counted) AddOption(Grid, dgForceSequence);
        struct Case {
            int Value, Id;
        } Cases[] = {{0, 1}, {-7, 1}, {std::numeric_limits<int>::min(), 1}, {500, 20}, {12, 12}};
        for (const Case& C : Cases) {
            Grid->SetRecNumber(6);
            EXPECT_NO_THROW(Grid->SetRecNumber(C.Value)) << C.Value << (Counted ? " counted" : "");
            EXPECT_EQ(Data->FieldByName("ID")->GetAsInteger(), C.Id) << C.Value << (Counted ? " counted" : "");
            EXPECT_EQ(Grid->GetRecNumber(), C.Id) << C.Value << (Counted ? " counted" : "");
        }
    }
}

TEST_F(ScrollTest, BadInputChangesNothing) {
    Bind(20);
    // Scroll messages and wheel notches while the link is inactive change nothing and raise nothing.
    Data->Close();
    for (int Code : {host::SB_LINEDOWN, host::SB_PAGEUP, host::SB_TOP, host::SB_BOTTOM, host::SB_THUMBPOSITION})
        EXPECT_NO_THROW(VScroll(Code, 3));
    EXPECT_NO_THROW(Wheel(Grid, 50, 50, -1));
    EXPECT_EQ(Grid->GetRecNumber(), -1);
    EXPECT_EQ(Grid->GetRecCount(), 0);
    Data->Open();
    EXPECT_EQ(RecNo(), 1);
}

// The sample's columns in a window about as wide as the demo's: seven positions of the horizontal bar, one column
// each, a few dozen pixels apart.
TEST_F(ScrollTest, TheHorizontalThumbGoesWhereItIsDraggedAtEveryPosition) {
    Bind(10);
    Grid->GetColumns()->Clear();
    for (int Width : {130, 96, 150, 86, 56, 70, 100, 48, 48, 64, 320}) {
        orv::TOrvColumn* C = Grid->GetColumns()->Add();
        C->SetFieldName("NAME");
        C->SetWidth(Width);
    }
    Form->SetClientWidth(640);
    Grid->SetBounds(0, 0, 640, 300);
    ProcessMessages();
    const int First = Grid->IndicatorOffset(), BarY = Grid->GetClientHeight() + 8;
    // Where the thumb shows for each left column, read from the screen: its face between the arrows. The bar lies
    // outside the grid's client area, so it is read on the form.
    auto BarPixel = [&](int X) {
        const host::TPoint P = Form->ScreenToClient(Grid->ClientToScreen({X, BarY}));
        return Pixel(Form.Form(), P.X, P.Y);
    };
    std::vector<int> ThumbMid;
    for (int Left = First;; ++Left) {
        Grid->SetLeftCol(Left);
        if (host::GetScrollPos(Grid->GetHandle(), host::SB_HORZ) != Left - First) break; // past the bar's range
        const int Arrow = host::GetSystemMetrics(host::SM_CXHSCROLL);
        int From = -1, To = -1;
        for (int X = Arrow; X < Grid->GetClientWidth() - Arrow; ++X)
            if (BarPixel(X) == static_cast<host::TColor>(host::ColorToRGB(host::clBtnFace))) {
                if (From < 0) From = X;
                To = X;
            }
        ASSERT_GE(From, 0) << Left;
        ThumbMid.push_back((From + To) / 2);
    }
    ASSERT_EQ(ThumbMid.size(), 7u);
    const int Positions = static_cast<int>(ThumbMid.size());
    for (int From = 0; From < Positions; ++From)
        for (int To = 0; To < Positions; ++To)
            for (int Wobble : {-2, 0, 2}) {
                Grid->SetLeftCol(First + From);
                Drag(Grid, ThumbMid[From], BarY, ThumbMid[To] + Wobble, BarY, 2);
                EXPECT_EQ(Grid->GetLeftCol(), First + To) << "from " << From << " to " << To << " by " << Wobble;
            }
}

} // namespace
} // namespace orvtest
