// Canvas drawing read back by pixels: fills, clipped opaque text, edges, focus rectangles, lines, clip regions,
// saved states, copies, the mirrored right-to-left mapping and canvases placed inside a larger surface.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "GraphicsTestUtil.h"
#include "host/Themes.h"
#include "host/graphics/Canvas_p.h"
#include "host/win/Gdi.h"

using namespace host;
using namespace gtest_graphics;

namespace {

// Sets the mapping the right-to-left grids use for a client area of width W and height H.
void Mirror(HDC DC, int W, int H) {
    SetMapMode(DC, MM_ANISOTROPIC);
    SetWindowOrgEx(DC, W, 0);
    SetWindowExtEx(DC, -W, H);
    SetViewportExtEx(DC, W, H);
}

} // namespace

TEST(Canvas, FillRectIsExclusiveAndClearBrushFillsNothing) {
    auto b = MakeBitmap(20, 20);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clRed);
    c->FillRect(Rect(2, 3, 6, 8));
    const TSurface& s = *b->Surface();
    EXPECT_EQ(CountIs(s, Rect(0, 0, 20, 20), clRed), 4 * 5);
    EXPECT_EQ(s.GetPixel(2, 3), clRed);
    EXPECT_EQ(s.GetPixel(5, 7), clRed);
    EXPECT_EQ(s.GetPixel(6, 7), clWhite);
    EXPECT_EQ(s.GetPixel(5, 8), clWhite);
    c->FillRect(Rect(6, 8, 2, 3)); // reversed corners fill the same pixels
    EXPECT_EQ(CountIs(s, Rect(0, 0, 20, 20), clRed), 20);
    c->GetBrush()->SetStyle(bsClear);
    c->FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(CountIs(s, Rect(0, 0, 20, 20), clRed), 20);
    // Empty and off-surface rectangles are harmless.
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(Rect(5, 5, 5, 10));
    c->FillRect(Rect(-100, -100, -50, -50));
    c->FillRect(Rect(15, 15, 100000, 100000));
    EXPECT_EQ(CountIs(s, Rect(0, 0, 20, 20), clBlue), 25);
    // System colours reach the pixels resolved.
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(static_cast<TColorRef>(s.GetPixel(0, 0)), ColorToRGB(clBtnFace));
}

TEST(Canvas, TextRectFillsItsRectangleAndClipsTheText) {
    auto b = MakeBitmap(120, 40);
    TCanvas* c = b->GetCanvas();
    const TSurface& s = *b->Surface();
    c->GetBrush()->SetColor(clYellow);
    c->GetFont()->SetColor(clBlack);
    const TRect r = Rect(10, 10, 40, 26);
    // The text starts inside R and runs far beyond its right edge.
    c->TextRect(r, 12, 11, "WWWWWWWWWWWWWWWWWW");
    EXPECT_EQ(s.GetPixel(10, 10), clYellow);
    EXPECT_EQ(s.GetPixel(39, 25), clYellow);
    EXPECT_GT(CountNot(s, r, clYellow), 20) << "glyphs inside R";
    // Nothing outside R changed, although the text is wider.
    EXPECT_EQ(CountNot(s, Rect(40, 0, 120, 40), clWhite), 0);
    EXPECT_EQ(CountNot(s, Rect(0, 0, 120, 10), clWhite), 0);
    EXPECT_EQ(CountNot(s, Rect(0, 26, 120, 40), clWhite), 0);
    // Glyph pixels are dark: the font colour, not the brush.
    bool dark = false;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (ColorToRGB(s.GetPixel(x, y)) < 0x404040) dark = true;
    EXPECT_TRUE(dark);

    // With a clear brush the background stays and only glyphs are drawn.
    auto clear = MakeBitmap(120, 40, clAqua);
    clear->GetCanvas()->GetBrush()->SetStyle(bsClear);
    clear->GetCanvas()->TextRect(r, 12, 11, "Wg");
    EXPECT_EQ(clear->Surface()->GetPixel(10, 10), clAqua);
    EXPECT_EQ(clear->Surface()->GetPixel(39, 25), clAqua);
    EXPECT_GT(CountNot(*clear->Surface(), r, clAqua), 10);
}

TEST(Canvas, TextOutPlacesTheTextBoxAtTheReferencePoint) {
    auto b = MakeBitmap(100, 40);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(20, 10, "H");
    const TRect ink = InkBox(*b->Surface(), Rect(0, 0, 100, 40), clWhite);
    EXPECT_GE(ink.Left, 20);
    EXPECT_LE(ink.Right, 20 + c->TextWidth("H"));
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Bottom, 10 + 13);
    EXPECT_EQ(c->GetPenPos(), Point(20 + c->TextWidth("H"), 10));
    // An opaque brush fills exactly the text box.
    auto o = MakeBitmap(100, 40);
    o->GetCanvas()->GetBrush()->SetColor(clLime);
    o->GetCanvas()->TextOut(20, 10, "H");
    EXPECT_EQ(InkBox(*o->Surface(), Rect(0, 0, 100, 40), clWhite),
              Rect(20, 10, 20 + o->GetCanvas()->TextWidth("H"), 23));
    // Alignment flags move the reference point.
    auto a = MakeBitmap(100, 40);
    SetTextAlign(a->GetCanvas(), TA_RIGHT | TA_TOP);
    a->GetCanvas()->GetBrush()->SetColor(clLime);
    a->GetCanvas()->TextOut(60, 10, "H");
    EXPECT_EQ(InkBox(*a->Surface(), Rect(0, 0, 100, 40), clWhite).Right, 60);
}

