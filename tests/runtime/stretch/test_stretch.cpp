// Stretch mode: the showing columns share the grid's client width in proportion to their base widths, within
// their own and the grid's bounds; the grid follows resizes, the user's sizing, visibility and its options.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "host/classes/Filer.h"
#include "host/classes/Streams.h"
#include "host/db/SQLite.h"
#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

namespace {

using orv::TOrvColumn;
using orv::TOrvDBGridOptions;
using orvtest::GridTest;

const char* const FieldNames[] = {"ID", "NAME", "CITY", "AMOUNT"};

// A grid on five open people records whose client area is exactly its bounds (no border, no scroll bars). The
// columns the tests add are customised ones bound to the people fields in turn; their widths differ from the
// fields' default widths, so they are assigned widths.
class StretchTest : public GridTest {
protected:
    StretchTest() {
        Grid->SetBorderStyle(host::bsNone);
        Grid->SetScrollBars(host::ssNone);
        Bind(5);
    }

    void Place(int ClientWidth, bool Indicator, bool ColLines) {
        Grid->SetBounds(0, 0, ClientWidth, 200);
        TOrvDBGridOptions Options = Grid->GetOptions();
        Indicator ? Options.Include(orv::dgIndicator) : Options.Exclude(orv::dgIndicator);
        ColLines ? Options.Include(orv::dgColLines) : Options.Exclude(orv::dgColLines);
        Grid->SetOptions(Options);
    }

    TOrvColumn* AddColumn(int Width, int Min = -1, int Max = -1) {
        TOrvColumn* Column = Grid->GetColumns()->Add();
        Column->SetFieldName(FieldNames[(Grid->GetColumns()->Count() - 1) % 4]);
        Column->SetWidth(Width);
        Column->SetWidthMax(Max);
        Column->SetWidthMin(Min);
        return Column;
    }

    TOrvColumn* Col(int I) { return Grid->GetColumns()->GetColumn(I); }

    // The columns' widths, checked against the base grid's columns they lay out to.
    std::vector<int> Widths() {
        std::vector<int> W;
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I) {
            W.push_back(Col(I)->GetWidth());
            if (W.back() >= 0) {
                EXPECT_EQ(Grid->GetColWidths(Grid->DataToRawColumn(I)), W.back()) << "column " << I;
            }
        }
        return W;
    }

    // Client width taken by the indicator, the showing columns and their lines.
    int UsedWidth() {
        const int Line = Grid->GetOptions().Contains(orv::dgColLines) ? Grid->GetGridLineWidth() : 0;
        int Used = Grid->GetOptions().Contains(orv::dgIndicator) ? Grid->GetIndicatorWidth() + Line : 0;
        for (int W : Widths())
            if (W >= 0) Used += W + Line;
        return Used;
    }
};

// -- The distribution ----------------------------------------------------------------------------------------

struct TDistributionCase {
    const char* Name;
    int ClientWidth;
    bool Indicator, ColLines;
    std::vector<int> Bases, Mins, Maxs; // Mins / Maxs empty: no column bounds
    int GridMin, GridMax;
    std::vector<int> Expected;
};

