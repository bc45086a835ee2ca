// Hints and tooltips of the grid, driven as a user drives them: the pointer rests on a cell, the virtual clock runs
// the host's hint pauses, and the test looks at the hint window that shows (text, class, place, pixels).
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/SysUtils.h"
#include "host/db/MemDataSet.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h"
#include "support/Window.h"

using namespace orv;
using host::TRect;

namespace {

const std::string LongText = "A piece of text far too long for its narrow column";

class HintsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Grid = Form.Add<TOrvDBGrid>(0, 0, 330, 200);
        Grid->SetShowHint(true);
        Grid->SetHint("Program hint|Long program hint");
        Data = new host::TMemDataSet(Form.Form());
        host::TFieldDefs* Defs = Data->GetFieldDefs();
        Defs->Add("ID", host::ftInteger);
        Defs->Add("TEXT", host::ftString, 80);
        Defs->Add("NOTE", host::ftMemo);
        Data->CreateDataSet();
        for (int I = 1; I <= 3; ++I)
            Data->AppendRecord({host::Variant(I), host::Variant(LongText), host::Variant("word " + LongText)});
        Data->First();
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Data);
        Grid->BeginLayout();
        Grid->GetColumns()->Clear();
        const char* Fields[] = {"ID", "TEXT", "NOTE"};
        for (const char* F : Fields) {
            TOrvColumn* C = Grid->GetColumns()->Add();
            C->SetFieldName(F);
            C->SetWidth(80);
        }
        Grid->EndLayout();
        Grid->SetDataSource(Source);
    }
    void TearDown() override { host::Application->CancelHint(); }

    TOrvColumn* Col(int I) { return Grid->GetColumns()->GetColumn(I); }
    // Client rectangle of data column DataCol in raw row RawRow (0 = the title row).
    TRect Cell(int DataCol, int RawRow) { return Grid->CellRect(Grid->DataToRawColumn(DataCol), RawRow); }
    host::TPoint Mid(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // Rests the pointer at a client point for Ms (the full hint pause by default); the hint window then up, or nil.
    host::THintWindow* Rest(host::TPoint P, int Ms = -1) {
        orvtest::MouseMove(Grid, P.X, P.Y);
        orvtest::AdvanceTime(Ms < 0 ? host::Application->GetHintPause() : Ms);
        return host::Application->ActiveHintWindow();
    }
    host::THintWindow* RestOn(int DataCol, int RawRow) { return Rest(Mid(Cell(DataCol, RawRow))); }
    void Leave() { orvtest::MouseMove(Form.Form(), 380, 260); }
    // The grid's hint as the host (and a status line) reads it.
    std::string BaseHint() { return static_cast<host::TControl*>(Grid)->GetHint(); }
    int TextWidthIn(TOrvColumn* C, const std::string& S) {
        Grid->GetCanvas()->SetFont(C->GetFont());
        return Grid->GetCanvas()->TextWidth(S);
    }
    TRect ScreenRect(host::TControl* W) { return host::Bounds(W->GetLeft(), W->GetTop(), W->GetWidth(), W->GetHeight()); }
    TRect ToScreen(TRect R) {
        const host::TPoint TL = Grid->ClientToScreen({R.Left, R.Top});
        return host::Bounds(TL.X, TL.Y, R.Width(), R.Height());
    }

    orvtest::TestForm Form{400, 300};
    TOrvDBGrid* Grid = nullptr;
    host::TMemDataSet* Data = nullptr;
    host::TDataSource* Source = nullptr;
};

struct HintCall {
    TOrvColumn* Column;
    int Index;
    THintCell Kind;
};

// ---- title, header and filler hints ---------------------------------------------------------------------------

