// The grid unit's drawing routines on plain bitmaps: line helpers, wrapping, ellipsis, text placement on both text
// paths, the nine image placements, list images, oriented rectangles and the shared text bitmap's use count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PaintProbe.h"
#include "host/ImgList.h"
#include "host/win/Gdi.h"
#include "runtime/grid/DrawRoutines.h"

using namespace orv;
using host::TRect;

namespace {

// A white bitmap with the default font (line height 13), black text and a yellow brush.
struct Board {
    host::TBitmap Bmp;
    host::TCanvas* C;
    explicit Board(int W = 120, int H = 60) : Bmp(W, H), C(Bmp.GetCanvas()) {
        C->GetFont()->SetColor(host::clBlack);
        C->GetBrush()->SetColor(host::clYellow);
    }
};

// A PW x PH bitmap of one colour, optionally with its top-left pixel in another.
std::unique_ptr<host::TBitmap> Solid(int PW, int PH, host::TColor Color, host::TColor Corner = -1) {
    auto B = std::make_unique<host::TBitmap>(PW, PH);
    B->GetCanvas()->GetBrush()->SetColor(Color);
    B->GetCanvas()->FillRect({0, 0, PW, PH});
    if (Corner != -1) B->GetCanvas()->SetPixel(0, 0, Corner);
    return B;
}

} // namespace

TEST(LineHelpers, CountExtractAndWidestLine) {
    struct Case {
        std::string Text;
        int Lines;
        std::string First, Rest;
    };
    const Case Cases[] = {
        {"", 1, "", ""},       {"abc", 1, "abc", ""}, {"a\r\nb", 2, "a", "b"},         {"a\rb", 2, "a", "b"},
        {"a\nb", 2, "a", "b"}, {"\nb", 2, "", "b"},   {"a\r\n\r\nb", 3, "a", "\r\nb"}, {"a\n\rb", 3, "a", "\rb"},
        {"a\r\n", 2, "a", ""},
    };
    for (const Case& K : Cases) {
        EXPECT_EQ(CountTextLines(K.Text), K.Lines) << K.Text;
        std::string S = K.Text, Line;
        ExtractFirstLine(S, Line);
        EXPECT_EQ(Line, K.First) << K.Text;
        EXPECT_EQ(S, K.Rest) << K.Text;
    }
    Board B;
    EXPECT_EQ(MaxLineWidth("", B.C), 0);
    EXPECT_EQ(MaxLineWidth("ab\r\nWWWW\n", B.C), B.C->TextWidth("WWWW"));
    EXPECT_EQ(MaxLineWidth("WWWW\r\nab", B.C), B.C->TextWidth("WWWW"));
}

TEST(WrapTextLines, BreaksAtSpacesOrBetweenIdeographsAndHonoursTheLineLimit) {
    Board B;
    const int Two = B.C->TextWidth("aaaa bbbb"), AA = B.C->TextWidth("aaaa aaaa");
    const std::string Ri = "\xE6\x97\xA5", Ben = "\xE6\x9C\xAC", Stop = "\xE3\x80\x82"; // 日 本 。
    const int Ideographs2 = B.C->TextWidth(Ri + Ben);
    struct Case {
        std::string Text;
        int MaxWidth, MaxLines;
        std::string Expect;
    };
    const Case Cases[] = {
        {"aaaa bbbb", Two, -1, "aaaa bbbb"},              // fits
        {"aaaa bbbb", Two - 1, -1, "aaaa\rbbbb"},         // broken at the space
        {"aaaaaaaaaaaaaaaa", 10, -1, "aaaaaaaaaaaaaaaa"}, // a word is never broken
        {"aaaa aaaa aaaa", AA - 1, -1, "aaaa\raaaa\raaaa"},
        {"aaaa bbbb cccc", Two - 1, 1, "aaaa\rbbbb cccc"},       // only the first line wrapped, the rest stays
        {"aaaa bbbb cccc", Two - 1, 0, "aaaa bbbb cccc"},        // nothing wrapped
        {"aaaa\r\naaaa aaaa", AA - 1, -1, "aaaa\r\naaaa\raaaa"}, // explicit breaks start a new line
        {"", 5, -1, ""},
        {Ri + Ben + Ri + Ben + Ri, Ideographs2, -1, Ri + Ben + "\r" + Ri + Ben + "\r" + Ri}, // no spaces needed
        {Ri + Ben + Stop + Ri, Ideographs2, -1, Ri + "\r" + Ben + Stop + "\r" + Ri},         // 。never starts a line
        {"aaaa" + Ri + Ben, B.C->TextWidth("aaaa"), -1, "aaaa\r" + Ri + Ben},                // after a Latin word
        {Ri + Ben + Ri + Ben, Ideographs2, 1, Ri + Ben + "\r" + Ri + Ben},
    };
    for (const Case& K : Cases) {
        std::string S = K.Text;
        WrapTextLines(S, B.C, K.MaxWidth, K.MaxLines);
        EXPECT_EQ(S, K.Expect) << K.Text << " / " << K.MaxWidth << " / " << K.MaxLines;
    }
}

