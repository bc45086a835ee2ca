// The layout: lock protocol, deferred layouts, height formulas, row counts following the dataset, user-sized rows
// and failures inside a layout.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "host/Windows.h"
#include "host/db/SQLite.h"
#include "support/DataFixtures.h"

using namespace orv;
using orvtest::GridTest;

namespace {

// True when a CM_DEFERLAYOUT waits in the grid's queue (it is left there).
bool DeferWaiting(TOrvCustomDBGrid* G) {
    host::TMsg M;
    return host::PeekMessage(M, G->GetHandle(), CM_DEFERLAYOUT, CM_DEFERLAYOUT, host::PM_NOREMOVE);
}

// Number of CM_DEFERLAYOUT messages waiting; removes them.
int TakeDeferred(TOrvCustomDBGrid* G) {
    int N = 0;
    host::TMsg M;
    while (host::PeekMessage(M, G->GetHandle(), CM_DEFERLAYOUT, CM_DEFERLAYOUT, host::PM_REMOVE))
        ++N;
    return N;
}

// A grid whose last layout step can be made to fail.
class TFailingGrid : public TOrvDBGrid {
public:
    using TOrvDBGrid::TOrvDBGrid;
    bool Fail = false;

protected:
    void SetColumnAttributes() override {
        if (Fail) throw host::Exception("layout failed");
        TOrvDBGrid::SetColumnAttributes();
    }
};

} // namespace

// --- Locks ---------------------------------------------------------------------------------------------------------

TEST_F(GridTest, ChangesInsideOneLayoutBracketLayOutOnce) {
    Bind(10);
    const int64_t Before = Grid->LayoutCount();
    Grid->BeginLayout();
    Grid->SetLinesCount(2);
    Grid->SetTitleLinesCount(2);
    Grid->LayoutChanged();
    EXPECT_EQ(Grid->LayoutCount(), Before);
    EXPECT_EQ(Grid->GetColumns()->UpdateCount(), 1);
    Grid->EndLayout();
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 2 * 13 + 3 + 1);
    EXPECT_EQ(Grid->GetRowHeights(0), 2 * 13 + 4);
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_EQ(Grid->UpdateLock(), 0);
    EXPECT_EQ(Grid->GetColumns()->UpdateCount(), 0);
}

TEST_F(GridTest, NestedBracketsLayOutAtTheOutermostEndOnly) {
    const int64_t Before = Grid->LayoutCount();
    Grid->BeginLayout();
    Grid->BeginLayout();
    Grid->EndLayout();
    EXPECT_EQ(Grid->LayoutCount(), Before);
    Grid->EndLayout();
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
    Grid->EndLayout(); // unbalanced: nothing happens
    Grid->EndUpdate();
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_EQ(Grid->UpdateLock(), 0);
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
}

TEST_F(GridTest, UpdateLockDropsLayoutsAndCancelLayoutNeverLaysOut) {
    const int64_t Before = Grid->LayoutCount();
    Grid->BeginUpdate();
    EXPECT_FALSE(Grid->AcquireLayoutLock());
    Grid->SetLinesCount(2);
    Grid->EndUpdate();
    EXPECT_EQ(Grid->LayoutCount(), Before); // not laid out later either
    EXPECT_EQ(Grid->GetLinesCount(), 2);
    Grid->BeginLayout();
    Grid->LayoutChanged();
    Grid->CancelLayout();
    EXPECT_EQ(Grid->LayoutCount(), Before);
    EXPECT_EQ(Grid->LayoutLock(), 0);
    EXPECT_EQ(Grid->UpdateLock(), 0);
    Grid->LayoutChanged();
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 2 * 13 + 3 + 1);
}

TEST_F(GridTest, DeferredLayoutIsPostedOnceAndRunsLater) {
    Bind(5);
    TakeDeferred(Grid);
    const int64_t Before = Grid->LayoutCount();
    Grid->BeginLayout();
    Grid->DeferLayout();
    EXPECT_EQ(Grid->LayoutLock(), 0); // the caller's lock is cancelled
    Grid->BeginLayout();
    Grid->DeferLayout();
    EXPECT_EQ(Grid->LayoutCount(), Before);
    ASSERT_TRUE(DeferWaiting(Grid));
    orvtest::ProcessMessages();
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
    EXPECT_FALSE(DeferWaiting(Grid));
    // Two requests gave one message.
    Grid->BeginLayout();
    Grid->DeferLayout();
    Grid->BeginLayout();
    Grid->DeferLayout();
    EXPECT_EQ(TakeDeferred(Grid), 1);
}