TEST_F(HintsTest, TitlesShowTheirHintOrCaptionAfterTheFullPauseInTheHostsWindow) {
    Col(1)->GetTitle()->SetHint("The text of each row");
    Grid->SetFillerHint("All rows");
    struct Case {
        int DataCol;
        const char* Expected;
    } Cases[] = {{1, "The text of each row"}, {0, "ID"}, {-1, "All rows"}};
    for (const Case& C : Cases) {
        Leave();
        host::Application->CancelHint();
        const host::TPoint P = Mid(Cell(C.DataCol, 0));
        EXPECT_EQ(Rest(P, host::Application->GetHintPause() - 1), nullptr) << C.Expected;
        host::THintWindow* W = Rest(P, 1);
        ASSERT_NE(W, nullptr) << C.Expected;
        EXPECT_EQ(W->GetCaption(), C.Expected);
        EXPECT_EQ(dynamic_cast<TOrvHintWindow*>(W), nullptr) << "title hints keep the host's window";
        EXPECT_EQ(BaseHint(), C.Expected);
    }
    // A shown title hint asks for the full pause again on the next title, not the host's short one.
    orvtest::MouseMove(Grid, Mid(Cell(1, 0)).X, Mid(Cell(1, 0)).Y);
    orvtest::AdvanceTime(host::Application->GetHintShortPause());
    EXPECT_EQ(host::Application->ActiveHintWindow(), nullptr);
    orvtest::AdvanceTime(host::Application->GetHintPause() - host::Application->GetHintShortPause());
    ASSERT_NE(host::Application->ActiveHintWindow(), nullptr);
    EXPECT_EQ(host::Application->ActiveHintWindow()->GetCaption(), "The text of each row");
    // Leaving the grid hides it and gives the program's own hint back.
    Leave();
    EXPECT_EQ(host::Application->ActiveHintWindow(), nullptr);
    EXPECT_EQ(BaseHint(), "Program hint|Long program hint");
    EXPECT_EQ(Grid->GetHintState(), 0);
}

TEST_F(HintsTest, AComputedTitleHintThatIsNotShownGoesToTheGridsHintForAStatusLine) {
    Grid->SetHintOptions(OrvDefaultHintOptions - hoShowTitleHints);
    EXPECT_EQ(RestOn(1, 0), nullptr);
    EXPECT_EQ(BaseHint(), "TEXT");
    EXPECT_EQ(Grid->GetHintState(), 1);
    // The next request comes after the short pause.
    int Pause = 999;
    Grid->Perform(host::CM_HINTSHOWPAUSE, 0, reinterpret_cast<host::LPARAM>(&Pause));
    EXPECT_EQ(Pause, host::Application->GetHintShortPause());
    Leave();
    EXPECT_EQ(BaseHint(), "Program hint|Long program hint");
    // Without title hints the grid is an ordinary control: its own short hint, over the titles too.
    Grid->SetHintOptions(TOrvHintOptions{});
    host::THintWindow* W = RestOn(1, 0);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->GetCaption(), "Program hint");
}

TEST_F(HintsTest, HeaderBandsShowTheirHintOrTheirTextAndTheCaptionPartTheTitleHint) {
    Col(1)->GetTitle()->SetHeader("Group|Sub");
    Col(1)->GetTitle()->SetHeaderHint("|Sub hint");
    Col(1)->GetTitle()->SetHint("Caption hint");
    std::vector<HintCall> Calls;
    Grid->OnCellHint = [&](host::TObject*, TOrvColumn* C, int Index, THintCell Kind, std::string&) {
        Calls.push_back({C, Index, Kind});
    };
    const TRect T = Cell(1, 0);
    const int H = Grid->GetHeaderHeight();
    ASSERT_GT(H, 0);
    struct Case {
        int Y;
        const char* Expected;
        THintCell Kind;
        int Index;
    } Cases[] = {{T.Top + H / 2, "Group", hcHeader, 0},
                 {T.Top + H + H / 2, "Sub hint", hcHeader, 1},
                 {(T.Top + 2 * H + T.Bottom) / 2, "Caption hint", hcTitle, 0}};
    for (const Case& C : Cases) {
        Leave();
        host::Application->CancelHint();
        Calls.clear();
        host::THintWindow* W = Rest({Mid(T).X, C.Y});
        ASSERT_NE(W, nullptr) << C.Expected;
        EXPECT_EQ(W->GetCaption(), C.Expected);
        ASSERT_EQ(Calls.size(), 1u) << C.Expected;
        EXPECT_EQ(Calls[0].Column, Col(1));
        EXPECT_EQ(Calls[0].Kind, C.Kind);
        EXPECT_EQ(Calls[0].Index, C.Index);
    }
}

