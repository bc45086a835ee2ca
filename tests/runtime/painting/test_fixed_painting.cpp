// Fixed area painting through the grid: titles and their colours, header bands spanning columns, sort markers
// (plain and numbered, following the caption), title images, the indicator's record marks and the filler image,
// 3D fixed styles with and without grid lines, pressed and hot buttons, themed titles.
#include <gtest/gtest.h>

#include <vector>

#include "PaintGrid.h"

using namespace orv;
using host::TRect;

namespace {

TOrvColumn* AddColumn(PaintGrid& P, const char* Field, int Width = 80, const char* Header = "") {
    TOrvColumn* C = P.Grid->GetColumns()->Add();
    C->SetFieldName(Field);
    C->SetWidth(Width);
    C->GetTitle()->SetHeader(Header);
    return C;
}

const host::TColor Face = RGBOf(host::clBtnFace);

// Number of pixels of R that are neither the face colour nor one of the 3D edge colours.
int Glyph(PaintGrid& P, const TRect& R) {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X) {
            const host::TColor C = P.Pixel(X, Y);
            N += C != Face && C != RGBOf(host::clBtnHighlight) && C != RGBOf(host::clBtnShadow) &&
                 C != RGBOf(host::cl3DLight) && C != RGBOf(host::cl3DDkShadow);
        }
    return N;
}

} // namespace

TEST(Titles, CaptionColourAndFont) {
    PaintGrid P;
    TOrvColumn* Name = AddColumn(P, "name", 120);
    AddColumn(P, "qty");
    Name->GetTitle()->SetColor(host::clAqua);
    Name->GetTitle()->SetCaption("Customer");
    P.Repaint();
    const TRect T = P.Title(0);
    EXPECT_EQ(P.Pixel(T.Left + 3, T.Top + 3), host::clAqua);
    const TRect Ink = P.Ink({T.Left + 2, T.Top + 2, T.Right - 2, T.Bottom - 2}, host::clAqua);
    ASSERT_FALSE(Ink.IsEmpty());
    EXPECT_NEAR(Ink.Left, T.Left + 2, 2) << "left-aligned caption";
    EXPECT_EQ(P.Pixel(P.Title(1).Left + 3, P.Title(1).Top + 3), Face) << "the default title colour is FixedColor";
}

TEST(Titles, HeaderBandIsCentredOverItsWholeSpan) {
    PaintGrid P(3, 500, 200);
    AddColumn(P, "name", 100);
    AddColumn(P, "qty", 100, "Address");
    AddColumn(P, "flag", 100, "Address");
    AddColumn(P, "memo", 100, "Other");
    P.Repaint();
    const int H = P.Grid->GetHeaderHeight();
    ASSERT_GT(H, 10);
    const TRect A = P.Title(1), B = P.Title(2), O = P.Title(3);
    // The band over both "Address" columns: its text straddles the line between them.
    const TRect Band{A.Left + 2, A.Top + 2, B.Right - 2, A.Top + H - 2};
    const TRect Ink = P.Ink(Band, Face);
    ASSERT_FALSE(Ink.IsEmpty());
    EXPECT_LT(Ink.Left, A.Right);
    EXPECT_GT(Ink.Right, B.Left);
    EXPECT_NEAR((Ink.Left + Ink.Right) / 2, A.Right, 3);
    // No band line between the two spanned columns, one between them and the next band.
    const int Y = A.Top + 2;
    EXPECT_EQ(P.Pixel(A.Right, Y), Face) << "no edge inside the span";
    EXPECT_NE(P.Pixel(B.Right - 1, Y), Face) << "the span ends with an edge";
    // A column without header text has no band: its caption sits lower than the band line.
    const TRect Caption = P.Ink({A.Left + 2, A.Top + H, A.Right - 2, A.Bottom - 2}, Face);
    EXPECT_FALSE(Caption.IsEmpty());
    EXPECT_FALSE(P.Ink({O.Left + 2, O.Top + 2, O.Right - 2, O.Top + H - 2}, Face).IsEmpty());
}