TEST(TruncateWithEllipsis, CutsToWidthKeepingOneCharacterAndWholeUtf8) {
    Board B;
    std::string S = "abcdef";
    TruncateWithEllipsis(S, B.C, B.C->TextWidth("abcdef"));
    EXPECT_EQ(S, "abcdef");

    S = "abcdefghijklmnop";
    const int Max = B.C->TextWidth("abcdef...");
    TruncateWithEllipsis(S, B.C, Max);
    ASSERT_GE(S.size(), 4u);
    EXPECT_EQ(S.substr(S.size() - 3), "...");
    EXPECT_LE(B.C->TextWidth(S), Max);
    EXPECT_GT(S.size(), 4u);

    S = "abcdef";
    TruncateWithEllipsis(S, B.C, 1);
    EXPECT_EQ(S, "a...");

    S = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"; // eight e-acute
    TruncateWithEllipsis(S, B.C, B.C->TextWidth("\xC3\xA9\xC3\xA9..."));
    EXPECT_EQ(S.substr(S.size() - 3), "...");
    EXPECT_EQ((S.size() - 3) % 2, 0u) << "a character was cut in half";
}

// Text that the font shapes is cut only between its clusters: a letter with its combining marks, a Devanagari
// conjunct with its vowel sign, an emoji sequence joined by zero-width joiners are each one.
TEST(TruncateWithEllipsis, CutsBetweenShapedClustersOnly) {
    Board B(400, 60);
    const std::string Acute = "e\xCC\x81";                                       // e, combining acute
    const std::string Kshi = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF"; // ka virama ssa i
    const std::string Family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // man ZWJ woman ZWJ girl
    struct Case {
        std::string Text;
        std::vector<size_t> Bounds;
    };
    const Case Cases[] = {
        {Acute + Acute + "x", {0, 3, 6, 7}},
        {Kshi + Kshi, {0, 12, 24}},
        {"a" + Family + Family, {0, 1, 19, 37}},
    };
    for (const Case& K : Cases) {
        EXPECT_EQ(B.C->TextClusterBounds(K.Text), K.Bounds) << K.Text;
        const std::string Long = K.Text + K.Text + K.Text;
        const std::vector<size_t> Bounds = B.C->TextClusterBounds(Long);
        for (int Max = 1; Max <= B.C->TextWidth(Long); ++Max) {
            std::string S = Long;
            TruncateWithEllipsis(S, B.C, Max);
            if (S == Long) continue;
            ASSERT_EQ(S.substr(S.size() - 3), "...");
            const size_t Kept = S.size() - 3;
            EXPECT_NE(std::find(Bounds.begin(), Bounds.end(), Kept), Bounds.end())
                << K.Text << " cut inside a cluster at byte " << Kept << " for width " << Max;
            if (Kept > Bounds[1]) {
                EXPECT_LE(B.C->TextWidth(S), Max) << K.Text;
            }
        }
    }
}

