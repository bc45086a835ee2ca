// Data cell painting through the grid: colours and alignment from the column, highlight and selection, the disabled
// look, check boxes, image columns, memo and picture fields, the painting events, the restored record position,
// right to left, tile invalidation and the skipped erase.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "PaintGrid.h"
#include "host/classes/Streams.h"

using namespace orv;
using host::TRect;

namespace {

// The darkest pixel of R (by the sum of its channels) and whether any pixel is darker than Limit per channel.
host::TColor Darkest(PaintGrid& P, const TRect& R) {
    // The sum starts at 766, one above white's 765, so the first pixel is taken whatever its
    // colour. An empty rectangle gives white. On a tie the earlier pixel in reading order is kept.
    host::TColor Best = host::clWhite;
    int BestSum = 3 * 255 + 1;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X) {
            const host::TColor C = P.Pixel(X, Y);
            const int Sum = host::GetRValue(C) + host::GetGValue(C) + host::GetBValue(C);
            if (Sum < BestSum) {
                BestSum = Sum;
                Best = C;
            }
        }
    return Best;
}

// Bands of pixel rows of R that hold text ink (pixels other than the window colour).
int InkRowsOf(PaintGrid& P, const TRect& R) {
    // A band begins at an ink row that follows a blank one: blank, ink, ink, blank, ink counts 2.
    // Lines of text that touch would count as one.
    int Bands = 0;
    bool Prev = false;
    // clWindow is a system colour and the pixels read back are plain RGB values, so it has to be
    // resolved before comparing.
    const host::TColor Win = RGBOf(host::clWindow);
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        bool Ink = false;
        for (int X = R.Left; X < R.Right && !Ink; ++X)
            Ink = P.Pixel(X, Y) != Win;
        if (Ink && !Prev) ++Bands;
        Prev = Ink;
    }
    return Bands;
}

// The first call takes the grid from its default columns to columns of its own, so data column 0
// is then the first one added. The column is returned for further settings.
TOrvColumn* AddColumn(PaintGrid& P, const char* Field, int Width = 80) {
    TOrvColumn* C = P.Grid->GetColumns()->Add();
    C->SetFieldName(Field);
    C->SetWidth(Width);
    return C;
}

} // namespace

TEST(DataCells, ColourAndAlignmentComeFromTheColumn) {
    PaintGrid P;
    TOrvColumn* Name = AddColumn(P, "name", 120);
    Name->SetColor(host::clYellow);
    Name->SetAlignment(host::taRightJustify);
    AddColumn(P, "qty");
    P.Repaint();
    // Row 1 is used because row 0 holds the current cell, whose look can depend on the selection.
    const TRect R = P.Cell(0, 1);
    // One pixel in from the corner lies clear of the text and shows the plain cell background.
    EXPECT_EQ(P.Pixel(R.Left + 1, R.Top + 1), host::clYellow);
    const TRect Ink = P.Ink(R, host::clYellow);
    ASSERT_FALSE(Ink.IsEmpty());
    EXPECT_NEAR(Ink.Right, R.Right - 3, 2) << "right-aligned text ends at the cell's right margin";
    // Short text in a 120-pixel column starts well past 40 only when it is pushed to the right;
    // left-aligned text would begin near the margin.
    EXPECT_GT(Ink.Left, R.Left + 40);
    EXPECT_EQ(P.Pixel(P.Cell(1, 1).Left + 1, P.Cell(1, 1).Top + 1), RGBOf(host::clWindow));
}

// The last column, cut by the grid's right edge, shows the left part of what a whole cell shows: the same lines,
// neither wrapped to the part that shows nor centred in it.
TEST(DataCells, ACutLastColumnIsClippedNotLaidOutAgain) {
    PaintGrid P;
    P.Data->Edit();
    P.Data->FieldByName("name")->SetAsString("alpha beta gamma delta epsil");
    P.Data->Post();
    // Gives the row room for three lines, so the wrapped text of two lines is not cut at the
    // bottom.
    P.Grid->SetLinesCount(3);
    AddColumn(P, "name", 110)->SetWordWrap(true);
    P.Repaint();
    const TRect Whole = P.Cell(0, 0);
    const int Shown = 60;
    // Reads the same client rectangle on both calls, the left 60 pixels of the cell as it was when
    // whole, so the two results can be compared pixel by pixel.
    auto Part = [&] {
        orvtest::PaintPending();
        std::vector<host::TColor> Px;
        for (int Y = Whole.Top; Y < Whole.Bottom; ++Y)
            for (int X = Whole.Left; X < Whole.Left + Shown; ++X) Px.push_back(P.Pixel(X, Y));
        return Px;
    };
    const std::vector<host::TColor> Before = Part();
    // The text must wrap in the whole cell for the test to mean anything: laid out again in 60
    // pixels instead of 110, it would break differently and change the pixels.
    ASSERT_EQ(InkRowsOf(P, TRect{Whole.Left, Whole.Top, Whole.Left + Shown, Whole.Bottom}), 2) << "two lines";
    // Width minus client width is what borders and scroll bar take. Adding the cell's left edge
    // and 60 to it makes the client area end exactly 60 pixels into the column.
    P.Grid->SetWidth(P.Grid->GetWidth() - P.Grid->GetClientWidth() + Whole.Left + Shown);
    ASSERT_EQ(P.Grid->GetClientWidth(), Whole.Left + Shown);
    EXPECT_TRUE(Part() == Before);
    // What lies past the client area stays the scroll bar's.
    const host::TPoint Bar = P.Form->ScreenToClient(P.Grid->ClientToScreen({Whole.Left + Shown + 8, Whole.Top + 20}));
    ASSERT_TRUE(host::IsScrollBarVisible(P.Grid->GetHandle(), host::SB_VERT));
    // Read through the form, since the point lies 8 pixels beyond the grid's client area. The
    // window colour there would mean that the cell had painted over the scroll bar.
    EXPECT_NE(orvtest::Pixel(P.Form.Form(), Bar.X, Bar.Y), RGBOf(host::clWindow));
}