TEST(Canvas, DrawEdgeRingsColoursAndSides) {
    const TColor hi = static_cast<TColor>(ColorToRGB(clBtnHighlight)),
                 sh = static_cast<TColor>(ColorToRGB(clBtnShadow));
    const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
    const TColor dk = static_cast<TColor>(ColorToRGB(cl3DDkShadow)), lt = static_cast<TColor>(ColorToRGB(cl3DLight));
    {
        auto b = MakeBitmap(20, 20, clRed);
        TRect r = Rect(2, 2, 12, 10);
        DrawEdge(b->GetCanvas(), r, BDR_RAISEDINNER, BF_RECT);
        const TSurface& s = *b->Surface();
        EXPECT_EQ(s.GetPixel(2, 2), hi);  // top-left corner
        EXPECT_EQ(s.GetPixel(6, 2), hi);  // top
        EXPECT_EQ(s.GetPixel(2, 6), hi);  // left
        EXPECT_EQ(s.GetPixel(11, 9), sh); // bottom-right corner
        EXPECT_EQ(s.GetPixel(6, 9), sh);  // bottom
        EXPECT_EQ(s.GetPixel(11, 5), sh); // right
        EXPECT_EQ(s.GetPixel(11, 2), sh); // the bottom-right colour owns the shared corners
        EXPECT_EQ(s.GetPixel(2, 9), sh);
        EXPECT_EQ(s.GetPixel(3, 3), clRed); // one ring only, the middle untouched
        EXPECT_EQ(s.GetPixel(12, 10), clRed);
        EXPECT_EQ(r, Rect(2, 2, 12, 10)); // no BF_ADJUST: R unchanged
    }
    {
        auto b = MakeBitmap(20, 20, clRed);
        DrawEdge(b->GetCanvas(), Rect(2, 2, 12, 10), BDR_RAISEDINNER, BF_BOTTOMRIGHT);
        const TSurface& s = *b->Surface();
        EXPECT_EQ(s.GetPixel(2, 2), clRed);
        EXPECT_EQ(s.GetPixel(6, 9), sh);
        EXPECT_EQ(s.GetPixel(11, 2), sh);
        EXPECT_EQ(CountNot(s, Rect(0, 0, 20, 20), clRed), 10 + 8 - 1);
    }
    {
        // Two rings: raised outer then raised inner one pixel in; BF_MIDDLE fills, BF_ADJUST shrinks R.
        auto b = MakeBitmap(20, 20, clRed);
        TRect r = Rect(0, 0, 10, 10);
        DrawEdge(b->GetCanvas(), r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        const TSurface& s = *b->Surface();
        EXPECT_EQ(s.GetPixel(0, 0), lt);
        EXPECT_EQ(s.GetPixel(9, 9), dk);
        EXPECT_EQ(s.GetPixel(1, 1), hi);
        EXPECT_EQ(s.GetPixel(8, 8), sh);
        EXPECT_EQ(s.GetPixel(5, 5), face);
        EXPECT_EQ(r, Rect(2, 2, 8, 8));
    }
    {
        // Sunken is the reverse: dark top-left; soft and flat variants differ from the plain one.
        auto b = MakeBitmap(40, 10, clRed);
        DrawEdge(b->GetCanvas(), Rect(0, 0, 10, 10), BDR_SUNKENINNER, BF_RECT);
        DrawEdge(b->GetCanvas(), Rect(10, 0, 20, 10), BDR_RAISEDINNER, BF_TOPLEFT | BF_SOFT);
        DrawEdge(b->GetCanvas(), Rect(20, 0, 30, 10), BDR_RAISEDINNER, BF_BOTTOMRIGHT | BF_FLAT);
        const TSurface& s = *b->Surface();
        EXPECT_EQ(s.GetPixel(0, 0), dk);
        EXPECT_EQ(s.GetPixel(9, 9), lt);
        EXPECT_NE(s.GetPixel(10, 0), hi);
        EXPECT_NE(s.GetPixel(10, 0), clRed);
        EXPECT_NE(s.GetPixel(29, 9), sh);
        EXPECT_NE(s.GetPixel(29, 9), clRed);
    }
    // A nil DC and empty rectangles are refused quietly.
    TRect r = Rect(0, 0, 5, 5);
    EXPECT_FALSE(DrawEdge(nullptr, r, EDGE_RAISED, BF_RECT));
    auto b = MakeBitmap(5, 5, clRed);
    DrawEdge(b->GetCanvas(), Rect(3, 3, 1, 1), EDGE_RAISED, BF_RECT);
    EXPECT_EQ(CountNot(*b->Surface(), Rect(0, 0, 5, 5), clRed), 0);
}

TEST(Canvas, DrawEdgeKindsTheGridDraws) {
    // Each kind on a 10 x 8 rectangle: the colour of the middle of each side, or the background where the kind
    // leaves that side alone. The shared corners belong to the bottom and right lines.
    const TColor bg = clRed;
    auto sys = [](int I) { return static_cast<TColor>(GetSysColorRef(I)); };
    const TColor hi = sys(COLOR_BTNHIGHLIGHT), sh = sys(COLOR_BTNSHADOW), lt = sys(COLOR_3DLIGHT),
                 dk = sys(COLOR_3DDKSHADOW), face = sys(COLOR_BTNFACE);
    struct Case {
        const char* Name;
        unsigned Edge, Flags;
        TColor Top, Left, Bottom, Right;
    } cases[] = {
        {"raised inner, bottom right", BDR_RAISEDINNER, BF_BOTTOMRIGHT, bg, bg, sh, sh},
        {"raised inner, top left", BDR_RAISEDINNER, BF_TOPLEFT, hi, hi, bg, bg},
        {"raised inner, soft top left", BDR_RAISEDINNER, BF_TOPLEFT | BF_SOFT, lt, lt, bg, bg},
        {"raised inner, flat bottom right", BDR_RAISEDINNER, BF_BOTTOMRIGHT | BF_FLAT, bg, bg, face, face},
        {"raised outer, bottom right", BDR_RAISEDOUTER, BF_BOTTOMRIGHT, bg, bg, dk, dk},
        {"raised outer, bottom", BDR_RAISEDOUTER, BF_BOTTOM, bg, bg, dk, bg},
        {"sunken inner, bottom right", BDR_SUNKENINNER, BF_BOTTOMRIGHT, bg, bg, lt, lt},
        {"sunken inner, top left", BDR_SUNKENINNER, BF_TOPLEFT, dk, dk, bg, bg},
        {"raised, all sides", EDGE_RAISED, BF_RECT, lt, lt, dk, dk},
        {"raised flat, all sides", EDGE_RAISED, BF_RECT | BF_FLAT, sh, sh, sh, sh},
        {"sunken, all sides", EDGE_SUNKEN, BF_RECT, sh, sh, hi, hi},
    };
    for (const Case& k : cases) {
        auto b = MakeBitmap(14, 12, bg);
        DrawEdge(b->GetCanvas(), Rect(2, 2, 12, 10), k.Edge, k.Flags);
        const TSurface& s = *b->Surface();
        EXPECT_EQ(s.GetPixel(6, 2), k.Top) << k.Name;
        EXPECT_EQ(s.GetPixel(2, 5), k.Left) << k.Name;
        EXPECT_EQ(s.GetPixel(6, 9), k.Bottom) << k.Name;
        EXPECT_EQ(s.GetPixel(11, 5), k.Right) << k.Name;
        if (k.Bottom != bg) {
            EXPECT_EQ(s.GetPixel(2, 9), k.Bottom) << k.Name;
        }
        if (k.Right != bg) {
            EXPECT_EQ(s.GetPixel(11, 2), k.Right) << k.Name;
        }
        // Nothing outside the rectangle, the middle untouched without BF_MIDDLE.
        EXPECT_EQ(CountNot(s, Rect(0, 0, 14, 2), bg) + CountNot(s, Rect(0, 10, 14, 12), bg) +
                      CountNot(s, Rect(0, 0, 2, 12), bg) + CountNot(s, Rect(12, 0, 14, 12), bg),
                  0)
            << k.Name;
        EXPECT_EQ(CountNot(s, Rect(4, 4, 10, 8), bg), 0) << k.Name;
    }
    // On a mirrored canvas the sides follow the mapping: the logical right edge is drawn on the device left.
    auto m = MakeBitmap(20, 10, bg);
    Mirror(m->GetCanvas(), 20, 10);
    DrawEdge(m->GetCanvas(), Rect(2, 2, 12, 8), BDR_RAISEDINNER, BF_BOTTOMRIGHT);
    EXPECT_EQ(m->Surface()->GetPixel(8, 4), sh); // logical x 11 -> device 8
    EXPECT_EQ(m->Surface()->GetPixel(17, 4), bg);
}

TEST(Canvas, FocusRectIsADottedFrameThatDrawingTwiceRemoves) {
    auto b = MakeBitmap(20, 20);
    TCanvas* c = b->GetCanvas();
    const TRect r = Rect(2, 2, 12, 8);
    c->DrawFocusRect(r);
    const TSurface& s = *b->Surface();
    // Every other pixel of the frame is inverted (white -> black); the inside and outside stay.
    EXPECT_EQ(s.GetPixel(2, 2), clBlack);
    EXPECT_EQ(s.GetPixel(3, 2), clWhite);
    EXPECT_EQ(s.GetPixel(4, 2), clBlack);
    EXPECT_EQ(s.GetPixel(2, 3), clWhite);
    EXPECT_EQ(s.GetPixel(2, 4), clBlack);
    EXPECT_EQ(CountNot(s, Rect(3, 3, 11, 7), clWhite), 0);
    EXPECT_EQ(CountNot(s, Rect(12, 0, 20, 20), clWhite), 0);
    const int frame = CountNot(s, Rect(0, 0, 20, 20), clWhite);
    EXPECT_GE(frame, 12);
    EXPECT_LE(frame, 14);
    c->DrawFocusRect(r);
    EXPECT_EQ(CountNot(s, Rect(0, 0, 20, 20), clWhite), 0);
    // Also on colours: inversion, not painting.
    auto g = MakeBitmap(10, 10, RGB(10, 200, 30));
    g->GetCanvas()->DrawFocusRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(g->Surface()->GetPixel(0, 0), RGB(245, 55, 225));
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
    auto b = MakeBitmap(20, 20);
    TCanvas* c = b->GetCanvas();
    c->GetPen()->SetColor(clRed);
    c->MoveTo(2, 5);
    c->LineTo(10, 5);
    c->MoveTo(15, 2);
    c->LineTo(15, 6);
    c->MoveTo(0, 10);
    c->LineTo(5, 15);
    const TSurface& s = *b->Surface();
    EXPECT_EQ(s.GetPixel(2, 5), clRed);
    EXPECT_EQ(s.GetPixel(9, 5), clRed);
    EXPECT_EQ(s.GetPixel(10, 5), clWhite);
    EXPECT_EQ(s.GetPixel(15, 5), clRed);
    EXPECT_EQ(s.GetPixel(15, 6), clWhite);
    EXPECT_EQ(s.GetPixel(4, 14), clRed);
    EXPECT_EQ(s.GetPixel(5, 15), clWhite);
    EXPECT_EQ(CountIs(s, Rect(0, 0, 20, 20), clRed), 8 + 4 + 5);
    c->Rectangle(Rect(0, 0, 4, 3));
    EXPECT_EQ(s.GetPixel(3, 2), clRed);   // pen frame drawn inside the rectangle
    EXPECT_EQ(s.GetPixel(1, 1), clWhite); // brush inside
    EXPECT_EQ(s.GetPixel(4, 3), clWhite);
}

TEST(Canvas, ClipRectanglesRegionsAndSavedStates) {
    auto b = MakeBitmap(30, 30);
    TCanvas* c = b->GetCanvas();
    HDC dc = c->GetHandle();
    const TSurface& s = *b->Surface();
    c->GetBrush()->SetColor(clRed);
    EXPECT_EQ(IntersectClipRect(dc, 5, 5, 15, 15), SIMPLEREGION);
    c->FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(CountIs(s, Rect(0, 0, 30, 30), clRed), 100);
    EXPECT_EQ(c->GetClipRect(), Rect(5, 5, 15, 15));
    const int saved = SaveDC(dc);
    EXPECT_EQ(ExcludeClipRect(dc, 8, 8, 12, 12), COMPLEXREGION);
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(CountIs(s, Rect(0, 0, 30, 30), clBlue), 100 - 16);
    EXPECT_EQ(s.GetPixel(10, 10), clRed);
    ASSERT_TRUE(RestoreDC(dc, saved));
    EXPECT_FALSE(RestoreDC(dc, saved)); // gone once restored
    c->GetBrush()->SetColor(clLime);
    c->FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(CountIs(s, Rect(0, 0, 30, 30), clLime), 100);
    // Removing the clip region gives the whole canvas back; a region selects device coordinates.
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(c->GetClipRect(), Rect(0, 0, 30, 30));
    HRGN rgn = CreateRectRgn(20, 20, 40, 40);
    SelectClipRgn(dc, rgn);
    DeleteObject(rgn); // the canvas keeps its own copy
    c->GetBrush()->SetColor(clYellow);
    c->FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(CountIs(s, Rect(0, 0, 30, 30), clYellow), 100);
    EXPECT_EQ(c->GetClipRect(), Rect(20, 20, 30, 30)); // never beyond the canvas
    // An empty intersection clips everything.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 5, 5), NULLREGION);
    c->GetBrush()->SetColor(clBlack);
    c->FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(CountIs(s, Rect(0, 0, 30, 30), clBlack), 0);
    SelectClipRgn(dc, nullptr);
}

TEST(Canvas, CopiesStretchAndMirror) {
    // A 4 x 2 source: left half red, right half blue.
    auto src = MakeBitmap(4, 2, clRed);
    src->GetCanvas()->GetBrush()->SetColor(clBlue);
    src->GetCanvas()->FillRect(Rect(2, 0, 4, 2));
    auto dst = MakeBitmap(20, 10);
    TCanvas* c = dst->GetCanvas();
    const TSurface& s = *dst->Surface();
    c->CopyRect(Rect(0, 0, 8, 4), src->GetCanvas(), Rect(0, 0, 4, 2)); // doubled
    EXPECT_EQ(s.GetPixel(0, 0), clRed);
    EXPECT_EQ(s.GetPixel(3, 3), clRed);
    EXPECT_EQ(s.GetPixel(4, 0), clBlue);
    EXPECT_EQ(s.GetPixel(7, 3), clBlue);
    EXPECT_EQ(s.GetPixel(8, 0), clWhite);
    c->CopyRect(Rect(14, 0, 10, 2), src->GetCanvas(), Rect(0, 0, 4, 2)); // Left > Right: mirrored
    EXPECT_EQ(s.GetPixel(10, 0), clBlue);
    EXPECT_EQ(s.GetPixel(13, 1), clRed);
    // A copy within one canvas reads the pixels as they were before it.
    c->CopyRect(Rect(2, 5, 10, 9), c, Rect(0, 0, 8, 4));
    EXPECT_EQ(s.GetPixel(2, 5), clRed);
    EXPECT_EQ(s.GetPixel(9, 8), clBlue);
    // Draw and StretchDraw of a bitmap graphic.
    auto d2 = MakeBitmap(20, 10);
    d2->GetCanvas()->Draw(1, 1, src.get());
    EXPECT_EQ(d2->Surface()->GetPixel(1, 1), clRed);
    EXPECT_EQ(d2->Surface()->GetPixel(4, 2), clBlue);
    EXPECT_EQ(d2->Surface()->GetPixel(5, 1), clWhite);
    d2->GetCanvas()->StretchDraw(Rect(10, 0, 20, 10), src.get());
    EXPECT_EQ(d2->Surface()->GetPixel(14, 9), clRed);
    EXPECT_EQ(d2->Surface()->GetPixel(15, 0), clBlue);
    // BitBlt and StretchBlt with a negative width.
    auto d3 = MakeBitmap(10, 4);
    EXPECT_TRUE(StretchBlt(d3->GetCanvas(), 4, 0, -4, 2, src->GetCanvas(), 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(d3->Surface()->GetPixel(0, 0), clBlue);
    EXPECT_EQ(d3->Surface()->GetPixel(3, 0), clRed);
    EXPECT_TRUE(BitBlt(d3->GetCanvas(), 6, 2, 4, 2, src->GetCanvas(), 0, 0, SRCCOPY));
    EXPECT_EQ(d3->Surface()->GetPixel(6, 2), clRed);
    EXPECT_EQ(d3->Surface()->GetPixel(9, 3), clBlue);
    EXPECT_TRUE(PatBlt(d3->GetCanvas(), 0, 2, 2, 2, BLACKNESS));
    EXPECT_EQ(d3->Surface()->GetPixel(1, 3), clBlack);
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, src->GetCanvas(), 0, 0, SRCCOPY));
}

TEST(Canvas, MirroredMappingMirrorsFillsAndCopiesButNotText) {
    const int W = 100, H = 30;
    auto b = MakeBitmap(W, H);
    TCanvas* c = b->GetCanvas();
    HDC dc = c->GetHandle();
    Mirror(dc, W, H);
    EXPECT_EQ(c->GetCanvasOrientation(), coRightToLeft);
    const TSurface& s = *b->Surface();
    // A fill at logical 0..10 lands at the right edge.
    c->GetBrush()->SetColor(clRed);
    c->FillRect(Rect(0, 0, 10, 5));
    EXPECT_EQ(InkBox(s, Rect(0, 0, W, H), clWhite), Rect(90, 0, 100, 5));
    EXPECT_EQ(c->GetPixel(0, 0), clRed);
    EXPECT_EQ(c->GetClipRect(), Rect(0, 0, W, H));
    // Clipping takes logical coordinates too.
    IntersectClipRect(dc, 0, 0, 20, H);
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(Rect(0, 10, W, 15));
    EXPECT_EQ(InkBox(s, Rect(0, 10, W, 15), clWhite), Rect(80, 10, 100, 15));
    SelectClipRgn(dc, nullptr);

    // Text is drawn readable: the same glyph pixels as on a left-to-right canvas, at the mirrored box.
    auto plain = MakeBitmap(W, H);
    plain->GetCanvas()->GetBrush()->SetStyle(bsClear);
    const int tw = plain->GetCanvas()->TextWidth("Fg");
    plain->GetCanvas()->TextOut(W - 10 - tw, 16, "Fg");
    auto mirrored = MakeBitmap(W, H);
    Mirror(mirrored->GetCanvas(), W, H);
    mirrored->GetCanvas()->GetBrush()->SetStyle(bsClear);
    mirrored->GetCanvas()->TextOut(10, 16, "Fg");
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(mirrored->Surface()->GetPixel(x, y), plain->Surface()->GetPixel(x, y)) << x << "," << y;

    // Copies: a plain rectangle is mirrored, a rectangle with Left and Right exchanged is not.
    auto src = MakeBitmap(4, 1, clRed);
    src->GetCanvas()->GetBrush()->SetColor(clBlue);
    src->GetCanvas()->FillRect(Rect(2, 0, 4, 1));
    auto m = MakeBitmap(W, 4);
    Mirror(m->GetCanvas(), W, 4);
    m->GetCanvas()->CopyRect(Rect(0, 0, 4, 1), src->GetCanvas(), Rect(0, 0, 4, 1));
    EXPECT_EQ(m->Surface()->GetPixel(99, 0), clRed); // logical 0 is the rightmost pixel
    EXPECT_EQ(m->Surface()->GetPixel(96, 0), clBlue);
    m->GetCanvas()->CopyRect(Rect(4, 2, 0, 3), src->GetCanvas(), Rect(0, 0, 4, 1)); // an oriented rectangle
    EXPECT_EQ(m->Surface()->GetPixel(96, 2), clRed);
    EXPECT_EQ(m->Surface()->GetPixel(99, 2), clBlue);

    // Back to left-to-right.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0);
    EXPECT_EQ(c->GetCanvasOrientation(), coLeftToRight);
    c->GetBrush()->SetColor(clLime);
    c->FillRect(Rect(0, 20, 10, 25));
    EXPECT_EQ(InkBox(s, Rect(0, 20, W, 25), clWhite), Rect(0, 20, 10, 25));
}

TEST(Canvas, RightToLeftReadingOnAMirroredCanvasKeepsTheTextInItsBox) {
    // TextRect with the reading flag on a mirrored canvas places the text by its left end, as without the flag:
    // logical box [X, X + width), device box [W - X - width, W - X). DrawText does the same.
    const int W = 100, H = 20;
    for (bool viaDrawText : {false, true}) {
        auto b = MakeBitmap(W, H);
        TCanvas* c = b->GetCanvas();
        Mirror(c, W, H);
        c->SetTextFlags(ETO_RTLREADING);
        c->GetBrush()->SetColor(clLime);
        const int tw = c->TextWidth("ab");
        if (viaDrawText) {
            TRect r = Rect(10, 0, W, H);
            DrawText(c, "ab", r, DT_LEFT | DT_RTLREADING | DT_NOPREFIX);
        } else {
            // A clear brush leaves R alone; the opaque background mode then fills exactly the text box.
            c->GetBrush()->SetStyle(bsClear);
            SetBkMode(c, OPAQUE);
            SetBkColor(c, ColorToRGB(clLime));
            c->TextRect(Rect(0, 0, W, H), 10, 0, "ab");
        }
        const TRect ink = InkBox(*b->Surface(), Rect(0, 0, W, H), clWhite);
        EXPECT_EQ(ink.Right, W - 10) << viaDrawText;
        EXPECT_EQ(ink.Left, W - 10 - tw) << viaDrawText;
    }
}

TEST(Canvas, ReadingOrderOfMixedText) {
    EXPECT_EQ(detail::VisualOrder(U"abc", false), U"abc");
    EXPECT_EQ(detail::VisualOrder(U"abc.", true), U".abc");
    EXPECT_EQ(detail::VisualOrder(U"\u05D0\u05D1\u05D2", false), U"\u05D2\u05D1\u05D0");
    EXPECT_EQ(detail::VisualOrder(U"\u05D0\u05D1 123", true), U"123 \u05D1\u05D0");
    EXPECT_EQ(detail::VisualOrder(U"ab \u05D0\u05D1 cd", false), U"ab \u05D1\u05D0 cd");
    EXPECT_EQ(detail::VisualOrder(U"(\u05D0)", true), U"(\u05D0)"); // brackets mirror inside right-to-left runs
    // Numbers keep their parts in order in a right-to-left paragraph: separators and signs go with the digits.
    EXPECT_EQ(detail::VisualOrder(U"15989.67", true), U"15989.67");
    EXPECT_EQ(detail::VisualOrder(U"2008-10-17", true), U"2008-10-17");
    EXPECT_EQ(detail::VisualOrder(U"40% \u05D0", true), U"\u05D0 40%");
    EXPECT_EQ(detail::VisualOrder(U"\u05D0 $12.50", true), U"$12.50 \u05D0");
    EXPECT_EQ(detail::VisualOrder(U"1. \u05D0", true), U"\u05D0 .1"); // a trailing separator is not inside the number

    // Caller-given advances stay with their characters when the reading order moves them: "abc." read right to
    // left shows ".abc", each character as far from the next as its own advance says.
    auto draw = [](const std::string& Text, unsigned Options, const std::vector<int>& Dx) {
        auto b = MakeBitmap(80, 20);
        b->GetCanvas()->GetBrush()->SetStyle(bsClear);
        ExtTextOut(b->GetCanvas(), 2, 2, Options, nullptr, Text, Dx.data());
        std::vector<TColor> px;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 80; ++x)
                px.push_back(b->Surface()->GetPixel(x, y));
        return px;
    };
    EXPECT_TRUE(draw("abc.", ETO_RTLREADING, {10, 1, 12, 20}) == draw(".abc", 0, {20, 10, 1, 12}));
}