TEST_F(HintsTest, OnCellHintHasTheLastWordAndAFailingHandlerShowsNothing) {
    Grid->SetFillerHint("Filler");
    Grid->OnCellHint = [](host::TObject*, TOrvColumn* C, int, THintCell Kind, std::string& S) {
        S = (Kind == hcFiller ? "filler:" : "title:") + S + (C ? ":" + C->GetFieldName() : "");
    };
    host::THintWindow* W = RestOn(-1, 0);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->GetCaption(), "filler:Filler");
    W = RestOn(2, 0);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->GetCaption(), "title:NOTE:NOTE");

    // Whatever a failing handler throws, the hint machinery goes on: no text, so no window.
    const std::function<void()> Failures[] = {[] { throw host::Exception("handler failed"); },
                                              [] { throw std::runtime_error("not a host error"); },
                                              [] { throw 42; }};
    for (const std::function<void()>& Fail : Failures) {
        Grid->OnCellHint = [&](host::TObject*, TOrvColumn*, int, THintCell, std::string&) { Fail(); };
        Leave();
        host::Application->CancelHint();
        EXPECT_NO_THROW(EXPECT_EQ(RestOn(1, 0), nullptr));
        EXPECT_EQ(BaseHint(), "");
    }
}

// The wheel and every mouse press end the hint that was up: the next hint waits the host's own pause again.
TEST_F(HintsTest, TheWheelAndMousePressesResetTheHintState) {
    Grid->SetHintOptions(OrvDefaultHintOptions + hoDataHints + hoShowDataHints);
    orvtest::Focus(Grid); // the wheel turns the focused control
    struct Case {
        const char* Gesture;
        std::function<void()> Do;
    } Cases[] = {{"wheel", [&] { orvtest::Wheel(Grid, Mid(Cell(0, 0)).X, Mid(Cell(0, 0)).Y, -1); }},
                 {"press on a title", [&] { orvtest::Click(Grid, Mid(Cell(0, 0)).X, Mid(Cell(0, 0)).Y); }},
                 {"press on a data cell", [&] { orvtest::Click(Grid, Mid(Cell(0, 2)).X, Mid(Cell(0, 2)).Y); }},
                 {"press on the indicator", [&] { orvtest::Click(Grid, Mid(Cell(-1, 1)).X, Mid(Cell(-1, 1)).Y); }},
                 {"double click", [&] { orvtest::DoubleClick(Grid, Mid(Cell(0, 1)).X, Mid(Cell(0, 1)).Y); }}};
    for (const Case& C : Cases) {
        Leave();
        host::Application->CancelHint();
        ASSERT_NE(RestOn(0, 0), nullptr) << C.Gesture;
        ASSERT_EQ(Grid->GetHintState(), 2) << C.Gesture;
        orvtest::AdvanceTime(1000); // apart from the last press: no double click by accident
        C.Do();
        EXPECT_EQ(Grid->GetHintState(), 0) << C.Gesture;
    }
}

// A descendant may step the wheel itself (a key that scrolls like a notch, say): each step resets the hint state.
TEST_F(HintsTest, AWheelStepTakenByADescendantResetsTheHintState) {
    struct TSteppingGrid : TOrvDBGrid {
        using TOrvDBGrid::TOrvDBGrid;
        void Step(bool Down) {
            if (Down)
                DoMouseWheelDown({}, {0, 0});
            else
                DoMouseWheelUp({}, {0, 0});
        }
    };
    auto* Stepping = Form.Add<TSteppingGrid>(0, 0, 200, 100);
    Stepping->SetHintOptions(TOrvHintOptions{hoEditorHints, hoShowEditorHints});
    for (bool Down : {true, false}) {
        std::string Text;
        Stepping->EditorHintShow(nullptr, Text);
        ASSERT_EQ(Stepping->GetHintState(), 2);
        Stepping->Step(Down);
        EXPECT_EQ(Stepping->GetHintState(), 0) << (Down ? "down" : "up");
    }
}

