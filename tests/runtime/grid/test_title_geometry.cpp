// Title and header geometry: header spans as rectangles (hidden columns, frozen boundaries, scrolled-out
// neighbours), header levels under a point, and title cells of object columns shown as nested columns.
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "host/Windows.h"

using namespace orv;
using orvtest::FillPeople;
using orvtest::GridTest;

namespace {

// Six customised columns A..F of width 50 whose headers are "", "G|x", "G|x", "G|y" (hidden), "G|y", "H".
class HeaderTest : public GridTest {
protected:
    void SetUp() override {
        FillPeople(Data, 3);
        TOrvDBGridColumns* Cols = Grid->GetColumns();
        Grid->BeginLayout();
        Cols->Clear(); // the grid's empty default column
        const char* Headers[] = {"", "G|x", "G|x", "G|y", "G|y", "H"};
        for (int I = 0; I < 6; ++I) {
            TOrvColumn* C = Cols->Add();
            C->SetFieldName(I % 2 ? "NAME" : "CITY");
            C->SetWidth(50);
            C->GetTitle()->SetHeader(Headers[I]);
        }
        Cols->GetColumn(3)->SetVisible(false);
        Grid->EndLayout();
        Grid->SetDataSource(Source);
    }
    TOrvColumn* Col(int I) { return Grid->GetColumns()->GetColumn(I); }
    host::TRect Cell(int I) { return Grid->CellRect(Grid->DataToRawColumn(I), 0); }
    host::TRect Header(int I, int Level, host::TRect& Visible) {
        return Grid->HeaderRect(Col(I), Level, Cell(I), Visible);
    }
};

} // namespace

TEST_F(HeaderTest, AHeaderCellSpansVisibleNeighboursWithEqualText) {
    const int H = Grid->GetHeaderHeight();
    ASSERT_EQ(H, 18);
    ASSERT_EQ(Grid->GetHeaderRowCount(), 2);
    host::TRect V;
    // Level 0 "G" covers B, C and E; the hidden D between takes no room and does not break the span.
    host::TRect R = Header(1, 0, V);
    EXPECT_EQ(R.Left, Cell(1).Left);
    EXPECT_EQ(R.Right, Cell(1).Right + 2 * 51);
    EXPECT_EQ(R.Top, Cell(1).Top);
    EXPECT_EQ(R.Bottom, Cell(1).Top + H);
    EXPECT_EQ(V, R); // nothing scrolled out
    // The same cell seen from E.
    host::TRect R2 = Header(4, 0, V);
    EXPECT_EQ(R2, R);
    // Level 1: "x" over B and C only.
    R = Header(1, 1, V);
    EXPECT_EQ(R.Right, Cell(2).Right);
    EXPECT_EQ(R.Top, Cell(1).Top + H);
    // A column without a neighbour of equal text spans only itself.
    R = Header(5, 0, V);
    EXPECT_EQ(R.Left, Cell(5).Left);
    EXPECT_EQ(R.Right, Cell(5).Right);
}

TEST_F(HeaderTest, SpansStopAtTheFrozenBoundary) {
    Grid->SetFixedCols(2); // A and B frozen
    host::TRect V;
    host::TRect R = Header(1, 0, V);
    EXPECT_EQ(R.Left, Cell(1).Left);
    EXPECT_EQ(R.Right, Cell(1).Right);
    R = Header(2, 0, V); // C starts a span of its own with E
    EXPECT_EQ(R.Left, Cell(2).Left);
}

TEST_F(HeaderTest, AScrolledOutNeighbourWidensTheCellButNotItsVisiblePart) {
    Grid->SetBounds(0, 0, 200, 200);            // narrow: the right columns scroll
    Grid->SetLeftCol(Grid->DataToRawColumn(2)); // B scrolls out to the left, C is the first scrolling column
    ASSERT_EQ(Grid->GetLeftCol(), Grid->DataToRawColumn(2));
    ASSERT_EQ(Cell(1).Right, 0);
    host::TRect V;
    host::TRect R = Header(2, 0, V);
    EXPECT_EQ(R.Left, Cell(2).Left - 51); // the whole span, B included
    EXPECT_EQ(V.Left, Cell(2).Left);      // the part shown starts at C
    EXPECT_EQ(R.Right, Cell(4).Right);
    EXPECT_EQ(V.Right, Cell(4).Right);
}