TEST_F(StretchTest, WidthsAfterStretchingFollowBasesAndBounds) {
    const TDistributionCase Cases[] = {
        {"proportional shares, rest to the last", 300, true, true, {64, 64, 128}, {}, {}, -1, -1, {71, 71, 143}},
        {"column maximum", 300, true, true, {64, 64, 128}, {-1, -1, -1}, {60, -1, -1}, -1, -1, {60, 75, 150}},
        {"one column takes all", 300, true, true, {64}, {}, {}, -1, -1, {287}},
        {"minimums overflow", 300, false, false, {64, 64, 64}, {200, 200, 200}, {}, -1, -1, {200, 200, 200}},
        {"maximums leave room", 300, false, false, {64, 64}, {-1, -1}, {50, 50}, -1, -1, {50, 50}},
        {"clamped one leaves the rest", 400, false, false, {10, 1000}, {100, 100}, {}, -1, -1, {100, 300}},
        {"grid maximum", 300, false, false, {64, 64, 64}, {}, {}, -1, 80, {80, 80, 80}},
        {"grid minimum", 300, false, false, {10, 290}, {}, {}, 100, -1, {100, 200}},
        {"column bound before grid bound", 300, false, false, {10, 290}, {20, -1}, {}, 100, -1, {20, 280}},
        {"minimum released when room is left", 300, false, false, {10, 290}, {50, -1}, {-1, 100}, -1, -1, {200, 100}},
        {"no room: free columns get the grid minimum", 300, false, false, {64, 64}, {300, -1}, {}, -1, -1, {300, 0}},
        {"thirds", 100, false, false, {1, 1, 1}, {}, {}, -1, -1, {33, 33, 34}},
    };
    for (const TDistributionCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetStretchMode(false);
        Grid->GetColumns()->Clear();
        Grid->SetStretchWidthMin(-1);
        Grid->SetStretchWidthMax(-1);
        Place(C.ClientWidth, C.Indicator, C.ColLines);
        for (size_t I = 0; I < C.Bases.size(); ++I)
            AddColumn(64, C.Mins.empty() ? -1 : C.Mins[I], C.Maxs.empty() ? -1 : C.Maxs[I]);
        Grid->SetStretchWidthMax(C.GridMax);
        Grid->SetStretchWidthMin(C.GridMin);
        Grid->SetStretchMode(true);
        ASSERT_TRUE(Grid->GetStretchActive());
        for (size_t I = 0; I < C.Bases.size(); ++I)
            Col(static_cast<int>(I))->SetWidthBase(C.Bases[I]);
        EXPECT_EQ(Widths(), C.Expected);
        for (size_t I = 0; I < C.Bases.size(); ++I)
            EXPECT_EQ(Col(static_cast<int>(I))->GetWidthBase(), C.Bases[I]);
    }
}

// Whatever the width and the bases, free columns fill the client width to the pixel.
TEST_F(StretchTest, RoundingLeavesNoGapAndNoOverflow) {
    const std::vector<int> BaseSets[] = {{1, 1, 1}, {64, 64, 128}, {7, 13, 29, 3}, {100000000, 1, 300000000}};
    Grid->SetStretchMode(true);
    for (const std::vector<int>& Bases : BaseSets) {
        Grid->GetColumns()->Clear();
        for (size_t I = 0; I < Bases.size(); ++I)
            AddColumn(64);
        for (size_t I = 0; I < Bases.size(); ++I)
            Col(static_cast<int>(I))->SetWidthBase(Bases[I]);
        for (bool Indicator : {false, true})
            for (int ClientWidth : {97, 100, 301, 640, 1023}) {
                SCOPED_TRACE(std::to_string(Bases.size()) + " columns in " + std::to_string(ClientWidth));
                Place(ClientWidth, Indicator, true);
                EXPECT_EQ(UsedWidth(), ClientWidth);
                for (int W : Widths())
                    EXPECT_GE(W, 0);
            }
    }
}

// Painted, the stretched columns end in the last column's line at the right edge, where before the grid's
// colour showed beside them.
TEST_F(StretchTest, PaintedColumnsReachTheRightEdge) {
    Place(333, true, true);
    Grid->SetColor(host::clWhite);
    AddColumn(40);
    AddColumn(40);
    const int Y = Grid->GetRowHeights(0) + Grid->GetRowHeights(1) / 2;
    EXPECT_EQ(orvtest::Pixel(Grid, 332, Y), host::clWhite);
    EXPECT_EQ(orvtest::Pixel(Grid, 200, Y), host::clWhite);
    Grid->SetStretchMode(true);
    ASSERT_EQ(UsedWidth(), 333);
    EXPECT_NE(orvtest::Pixel(Grid, 332, Y), host::clWhite);
    EXPECT_EQ(orvtest::Pixel(Grid, 331, Y), host::clWhite);
}

// -- Following the grid ----------------------------------------------------------------------------------------

TEST_F(StretchTest, ResizingTheWindowKeepsTheProportions) {
    Place(300, true, true);
    AddColumn(64);
    AddColumn(64);
    AddColumn(128);
    Grid->SetStretchMode(true);
    ASSERT_EQ(Widths(), (std::vector<int>{71, 71, 143}));
    Grid->SetBounds(0, 0, 524, 200); // WM_SIZE: 524 - 12 - 3 = 509 for the columns
    EXPECT_EQ(Widths(), (std::vector<int>{127, 127, 255}));
    Grid->SetBounds(0, 0, 60, 200);
    EXPECT_EQ(Widths(), (std::vector<int>{11, 11, 23}));
    EXPECT_EQ(UsedWidth(), 60);
    // The bases did not move with the widths.
    EXPECT_EQ(Col(2)->GetWidthBase(), 128);
}