TEST_F(GridTest, DeferredLayoutArrivingWhileLockedPostsItselfAgain) {
    Bind(5);
    TakeDeferred(Grid);
    const int64_t Before = Grid->LayoutCount();
    Grid->BeginLayout(); // someone's layout is running
    Grid->Perform(CM_DEFERLAYOUT, 0, 0);
    EXPECT_EQ(Grid->LayoutCount(), Before);
    EXPECT_EQ(Grid->LayoutLock(), 1); // the holder's lock is left alone
    EXPECT_TRUE(DeferWaiting(Grid));
    Grid->EndLayout(); // the holder lays out, and the layout drops the waiting message
    EXPECT_EQ(Grid->LayoutCount(), Before + 1);
    EXPECT_FALSE(DeferWaiting(Grid));
}

TEST(GridLayoutFailure, AFailedLayoutReleasesEveryLock) {
    orvtest::TestForm Form;
    auto* G = Form.Add<TFailingGrid>();
    G->Fail = true;
    EXPECT_THROW(G->SetLinesCount(2), host::Exception);
    EXPECT_EQ(G->LayoutLock(), 0);
    EXPECT_EQ(G->UpdateLock(), 0);
    EXPECT_EQ(G->GetColumns()->UpdateCount(), 0);
    G->Fail = false;
    const int64_t Before = G->LayoutCount();
    G->LayoutChanged();
    EXPECT_EQ(G->LayoutCount(), Before + 1);
    EXPECT_EQ(G->GetDefaultRowHeight(), 2 * 13 + 3 + 1);
}

// --- Heights -------------------------------------------------------------------------------------------------------

TEST_F(GridTest, DataAndTitleRowsAre17PixelsWithTheDefaultFont) {
    Bind(3);
    EXPECT_EQ(Grid->GetDataTextHeight(), 13);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 17);
    EXPECT_EQ(Grid->GetRowHeights(0), 17);
    EXPECT_EQ(Grid->GetRowHeight(), 18);
    EXPECT_EQ(Grid->GetTitleHeight(), 18);
    EXPECT_EQ(Grid->GetHeaderRowCount(), 0);
    // Without row lines neither the line nor its width count.
    Grid->SetOptions(OrvDBGridDefaultOptions - dgRowLines);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 16);
    EXPECT_EQ(Grid->GetRowHeight(), 16);
}

TEST_F(GridTest, HeaderLevelsGrowEveryTopLevelTitleRow) {
    Bind(3);
    Grid->GetColumns()->SetState(csCustomized); // ID, NAME, CITY, AMOUNT
    Grid->GetColumns()->GetColumn(1)->GetTitle()->SetHeader("Person");
    Grid->GetColumns()->GetColumn(2)->GetTitle()->SetHeader("Person|Place");
    const int H = 13 + 4 + 1; // header font line + HeaderRowSpace + row line
    EXPECT_EQ(Grid->GetHeaderHeight(), H);
    EXPECT_EQ(Grid->GetHeaderRowCount(), 2);
    EXPECT_EQ(Grid->GetRowHeights(0), 17 + 2 * H); // also for the columns without headers
    Grid->SetHeaderLinesCount(2);
    EXPECT_EQ(Grid->GetHeaderHeight(), 2 * 13 + 4 + 1);
    // Headers off: the band is gone.
    Grid->SetOptions(OrvDBGridDefaultOptions - dgTitleHeaders);
    EXPECT_EQ(Grid->GetHeaderRowCount(), 0);
    EXPECT_EQ(Grid->GetRowHeights(0), 17);
}