// ---- tooltips -------------------------------------------------------------------------------------------------

TEST_F(HintsTest, ACutCellShowsItsWholeTextLaidOverTheCellAndHidesWhenThePointerLeavesIt) {
    const TRect CR = Cell(1, 1);
    host::THintWindow* W = RestOn(1, 1);
    ASSERT_NE(W, nullptr);
    ASSERT_NE(dynamic_cast<TOrvHintWindow*>(W), nullptr);
    EXPECT_EQ(W->GetCaption(), LongText);
    // One line as wide as the text, its text where the cell's text starts (the window's border and margin off).
    const int TW = TextWidthIn(Col(1), LongText);
    const TRect S = ScreenRect(W);
    const TRect C = ToScreen(CR);
    EXPECT_EQ(S.Width(), TW + 6);
    EXPECT_EQ(S.Left, C.Left - 1);
    EXPECT_EQ(S.Top, C.Top - 1 + std::max(0, CR.Height() - S.Height() - 2) / 2) << "vertically centred";
    EXPECT_EQ(Grid->GetHintState(), 1);
    // The next cut cell follows after the short pause; moving within the cell keeps it.
    W = Rest(Mid(Cell(1, 2)), host::Application->GetHintShortPause());
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(ScreenRect(W).Top, S.Top + Grid->GetDefaultRowHeight() + Grid->GetRowLineWidth());
    // The host asks again once the pointer leaves the cell (with its grid lines), and keeps it for twice its
    // hide pause.
    host::THintInfo Info;
    Info.CursorPos = Mid(Cell(1, 2));
    ASSERT_EQ(Grid->Perform(host::CM_HINTSHOW, 0, reinterpret_cast<host::LPARAM>(&Info)), 0);
    TRect Expected = Cell(1, 2);
    Expected.Right += Grid->GetColLineWidth();
    Expected.Bottom += Grid->GetRowLineWidth();
    EXPECT_EQ(Info.CursorRect, Expected);
    EXPECT_EQ(Info.HideTimeout, 2 * host::Application->GetHintHidePause());
    EXPECT_EQ(Info.HintMaxWidth, host::Screen->GetWidth() - 6);
    // A cell whose text fits shows nothing; leaving the grid hides the tooltip.
    EXPECT_EQ(RestOn(0, 1), nullptr);
    Leave();
    EXPECT_EQ(host::Application->ActiveHintWindow(), nullptr);
    // Tooltips never pass through OnCellHint.
    int Calls = 0;
    Grid->OnCellHint = [&](host::TObject*, TOrvColumn*, int, THintCell, std::string&) { ++Calls; };
    EXPECT_NE(RestOn(1, 1), nullptr);
    EXPECT_EQ(Calls, 0);
}

TEST_F(HintsTest, ATooltipShowsExactlyWhenTheTextDoesNotFitItsAlignedCell) {
    const std::string Text = LongText.substr(0, 11);
    Data->Edit();
    Data->FieldByName("TEXT")->SetAsString(Text);
    Data->Post();
    const int TW = TextWidthIn(Col(1), Text);
    const int Odd = TW | 1;
    struct Case {
        host::TAlignment Alignment;
        int Width;
        bool Shows;
    } Cases[] = {{host::taLeftJustify, TW + 2, false},  {host::taLeftJustify, TW + 1, true},
                 {host::taRightJustify, TW + 3, false}, {host::taRightJustify, TW + 2, true},
                 {host::taCenter, Odd - 1, false},      {host::taCenter, Odd - 2, true}};
    for (const Case& C : Cases) {
        Leave();
        host::Application->CancelHint();
        Col(1)->SetAlignment(C.Alignment);
        Col(1)->SetWidth(C.Width);
        ASSERT_EQ(Cell(1, 1).Width(), C.Width);
        host::THintWindow* W = RestOn(1, 1);
        EXPECT_EQ(W != nullptr, C.Shows) << C.Alignment << " width " << C.Width;
        if (!W) continue;
        const TRect S = ScreenRect(W), CS = ToScreen(Cell(1, 1));
        if (C.Alignment == host::taRightJustify) {
            EXPECT_EQ(S.Right, CS.Right);
        } else if (C.Alignment == host::taLeftJustify) {
            EXPECT_EQ(S.Left, CS.Left - 1);
        }
    }
    // hoAlwaysShowToolTips shows a text that fits, too.
    Leave();
    Col(1)->SetAlignment(host::taLeftJustify);
    Col(1)->SetWidth(TW + 40);
    EXPECT_EQ(RestOn(1, 1), nullptr);
    Grid->SetHintOptions(OrvDefaultHintOptions + hoAlwaysShowToolTips);
    Leave();
    host::Application->CancelHint();
    EXPECT_NE(RestOn(1, 1), nullptr);
}