TEST_F(StretchTest, SizingAColumnByMouseNarrowsTheOthers) {
    Place(300, true, true);
    AddColumn(64);
    AddColumn(64);
    AddColumn(128);
    Grid->SetStretchMode(true);
    ASSERT_TRUE(Grid->GetOptions().Contains(orv::dgColumnResize));
    int Resizes = 0;
    Grid->OnColumnResize = [&](host::TObject*) { ++Resizes; };
    const int Y = Grid->GetRowHeights(0) / 2;
    // The first column's right line is at 12 + 71; drag it 30 pixels right: 101 becomes base 101 * 256 / 285 = 90,
    // and the 285 pixels are shared again by 90, 64 and 128.
    orvtest::Drag(Grid, 83, Y, 113, Y);
    EXPECT_EQ(Widths(), (std::vector<int>{90, 65, 130}));
    EXPECT_EQ(Col(0)->GetWidthBase(), 90);
    EXPECT_EQ(Col(1)->GetWidthBase(), 64);
    EXPECT_EQ(UsedWidth(), 300);
    EXPECT_GT(Resizes, 0);
    // Narrowing the last one gives the width to the others.
    orvtest::Drag(Grid, 299, Y, 250, Y);
    EXPECT_EQ(UsedWidth(), 300);
    EXPECT_LT(Col(2)->GetWidthBase(), 128);
    EXPECT_GT(Col(0)->GetWidth(), 90);
}

TEST_F(StretchTest, SizingByMouseWithoutStretchModeSetsOnlyThatColumn) {
    Place(300, true, true);
    AddColumn(64);
    AddColumn(64);
    const int Y = Grid->GetRowHeights(0) / 2;
    orvtest::Drag(Grid, 12 + 64, Y, 12 + 64 + 20, Y);
    EXPECT_EQ(Widths(), (std::vector<int>{84, 64}));
}

TEST_F(StretchTest, HiddenColumnsGiveTheirShareToTheShowingOnes) {
    Place(300, false, false);
    AddColumn(100);
    AddColumn(100);
    AddColumn(100);
    Grid->SetStretchMode(true);
    ASSERT_EQ(Widths(), (std::vector<int>{100, 100, 100}));
    Col(1)->SetVisible(false);
    EXPECT_EQ(Widths(), (std::vector<int>{150, -1, 150}));
    EXPECT_EQ(Grid->GetColWidths(Grid->DataToRawColumn(1)), -1);
    Col(1)->SetWidthBase(400); // a hidden column's share waits until it shows
    EXPECT_EQ(Widths(), (std::vector<int>{150, -1, 150}));
    Col(1)->SetVisible(true);
    EXPECT_EQ(Widths(), (std::vector<int>{50, 200, 50}));
    Col(0)->SetVisible(false);
    Col(1)->SetVisible(false);
    Col(2)->SetVisible(false);
    EXPECT_EQ(Widths(), (std::vector<int>{-1, -1, -1})); // nothing showing: nothing to share
}

TEST_F(StretchTest, IndicatorAndColumnLinesChangeTheSharedWidth) {
    Place(300, false, false);
    AddColumn(64);
    AddColumn(64);
    Grid->SetStretchMode(true);
    EXPECT_EQ(Widths(), (std::vector<int>{150, 150}));
    Grid->SetOptions(Grid->GetOptions() + TOrvDBGridOptions{orv::dgIndicator});
    EXPECT_EQ(Widths(), (std::vector<int>{144, 145}));
    Grid->SetOptions(Grid->GetOptions() + TOrvDBGridOptions{orv::dgColLines});
    EXPECT_EQ(Widths(), (std::vector<int>{143, 143}));
    EXPECT_EQ(UsedWidth(), 300);
}