TEST_F(HeaderTest, WhileScrolledAFrozenSpanStaysWholeAndAScrollingSpanShowsRightOfTheFrozenPart) {
    Grid->SetBounds(0, 0, 200, 200);
    host::TRect V;
    // B and C frozen with A: their "G" cell keeps its full width whatever scrolls.
    Grid->SetFixedCols(3);
    Grid->SetLeftCol(Grid->DataToRawColumn(5));
    ASSERT_EQ(Grid->GetLeftCol(), Grid->DataToRawColumn(5)); // E scrolled out
    host::TRect R = Header(1, 0, V);
    EXPECT_EQ(R.Left, Cell(1).Left);
    EXPECT_EQ(R.Right, Cell(2).Right);
    EXPECT_EQ(V, R);
    // Only A frozen, B scrolled out: the "G" cell of C, E still spans B, but its visible part starts at C, right
    // of the frozen A, and never covers it.
    Grid->SetFixedCols(1);
    Grid->SetLeftCol(Grid->DataToRawColumn(2));
    ASSERT_EQ(Grid->GetLeftCol(), Grid->DataToRawColumn(2));
    R = Header(2, 0, V);
    EXPECT_EQ(R.Left, Cell(2).Left - 51);
    EXPECT_EQ(V.Left, Cell(2).Left);
    EXPECT_EQ(V.Left, Cell(0).Right + 1);
    EXPECT_EQ(V.Right, R.Right);
    EXPECT_EQ(R.Right, Cell(2).Right + 51); // E; the hidden D takes no room
}

TEST_F(HeaderTest, HeaderRowFindsTheLevelUnderAPoint) {
    const host::TRect C = Cell(2);
    const int H = Grid->GetHeaderHeight();
    EXPECT_EQ(Grid->HeaderRow(C.Top, Col(2)), 0);
    EXPECT_EQ(Grid->HeaderRow(C.Top + H - 1, Col(2)), 0);
    EXPECT_EQ(Grid->HeaderRow(C.Top + H, Col(2)), 1);
    EXPECT_EQ(Grid->HeaderRow(C.Top + 2 * H, Col(2)), -1); // the caption part below the band
    EXPECT_EQ(Grid->HeaderRow(C.Top, Col(0)), -1);         // no header levels
    EXPECT_EQ(Grid->HeaderRow(C.Top, nullptr), -1);
    Grid->SetOptions(OrvDBGridDefaultOptions - dgTitleHeaders);
    EXPECT_EQ(Grid->HeaderRow(C.Top, Col(2)), -1);
}

// --- Object columns ----------------------------------------------------------------------------------------------

namespace {

// NAME, ADDRESS (CITY, STREET), AMOUNT, shown as nested columns.
class NestedTitleTest : public GridTest {
protected:
    void SetUp() override {
        host::TFieldDefs* Defs = Data->GetFieldDefs();
        Defs->Add("NAME", host::ftString, 20);
        host::TFieldDef* Address = Defs->Add("ADDRESS", host::ftADT);
        Address->GetChildDefs()->Add("CITY", host::ftString, 20);
        Address->GetChildDefs()->Add("STREET", host::ftString, 20);
        Defs->Add("AMOUNT", host::ftFloat);
        Data->SetObjectView(true);
        Data->CreateDataSet();
        Data->AppendRecord({host::Variant("Ann"), host::Variant(), host::Variant(2.5)});
        Grid->SetDataSource(Source);
        Grid->GetColumns()->SetState(csCustomized);
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
            Grid->GetColumns()->GetColumn(I)->SetWidth(60);
    }
    TOrvColumn* Named(const char* Name) { return Grid->ColumnByName(Name); }
    host::TRect Cell(TOrvColumn* C, int Row) { return Grid->CellRect(Grid->DataToRawColumn(C->GetIndex()), Row); }
};

} // namespace

TEST_F(NestedTitleTest, ColumnAtDepthWalksUpToTheAncestor) {
    TOrvColumn* City = Named("ADDRESS.CITY");
    ASSERT_EQ(City->Depth(), 1);
    EXPECT_EQ(TOrvCustomDBGrid::ColumnAtDepth(City, 0), Named("ADDRESS"));
    EXPECT_EQ(TOrvCustomDBGrid::ColumnAtDepth(City, 1), City);
    EXPECT_EQ(TOrvCustomDBGrid::ColumnAtDepth(City, 5), City);
    EXPECT_EQ(TOrvCustomDBGrid::ColumnAtDepth(nullptr, 0), nullptr);
    EXPECT_EQ(Grid->TitleOffset(), 2);
}