TEST_F(HintsTest, OnRowsOfSeveralLinesAWrappingCellShowsATooltipOnlyWhenItsLinesDoNotFitTheHeight) {
    Grid->SetLinesCount(2);
    Col(1)->SetWidth(TextWidthIn(Col(1), "A piece of text") + 8);
    const std::string Texts[] = {"A piece of text", "A piece of text far", LongText};
    const bool Shows[] = {false, false, true};
    for (int I = 0; I < 3; ++I) {
        Data->First();
        Data->Edit();
        Data->FieldByName("TEXT")->SetAsString(Texts[I]);
        Data->Post();
        Leave();
        host::Application->CancelHint();
        host::THintWindow* W = RestOn(1, 1);
        EXPECT_EQ(W != nullptr, Shows[I]) << Texts[I];
        // Wrapped at the column's text width, like the cell.
        if (W) {
            EXPECT_LE(W->GetWidth(), Col(1)->GetWidth() - 2 + 6);
        }
    }
}

TEST_F(HintsTest, ATooltipHidesAfterTwiceTheHidePauseUnlessKeptWhileThePointerStays) {
    const int Hide = host::Application->GetHintHidePause();
    ASSERT_NE(RestOn(1, 1), nullptr);
    orvtest::AdvanceTime(2 * Hide - 1);
    EXPECT_NE(host::Application->ActiveHintWindow(), nullptr);
    orvtest::AdvanceTime(1);
    EXPECT_EQ(host::Application->ActiveHintWindow(), nullptr);

    Leave();
    host::Application->CancelHint();
    Grid->SetHintOptions(OrvDefaultHintOptions + hoKeepShowToolTips);
    ASSERT_NE(RestOn(1, 1), nullptr);
    orvtest::AdvanceTime(60000);
    EXPECT_NE(host::Application->ActiveHintWindow(), nullptr);
    orvtest::MouseMove(Grid, Mid(Cell(0, 1)).X, Mid(Cell(0, 1)).Y);
    EXPECT_EQ(host::Application->ActiveHintWindow(), nullptr);
}

TEST_F(HintsTest, FixedWidthAndMemoTooltipsWrapWithinTheColumnAutoWidthOnesDoNot) {
    const int CW = Col(1)->GetWidth();
    host::THintWindow* W = RestOn(1, 1);
    ASSERT_NE(W, nullptr);
    const int OneLine = W->GetHeight();
    EXPECT_GT(W->GetWidth(), CW);

    struct Case {
        int DataCol;
        bool FixedWidth, ShowBlob;
        int Margin;
    } Cases[] = {{1, true, false, 2}, {2, false, true, 2}};
    for (const Case& C : Cases) {
        Leave();
        host::Application->CancelHint();
        Col(C.DataCol)->SetToolTipsWidth(C.FixedWidth ? ttFixedWidth : ttAutoWidth);
        Col(C.DataCol)->SetShowBlob(C.ShowBlob);
        W = RestOn(C.DataCol, 1);
        ASSERT_NE(W, nullptr) << C.DataCol;
        auto* OW = dynamic_cast<TOrvHintWindow*>(W);
        ASSERT_NE(OW, nullptr);
        EXPECT_TRUE(OW->GetWordWrap());
        // Wrapped at the column's text width: never wider, never narrower.
        EXPECT_EQ(W->GetWidth(), CW - C.Margin - 2 + 6) << C.DataCol;
        EXPECT_GT(W->GetHeight(), 2 * OneLine - 4) << C.DataCol;
    }
}