TEST(Titles, SortMarkersAndTitleImages) {
    PaintGrid P;
    TOrvColumn* Name = AddColumn(P, "name", 160);
    AddColumn(P, "qty", 80);
    TOrvColumnTitle* T = Name->GetTitle();
    T->SetCaption("Nm");
    // Marker indexes as given: the toggling options would renumber them by the order list.
    P.Grid->SetOptions(P.Grid->GetOptions() - dgMarkerAutoAlign - dgMarkerAutoToggle - dgMarkerAutoSwitch);
    P.Repaint();
    const TRect Title = P.Title(0);
    const TRect RightEnd{Title.Right - 20, Title.Top + 1, Title.Right - 1, Title.Bottom - 1};
    const int Plain = Glyph(P, RightEnd);

    T->SetMarkerIndex(0); // ascending
    P.Repaint();
    const int Up = Glyph(P, RightEnd);
    EXPECT_GT(Up, Plain + 8) << "the marker stands at the right end";

    T->SetMarkerIndex(2); // ascending, first of several
    P.Repaint();
    EXPECT_GT(Glyph(P, RightEnd), Up) << "the numbered marker has its digit";

    // With dgMarkerAutoAlign the marker follows a left-aligned caption.
    P.Grid->SetOptions(P.Grid->GetOptions() + dgMarkerAutoAlign);
    P.Repaint();
    EXPECT_LE(Glyph(P, RightEnd), Plain);
    const int CaptionEnd = Title.Left + 1 + P.Grid->GetCanvas()->TextWidth("Nm");
    EXPECT_GT(Glyph(P, {CaptionEnd, Title.Top + 1, CaptionEnd + 24, Title.Bottom - 1}), 8);

    // A title image at the left, the caption after it.
    host::TImageList Images(8, 8);
    Images.Add(SolidBitmap(8, 8, host::clRed).get());
    P.Grid->SetTitleImages(&Images);
    T->SetImageIndex(0);
    P.Repaint();
    const TRect Red = P.Where(Title, host::clRed);
    EXPECT_EQ(Red.Right - Red.Left, 8);
    EXPECT_LT(Red.Left, Title.Left + 5);
    T->SetImageIndex(1); // beyond the list: nothing
    P.Repaint();
    EXPECT_EQ(P.Count(Title, host::clRed), 0);
    P.Grid->SetTitleImages(nullptr);
}

TEST(Indicator, RecordMarksOfTheCurrentAndSelectedRows) {
    PaintGrid P;
    P.Grid->SetOptions(P.Grid->GetOptions() + dgMultiSelect);
    P.Data->SetRecNo(3);
    P.Grid->SelectedRows()->SetCurrentRowSelected(true);
    P.Data->SetRecNo(2);
    P.Repaint();
    const int Current = Glyph(P, P.Indicator(1));
    EXPECT_GT(Current, 15) << "the arrow on the current record";
    EXPECT_EQ(Glyph(P, P.Indicator(0)), 0);
    const int Dot = Glyph(P, P.Indicator(2));
    EXPECT_GT(Dot, 0) << "the dot of a selected record";
    EXPECT_LT(Dot, Current);
    EXPECT_EQ(P.Grid->GetIndicatorRow(), 1 + P.Grid->TitleOffset());

    // Edit and insert states show their own marks; dgIndicatorMarkOff none at all.
    const TRect Cur = P.Indicator(1);
    auto Snapshot = [&] {
        std::vector<host::TColor> Px;
        for (int Y = Cur.Top; Y < Cur.Bottom; ++Y)
            for (int X = Cur.Left; X < Cur.Right; ++X)
                Px.push_back(P.Pixel(X, Y));
        return Px;
    };
    const auto Browse = Snapshot();
    P.Data->Edit();
    P.Repaint();
    EXPECT_NE(Snapshot(), Browse) << "the I-beam";
    EXPECT_GT(Glyph(P, Cur), 0);
    P.Data->Cancel();

    P.Grid->OnCalcImageIndex = [](host::TObject*, TOrvColumn* Column, int& Index) {
        if (!Column) Index = -1;
    };
    P.Repaint();
    EXPECT_EQ(Glyph(P, Cur), 0) << "OnCalcImageIndex chose no image";
    P.Grid->OnCalcImageIndex = nullptr;

    P.Grid->SetOptions(P.Grid->GetOptions() + dgIndicatorMarkOff);
    P.Repaint();
    EXPECT_EQ(Glyph(P, Cur), 0);
    EXPECT_GT(Glyph(P, P.Grid->CellRect(0, 0)), 0) << "the filler keeps its image";
}