TEST(WrapTextLines, NeverBreaksInsideACluster) {
    Board B;
    // Kana with a combining voiced sound mark (ka + U+3099 reads ga): a break may come between the kana, never
    // between the kana and its mark.
    const std::string Ri = "\xE6\x97\xA5", Ben = "\xE6\x9C\xAC", Ka = "\xE3\x81\x8B", Voiced = "\xE3\x82\x99";
    const std::string Text = Ri + Ben + Ka + Voiced + Ri + Ben;
    for (int Max = 1; Max <= B.C->TextWidth(Text); ++Max) {
        std::string S = Text;
        WrapTextLines(S, B.C, Max, -1);
        EXPECT_EQ(S.find("\r" + Voiced), std::string::npos) << "width " << Max << ": " << S;
    }
}

// Text placement: the ink of "WW" in a 120 x 40 cell for each alignment, on both text paths.
class CellTextPlacement : public ::testing::TestWithParam<bool> {
protected:
    void Draw(Board& B, const TRect& R, const std::string& Text, host::TAlignment A, TVAlignment V,
              bool Ellipsis = false, bool WordWrap = false, int DX = 2, int DY = 2) {
        if (GetParam())
            DrawCellTextBitmap(B.C, R, DX, DY, Text, A, false, Ellipsis, WordWrap, V);
        else
            DrawCellTextDirect(B.C, R, DX, DY, Text, A, false, Ellipsis, WordWrap, V);
    }
};

TEST_P(CellTextPlacement, HorizontalAlignment) {
    const TRect R{10, 10, 110, 30};
    for (host::TAlignment A : {host::taLeftJustify, host::taRightJustify, host::taCenter}) {
        Board B;
        Draw(B, R, "WW", A, tvCenter);
        const TRect Ink = InkBounds(B.C, R, host::clYellow);
        ASSERT_FALSE(Ink.IsEmpty()) << A;
        const int TW = B.C->TextWidth("WW");
        if (A == host::taLeftJustify) {
            EXPECT_NEAR(Ink.Left, R.Left + 2, 1);
        } else if (A == host::taRightJustify) {
            EXPECT_NEAR(Ink.Right, R.Right - 3, 2);
        } else {
            EXPECT_NEAR((Ink.Left + Ink.Right) / 2, (R.Left + R.Right) / 2, 2);
        }
        EXPECT_LE(Ink.Right - Ink.Left, TW + 1);
        // The cell got its background, the outside did not.
        EXPECT_EQ(B.C->GetPixel(R.Left, R.Top), host::clYellow);
        EXPECT_EQ(B.C->GetPixel(R.Right - 1, R.Bottom - 1), host::clYellow);
        EXPECT_EQ(B.C->GetPixel(R.Left - 1, R.Top), host::clWhite);
        EXPECT_EQ(B.C->GetPixel(R.Right, R.Bottom), host::clWhite);
    }
}

TEST_P(CellTextPlacement, VerticalAlignmentAndTheLowCell) {
    const TRect R{0, 0, 120, 50};
    int Tops[3];
    for (TVAlignment V : {tvTopJustify, tvBottomJustify, tvCenter}) {
        Board B;
        Draw(B, R, "Wg", host::taLeftJustify, V);
        const TRect Ink = InkBounds(B.C, R, host::clYellow);
        ASSERT_FALSE(Ink.IsEmpty());
        Tops[V] = Ink.Top;
    }
    // Free space 50 - 4 - 13 = 33: centre moves the line 16 down, bottom 33.
    EXPECT_NEAR(Tops[tvCenter] - Tops[tvTopJustify], 16, 1);
    EXPECT_NEAR(Tops[tvBottomJustify] - Tops[tvTopJustify], 33, 1);

    // A cell lower than a line shows one top-aligned line whatever the vertical alignment.
    Board Low, LowTop;
    Draw(Low, {0, 0, 120, 10}, "Wg", host::taLeftJustify, tvBottomJustify);
    Draw(LowTop, {0, 0, 120, 10}, "Wg", host::taLeftJustify, tvTopJustify);
    EXPECT_EQ(InkBounds(Low.C, {0, 0, 120, 10}, host::clYellow), InkBounds(LowTop.C, {0, 0, 120, 10}, host::clYellow));
    EXPECT_TRUE(InkBounds(Low.C, {0, 10, 120, 60}, host::clWhite).IsEmpty()) << "text left the cell";
}