// Cells show text in every script as the canvas shapes it: an Arabic name joined into one run, an emoji in its
// colours, and a Devanagari name too long for its column cut between clusters before the ellipsis.
TEST(DataCells, ShapedTextJoinsShowsEmojiInColourAndIsCutBetweenClusters) {
    const std::string Arabic = "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF", Emoji = "\xF0\x9F\x98\x80";
    const std::string Kshi = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF"; // one cluster
    // Starts without records, so the three names appended below become rows 0, 1 and 2.
    PaintGrid P(0);
    for (const std::string& Name : {Arabic, Emoji, Kshi + Kshi + Kshi + Kshi + Kshi + Kshi})
        P.Data->AppendRecord({host::Variant(Name), host::Variant(1), host::Variant(true), host::Variant("")});
    P.Data->First();
    TOrvColumn* Name = AddColumn(P, "name", 60);
    Name->SetEllipsis(true);
    P.Repaint();
    const host::TColor Win = RGBOf(host::clWindow);

    const TRect Joined = P.Ink(P.Cell(0, 0), Win);
    ASSERT_FALSE(Joined.IsEmpty());
    // Every pixel column of a joined run holds ink. Letters drawn in separate forms would leave a
    // blank column between them.
    for (int X = Joined.Left; X < Joined.Right; ++X)
        EXPECT_FALSE(P.Ink(TRect{X, Joined.Top, X + 1, Joined.Bottom}, Win).IsEmpty()) << "gap at " << X;

    const TRect Face = P.Ink(P.Cell(0, 1), Win);
    int Colourful = 0;
    for (int Y = Face.Top; Y < Face.Bottom; ++Y)
        for (int X = Face.Left; X < Face.Right; ++X) {
            const host::TColorRef C = host::ColorToRGB(P.Pixel(X, Y));
            const int R = host::GetRValue(C), G = host::GetGValue(C), B = host::GetBValue(C);
            // Counts pixels whose strongest and weakest channels lie more than 100 apart. Grey
            // (128, 128, 128) has a spread of 0 and yellow (255, 255, 0) one of 255, so text in
            // black or grey adds nothing.
            Colourful += std::max({R, G, B}) - std::min({R, G, B}) > 100;
        }
    EXPECT_GE(Colourful, Face.Width() * Face.Height() / 6);

    // What the cell shows is whole clusters and the dots: the same pixels as some prefix of whole clusters
    // written with "..." into a cell of the same size.
    const TRect Cut = P.Cell(0, 2);
    std::vector<host::TColor> Shown;
    for (int Y = Cut.Top; Y < Cut.Bottom; ++Y)
        for (int X = Cut.Left; X < Cut.Right; ++X)
            Shown.push_back(P.Pixel(X, Y));
    bool Whole = false;
    // Tries 1 to 6 whole clusters followed by the dots and stops at the first that matches. A cut
    // inside a cluster would equal none of these drawings.
    for (int N = 1; N <= 6 && !Whole; ++N) {
        host::TBitmap B(Cut.Width(), Cut.Height());
        B.GetCanvas()->GetBrush()->SetColor(host::clWindow);
        B.GetCanvas()->GetFont()->Assign(Name->GetFont());
        std::string Text;
        for (int K = 0; K < N; ++K)
            Text += Kshi;
        // The comparison is exact, so size, font, background and the text origin of (2, 2) must be
        // those the grid uses for a cell.
        B.GetCanvas()->TextRect(TRect{0, 0, Cut.Width(), Cut.Height()}, 2, 2, Text + "...");
        std::vector<host::TColor> Drawn;
        for (int Y = 0; Y < Cut.Height(); ++Y)
            for (int X = 0; X < Cut.Width(); ++X)
                Drawn.push_back(B.GetCanvas()->GetPixel(X, Y));
        Whole = Drawn == Shown;
    }
    EXPECT_TRUE(Whole) << "the cell's text was cut inside a cluster";
}