TEST(Canvas, ACanvasInsideALargerSurface) {
    // A window's canvas: origin at its client area inside the top-level surface, clipped to the client area.
    PSurface top = TSurface::Create(50, 40);
    top->Fill(Rect(0, 0, 50, 40), clWhite);
    TCanvas c;
    c.SetSurface(top, Point(10, 5), Rect(0, 0, 20, 10));
    EXPECT_TRUE(c.HandleAllocated());
    c.GetBrush()->SetColor(clRed);
    c.FillRect(Rect(-5, -5, 100, 100));
    EXPECT_EQ(InkBox(*top, Rect(0, 0, 50, 40), clWhite), Rect(10, 5, 30, 15));
    EXPECT_EQ(c.GetPixel(0, 0), clRed);
    EXPECT_EQ(c.GetPixel(25, 0), clNone); // outside the client area
    EXPECT_EQ(c.GetClipRect(), Rect(0, 0, 20, 10));
    // Clipping cannot widen the base clip.
    HRGN rgn = CreateRectRgn(-100, -100, 100, 100);
    SelectClipRgn(&c, rgn);
    DeleteObject(rgn);
    EXPECT_EQ(c.GetClipRect(), Rect(0, 0, 20, 10));
    // Scrolling the client pixels up by 3 rows, clipped to the client area.
    c.GetBrush()->SetColor(clBlue);
    c.FillRect(Rect(0, 5, 20, 6));
    top->Scroll(Rect(10, 5, 30, 15), 0, -3, Rect(10, 5, 30, 15));
    EXPECT_EQ(top->GetPixel(10, 7), clBlue);
    EXPECT_EQ(top->GetPixel(10, 10), clRed);
    EXPECT_EQ(top->GetPixel(10, 4), clWhite); // nothing moved outside the clip
    // A window that does not show: an explicit empty base clip draws nothing.
    TCanvas hidden;
    hidden.SetSurface(top, Point(0, 0), Rect(0, 0, 0, 0));
    hidden.GetBrush()->SetColor(clLime);
    hidden.FillRect(Rect(0, 0, 50, 40));
    EXPECT_EQ(CountIs(*top, Rect(0, 0, 50, 40), clLime), 0);
    // A canvas without a surface measures but draws nothing.
    c.ReleaseSurface();
    c.FillRect(Rect(0, 0, 10, 10));
    c.TextOut(0, 0, "x");
    EXPECT_EQ(c.TextHeight("Wg"), 13);
    EXPECT_EQ(c.GetPixel(0, 0), clNone);
}