TEST(Indicator, FillerImageByFillerIndex) {
    PaintGrid P;
    const TRect Filler = P.Grid->CellRect(0, 0);
    struct Case {
        int Index;
        bool Shows;
    };
    host::TImageList Images(6, 6);
    Images.Add(SolidBitmap(6, 6, host::clRed).get());
    for (const Case& K : {Case{-7, true}, Case{-1, false}, Case{-2, true}, Case{0, false}, Case{-20, false}}) {
        P.Grid->SetFillerIndex(K.Index);
        P.Repaint();
        EXPECT_EQ(Glyph(P, Filler) > 0, K.Shows) << K.Index;
    }
    P.Grid->SetTitleImages(&Images);
    P.Grid->SetFillerIndex(0);
    P.Repaint();
    EXPECT_EQ(P.Count(Filler, host::clRed), 36) << "a title image, centred and whole";
    P.Grid->SetTitleImages(nullptr);
}

TEST(FixedStyles, EdgesOnlyWithBothLineOptions) {
    PaintGrid P;
    AddColumn(P, "name", 100);
    const host::TColor Light = RGBOf(host::clBtnHighlight), Shadow = RGBOf(host::clBtnShadow);
    P.Repaint();
    TRect T = P.Title(0);
    EXPECT_EQ(P.Pixel(T.Left + 4, T.Top), Light) << "raised top edge";
    EXPECT_EQ(P.Pixel(T.Left + 4, T.Bottom - 1), Shadow) << "raised bottom edge";

    P.Grid->SetOptions(P.Grid->GetOptions() - dgRowLines);
    P.Repaint();
    T = P.Title(0);
    EXPECT_EQ(P.Pixel(T.Left + 4, T.Top), Face) << "flat without row lines";
    EXPECT_EQ(P.Pixel(T.Left + 4, T.Bottom - 1), Face);

    // The fine styles add an edge over the grid line below the cell.
    P.Grid->SetOptions(P.Grid->GetOptions() + dgRowLines);
    P.Grid->SetFixedStyle(fsFine);
    P.Repaint();
    T = P.Title(0);
    EXPECT_EQ(P.Pixel(T.Left + 4, T.Bottom), Shadow);
    P.Grid->SetFixedStyle(fsDefault);
    P.Repaint();
    EXPECT_NE(P.Pixel(T.Left + 4, T.Bottom), Shadow);
}