TEST_F(HintsTest, TheTooltipsTextIsPaintedInTheCellsAlignment) {
    // ID is right aligned; a fixed-width tooltip of a short text is as wide as the column with its text right.
    Grid->SetHintOptions(OrvDefaultHintOptions + hoAlwaysShowToolTips);
    Col(0)->SetToolTipsWidth(ttFixedWidth);
    Col(0)->SetWidth(100);
    host::THintWindow* W = RestOn(0, 1);
    ASSERT_NE(W, nullptr);
    orvtest::PaintPending();
    const int CW = W->GetClientWidth(), CH = W->GetClientHeight();
    ASSERT_GT(CW, 60);
    EXPECT_EQ(ScreenRect(W).Right, ToScreen(Cell(0, 1)).Right);
    const host::TColor Back = host::ColorToRGB(host::clInfoBk);
    EXPECT_TRUE(orvtest::AllPixels(W, host::Rect(0, 0, CW / 2, CH), Back)) << "nothing on the left";
    EXPECT_GT(orvtest::CountPixels(W, host::Rect(CW / 2, 0, CW, CH), Back), 0);
    EXPECT_FALSE(orvtest::AllPixels(W, host::Rect(CW - 20, 0, CW, CH), Back)) << "the digit on the right";
}

// ---- data hints and places without hints ------------------------------------------------------------------------

TEST_F(HintsTest, DataHintsAnswerWhereTooltipsDoNotAndTheIndicatorShowsItsHint) {
    Grid->SetHintOptions(OrvDefaultHintOptions + hoDataHints + hoShowDataHints);
    Grid->SetIndicatorHint("Current row");
    Col(0)->SetToolTips(false);
    Col(2)->SetToolTips(false);
    Col(2)->SetHint("A note");
    std::vector<HintCall> Calls;
    Grid->OnCellHint = [&](host::TObject*, TOrvColumn* C, int Index, THintCell Kind, std::string&) {
        Calls.push_back({C, Index, Kind});
    };
    struct Case {
        int DataCol, RawRow;
        const char* Expected; // nullptr: no window
        THintCell Kind;
        TOrvColumn* Column;
    } Cases[] = {{0, 2, "2", hcData, Col(0)},
                 {2, 1, "A note", hcData, Col(2)},
                 {-1, 1, "Current row", hcIndicator, nullptr},
                 {1, 1, LongText.c_str(), hcData, nullptr}}; // a tooltip, not a data hint
    for (const Case& C : Cases) {
        Leave();
        host::Application->CancelHint();
        Calls.clear();
        host::THintWindow* W = RestOn(C.DataCol, C.RawRow);
        ASSERT_NE(W, nullptr) << C.Expected;
        EXPECT_EQ(W->GetCaption(), C.Expected);
        const bool Tip = C.DataCol == 1;
        EXPECT_EQ(dynamic_cast<TOrvHintWindow*>(W) != nullptr, Tip) << C.Expected;
        ASSERT_EQ(Calls.size(), Tip ? 0u : 1u) << C.Expected;
        if (Tip) continue;
        EXPECT_EQ(Calls[0].Kind, C.Kind);
        EXPECT_EQ(Calls[0].Column, C.Column);
        EXPECT_EQ(Grid->GetHintState(), 2);
    }
    // A tooltip column whose text fits gives no data hint either.
    Leave();
    host::Application->CancelHint();
    Data->First();
    Data->Edit();
    Data->FieldByName("TEXT")->SetAsString("Fits");
    Data->Post();
    EXPECT_EQ(RestOn(1, 1), nullptr);
    // Computed but not shown: the status-line text only.
    Grid->SetHintOptions(OrvDefaultHintOptions + hoDataHints);
    Leave();
    host::Application->CancelHint();
    EXPECT_EQ(RestOn(0, 3), nullptr);
    EXPECT_EQ(BaseHint(), "3");
}