TEST(DataCells, SelectedCellAndSelectedRowsAreHighlighted) {
    PaintGrid P;
    const host::TColor Hi = RGBOf(host::clHighlight), Win = RGBOf(host::clWindow);
    // Unfocused without dgAlwaysShowSelection: nothing is highlighted.
    P.Repaint();
    EXPECT_EQ(P.Pixel(P.Cell(0, 0).Left + 1, P.Cell(0, 0).Top + 1), Win);

    P.Grid->SetOptions(P.Grid->GetOptions() + dgAlwaysShowSelection);
    P.Repaint();
    EXPECT_EQ(P.Pixel(P.Cell(0, 0).Left + 1, P.Cell(0, 0).Top + 1), Hi) << "the current cell";
    // Without dgRowSelect the highlight covers the current cell, not its row.
    EXPECT_EQ(P.Pixel(P.Cell(1, 0).Left + 1, P.Cell(1, 0).Top + 1), Win) << "another cell of the current row";
    // The highlighted cell's text is in the highlight text colour.
    const TRect Ink = P.Ink(P.Cell(0, 0), Hi);
    ASSERT_FALSE(Ink.IsEmpty());
    EXPECT_GT(P.Count(P.Cell(0, 0), RGBOf(host::clHighlightText)), 0);

    // Rows of a multi-selection are highlighted across.
    P.Grid->SetOptions(P.Grid->GetOptions() + dgMultiSelect);
    // Record 3 is selected and the current record then moved back to the first, so the highlight
    // found on row 2 comes from the multi-selection and not from the current cell.
    P.Data->SetRecNo(3);
    P.Grid->SelectedRows()->SetCurrentRowSelected(true);
    P.Data->First();
    P.Repaint();
    for (int Col = 0; Col < 3; ++Col)
        EXPECT_EQ(P.Pixel(P.Cell(Col, 2).Left + 1, P.Cell(Col, 2).Top + 1), Hi) << Col;
    EXPECT_EQ(P.Pixel(P.Cell(1, 1).Left + 1, P.Cell(1, 1).Top + 1), Win);
}

TEST(DataCells, DisabledGridWritesGreyTextAlsoWhenHighlighted) {
    PaintGrid P;
    P.Grid->SetOptions(P.Grid->GetOptions() + dgAlwaysShowSelection);
    P.Grid->SetEnabled(false);
    P.Repaint();
    const host::TColor Grey = RGBOf(host::clGrayText);
    // One ordinary cell and the current one: the disabled look must hold in both.
    for (const TRect& R : {P.Cell(0, 1), P.Cell(0, 0)}) {
        // Smoothed letter edges blend into the background, so the darkest pixel stands for the
        // text colour. The tolerance of 40 allows for that blending.
        const host::TColor D = Darkest(P, R);
        EXPECT_NEAR(host::GetRValue(D), host::GetRValue(Grey), 40) << "text darker than grey";
        EXPECT_EQ(P.Count(R, RGBOf(host::clWindowText)), 0);
    }
    EXPECT_EQ(P.Count(P.Cell(0, 0), RGBOf(host::clHighlightText)), 0) << "grey wins over the highlight text";
}

TEST(CheckBoxes, CellShowsTheFrameOfItsValueAndNoText) {
    // Flags alternate from true on row 0, so rows 1 and 2 give false and true; the record appended
    // next is row 4, with a null flag.
    PaintGrid P(4);
    P.Data->AppendRecord({host::Variant("Null flag"), host::Variant(9), host::Variant::Null(), host::Variant("")});
    P.Data->First();
    AddColumn(P, "name");
    TOrvColumn* Flag = AddColumn(P, "flag", 40);
    Flag->SetCheckBox(true);
    P.Repaint();
    const host::TColor Black = host::clBlack, Grey = host::RGB(128, 128, 128);
    // Row 1: false (frame 0), row 2: true (frame 1), row 4: null (frame 2, grey mark).
    const TRect Unchecked = P.Cell(1, 1), Checked = P.Cell(1, 2), Grayed = P.Cell(1, 4);
    EXPECT_EQ(P.Count(Unchecked, Black), 0);
    EXPECT_GT(P.Count(Checked, Black), 5) << "checked box has its black mark";
    EXPECT_EQ(P.Count(Grayed, Black), 0);
    // The unchecked box has just its outline in this grey, which makes it the baseline: the grayed
    // box must show more, the surplus being its mark.
    const int OutlineOnly = P.Count(Unchecked, Grey);
    EXPECT_GT(OutlineOnly, 10) << "the box outline";
    EXPECT_GT(P.Count(Grayed, Grey), OutlineOnly) << "grey mark inside the grayed box";
    // The 13 x 13 frame is centred in the cell, and no text is written.
    const TRect Box = P.Ink(Checked, RGBOf(host::clWindow));
    EXPECT_NEAR(Box.Right - Box.Left, 13, 1);
    EXPECT_NEAR(Box.Bottom - Box.Top, 13, 1);
    EXPECT_NEAR((Box.Left + Box.Right) / 2, (Checked.Left + Checked.Right) / 2, 1);
    EXPECT_NEAR((Box.Top + Box.Bottom) / 2, (Checked.Top + Checked.Bottom) / 2, 1);
}