// Expanding an object column shows its sub-columns in its place; the shared width follows either way.
TEST(StretchObjectColumns, ExpandingAndCollapsingRedistributes) {
    orvtest::TestForm Form(400, 300);
    auto* Grid = Form.Add<orv::TOrvDBGrid>();
    Grid->SetBorderStyle(host::bsNone);
    Grid->SetScrollBars(host::ssNone);
    Grid->SetOptions(Grid->GetOptions() - TOrvDBGridOptions{orv::dgIndicator, orv::dgColLines});
    auto* Data = new host::TMemDataSet(Form.Form());
    host::TFieldDefs* Defs = Data->GetFieldDefs();
    Defs->Add("NAME", host::ftString, 20);
    host::TFieldDef* Address = Defs->Add("ADDRESS", host::ftADT);
    Address->GetChildDefs()->Add("CITY", host::ftString, 20);
    Address->GetChildDefs()->Add("STREET", host::ftString, 20);
    Data->SetObjectView(true);
    Data->CreateDataSet();
    Data->AppendRecord({host::Variant("Ann"), host::Variant()});
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Data);
    Grid->SetDataSource(Source);
    orv::TOrvDBGridColumns* Columns = Grid->GetColumns();
    Columns->SetState(orv::csCustomized);
    for (int I = 0; I < Columns->Count(); ++I)
        Columns->GetColumn(I)->SetWidth(I == 0 ? 100 : 50);
    Grid->SetStretchMode(true);
    auto ShownWidths = [&] {
        std::vector<int> W;
        for (int I = 0; I < Columns->Count(); ++I)
            if (Columns->GetColumn(I)->GetShowing()) W.push_back(Columns->GetColumn(I)->GetWidth());
        return W;
    };
    // NAME 100, CITY 50, STREET 50 (ADDRESS itself does not show while expanded).
    ASSERT_EQ(Columns->Count(), 4);
    EXPECT_EQ(ShownWidths(), (std::vector<int>{200, 100, 100}));
    Grid->ColumnByName("ADDRESS")->SetExpanded(false); // NAME 100 and ADDRESS 50 share the 400 pixels
    EXPECT_EQ(ShownWidths(), (std::vector<int>{266, 134}));
    Grid->ColumnByName("ADDRESS")->SetExpanded(true);
    EXPECT_EQ(ShownWidths(), (std::vector<int>{200, 100, 100}));
}

// An open in-place editor survives switching stretch mode and sits on its cell's new width.
TEST_F(StretchTest, AnOpenEditorStaysOpenAcrossSwitching) {
    Place(300, false, false);
    AddColumn(40);
    AddColumn(80);
    orvtest::Focus(Grid);
    orvtest::PressKey(host::VK_F2);
    ASSERT_TRUE(Grid->GetEditorMode());
    for (bool On : {true, false}) {
        Grid->SetStretchMode(On);
        orvtest::ProcessMessages();
        EXPECT_TRUE(Grid->GetEditorMode());
        ASSERT_NE(Grid->InplaceEditor(), nullptr);
        EXPECT_EQ(Grid->InplaceEditor()->GetWidth(), On ? 100 : 40);
    }
}

// -- Switching and the options ---------------------------------------------------------------------------------

TEST_F(StretchTest, SwitchingOffRestoresBasesAndOnTakesCurrentWidths) {
    Place(300, false, false);
    AddColumn(40);
    AddColumn(80);
    Grid->SetStretchMode(true);
    ASSERT_EQ(Widths(), (std::vector<int>{100, 200}));
    Grid->SetStretchMode(false);
    EXPECT_FALSE(Grid->GetStretchActive());
    EXPECT_EQ(Widths(), (std::vector<int>{40, 80}));
    Col(0)->SetWidth(120);
    Grid->SetStretchMode(true);
    EXPECT_EQ(Col(0)->GetWidthBase(), 120);
    EXPECT_EQ(Widths(), (std::vector<int>{180, 120}));
    // Closing the dataset ends the stretching too, and opening it again starts it from the widths then.
    Data->Close();
    EXPECT_FALSE(Grid->GetStretchActive());
    EXPECT_EQ(Col(0)->GetTrueWidth(), 120);
    EXPECT_EQ(Col(1)->GetTrueWidth(), 80);
    Data->Open();
    EXPECT_TRUE(Grid->GetStretchActive());
    EXPECT_EQ(Widths(), (std::vector<int>{180, 120}));
}