TEST_P(CellTextPlacement, EmptyTextStillFillsAndLinesBeyondTheCellAreDropped) {
    Board B;
    Draw(B, {5, 5, 60, 25}, "", host::taLeftJustify, tvCenter);
    EXPECT_EQ(B.C->GetPixel(30, 15), host::clYellow);
    EXPECT_TRUE(InkBounds(B.C, {5, 5, 60, 25}, host::clYellow).IsEmpty());

    // Room for 2 lines (38 - 4 + 1 = 35 -> 2): the third explicit line is not shown.
    Board M;
    Draw(M, {0, 0, 120, 38}, "A\r\nB\nC", host::taLeftJustify, tvTopJustify);
    EXPECT_EQ(InkRows(M.C, {0, 0, 120, 38}, host::clYellow), 2);
}

TEST_P(CellTextPlacement, WrapAndEllipsisTogether) {
    Board B;
    // Room for 3 lines; the words wrap into 2 lines plus a third carrying the rest, cut with "...".
    const TRect R{0, 0, 60, 45};
    const std::string Text = "aaaa bbbb cccc dddd eeee ffff gggg";
    Draw(B, R, Text, host::taLeftJustify, tvTopJustify, true, true);
    EXPECT_EQ(InkRows(B.C, R, host::clYellow), 3);
    EXPECT_LE(InkBounds(B.C, R, host::clYellow).Right, R.Right);

    // Room for one line: nothing is wrapped, the line is cut.
    Board One;
    Draw(One, {0, 0, 60, 17}, Text, host::taLeftJustify, tvTopJustify, true, true);
    EXPECT_EQ(InkRows(One.C, {0, 0, 60, 17}, host::clYellow), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, CellTextPlacement, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Bitmap" : "Direct"; });

TEST(DrawCellText, ClearBrushKeepsTheBackgroundOnBothPaths) {
    for (bool Bitmap : {false, true}) {
        Board B;
        B.C->GetBrush()->SetColor(host::clRed);
        B.C->FillRect({0, 0, 120, 60});
        B.C->GetBrush()->SetStyle(host::bsClear);
        if (Bitmap)
            DrawCellTextBitmap(B.C, {0, 0, 120, 30}, 2, 2, "Wg", host::taLeftJustify, false, false, false, tvCenter);
        else
            DrawCellTextDirect(B.C, {0, 0, 120, 30}, 2, 2, "Wg", host::taLeftJustify, false, false, false, tvCenter);
        EXPECT_EQ(B.C->GetPixel(100, 3), host::clRed) << Bitmap;
        EXPECT_FALSE(InkBounds(B.C, {0, 0, 120, 30}, host::clRed).IsEmpty()) << Bitmap;
    }
}

TEST(TextBitmap, SharedByUsersAndFreedWithTheLast) {
    const int Before = TextBitmapUseCount();
    AcquireTextBitmap();
    AcquireTextBitmap();
    ASSERT_NE(TextBitmap(), nullptr);
    host::TBitmap* Shared = TextBitmap();
    Board B;
    DrawCellTextBitmap(B.C, {0, 0, 90, 40}, 2, 2, "x", host::taLeftJustify, false, false, false, tvCenter);
    DrawCellTextBitmap(B.C, {0, 0, 30, 10}, 2, 2, "x", host::taLeftJustify, false, false, false, tvCenter);
    EXPECT_EQ(TextBitmap(), Shared);
    EXPECT_GE(Shared->GetWidth(), 90) << "the bitmap never shrinks";
    EXPECT_GE(Shared->GetHeight(), 40);
    EXPECT_EQ(Shared->GetCanvas()->GetLockCount(), 0);
    ReleaseTextBitmap();
    EXPECT_NE(TextBitmap(), nullptr);
    ReleaseTextBitmap();
    EXPECT_EQ(TextBitmapUseCount(), Before);
    if (Before == 0) {
        EXPECT_EQ(TextBitmap(), nullptr);
    }
}

// Image placements of a 4 x 4 red picture in a 20 x 20 cell at (10, 10) on a yellow brush.
TEST(DrawCellImage, AlignedPlacements) {
    struct Case {
        TImageDraw Mode;
        host::TAlignment A;
        TVAlignment V;
        int OX, OY;
        int Left, Top; // expected top-left of the red square, in cell coordinates
    };
    const Case Cases[] = {
        {idCenter, host::taLeftJustify, tvTopJustify, 0, 0, 8, 8}, // centre ignores the column's alignment
        {idAlignment, host::taLeftJustify, tvTopJustify, 0, 0, 0, 0},
        {idAlignment, host::taLeftJustify, tvTopJustify, 3, 2, 3, 2},
        {idAlignment, host::taRightJustify, tvBottomJustify, 1, 1, 15, 15},
        {idAlignment, host::taCenter, tvCenter, 1, -1, 9, 7},
        {idOpposite, host::taLeftJustify, tvTopJustify, 0, 0, 16, 16},
        {idOpposite, host::taCenter, tvCenter, 0, 0, 8, 8}, // opposite of centred is centred
    };
    auto Pic = Solid(4, 4, host::clRed);
    for (const Case& K : Cases) {
        Board B(40, 40);
        const TRect R{10, 10, 30, 30};
        DrawCellImage(B.C, R, Pic.get(), K.A, false, K.V, K.Mode, K.OX, K.OY, true, false, false);
        const TRect Red = ColourBounds(B.C, R, host::clRed);
        EXPECT_EQ(Red, (TRect{10 + K.Left, 10 + K.Top, 14 + K.Left, 14 + K.Top})) << int(K.Mode) << "/" << K.A;
        EXPECT_EQ(B.C->GetPixel(R.Left + (K.Left ? 0 : 19), R.Top + (K.Top ? 0 : 19)), host::clYellow);
        EXPECT_EQ(B.C->GetPixel(9, 9), host::clWhite) << "drawn outside the cell";
    }
}

TEST(DrawCellImage, StretchScaledAndClipping) {
    {
        Board B(40, 40);
        auto Pic = Solid(4, 4, host::clRed);
        DrawCellImage(B.C, {10, 10, 30, 30}, Pic.get(), host::taLeftJustify, false, tvCenter, idStretch, 2, 3, true,
                      false, false);
        EXPECT_EQ(ColourBounds(B.C, {10, 10, 30, 30}, host::clRed), (TRect{12, 13, 28, 27}));
    }
    {
        // 10 x 2 picture in a 20 x 20 cell: scaled 2x to 20 x 4 and centred vertically.
        Board B(40, 40);
        auto Pic = Solid(10, 2, host::clRed);
        DrawCellImage(B.C, {10, 10, 30, 30}, Pic.get(), host::taLeftJustify, false, tvCenter, idScaled, 0, 0, true,
                      false, false);
        EXPECT_EQ(ColourBounds(B.C, {10, 10, 30, 30}, host::clRed), (TRect{10, 18, 30, 22}));
    }
    {
        // Tall picture: scaled to the height and centred horizontally.
        Board B(40, 40);
        auto Pic = Solid(2, 10, host::clRed);
        DrawCellImage(B.C, {10, 10, 30, 30}, Pic.get(), host::taLeftJustify, false, tvCenter, idScaled, 0, 0, true,
                      false, false);
        EXPECT_EQ(ColourBounds(B.C, {10, 10, 30, 30}, host::clRed), (TRect{18, 10, 22, 30}));
    }
    {
        // A picture larger than the cell is cut at the cell's edges.
        Board B(60, 60);
        auto Pic = Solid(40, 40, host::clRed);
        DrawCellImage(B.C, {10, 10, 30, 30}, Pic.get(), host::taLeftJustify, false, tvTopJustify, idCenter, 0, 0, true,
                      false, false);
        EXPECT_EQ(ColourBounds(B.C, {0, 0, 60, 60}, host::clRed), (TRect{10, 10, 30, 30}));
    }
    {
        // No picture, or an empty one: only the background.
        Board B(40, 40);
        host::TBitmap Empty;
        DrawCellImage(B.C, {10, 10, 30, 30}, &Empty, host::taLeftJustify, false, tvCenter, idCenter, 0, 0, true, false,
                      false);
        DrawCellImage(B.C, {10, 10, 30, 30}, nullptr, host::taLeftJustify, false, tvCenter, idCenter, 0, 0, true, false,
                      false);
        EXPECT_EQ(B.C->GetPixel(20, 20), host::clYellow);
    }
}

// Tiles: a 4 x 4 blue tile with a red top-left pixel; the red corners show where the pattern starts.
TEST(DrawCellImage, TileModesChooseTheirOrigin) {
    auto Tile = Solid(4, 4, host::clBlue, host::clRed);
    struct Case {
        TImageDraw Mode;
        int OX, OY;
        int CornerX, CornerY; // a red pixel expected at this canvas point
    };
    // Cell at (13, 22): a cell-continuous pattern starts at the cell corner, a grid-continuous one at multiples
    // of 4 on the canvas, column / row patterns mix the two.
    const Case Cases[] = {
        {idTileCell, 0, 0, 13, 22}, {idTileCell, 1, 2, 14, 24}, {idTileGrid, 0, 0, 16, 24},
        {idTileCol, 0, 0, 13, 24},  {idTileRow, 0, 0, 16, 22},
    };
    for (const Case& K : Cases) {
        Board B(60, 60);
        const TRect R{13, 22, 33, 42};
        DrawCellImage(B.C, R, Tile.get(), host::taLeftJustify, false, tvCenter, K.Mode, K.OX, K.OY, true, false, false);
        EXPECT_EQ(B.C->GetPixel(K.CornerX, K.CornerY), host::clRed) << int(K.Mode);
        EXPECT_EQ(B.C->GetPixel(K.CornerX + 4, K.CornerY + 4), host::clRed) << int(K.Mode);
        EXPECT_EQ(B.C->GetPixel(K.CornerX + 1, K.CornerY), host::clBlue) << int(K.Mode);
        EXPECT_EQ(B.C->GetPixel(12, 22), host::clWhite) << "tile outside the cell";
    }
}

TEST(DrawListImage, ClipsToTheRectangleAndIgnoresBadIndexes) {
    host::TImageList List(4, 4);
    auto Red = Solid(4, 4, host::clRed);
    List.Add(Red.get());
    Board B(40, 40);
    DrawListImage(&List, B.C, {10, 10, 12, 20}, 10, 10, 0, false);
    EXPECT_EQ(ColourBounds(B.C, {0, 0, 40, 40}, host::clRed), (TRect{10, 10, 12, 14}));
    DrawListImage(&List, B.C, {20, 20, 30, 30}, 20, 20, 1, false);
    DrawListImage(&List, B.C, {20, 20, 30, 30}, 20, 20, -1, false);
    DrawListImage(nullptr, B.C, {20, 20, 30, 30}, 20, 20, 0, false);
    EXPECT_EQ(B.C->GetPixel(21, 21), host::clWhite);
    // The clip is gone afterwards.
    B.C->GetBrush()->SetColor(host::clBlue);
    B.C->FillRect({0, 0, 40, 40});
    EXPECT_EQ(B.C->GetPixel(35, 35), host::clBlue);
}

TEST(RightToLeft, OrientedRectAndMirroredImages) {
    Board B(40, 20);
    EXPECT_EQ(OrientedRect(B.C, {1, 2, 3, 4}), (TRect{1, 2, 3, 4}));
    MirrorCanvas(B.C, 40, 20);
    ASSERT_EQ(B.C->GetCanvasOrientation(), host::coRightToLeft);
    EXPECT_EQ(OrientedRect(B.C, {1, 2, 3, 4}), (TRect{3, 2, 1, 4}));

    // A 4 x 4 image with a red left column: kept in its orientation it shows red at its left on screen too.
    host::TImageList List(4, 4);
    auto Img = Solid(4, 4, host::clBlue);
    Img->GetCanvas()->GetBrush()->SetColor(host::clRed);
    Img->GetCanvas()->FillRect({0, 0, 1, 4});
    List.Add(Img.get());
    DrawListImage(&List, B.C, {0, 0, 10, 10}, 0, 0, 0, false);
    // Logical 0..10 is device 30..40; the cell-sized bitmap lands there unmirrored, image at its left.
    UnmirrorCanvas(B.C);
    EXPECT_EQ(B.C->GetPixel(30, 1), host::clRed);
    EXPECT_EQ(B.C->GetPixel(33, 1), host::clBlue);
    EXPECT_EQ(B.C->GetPixel(35, 1), host::clYellow);
}