#ifndef ORV_HOST_V5 // the version-5 host draws no themes
TEST(CheckBoxes, ThemedGridDrawsTheThemeBoxAndItsDisabledState) {
    PaintGrid P(3);
    AddColumn(P, "name");
    TOrvColumn* Flag = AddColumn(P, "flag", 40);
    Flag->SetCheckBox(true);
    // PaintGrid's constructor turned themes off, so they are turned on here; its destructor leaves
    // them on for later tests.
    host::ThemeServices()->SetThemesEnabled(true);
    // Without this check the cells could be drawn in the plain look and be compared with the wrong
    // reference.
    ASSERT_TRUE(P.Grid->IsGridThemed());
    // The theme's own 13 x 13 check box of a state, drawn on a bitmap, against the one centred in a cell.
    auto Reference = [](host::TThemedButton Element) {
        host::TBitmap B(13, 13);
        host::TThemeServices* TS = host::ThemeServices();
        TS->DrawElement(B.GetCanvas(), TS->GetElementDetails(Element), host::Rect(0, 0, 13, 13));
        std::vector<host::TColor> Px;
        for (int Y = 0; Y < 13; ++Y)
            for (int X = 0; X < 13; ++X)
                Px.push_back(SurfacePixel(B.GetCanvas(), X, Y));
        return Px;
    };
    auto Shown = [&](const TRect& R) {
        // Centres the box with integer division: in a 40-pixel column (40 - 13) / 2 gives 13. The
        // grid has to round the same way, as the pixels are compared exactly.
        const int L = R.Left + (R.Right - R.Left - 13) / 2, T = R.Top + (R.Bottom - R.Top - 13) / 2;
        std::vector<host::TColor> Px;
        for (int Y = 0; Y < 13; ++Y)
            for (int X = 0; X < 13; ++X)
                Px.push_back(P.Pixel(L + X, T + Y));
        return Px;
    };
    struct Case {
        const char* What;
        bool Enabled;
        int Row; // flag: row 0 true, row 1 false
        host::TThemedButton Element;
    };
    for (const Case& K : {Case{"checked", true, 0, host::tbCheckBoxCheckedNormal},
                          Case{"unchecked", true, 1, host::tbCheckBoxUncheckedNormal},
                          Case{"disabled checked", false, 0, host::tbCheckBoxCheckedDisabled},
                          Case{"disabled unchecked", false, 1, host::tbCheckBoxUncheckedDisabled}}) {
        P.Grid->SetEnabled(K.Enabled);
        P.Repaint();
        EXPECT_EQ(Shown(P.Cell(1, K.Row)), Reference(K.Element)) << K.What;
    }
    // The states must look different from each other, or the matches above would prove nothing,
    // for example if every element came out blank.
    EXPECT_NE(Reference(host::tbCheckBoxCheckedNormal), Reference(host::tbCheckBoxUncheckedNormal));
    EXPECT_NE(Reference(host::tbCheckBoxCheckedNormal), Reference(host::tbCheckBoxCheckedDisabled));
}
#endif