TEST(Canvas, ExtremeCoordinatesDrawWhatShowsAndNothingElse) {
    constexpr int Lo = INT_MIN, Hi = INT_MAX;
    const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
    // Calls spanning the whole int range cover the canvas exactly as a rectangle just beyond it does; calls placed
    // at the far end draw nothing. Each on a plain and on a mirrored canvas.
    struct Case {
        const char* Name;
        std::function<void(TCanvas*)> Draw;
        TColor Expect; // every pixel afterwards
    } cases[] = {
        {"fill", [](TCanvas* c) { c->FillRect(Rect(Lo, Lo, Hi, Hi)); }, clRed},
        {"rectangle", [](TCanvas* c) { c->Rectangle(Lo, Lo, Hi, Hi); }, clRed},
        {"opaque text rectangle", [](TCanvas* c) { c->TextRect(Rect(Lo, Lo, Hi, Hi), Hi - 3, 0, "Wg"); }, clRed},
        {"text far right", [](TCanvas* c) { c->TextOut(Hi - 3, 0, "Wg"); }, clWhite},
        {"text far left", [](TCanvas* c) { c->TextOut(Lo, 0, "Wg"); }, clWhite},
        {"edge with middle", [](TCanvas* c) { DrawEdge(c, Rect(Lo, Lo, Hi, Hi), EDGE_RAISED, BF_RECT | BF_MIDDLE); },
         face},
        {"pattern from inside", [](TCanvas* c) { PatBlt(c, -5, -5, Hi, Hi, BLACKNESS); }, clBlack},
        {"pattern far away", [](TCanvas* c) { PatBlt(c, Hi, Hi, Hi, Hi, BLACKNESS); }, clWhite},
        {"graphic far away",
         [](TCanvas* c) {
             TBitmap g(4, 4);
             c->Draw(Hi - 1, Hi - 1, &g);
             c->Draw(Lo, Lo, &g);
         },
         clWhite},
        {"focus frame far outside", [](TCanvas* c) { c->DrawFocusRect(Rect(Lo, Lo, Hi, Hi)); }, clWhite},
    };
    for (bool mirrored : {false, true})
        for (const Case& k : cases) {
            auto b = MakeBitmap(30, 20);
            if (mirrored) Mirror(b->GetCanvas(), 30, 20);
            b->GetCanvas()->GetBrush()->SetColor(clRed);
            b->GetCanvas()->GetPen()->SetColor(clBlue);
            k.Draw(b->GetCanvas());
            EXPECT_EQ(CountNot(*b->Surface(), Rect(0, 0, 30, 20), k.Expect), 0) << k.Name << " " << mirrored;
        }
    // Measuring and drawing into a rectangle of the whole range give the one line's height and no crash.
    auto b = MakeBitmap(30, 20);
    TRect r = Rect(Lo, Lo, Hi, Hi);
    EXPECT_EQ(DrawText(b->GetCanvas(), "Wg", r, DT_CENTER | DT_SINGLELINE), 13);
    DrawFrameControl(b->GetCanvas(), Rect(Lo, Lo, Hi, Hi), DFC_SCROLL, DFCS_SCROLLRIGHT);
    BitBlt(b->GetCanvas(), Lo, 0, Hi, 10, b->GetCanvas(), Hi, 0, SRCCOPY);
    ThemeServices()->DrawElement(b->GetCanvas(), ThemeServices()->GetElementDetails(tsArrowBtnLeftNormal),
                                 Rect(Lo, Lo, Hi, Hi));
    // Regions of the whole range clip to the canvas; pushed past the limit they are empty, not wrapped around.
    HRGN all = CreateRectRgn(Lo, Lo, Hi, Hi);
    EXPECT_EQ(SelectClipRgn(b->GetCanvas(), all), SIMPLEREGION);
    EXPECT_EQ(b->GetCanvas()->GetClipRect(), Rect(0, 0, 30, 20));
    OffsetRgn(all, Hi, Hi);
    TRect box;
    EXPECT_EQ(GetRgnBox(all, box), NULLREGION);
    DeleteObject(all);
    SelectClipRgn(b->GetCanvas(), nullptr);
    // Caller-given advances that add up past the int range: the first glyph where it belongs, the rest off.
    auto w = MakeBitmap(30, 20), ref = MakeBitmap(30, 20);
    SetBkMode(w->GetCanvas(), TRANSPARENT);
    SetBkMode(ref->GetCanvas(), TRANSPARENT);
    const int advances[3] = {Hi, Hi, Hi};
    ExtTextOut(w->GetCanvas(), 2, 2, 0, nullptr, "Wgg", advances);
    ExtTextOut(ref->GetCanvas(), 2, 2, 0, nullptr, "W");
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(w->Surface()->GetPixel(x, y), ref->Surface()->GetPixel(x, y)) << x << "," << y;

    // A line across the whole range is walked only where it can show (it would take billions of steps otherwise)
    // and lands on the very pixels of the short line with the same slope through the same point; so do steep ones.
    struct Line {
        TPoint From, To;
    } lines[][2] = {
        {{{-2000000000, -1000000000}, {2000000000, 1000000000}}, {{0, 0}, {40, 20}}},
        {{{-1000000000, -2000000000}, {10, 20}}, {{0, 0}, {10, 20}}},
        {{{Lo, 0}, {Hi, 1}}, {{0, 1}, {40, 1}}}, // it steps down at its middle, x = 0
    };
    for (auto& pair : lines) {
        auto longLine = MakeBitmap(40, 30), shortLine = MakeBitmap(40, 30);
        longLine->GetCanvas()->MoveTo(pair[0].From.X, pair[0].From.Y);
        longLine->GetCanvas()->LineTo(pair[0].To.X, pair[0].To.Y);
        shortLine->GetCanvas()->MoveTo(pair[1].From.X, pair[1].From.Y);
        shortLine->GetCanvas()->LineTo(pair[1].To.X, pair[1].To.Y);
        EXPECT_GE(CountNot(*shortLine->Surface(), Rect(0, 0, 40, 30), clWhite), 20);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(longLine->Surface()->GetPixel(x, y), shortLine->Surface()->GetPixel(x, y))
                    << pair[0].From.X << ": " << x << "," << y;
    }
}