TEST(Buttons, PressedTitleIsSunkenAndHotOneFramed) {
    PaintGrid P;
    TOrvColumn* Name = AddColumn(P, "name", 100, "Band");
    AddColumn(P, "qty", 80);
    P.Repaint();
    const TRect T = P.Title(0);
    const int H = P.Grid->GetHeaderHeight();
    const int CaptionTop = T.Top + H;
    const host::TColor Light = RGBOf(host::clBtnHighlight), Shadow = RGBOf(host::clBtnShadow);
    EXPECT_EQ(P.Pixel(T.Left + 10, CaptionTop), Light);

    P.Grid->FHeldColumn = Name;
    P.Grid->FHeldDown = true;
    P.Repaint();
    const host::TColor Sunken = P.Pixel(T.Left + 10, CaptionTop);
    EXPECT_NE(Sunken, Light) << "sunken top edge while pressed";
    EXPECT_LT(host::GetRValue(Sunken), host::GetRValue(Face));
    EXPECT_NE(P.Pixel(T.Left + 10, T.Bottom - 1), Shadow) << "no raised bottom edge while pressed";
    P.Grid->FHeldDown = false;
    P.Grid->FHeldColumn = nullptr;

    // Hot tracking: over the caption part the title lights up, over its header band it does not.
    P.Grid->UpdateHotButtons(T.Left + 10, T.Bottom - 4);
    EXPECT_TRUE(P.Grid->GetHotButton());
    EXPECT_EQ(P.Grid->GetHeldColumn(), Name);
    P.Repaint();
    int Dotted = 0;
    for (int X = T.Left + 2; X < T.Right - 2; ++X)
        Dotted += P.Pixel(X, CaptionTop) != Light;
    EXPECT_GT(Dotted, (T.Right - T.Left) / 3) << "dotted frame of the hot title";
    P.Grid->UpdateHotButtons(T.Left + 10, T.Top + 3);
    EXPECT_FALSE(P.Grid->GetHotButton());
    P.Grid->UpdateHotButtons(5, 5); // the filler
    EXPECT_TRUE(P.Grid->GetHotButton());
    EXPECT_EQ(P.Grid->GetHeldColumn(), nullptr);
    P.Grid->SetFillerButton(false);
    P.Grid->UpdateHotButtons(-1, -1);
    P.Grid->UpdateHotButtons(5, 5);
    EXPECT_FALSE(P.Grid->GetHotButton());
    P.Grid->SetOptions(P.Grid->GetOptions() - dgHotButtons);
    P.Grid->UpdateHotButtons(T.Left + 10, T.Bottom - 4);
    EXPECT_FALSE(P.Grid->GetHotButton());
}

#ifndef ORV_HOST_V5 // the version-5 host draws no themes
TEST(Themes, ThemedTitlesDrawNoBevelAndFramesStayInside) {
    PaintGrid P;
    AddColumn(P, "name", 100);
    host::ThemeServices()->SetThemesEnabled(true);
    ASSERT_TRUE(P.Grid->IsGridThemed());
    P.Repaint();
    const TRect T = P.Title(0);
    const TRect Ink = P.Ink({T.Left + 1, T.Top + 1, T.Right - 1, T.Bottom - 1}, P.Pixel(T.Left + 50, T.Top + 3));
    EXPECT_FALSE(Ink.IsEmpty()) << "the caption is written over the themed background";
    P.Grid->SetFixedTheme(ftNone);
    EXPECT_FALSE(P.Grid->IsGridThemed());
    P.Repaint();
    EXPECT_EQ(P.Pixel(T.Left + 4, T.Top), RGBOf(host::clBtnHighlight));
}
#endif