TEST(ImageColumns, IndexFromTheFieldOrTheHandlerAndAFailingHandler) {
    PaintGrid P;
    host::TImageList List(10, 10);
    const host::TColor Colours[] = {host::clRed, host::clLime, host::clBlue, host::clFuchsia, host::clAqua};
    for (host::TColor C : Colours)
        List.Add(SolidBitmap(10, 10, C).get());
    AddColumn(P, "name");
    TOrvColumn* Qty = AddColumn(P, "qty", 40);
    Qty->SetImages(&List);
    P.Repaint();
    // 100 is the whole 10 x 10 image, drawn unscaled and uncovered by text.
    for (int Row = 1; Row < 5; ++Row)
        EXPECT_EQ(P.Count(P.Cell(1, Row), Colours[Row]), 100) << Row;

    // Index arrives holding the field's value and can be replaced: on row 1 it becomes 4 - 1 = 3,
    // the fuchsia image. Calls without a column are left alone.
    P.Grid->OnCalcImageIndex = [](host::TObject*, TOrvColumn* Column, int& Index) {
        if (Column) Index = 4 - Index;
    };
    P.Repaint();
    EXPECT_EQ(P.Count(P.Cell(1, 1), Colours[3]), 100);

    // A handler that raises leaves no image: the cell writes its text instead.
    P.Grid->OnCalcImageIndex = [](host::TObject*, TOrvColumn* Column, int&) {
        if (Column) throw std::runtime_error("handler failed");
    };
    // The grid must catch the handler's exception itself; it may not escape from painting.
    EXPECT_NO_THROW(P.Repaint());
    const TRect R = P.Cell(1, 2);
    for (host::TColor C : Colours)
        EXPECT_EQ(P.Count(R, C), 0);
    EXPECT_FALSE(P.Ink(R, RGBOf(host::clWindow)).IsEmpty()) << "the number is written";
}

TEST(BlobColumns, MemoTextAndStoredPictures) {
    PaintGrid P(3, 420, 260);
    P.Grid->SetLinesCount(2);
    AddColumn(P, "name");
    TOrvColumn* Memo = AddColumn(P, "memo", 100);
    // With wrapping off, two lines can only come from the line break stored in the memo.
    Memo->SetWordWrap(false);
    P.Repaint();
    EXPECT_EQ(InkRowsOf(P, P.Cell(1, 1)), 2) << "ShowBlob memo shows its two lines";
    Memo->SetShowBlob(false);
    P.Repaint();
    EXPECT_EQ(InkRowsOf(P, P.Cell(1, 1)), 1) << "without ShowBlob the field's display text";

    // A graphic field: its stored picture and no text; an empty one shows the background only.
    orvtest::TestForm Form(300, 150);
    auto* Pics = new host::TMemDataSet(Form.Form());
    Pics->GetFieldDefs()->Add("pic", host::ftGraphic);
    Pics->CreateDataSet();
    host::TMemoryStream Bytes;
    SolidBitmap(8, 6, host::clRed)->SaveToStream(&Bytes);
    // The stream's raw bytes go into the field as a string, which keeps its length even if it
    // contains zero bytes.
    Pics->AppendRecord({host::Variant(std::string(Bytes.Bytes().begin(), Bytes.Bytes().end()))});
    Pics->AppendRecord({host::Variant::Null()});
    Pics->First();
    auto* Src = new host::TDataSource(Form.Form());
    Src->SetDataSet(Pics);
    auto* G = Form.Add<TPaintTestGrid>(0, 0, 300, 150);
    G->SetDataSource(Src);
    orvtest::PaintPending();
    // Raw coordinates: column 1 follows the indicator and row 1 the title, so these are the
    // records with the picture and with null.
    const TRect Full = G->CellRect(1, 1), Empty = G->CellRect(1, 2);
    // 8 x 6 = 48 pixels, the stored bitmap at its own size.
    EXPECT_EQ(orvtest::CountPixels(G, Full, host::clRed), 48);
    EXPECT_EQ(orvtest::CountPixels(G, Empty, host::clRed), 0);
    EXPECT_TRUE(orvtest::AllPixels(G, {Empty.Left + 3, Empty.Top, Empty.Right, Empty.Bottom}, RGBOf(host::clWindow)));
}

TEST(PaintingEvents, PaintColumnCellAndDrawingWithoutDefaultDrawing) {
    PaintGrid P;
    P.Grid->SetOptions(P.Grid->GetOptions() + dgAlwaysShowSelection);
    // Color is passed by reference, and what the handler writes there becomes the cell's
    // background. Here that is data column 1, on every row.
    P.Grid->OnPaintColumnCell = [](host::TObject*, const TRect&, int DataCol, TOrvColumn*, bool, TSelections,
                                   host::TColor& Color, host::TFont*, host::TPersistent*&) {
        if (DataCol == 1) Color = host::clLime;
    };
    P.Repaint();
    EXPECT_EQ(P.Pixel(P.Cell(1, 2).Left + 1, P.Cell(1, 2).Top + 1), host::clLime);
    P.Grid->OnPaintColumnCell = nullptr;
}