TEST_F(StretchTest, StretchModeHidesTheHorizontalScrollBar) {
    Grid->SetScrollBars(host::ssBoth);
    auto BaseBars = [&] { return static_cast<host::TCustomGrid*>(Grid)->GetScrollBars(); };
    EXPECT_EQ(BaseBars(), host::ssHorizontal);
    Grid->SetLeftCol(2);
    Grid->SetStretchMode(true);
    EXPECT_EQ(BaseBars(), host::ssNone);
    EXPECT_EQ(Grid->GetLeftCol(), Grid->IndicatorOffset());
    EXPECT_EQ(Grid->GetScrollBars(), host::ssBoth);
    Grid->SetScrollBars(host::ssHorizontal); // asked for while stretching: still none
    EXPECT_EQ(BaseBars(), host::ssNone);
    Grid->SetStretchMode(false);
    EXPECT_EQ(BaseBars(), host::ssHorizontal);
}

// A stream holds the bases, so that a grid read back stretches from the same shares.
TEST_F(StretchTest, ColumnsStreamBaseWidths) {
    Place(300, false, false);
    AddColumn(40);
    AddColumn(80);
    Grid->SetStretchMode(true);
    ASSERT_EQ(Widths(), (std::vector<int>{100, 200}));
    host::TMemoryStream Binary, Text;
    host::TWriter(&Binary).WriteRootComponent(Grid);
    Binary.SetPosition(0);
    host::ObjectBinaryToText(&Binary, &Text);
    const std::string Form(reinterpret_cast<const char*>(Text.Memory()), static_cast<size_t>(Text.GetSize()));
    EXPECT_NE(Form.find("Width = 40"), std::string::npos) << Form;
    EXPECT_NE(Form.find("Width = 80"), std::string::npos) << Form;
    EXPECT_EQ(Form.find("Width = 200"), std::string::npos) << Form;
    EXPECT_NE(Form.find("StretchMode = True"), std::string::npos) << Form;
    // Writing did not disturb the stretched widths.
    EXPECT_EQ(Widths(), (std::vector<int>{100, 200}));

    // Read back into a grid twice as wide, which stretches from the streamed bases once its data is there.
    orvtest::TestForm Other(600, 300);
    auto* Read = Other.Add<orv::TOrvDBGrid>();
    Read->SetBorderStyle(host::bsNone);
    Read->SetScrollBars(host::ssNone);
    Binary.SetPosition(0);
    host::TReader(&Binary).ReadRootComponent(Read);
    Read->SetBounds(0, 0, 600, 200);
    ASSERT_TRUE(Read->GetStretchMode());
    ASSERT_EQ(Read->GetColumns()->Count(), 2);
    Read->SetDataSource(Source);
    EXPECT_EQ(Read->GetColumns()->GetColumn(0)->GetWidth(), 200);
    EXPECT_EQ(Read->GetColumns()->GetColumn(1)->GetWidth(), 400);
}

// -- Bad input ---------------------------------------------------------------------------------------------------

TEST_F(StretchTest, BoundsNeverCrossAndBadValuesChangeNothing) {
    struct TStep {
        bool Max;
        int Value;
        int ExpectedMin, ExpectedMax, ExpectedWidth;
    };
    const TStep Steps[] = {
        {false, 30, 30, -1, 150}, {true, 20, 30, 30, 30},  {false, 40, 30, 30, 30},    {true, -2, 30, 30, 30},
        {false, -7, 30, 30, 30},  {true, -1, 30, -1, 150}, {false, 200, 200, -1, 200}, {false, -1, -1, -1, 150},
    };
    Place(300, false, false);
    AddColumn(64);
    AddColumn(64);
    Grid->SetStretchMode(true);
    for (const TStep& S : Steps) {
        SCOPED_TRACE((S.Max ? "StretchWidthMax " : "StretchWidthMin ") + std::to_string(S.Value));
        S.Max ? Grid->SetStretchWidthMax(S.Value) : Grid->SetStretchWidthMin(S.Value);
        EXPECT_EQ(Grid->GetStretchWidthMin(), S.ExpectedMin);
        EXPECT_EQ(Grid->GetStretchWidthMax(), S.ExpectedMax);
        EXPECT_EQ(Widths(), (std::vector<int>{S.ExpectedWidth, S.ExpectedWidth}));
    }
    // A negative base is no share: ignored, the widths stay.
    Col(0)->SetWidthBase(-5);
    EXPECT_EQ(Col(0)->GetWidthBase(), 64);
    EXPECT_EQ(Widths(), (std::vector<int>{150, 150}));
    // Bases that sum to nothing leave the widths as they were.
    Col(0)->SetWidthBase(0);
    Col(1)->SetWidthBase(0);
    EXPECT_EQ(Widths(), (std::vector<int>{0, 300}));
}