TEST_F(GridTest, HeightFormulasCombineLinesSpacesAndRowLines) {
    Bind(3);
    struct Case {
        int Lines, TitleLines;
        TVisualStyle Style;
        bool RowLines;
        int DataRow, TitleRow; // default row height, height of title row 0
    } Cases[] = {
        {1, 1, vsStandard, true, 13 + 3 + 1, 13 + 4},     {3, 1, vsStandard, true, 3 * 13 + 3 + 1, 13 + 4},
        {1, 2, vsStandard, true, 13 + 3 + 1, 2 * 13 + 4}, {2, 3, vsStandard, false, 2 * 13 + 3, 3 * 13 + 4},
        {1, 1, vsXPStyle, true, 13 + 4 + 1, 13 + 8},      {4, 2, vsXPStyle, false, 4 * 13 + 4, 2 * 13 + 8},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Lines << " " << C.TitleLines << " " << C.Style << " " << C.RowLines);
        Grid->BeginLayout();
        Grid->GetGridStyle()->SetVisualStyle(C.Style);
        Grid->SetLinesCount(C.Lines);
        Grid->SetTitleLinesCount(C.TitleLines);
        Grid->SetOptions(C.RowLines ? OrvDBGridDefaultOptions : OrvDBGridDefaultOptions - dgRowLines);
        Grid->EndLayout();
        EXPECT_EQ(Grid->GetDefaultRowHeight(), C.DataRow);
        EXPECT_EQ(Grid->GetRowHeights(0), C.TitleRow);
        const int Line = C.RowLines ? 1 : 0;
        EXPECT_EQ(Grid->GetRowHeight(), C.DataRow + Line);
        EXPECT_EQ(Grid->GetTitleHeight(), C.TitleRow + Line);
        for (int R = 1; R < Grid->GetRowCount(); ++R)
            EXPECT_EQ(Grid->GetRowHeights(R), C.DataRow) << R;
    }
}

TEST_F(GridTest, TheTallestTitleFontSetsTheTitleRow) {
    Bind(3);
    Grid->GetColumns()->SetState(csCustomized);
    TOrvColumnTitle* Title = Grid->GetColumns()->GetColumn(2)->GetTitle();
    Title->GetFont()->SetSize(20);
    const int Tall = Grid->TextLineHeight(Title->GetFont());
    ASSERT_GT(Tall, 13);
    EXPECT_EQ(Grid->GetRowHeights(0), Tall + 4);
    // The data rows follow the grid font only.
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 17);
    // Titles off: no title row at all.
    Grid->SetOptions(OrvDBGridDefaultOptions - dgTitles);
    EXPECT_EQ(Grid->TitleOffset(), 0);
    EXPECT_EQ(Grid->GetTitleHeight(), 0);
    EXPECT_EQ(Grid->GetRowHeights(0), 17);
}

// --- Row counts ---------------------------------------------------------------------------------------------------

TEST_F(GridTest, RowCountFollowsTheDataset) {
    Grid->SetScrollBars(host::ssVertical); // no horizontal bar to take height from the rows
    // No data: one empty data row.
    EXPECT_EQ(Grid->GetRowCount(), 2);
    EXPECT_EQ(Grid->GetFixedRows(), 1);
    const int Fit = (Grid->GetClientHeight() - Grid->GetTitleHeight()) / Grid->GetRowHeight();
    ASSERT_GT(Fit, 5);
    // Fewer records than fit: one row per record.
    Bind(5);
    EXPECT_EQ(Grid->GetRowCount(), 1 + 5);
    // More records than fit: the link buffers only what shows.
    Bind(1000);
    EXPECT_EQ(Grid->DataLink()->GetBufferCount(), Fit);
    EXPECT_EQ(Grid->GetRowCount(), 1 + Fit);
    // A taller grid shows more rows.
    Grid->SetBounds(0, 0, Grid->GetWidth(), Grid->GetHeight() + 5 * Grid->GetRowHeight());
    orvtest::ProcessMessages();
    EXPECT_EQ(Grid->GetRowCount(), 1 + Fit + 5);
    // Empty and closed datasets give the empty row again.
    Data->EmptyDataSet();
    EXPECT_EQ(Grid->GetRowCount(), 2);
    Bind(3);
    Data->Close();
    EXPECT_EQ(Grid->GetRowCount(), 2);
}

TEST_F(GridTest, RowCountFollowsInsertsAndDeletes) {
    Bind(3);
    EXPECT_EQ(Grid->GetRowCount(), 1 + 3);
    Data->AppendRecord({host::Variant(4), host::Variant("Name4"), host::Variant("City4"), host::Variant(6.0)});
    EXPECT_EQ(Grid->GetRowCount(), 1 + 4);
    Data->Insert(); // a record being inserted has a row of its own
    EXPECT_EQ(Grid->GetRowCount(), 1 + 5);
    Data->Cancel();
    EXPECT_EQ(Grid->GetRowCount(), 1 + 4);
    Data->First();
    Data->Delete();
    Data->Delete();
    EXPECT_EQ(Grid->GetRowCount(), 1 + 2);
    Data->Delete();
    Data->Delete();
    EXPECT_EQ(Grid->GetRowCount(), 1 + 1); // the empty data row
}