TEST(PaintingEvents, WithoutDefaultDrawingTheApplicationPaints) {
    // The canvas arrives prepared (highlight on the selected cell), the grid paints nothing of the cell itself, and
    // DefaultDrawColumnCell paints as the grid would.
    PaintGrid P;
    P.Grid->SetOptions(P.Grid->GetOptions() + dgAlwaysShowSelection);
    P.Grid->SetDefaultDrawing(false);
    int Calls = 0, DataCalls = 0;
    host::TColor SelectedBrush = host::clNone;
    // Column 2 alone is handed back to the grid's own drawing, so it can be compared with column
    // 0, where the handler paints nothing.
    P.Grid->OnDrawColumnCell = [&](host::TObject*, const TRect& R, int DataCol, TOrvColumn* Column,
                                   host::TGridDrawState State) {
        ++Calls;
        // The brush is read during the call because the canvas is prepared for one cell at a time.
        if (State.Contains(host::gdSelected)) SelectedBrush = P.Grid->GetCanvas()->GetBrush()->GetColor();
        if (DataCol == 2) P.Grid->DefaultDrawColumnCell(R, DataCol, Column, State);
    };
    P.Grid->OnDrawDataCell = [&](host::TObject*, const TRect&, host::TField*, host::TGridDrawState) { ++DataCalls; };
    P.Repaint();
    // Five records with four default columns. More calls are accepted, since a cell may be painted
    // more than once.
    EXPECT_GE(Calls, 5 * 4);
    EXPECT_EQ(DataCalls, Calls) << "default columns also fire OnDrawDataCell";
    EXPECT_EQ(SelectedBrush, host::clHighlight);
    const TRect Own = P.Cell(0, 1);
    // The cell's own corner pixel serves as the background, so this checks that the cell is of one
    // colour, whatever that colour is.
    EXPECT_TRUE(P.Ink(Own, P.Pixel(Own.Left + 1, Own.Top + 1)).IsEmpty()) << "no text of its own";
    EXPECT_FALSE(P.Ink(P.Cell(2, 1), RGBOf(host::clWindow)).IsEmpty()) << "DefaultDrawColumnCell painted";

    // Customised columns do not fire OnDrawDataCell.
    DataCalls = 0;
    // Adding a column ends the default columns, and with them OnDrawDataCell.
    AddColumn(P, "name");
    P.Repaint();
    EXPECT_EQ(DataCalls, 0);
}

TEST(PaintingState, PaintedRowIsActiveDuringEventsAndRestoredWhenOneRaises) {
    PaintGrid P;
    P.Data->SetRecNo(2);
    const int Active = P.Grid->DataLink()->GetActiveRecord();
    std::string Seen;
    // A start value that no real offset here can equal, so a handler that was not called shows up
    // in the comparison.
    int SeenOffset = 99;
    // Records what it sees and then raises, so the checks after the call cover the path on which
    // painting is left by an exception.
    P.Grid->OnDrawColumnCell = [&](host::TObject*, const TRect&, int DataCol, TOrvColumn* Column,
                                   host::TGridDrawState) {
        if (DataCol != 0) return;
        Seen = Column->GetField()->GetAsString();
        SeenOffset = P.Grid->GetPaintRowOffset();
        throw std::runtime_error("handler failed");
    };
    const int DataRow = 3;
    // DrawCell is called directly so that the exception reaches the test. Raw column 1 is data
    // column 0, and the title offset turns the data row into a grid row.
    EXPECT_THROW(P.Grid->DrawCell(1, DataRow + P.Grid->TitleOffset(), P.Cell(0, DataRow), {}), std::runtime_error);
    EXPECT_EQ(Seen, "Row 3") << "the fields show the painted record";
    // The offset counts from the current record's row: with record 2 on row 1, painting row 3
    // gives 3 - 1 = 2.
    EXPECT_EQ(SeenOffset, DataRow - Active);
    // The active record and the offset have to be put back even though the handler raised;
    // otherwise the dataset's fields would go on showing the painted row.
    EXPECT_EQ(P.Grid->DataLink()->GetActiveRecord(), Active);
    EXPECT_EQ(P.Grid->GetPaintRowOffset(), 0);
    EXPECT_EQ(P.Data->FieldByName("name")->GetAsString(), "Row 1");
}

TEST(RightToLeft, IndicatorOnTheRightAndSuppressRTLColumnsKeepLeftToRight) {
    PaintGrid P;
    TOrvColumn* Name = AddColumn(P, "name", 120);
    AddColumn(P, "qty");
    P.Grid->SetBiDiMode(host::bdRightToLeft);
    P.Repaint();
    const int CW = P.Grid->GetClientWidth();
    // CellRect gives unmirrored coordinates, while pixels are read as they appear. The edges swap
    // so that Left stays the smaller: with a client width of 400, 12..132 becomes 268..388.
    auto Visual = [CW](TRect R) { return TRect{CW - R.Right, R.Top, CW - R.Left, R.Bottom}; };
    // The current record's arrow sits in the rightmost column.
    const TRect Ind = Visual(P.Indicator(0));
    EXPECT_GE(Ind.Left, CW - 20);
    EXPECT_GT(P.Count(Ind, host::clBlack), 10);

    const TRect Cell = Visual(P.Cell(0, 1));
    const TRect Mirrored = P.Ink(Cell, RGBOf(host::clWindow));
    ASSERT_FALSE(Mirrored.IsEmpty());
    // In a 120-pixel column, ink that starts more than 40 pixels from the left edge belongs to
    // text placed at the right.
    EXPECT_GT(Mirrored.Left, Cell.Left + 40) << "a left-aligned text reads from the right edge";

    Name->SetSuppressRTL(true);
    P.Repaint();
    // The rectangle is the same as before: the column keeps its mirrored place and only the
    // direction of its content changes.
    const TRect Kept = P.Ink(Cell, RGBOf(host::clWindow));
    ASSERT_FALSE(Kept.IsEmpty());
    EXPECT_NEAR(Kept.Left, Cell.Left + 2, 2) << "SuppressRTL: left to right in the mirrored place";
}