// A form text whose stretch settings have the wrong type is refused with the reader's error; the grid keeps its
// settings and widths.
TEST_F(StretchTest, AStreamWithBadStretchValuesIsRefused) {
    Place(300, false, false);
    AddColumn(40);
    AddColumn(80);
    Grid->SetStretchMode(true);
    const char* const Texts[] = {
        "object Grid1: TOrvDBGrid\n  StretchWidthMin = 'wide'\nend\n",
        "object Grid1: TOrvDBGrid\n  StretchMode = 3\nend\n",
        "object Grid1: TOrvDBGrid\n  StretchWidthMax = 1.5\nend\n",
    };
    for (const char* Text : Texts) {
        SCOPED_TRACE(Text);
        host::TMemoryStream Source, Binary;
        Source.Write(Text, static_cast<int64_t>(std::char_traits<char>::length(Text)));
        Source.SetPosition(0);
        host::ObjectTextToBinary(&Source, &Binary);
        Binary.SetPosition(0);
        EXPECT_THROW(host::TReader(&Binary).ReadRootComponent(Grid), host::Exception);
        EXPECT_TRUE(Grid->GetStretchMode());
        EXPECT_EQ(Grid->GetStretchWidthMin(), -1);
        EXPECT_EQ(Grid->GetStretchWidthMax(), -1);
        EXPECT_EQ(Widths(), (std::vector<int>{100, 200}));
    }
}

TEST_F(StretchTest, AFollowerGridCannotStretch) {
    orvtest::TestForm Other(400, 300);
    auto* Master = Other.Add<orv::TOrvDBGrid>();
    Grid->SetStretchMode(true);
    Grid->SetMasterGrid(Master);
    EXPECT_FALSE(Grid->GetStretchMode());
    Grid->SetStretchMode(true);
    EXPECT_FALSE(Grid->GetStretchMode());
    // A cycle is refused before anything changes.
    Master->SetStretchMode(true);
    EXPECT_THROW(Master->SetMasterGrid(Grid), host::Exception);
    EXPECT_TRUE(Master->GetStretchMode());
    EXPECT_EQ(Master->GetMasterGrid(), nullptr);
    Grid->SetMasterGrid(nullptr);
}

// -- A SQLite query ----------------------------------------------------------------------------------------------

TEST(StretchSQLite, ColumnsOfAQueryFillTheGrid) {
    const std::string Path = orvtest::MakeSQLiteFile(orvtest::TempDir() + "/stretch.db", 200);
    orvtest::TestForm Form(500, 300);
    auto* Query = new host::TSQLiteQuery(Form.Form());
    Query->SetFileName(Path);
    Query->SetSQLText("SELECT id, name, amount FROM items");
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Query);
    auto* Grid = Form.Add<orv::TOrvDBGrid>();
    Grid->SetStretchMode(true);
    Grid->SetStretchWidthMax(150);
    Grid->SetDataSource(Source);
    Query->Open();
    ASSERT_TRUE(Grid->GetStretchActive());
    orv::TOrvDBGridColumns* Columns = Grid->GetColumns();
    ASSERT_EQ(Columns->Count(), 3);
    int Used = Grid->GetIndicatorWidth() + 1;
    for (int I = 0; I < 3; ++I) {
        EXPECT_LE(Columns->GetColumn(I)->GetWidth(), 150);
        Used += Columns->GetColumn(I)->GetWidth() + 1;
    }
    // Default columns share the width as well; only the grid maximum can leave room on the right.
    EXPECT_LE(Used, Grid->GetClientWidth());
    Grid->SetStretchWidthMax(-1);
    Used = Grid->GetIndicatorWidth() + 1;
    for (int I = 0; I < 3; ++I)
        Used += Columns->GetColumn(I)->GetWidth() + 1;
    EXPECT_EQ(Used, Grid->GetClientWidth());
}

} // namespace