TEST(Canvas, LockCountsNestedUses) {
    TCanvas c;
    EXPECT_TRUE(c.TryLock());
    EXPECT_FALSE(c.TryLock());
    c.Lock();
    EXPECT_EQ(c.GetLockCount(), 2);
    c.Unlock();
    c.Unlock();
    c.Unlock(); // one too many is harmless
    EXPECT_EQ(c.GetLockCount(), 0);
}

TEST(Canvas, FrameControlsPointTheirArrowsAndMarkTheirBoxes) {
    // The ink of an arrow glyph leans toward where it points.
    auto centroidX = [](unsigned State) {
        auto b = MakeBitmap(16, 16, clFuchsia);
        DrawFrameControl(b->GetCanvas(), Rect(0, 0, 16, 16), DFC_SCROLL, State);
        const TColor glyph = static_cast<TColor>(ColorToRGB(clBtnText));
        int sum = 0, n = 0, rows = 0;
        for (int y = 0; y < 16; ++y) {
            bool row = false;
            for (int x = 0; x < 16; ++x)
                if (b->Surface()->GetPixel(x, y) == glyph) {
                    sum += x;
                    ++n;
                    row = true;
                }
            rows += row;
        }
        return std::pair<double, int>(n ? static_cast<double>(sum) / n : -1, rows);
    };
    const auto right = centroidX(DFCS_SCROLLRIGHT | DFCS_FLAT), left = centroidX(DFCS_SCROLLLEFT | DFCS_FLAT);
    ASSERT_GT(right.first, 0);
    ASSERT_GT(left.first, 0);
    // A right arrow's widest column is on its left, so its ink's centre lies left of a left arrow's.
    EXPECT_LT(right.first, left.first);
    EXPECT_GT(right.second, 2); // a triangle, not a line
    // The whole button is painted (flat frame and face), nothing outside.
    auto b = MakeBitmap(20, 20, clFuchsia);
    DrawFrameControl(b->GetCanvas(), Rect(2, 2, 18, 18), DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    EXPECT_EQ(CountIs(*b->Surface(), Rect(2, 2, 18, 18), clFuchsia), 0);
    EXPECT_EQ(CountNot(*b->Surface(), Rect(0, 0, 20, 2), clFuchsia), 0);
    // Check boxes: the checked one has more ink than the empty one.
    auto box = [](unsigned State) {
        auto c = MakeBitmap(13, 13, clFuchsia);
        DrawFrameControl(c->GetCanvas(), Rect(0, 0, 13, 13), DFC_BUTTON, State);
        return CountIs(*c->Surface(), Rect(0, 0, 13, 13), static_cast<TColor>(ColorToRGB(clBtnText)));
    };
    EXPECT_EQ(box(DFCS_BUTTONCHECK), 0);
    EXPECT_GT(box(DFCS_BUTTONCHECK | DFCS_CHECKED), 10);
}

// The clip stays inside the base clip and the surface clip inside the surface through every kind of clip change,
// a saved state and a bitmap that shrinks under its canvas.
TEST(Canvas, ClipInvariantsHoldAcrossClipChanges) {
    auto b = MakeBitmap(40, 40);
    TCanvas* c = b->GetCanvas();
    HDC dc = c->GetHandle();
    int saved = 0;
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"intersect", [&] { IntersectClipRect(dc, 10, 10, 35, 35); }},
        {"save", [&] { saved = SaveDC(dc); }},
        {"exclude", [&] { ExcludeClipRect(dc, 12, 12, 20, 20); }},
        {"region past the canvas",
         [&] {
             HRGN r = CreateRectRgn(30, 30, 90, 90);
             SelectClipRgn(dc, r);
             DeleteObject(r);
         }},
        {"shrink the bitmap", [&] { b->SetSize(20, 20); }},
        {"restore",
         [&] {
             RestoreDC(dc, saved);
             EXPECT_EQ(c->GetClipRect(), Rect(10, 10, 20, 20)); // the saved clip, cut to the smaller bitmap
         }},
        {"grow the bitmap", [&] { b->SetSize(50, 50); }},
        {"drop the region", [&] { SelectClipRgn(dc, nullptr); }},
    };
    for (const Step& s : steps) {
        s.change();
        c->GetBrush()->SetColor(clRed);
        c->FillRect(Rect(0, 0, 60, 60)); // rebuilds the surface clip
        EXPECT_NO_THROW(c->State()->CheckConsistency()) << s.what;
    }
}