#ifdef ORV_HOST_V5
// The version-5 base grid has no orientation mapping of its own; the grid's, which the SuppressRTL columns above
// switch with, is the only one.
template <typename G>
constexpr bool MapsOrientation = requires(G& Grid) { Grid.ChangeGridOrientation(true); };
// The requires expression gives false when the call would not compile for the type, so a missing
// method makes the test pass instead of breaking the build.
TEST(RightToLeft, TheVersion5BaseGridLeavesTheOrientationToTheGrid) {
    EXPECT_FALSE(MapsOrientation<host::TCustomGrid>);
}
#endif

TEST(RightToLeft, SuppressRTLColumnLeavesTheReadingOrderOfTheCellsAfterIt) {
    PaintGrid P;
    // The column to be suppressed stands before the one under test, so any state it left on the
    // canvas would show in the next cell.
    TOrvColumn* Qty = AddColumn(P, "qty");
    AddColumn(P, "name", 120);
    P.Grid->SetBiDiMode(host::bdRightToLeft);
    P.Data->First();
    P.Data->Edit();
    // The leading digits and the closing full stop take their place from the reading direction, so
    // a lost right-to-left order would visibly move them.
    P.Data->FieldByName("name")->SetAsString("12 Mill Lane.");
    P.Data->Post();
    const int Flags = P.Grid->GetCanvas()->GetTextFlags();
    const TRect Name = P.Cell(1, 0);
    auto Pixels = [&] {
        P.Repaint();
        std::vector<host::TColor> Px;
        // Single pixels mirror as width - 1 - X, so X = 0 is read at the last client column;
        // edges, in contrast, mirror as width - X.
        for (int Y = Name.Top; Y < Name.Bottom; ++Y)
            for (int X = Name.Left; X < Name.Right; ++X)
                Px.push_back(P.Pixel(P.Grid->GetClientWidth() - 1 - X, Y));
        return Px;
    };
    const auto Before = Pixels();
    Qty->SetSuppressRTL(true);
    EXPECT_EQ(Pixels(), Before) << "the next cell is written as without the suppressed column";
    EXPECT_EQ(P.Grid->GetCanvas()->GetTextFlags(), Flags);
}

TEST(Invalidation, TilesRepaintTheGridAndTheFirstEraseAfterAResizeIsSkipped) {
    PaintGrid P;
    TOrvColumn* Name = AddColumn(P, "name");
    // No column draws tiles yet, so there is nothing to repaint and the call reports false.
    EXPECT_FALSE(P.Grid->InvalidateTile(idTileCol));
    Name->SetImageDraw(idTileRow);
    EXPECT_FALSE(P.Grid->InvalidateTile(idTileCol));
    EXPECT_TRUE(P.Grid->InvalidateTile(idTileRow));
    // Grid-wide tiles depend on both directions, so a change of columns now counts too, which it
    // did not with row tiles.
    Name->SetImageDraw(idTileGrid);
    EXPECT_TRUE(P.Grid->InvalidateTile(idTileCol));
    // Paints what the calls above invalidated, so the resize below starts with nothing pending.
    orvtest::PaintPending();

    P.Grid->SetBounds(0, 0, 300, 150);
    EXPECT_TRUE(P.Grid->FSkipNextErase);
    // The flag works once: this erase is answered with 1, as done, and clears it, so the next one
    // is carried out as usual.
    EXPECT_EQ(P.Grid->Perform(host::WM_ERASEBKGND, 0, 0), 1);
    EXPECT_FALSE(P.Grid->FSkipNextErase);
}