TEST_F(HintsTest, NoHintRightOfTheLastTitleOnTheIndicatorOrBelowTheLastRow) {
    const TRect Last = Cell(2, 0);
    ASSERT_LT(Last.Right + 10, Grid->GetClientWidth());
    const host::TPoint Places[] = {{Last.Right + 5, Mid(Last).Y},                 // title band, no column
                                   Mid(Cell(-1, 2)),                              // indicator, tooltips only
                                   {Mid(Cell(1, 1)).X, Grid->GetClientHeight() - 5}}; // below the records
    for (const host::TPoint& P : Places) {
        Leave();
        host::Application->CancelHint();
        EXPECT_EQ(Rest(P), nullptr) << P.X << "," << P.Y;
    }
}

// ---- failures and the editor's hint -----------------------------------------------------------------------------

TEST_F(HintsTest, BadRequestsAndFailingTextEventsLeaveTheGridAsItWas) {
    // Hint messages without their record are ignored.
    EXPECT_EQ(Grid->Perform(host::CM_HINTSHOW, 0, 0), 0);
    EXPECT_NO_THROW(Grid->Perform(host::CM_HINTSHOWPAUSE, 0, 0));
    // A text event that fails while a tooltip asks for another row's text: the error reaches the caller, the data
    // link's active record and the current record are as they were.
    Data->SetRecNo(2);
    const int Active = Grid->DataLink()->GetActiveRecord();
    Grid->OnColGetText = [](TOrvColumn*, std::string&, TTextKind) { throw host::Exception("no text"); };
    host::THintInfo Info;
    Info.CursorPos = Mid(Cell(1, 3));
    EXPECT_THROW(Grid->Perform(host::CM_HINTSHOW, 0, reinterpret_cast<host::LPARAM>(&Info)), host::Exception);
    EXPECT_EQ(Grid->DataLink()->GetActiveRecord(), Active);
    EXPECT_EQ(Data->GetRecNo(), 2);
    EXPECT_EQ(Grid->GetPaintRowOffset(), 0);
    // Options beyond the known ones are refused and change nothing.
    const TOrvHintOptions Before = Grid->GetHintOptions();
    EXPECT_THROW(Grid->SetHintOptions(TOrvHintOptions::FromRaw(1u << 12)), host::Exception);
    EXPECT_EQ(Grid->GetHintOptions(), Before);
}

TEST_F(HintsTest, TheEditorsHintFollowsTheEditorOptions) {
    Col(1)->SetEditorHint("Type a text");
    Grid->SetSelectedIndex(1);
    host::TPanel Editor(Form.Form());
    struct Case {
        TOrvHintOptions Options;
        const char* Expected;
        int Result;
        int State;
    } Cases[] = {{TOrvHintOptions{hoEditorHints, hoShowEditorHints}, "Type a text", 0, 2},
                 {TOrvHintOptions{hoEditorHints}, "Type a text", 1, 1},
                 {TOrvHintOptions{hoShowEditorHints}, "Program hint|Long program hint", 0, 2}};
    for (const Case& C : Cases) {
        Grid->SetHintOptions(C.Options);
        std::string Text;
        EXPECT_EQ(Grid->EditorHintShow(&Editor, Text), C.Result) << C.Expected;
        EXPECT_EQ(Text, C.Expected);
        EXPECT_EQ(Editor.GetHint(), C.Expected);
        EXPECT_EQ(Grid->GetHintState(), C.State);
    }
    THintCell Seen = hcTitle;
    Grid->SetHintOptions(TOrvHintOptions{hoEditorHints, hoShowEditorHints});
    Grid->OnCellHint = [&](host::TObject*, TOrvColumn*, int, THintCell Kind, std::string& S) {
        Seen = Kind;
        S += "!";
    };
    std::string Text;
    Grid->EditorHintShow(&Editor, Text);
    EXPECT_EQ(Seen, hcEditor);
    EXPECT_EQ(Text, "Type a text!");
}

} // namespace