TEST(GridRowCountSQLite, ALargeTableBuffersOnlyTheRowsThatShow) {
    const std::string File = orvtest::MakeSQLiteFile(orvtest::TempDir() + "/grid_rows.db", 20000);
    orvtest::TestForm Form(400, 300);
    auto* Table = new host::TSQLiteTable(Form.Form());
    Table->SetFileName(File);
    Table->SetTableName("items");
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Table);
    auto* G = Form.Add<TOrvDBGrid>();
    G->SetScrollBars(host::ssVertical);
    Table->Open();
    G->SetDataSource(Source);
    const int Fit = (G->GetClientHeight() - G->GetTitleHeight()) / G->GetRowHeight();
    EXPECT_EQ(G->DataLink()->GetBufferCount(), Fit);
    EXPECT_EQ(G->GetRowCount(), 1 + Fit);
    EXPECT_EQ(G->GetColCount(), 1 + 5);
    // At the end of the table the window holds the last records; the row count stays.
    Table->Last();
    EXPECT_EQ(G->GetRowCount(), 1 + Fit);
    EXPECT_EQ(G->GetRow(), Fit);
    // A filter to a few records shrinks the grid to them.
    Table->Close();
    auto* Query = new host::TSQLiteQuery(Form.Form());
    Query->SetFileName(File);
    Query->SetSQLText("SELECT id, name FROM items WHERE id <= ?");
    Query->Params() = {host::Variant(3)};
    Source->SetDataSet(Query);
    Query->Open();
    EXPECT_EQ(G->GetRowCount(), 1 + 3);
    EXPECT_EQ(G->GetColCount(), 1 + 2);
}

TEST_F(GridTest, TheCurrentRowFollowsTheActiveRecord) {
    Bind(50);
    Data->MoveBy(3);
    EXPECT_EQ(Grid->GetRow(), Grid->TitleOffset() + Grid->DataLink()->GetActiveRecord());
    EXPECT_EQ(Grid->GetRow(), 4);
}

TEST_F(GridTest, ColumnWidthsAndTabStopsComeFromTheColumns) {
    Bind(3);
    TOrvDBGridColumns* Cols = Grid->GetColumns();
    Cols->SetState(csCustomized);
    Cols->GetColumn(1)->SetWidth(90);
    Cols->GetColumn(2)->SetVisible(false);
    Cols->GetColumn(3)->SetReadOnly(true);
    Grid->LayoutChanged(); // tab stops are a layout step
    EXPECT_EQ(Grid->GetColWidths(0), 11);
    EXPECT_EQ(Grid->GetColWidths(2), 90);
    EXPECT_EQ(Grid->GetColWidths(3), -1);
    EXPECT_TRUE(Grid->GetTabStops(1));
    EXPECT_FALSE(Grid->GetTabStops(3)); // hidden
    EXPECT_FALSE(Grid->GetTabStops(4)); // read-only
}

// --- User-sized rows --------------------------------------------------------------------------------------------

TEST_F(GridTest, SizingADataRowByMouseSetsTheLinesOfEveryRow) {
    Bind(20);
    int Resized = 0;
    Grid->OnRowResize = [&](host::TObject*) { ++Resized; };
    // The line under the first data row, in the indicator column: drag it 23 pixels down (17 -> 40).
    const host::TRect First = Grid->CellRect(0, 1);
    orvtest::Drag(Grid, 5, First.Bottom, 5, First.Bottom + 23);
    EXPECT_EQ(Grid->GetLinesCount(), 3); // (40 - 1 - 6 - 3) div 13 + 1
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 3 * 13 + 3 + 1);
    for (int R = 1; R < Grid->GetRowCount(); ++R)
        EXPECT_EQ(Grid->GetRowHeights(R), 43) << R;
    EXPECT_GE(Resized, 1);
}

TEST_F(GridTest, ScrollBarMetricsFollowTheBarsShown) {
    Bind(100);
    const int BarWidth = host::GetSystemMetrics(host::SM_CXVSCROLL);
    const int BarHeight = host::GetSystemMetrics(host::SM_CYHSCROLL);
    EXPECT_EQ(Grid->GetScrollBarWidth(), BarWidth); // the grid's own vertical bar over 100 records
    Grid->GetColumns()->SetState(csCustomized);
    Grid->GetColumns()->GetColumn(0)->SetWidth(2 * Grid->GetClientWidth()); // wider than the grid
    EXPECT_EQ(Grid->GetScrollBarHeight(), BarHeight);
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        Grid->GetColumns()->GetColumn(I)->SetWidth(20);
    EXPECT_EQ(Grid->GetScrollBarHeight(), 0);
    Grid->SetScrollBars(host::ssHorizontal);
    EXPECT_EQ(Grid->GetScrollBarWidth(), 0);
}