TEST_F(NestedTitleTest, TitleRectsOfNestedColumns) {
    TOrvColumn* City = Named("ADDRESS.CITY");
    TOrvColumn* Street = Named("ADDRESS.STREET");
    TOrvColumn* Master = nullptr;
    // Row 0 of a sub-column is its parent's title, over both sub-columns.
    host::TRect R = Grid->CalcTitleRect(City, 0, Master);
    EXPECT_EQ(Master, Named("ADDRESS"));
    EXPECT_EQ(R.Left, Cell(City, 0).Left);
    EXPECT_EQ(R.Right, Cell(Street, 0).Right);
    EXPECT_EQ(R.Top, 0);
    EXPECT_EQ(R.Bottom, Cell(City, 0).Bottom);
    // Every sub-column shows the same parent title in row 0, not one starting at itself.
    TOrvColumn* StreetMaster = nullptr;
    EXPECT_EQ(Grid->CalcTitleRect(Street, 0, StreetMaster), R);
    EXPECT_EQ(StreetMaster, Master);
    // Row 1: its own title.
    R = Grid->CalcTitleRect(City, 1, Master);
    EXPECT_EQ(Master, City);
    EXPECT_EQ(R, Cell(City, 1));
    // A top-level column's title reaches down through both title rows.
    TOrvColumn* Name = Named("NAME");
    R = Grid->CalcTitleRect(Name, 0, Master);
    EXPECT_EQ(Master, Name);
    EXPECT_EQ(R.Top, 0);
    EXPECT_EQ(R.Bottom, Cell(Name, 1).Bottom);
}

TEST_F(NestedTitleTest, AnObjectColumnsTitleLeavesRoomForItsExpandButton) {
    Grid->GetGridStyle()->SetTitleRowSpace(0); // plain titles 13 high: lower than the button
    const int Button = host::GetSystemMetrics(host::SM_CYHSCROLL);
    ASSERT_GT(Button, 13);
    EXPECT_EQ(Grid->GetRowHeights(0), Button); // ADDRESS is expandable
    EXPECT_EQ(Grid->GetRowHeights(1), 13);     // its sub-columns are not
    Named("ADDRESS")->SetExpanded(false);
    EXPECT_EQ(Grid->TitleOffset(), 1);
    EXPECT_EQ(Grid->GetRowHeights(0), Button);
}

TEST_F(NestedTitleTest, AScrolledOutMasterStartsAtTheLeftColumn) {
    Grid->SetBounds(0, 0, 180, 200);
    TOrvColumn* Street = Named("ADDRESS.STREET");
    Grid->SetLeftCol(Grid->DataToRawColumn(Street->GetIndex()));
    ASSERT_EQ(Grid->GetLeftCol(), Grid->DataToRawColumn(Street->GetIndex()));
    TOrvColumn* Master = nullptr;
    host::TRect R = Grid->CalcTitleRect(Street, 0, Master);
    EXPECT_EQ(Master, Named("ADDRESS"));
    EXPECT_EQ(R.Left, Cell(Street, 0).Left);
    EXPECT_EQ(R.Right, std::max(Cell(Street, 0).Right, Cell(Street, 0).Left + Street->GetWidth()));
}

TEST_F(NestedTitleTest, AHeaderOverAnExpandedColumnSpansItsSubColumnsAndShowsOnlyThoseInView) {
    TOrvColumn* Address = Named("ADDRESS");
    TOrvColumn* City = Named("ADDRESS.CITY");
    TOrvColumn* Street = Named("ADDRESS.STREET");
    TOrvColumn* Amount = Named("AMOUNT");
    Grid->BeginLayout();
    Address->GetTitle()->SetHeader("Info");
    Amount->GetTitle()->SetHeader("Info");
    Grid->EndLayout();
    ASSERT_EQ(Amount->GetTitle()->HeaderLeft(0), Address);
    host::TRect V;
    host::TRect R = Grid->HeaderRect(Amount, 0, Cell(Amount, 0), V);
    EXPECT_EQ(R.Left, Cell(City, 1).Left); // the parent's whole subtree: both sub-columns
    EXPECT_EQ(R.Right, Cell(Amount, 0).Right);
    EXPECT_EQ(V, R);
    // CITY scrolled out to the left: the cell still starts there, its shown part at STREET.
    Grid->SetBounds(0, 0, 180, 200);
    Grid->SetLeftCol(Grid->DataToRawColumn(Street->GetIndex()));
    ASSERT_EQ(Grid->GetLeftCol(), Grid->DataToRawColumn(Street->GetIndex()));
    R = Grid->HeaderRect(Amount, 0, Cell(Amount, 0), V);
    EXPECT_EQ(V.Left, Cell(Street, 1).Left);
    EXPECT_EQ(R.Left, Cell(Street, 1).Left - City->GetWidth() - 1);
    EXPECT_EQ(V.Right, R.Right);
}