TEST(Titles, ObjectColumnHasAnExpandButtonPointingIntoOrBackFromItsChildren) {
    orvtest::TestForm Form(420, 200);
    host::ThemeServices()->SetThemesEnabled(false);
    auto* Data = new host::TMemDataSet(Form.Form());
    host::TFieldDefs* Defs = Data->GetFieldDefs();
    Defs->Add("NAME", host::ftString, 20);
    Defs->Add("ADDRESS", host::ftADT)->GetChildDefs()->Add("CITY", host::ftString, 20);
    Data->SetObjectView(true);
    Data->CreateDataSet();
    Data->AppendRecord({host::Variant("Ann"), host::Variant()});
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Data);
    auto* Grid = Form.Add<TOrvDBGrid>(0, 0, 420, 200);
    Grid->SetDataSource(Source);
    TOrvColumn* Parent = Grid->ColumnByName("ADDRESS");
    ASSERT_TRUE(Parent && Parent->GetExpandable());

    // The arrow glyph at the right end of the object column's title (asked through Shown, the column that shows
    // it): the heights of its first and last dark pixel columns. A triangle's tip is one pixel high, its base tall.
    const int W = host::GetSystemMetrics(host::SM_CXHSCROLL);
    struct Glyph {
        int Left = 0, Right = 0;
    };
    auto Arrow = [&](const char* Shown) {
        Grid->Invalidate();
        orvtest::PaintPending();
        TOrvColumn* Master = nullptr;
        const TRect T = Grid->CalcTitleRect(Grid->ColumnByName(Shown), 0, Master);
        EXPECT_EQ(Master, Parent);
        std::vector<int> Heights;
        for (int X = T.Right - 1 - W; X < T.Right - 1; ++X) {
            int H = 0;
            for (int Y = T.Top + 2; Y < T.Bottom - 2; ++Y)
                H += host::GetRValue(orvtest::Pixel(Grid, X, Y)) < 60;
            if (H > 0 || !Heights.empty()) Heights.push_back(H);
        }
        while (!Heights.empty() && Heights.back() == 0)
            Heights.pop_back();
        Glyph G;
        if (!Heights.empty()) G = {Heights.front(), Heights.back()};
        return G;
    };
    Parent->SetExpanded(true);
    const Glyph Expanded = Arrow("ADDRESS.CITY");
    EXPECT_GT(Expanded.Right, Expanded.Left + 2) << "pointing left, back from the children: its base on the right";
    Parent->SetExpanded(false);
    const Glyph Collapsed = Arrow("ADDRESS");
    EXPECT_GT(Collapsed.Left, Collapsed.Right + 2) << "pointing right, into the children";
    host::ThemeServices()->SetThemesEnabled(true);
}

// Chinese titles: each character drawn with its own glyph (a face that lacks it falls back to one that has it), and
// a wrapping title of two lines wraps between the characters, as the script has no spaces to break at.
TEST(Titles, ChineseCaptionsDrawTheirGlyphsAndWrapBetweenCharacters) {
    PaintGrid P(3, 420, 220);
    TOrvColumn* Middle = AddColumn(P, "name", 60);
    TOrvColumn* Text = AddColumn(P, "qty", 60);
    Middle->GetTitle()->SetCaption("\xE4\xB8\xAD"); // 中
    Text->GetTitle()->SetCaption("\xE6\x96\x87");   // 文
    P.Repaint();
    const auto Picture = [&](const TRect& T) {
        std::vector<bool> Inked;
        for (int Y = T.Top + 2; Y < T.Bottom - 2; ++Y)
            for (int X = T.Left + 2; X < T.Right - 2; ++X)
                Inked.push_back(P.Pixel(X, Y) != Face);
        return Inked;
    };
    const TRect A = P.Title(0), B = P.Title(1);
    const TRect InkA = P.Ink({A.Left + 2, A.Top + 2, A.Right - 2, A.Bottom - 2}, Face);
    ASSERT_FALSE(InkA.IsEmpty());
    EXPECT_GE(InkA.Width(), 8) << "an ideograph is about an em wide";
    EXPECT_NE(Picture(A), Picture(B)) << "both titles drew the same missing-glyph box";

    // 名称名称名称 in a column three characters wide, title of two lines: the ink spans both lines.
    P.Grid->SetTitleLinesCount(2);
    Middle->GetTitle()->SetWordWrap(true);
    const int One = P.Grid->GetCanvas()->TextWidth("\xE5\x90\x8D");
    Middle->SetWidth(3 * One + 6);
    Middle->GetTitle()->SetCaption("\xE5\x90\x8D\xE7\xA7\xB0\xE5\x90\x8D\xE7\xA7\xB0\xE5\x90\x8D\xE7\xA7\xB0");
    P.Repaint();
    const TRect T = P.Title(0);
    const TRect Ink = P.Ink({T.Left + 1, T.Top + 1, T.Right - 1, T.Bottom - 1}, Face);
    const int LineHeight = P.Grid->GetCanvas()->TextHeight("Wg");
    ASSERT_FALSE(Ink.IsEmpty());
    EXPECT_GT(Ink.Height(), LineHeight + LineHeight / 2) << "the caption wrapped onto its second line";
    EXPECT_LE(Ink.Right, T.Right - 1) << "each line fits the column";
}