TEST(FocusRectangle, OnTheCurrentCellOfTheFocusedGridOnly) {
    struct Case {
        const char* What;
        bool Focus, RowSelect, DefaultDrawing, Framed;
    };
    for (const Case& K :
         {Case{"focused", true, false, true, true}, Case{"not focused", false, false, true, false},
          Case{"row selection", true, true, true, false}, Case{"no default drawing", true, false, false, false}}) {
        PaintGrid P;
        AddColumn(P, "name", 120);
        AddColumn(P, "qty");
        // Keeps the current cell highlighted without focus as well, so the cases differ in the
        // frame and not in the background.
        P.Grid->SetOptions(P.Grid->GetOptions() + dgAlwaysShowSelection);
        if (K.RowSelect) P.Grid->SetOptions(P.Grid->GetOptions() + dgRowSelect);
        P.Grid->SetDefaultDrawing(K.DefaultDrawing);
        if (K.Focus) orvtest::Focus(P.Grid);
        P.Repaint();
        // The dotted frame runs along the cell's border, where the highlight alone leaves one colour.
        const TRect R = P.Cell(0, 0);
        // One row below the top border, this pixel gives the background with which the border's
        // pixels are compared.
        const host::TColor Corner = P.Pixel(R.Left + 4, R.Top + 1);
        int Dots = 0;
        for (int X = R.Left + 1; X < R.Right - 1; ++X)
            Dots += P.Pixel(X, R.Top) != Corner;
        // A dotted line changes about every second pixel, some 59 of the 118 tested in a 120-pixel
        // cell. The limit of a quarter, 30, separates that from no frame.
        EXPECT_EQ(Dots > (R.Right - R.Left) / 4, K.Framed) << K.What;
        // Only the current cell carries it.
        const TRect Other = P.Cell(0, 1);
        int OtherDots = 0;
        for (int X = Other.Left + 1; X < Other.Right - 1; ++X)
            OtherDots += P.Pixel(X, Other.Top) != P.Pixel(Other.Left + 4, Other.Top + 1);
        EXPECT_EQ(OtherDots, 0) << K.What;
    }
}

TEST(FrozenColumns, FixedColourAndRaisedEdgesInDataRows) {
    PaintGrid P;
    AddColumn(P, "name", 100);
    AddColumn(P, "qty");
    P.Grid->SetFixedCols(1);
    P.Repaint();
    // Row 2 is a data row below the current one, so neither title nor highlight affects the
    // colours read.
    const TRect Frozen = P.Cell(0, 2), Plain = P.Cell(1, 2);
    // The point lies inside the raised edges, which take the outermost pixels of the cell.
    EXPECT_EQ(P.Pixel(Frozen.Left + 3, Frozen.Top + 2), RGBOf(host::clBtnFace));
    EXPECT_EQ(P.Pixel(Frozen.Left + 4, Frozen.Top), RGBOf(host::clBtnHighlight)) << "raised top edge";
    EXPECT_EQ(P.Pixel(Frozen.Left + 4, Frozen.Bottom - 1), RGBOf(host::clBtnShadow)) << "raised bottom edge";
    EXPECT_FALSE(
        P.Ink({Frozen.Left + 2, Frozen.Top + 2, Frozen.Right - 2, Frozen.Bottom - 2}, RGBOf(host::clBtnFace)).IsEmpty())
        << "its text";
    EXPECT_EQ(P.Pixel(Plain.Left + 3, Plain.Top + 2), RGBOf(host::clWindow)) << "the next column scrolls as data";
    // The raised edges depend on dgColLines; without it the cell's top row has the plain face
    // colour.
    P.Grid->SetOptions(P.Grid->GetOptions() - dgColLines);
    P.Repaint();
    EXPECT_EQ(P.Pixel(P.Cell(0, 2).Left + 4, P.Cell(0, 2).Top), RGBOf(host::clBtnFace)) << "flat without col lines";
}

TEST(ImageColumns, WallpaperWritesTheTextOverTheImage) {
    PaintGrid P;
    host::TImageList List(24, 24);
    List.Add(SolidBitmap(24, 24, host::clYellow).get());
    AddColumn(P, "name");
    TOrvColumn* Qty = AddColumn(P, "qty", 40);
    Qty->SetImages(&List);
    Qty->SetImageDraw(idStretch);
    Qty->SetAlignment(host::taLeftJustify);
    // The same cell is painted both ways: the picture must be there each time, and the setting
    // decides about the text alone.
    for (const bool Wallpaper : {false, true}) {
        Qty->SetWallpaper(Wallpaper);
        P.Repaint();
        const TRect R = P.Cell(1, 0); // qty 0: image 0
        // The list holds one image, so row 0, with qty 0, is the row to look at. The limit leaves
        // room for text that covers part of the picture.
        EXPECT_GT(P.Count(R, host::clYellow), 200) << Wallpaper;
        // Inset by one pixel so that the cell's edges, where the picture may not reach, do not
        // count as text.
        const TRect Text = P.Ink({R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, host::clYellow);
        EXPECT_EQ(!Text.IsEmpty(), Wallpaper) << "the text over the picture only as wallpaper";
    }
}
