// DrawText: measuring (DT_CALCRECT), line breaks, word wrapping, alignment, vertical centring, prefixes,
// ellipses, tabs and clipping, read back from the rectangle and the pixels.
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "host/win/Gdi.h"

using namespace host;
using namespace gtest_graphics;

TEST(DrawText, MeasuresLinesAndWrappedText) {
    TCanvas c;
    const int h = c.TextHeight("Wg");
    struct Case {
        std::string Text;
        unsigned Flags;
        int WrapWidth;
        int Lines;
        std::string Widest;
    } cases[] = {
        {"one line", DT_LEFT, 1000, 1, "one line"},
        {"two\r\nlines", DT_LEFT, 1000, 2, "lines"},
        {"a\rb\nc", DT_LEFT, 1000, 3, "a"},
        {"two\r\nlines", DT_SINGLELINE, 1000, 1, "twolines"},
        {"alpha beta gamma", DT_WORDBREAK, 0, 3, "gamma"}, // every word on its own line
        {"&File", DT_LEFT, 1000, 1, "File"},
        {"&File", DT_NOPREFIX, 1000, 1, "&File"},
        {"a&&b", DT_LEFT, 1000, 1, "a&b"},
    };
    for (const Case& k : cases) {
        TRect r = Rect(5, 7, 5 + (k.WrapWidth ? k.WrapWidth : 1), 7);
        if (k.Flags & DT_WORDBREAK) r.Right = 5 + c.TextWidth("gamma") + 2;
        const int got = DrawText(&c, k.Text, r, k.Flags | DT_CALCRECT);
        EXPECT_EQ(got, k.Lines * h) << k.Text;
        EXPECT_EQ(r.Top, 7);
        EXPECT_EQ(r.Bottom, 7 + k.Lines * h) << k.Text;
        if (k.Widest == "gamma")
            EXPECT_EQ(r.Right - r.Left, std::max({c.TextWidth("alpha"), c.TextWidth("beta"), c.TextWidth("gamma")}));
        else
            EXPECT_EQ(r.Right - r.Left, c.TextWidth(k.Widest)) << k.Text;
    }
    // A word wider than the wrap width keeps its line and widens the rectangle.
    TRect r = Rect(0, 0, 10, 0);
    DrawText(&c, "unbreakable", r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(r.Right, c.TextWidth("unbreakable"));
    EXPECT_EQ(r.Bottom, h);
    // Wrapping keeps words whole and fills lines.
    TRect w = Rect(0, 0, c.TextWidth("aa bb") + 1, 0);
    DrawText(&c, "aa bb cc dd", w, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(w.Bottom, 2 * h);
    // The empty text measures nothing.
    TRect e = Rect(3, 3, 50, 50);
    EXPECT_EQ(DrawText(&c, "", e, DT_CALCRECT), 0);
    EXPECT_EQ(e, Rect(3, 3, 3, 3));
    EXPECT_EQ(DrawText(nullptr, "x", e, 0), 0);
}

// Scripts written without spaces break between their characters, but never before a closing mark or after an
// opening one; a Latin word still keeps its line.
TEST(DrawText, WrapsIdeographicTextBetweenCharacters) {
    TCanvas c;
    const int h = c.TextHeight("Wg");
    const int three = c.TextWidth("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E") + 1; // 日本語
    struct Case {
        const char* Text;
        int Lines;
    } cases[] = {
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5", 3}, // 日本語日本語日
        // 日本語。日本: the full stop may not start the second line, so 語 goes with it.
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x80\x82\xE6\x97\xA5\xE6\x9C\xAC", 3},
        // 日「本語: the opening bracket may not end the first line.
        {"\xE6\x97\xA5\xE3\x80\x8C\xE6\x9C\xAC\xE8\xAA\x9E", 2},
        // 한국어한국: Korean syllables break as ideographs do.
        {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\xED\x95\x9C\xEA\xB5\xAD", 2},
        {"unbreakable", 1},
    };
    for (const Case& k : cases) {
        TRect r = Rect(0, 0, three, 0);
        DrawText(&c, k.Text, r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        EXPECT_EQ(r.Bottom, k.Lines * h) << k.Text;
        if (std::string(k.Text) != "unbreakable") {
            EXPECT_LE(r.Right, three) << k.Text;
        }
    }
    // Mixed text: the Latin word is whole on its line, the ideographs follow it as room allows.
    TRect m = Rect(0, 0, c.TextWidth("Order") + 1, 0);
    DrawText(&c, "Order\xE6\x97\xA5\xE6\x9C\xAC", m, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(m.Bottom, 2 * h);
    EXPECT_EQ(m.Right, c.TextWidth("Order"));
}

TEST(DrawText, AlignsAndClipsOnThePixels) {
    const TRect cell = Rect(10, 5, 90, 35);
    struct Case {
        unsigned Flags;
        int ExpectLeft;  // -1: don't care
        int ExpectRight; // -1: don't care
    } cases[] = {
        {DT_LEFT | DT_NOPREFIX, 10, -1},
        {DT_RIGHT | DT_NOPREFIX, -1, 90},
        {DT_CENTER | DT_NOPREFIX, -1, -1},
    };
    for (const Case& k : cases) {
        auto b = MakeBitmap(100, 40);
        TCanvas* c = b->GetCanvas();
        c->GetBrush()->SetColor(clLime); // opaque background mode: the text box is filled
        TRect r = cell;
        DrawText(c, "Mid", r, k.Flags);
        const TRect ink = InkBox(*b->Surface(), Rect(0, 0, 100, 40), clWhite);
        const int tw = c->TextWidth("Mid");
        EXPECT_EQ(ink.Width(), tw);
        EXPECT_EQ(ink.Top, 5);
        if (k.ExpectLeft >= 0) {
            EXPECT_EQ(ink.Left, k.ExpectLeft);
        }
        if (k.ExpectRight >= 0) {
            EXPECT_EQ(ink.Right, k.ExpectRight);
        }
        if (k.Flags & DT_CENTER) {
            EXPECT_EQ(ink.Left, 10 + (80 - tw) / 2);
        }
    }
    // Single line, vertically centred and at the bottom.
    for (unsigned v : {DT_VCENTER, DT_BOTTOM}) {
        auto b = MakeBitmap(100, 40);
        b->GetCanvas()->GetBrush()->SetColor(clLime);
        TRect r = cell;
        DrawText(b->GetCanvas(), "Mid", r, DT_SINGLELINE | v);
        const TRect ink = InkBox(*b->Surface(), Rect(0, 0, 100, 40), clWhite);
        EXPECT_EQ(ink.Top, v == DT_VCENTER ? 5 + (30 - 13) / 2 : 35 - 13);
    }
    // Transparent background mode: only glyphs, still clipped to the rectangle.
    auto b = MakeBitmap(100, 40);
    SetBkMode(b->GetCanvas(), TRANSPARENT);
    TRect r = Rect(10, 5, 30, 35);
    DrawText(b->GetCanvas(), "WWWWWWWWWWWW", r, DT_LEFT);
    EXPECT_GT(CountNot(*b->Surface(), r, clWhite), 10);
    EXPECT_EQ(CountNot(*b->Surface(), Rect(30, 0, 100, 40), clWhite), 0);
    // DT_NOCLIP lets it run on.
    TRect r2 = Rect(10, 5, 30, 35);
    DrawText(b->GetCanvas(), "WWWWWWWWWWWW", r2, DT_LEFT | DT_NOCLIP);
    EXPECT_GT(CountNot(*b->Surface(), Rect(30, 0, 100, 40), clWhite), 10);
}

TEST(DrawText, EllipsisAndTabs) {
    TCanvas c;
    const int limit = c.TextWidth("Some long te");
    TRect r = Rect(0, 0, limit, 0);
    DrawText(&c, "Some long text that does not fit", r, DT_END_ELLIPSIS | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_LE(r.Right, limit);
    EXPECT_GT(r.Right, c.TextWidth("..."));
    // A long memo is cut to the same visible prefix as a short text that just overflows (in one pass over it).
    const TRect cell = Rect(0, 0, c.TextWidth("WWWWWW"), 0);
    TRect shortText = cell, memo = cell;
    DrawText(&c, std::string(20, 'W'), shortText, DT_END_ELLIPSIS | DT_SINGLELINE | DT_CALCRECT);
    DrawText(&c, std::string(1000000, 'W'), memo, DT_END_ELLIPSIS | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(memo, shortText);
    EXPECT_EQ(memo.Right, c.TextWidth("WWWW...")) << "as many letters as fit with the dots";
    TRect fits = Rect(0, 0, 1000, 0);
    DrawText(&c, "short", fits, DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_EQ(fits.Right, c.TextWidth("short"));
    // Tabs expand to stops of eight average characters, and take no room without DT_EXPANDTABS.
    TTextMetric tm;
    GetTextMetrics(&c, tm);
    TRect t = Rect(0, 0, 1000, 0);
    DrawText(&c, "a\tb", t, DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(t.Right, 8 * tm.tmAveCharWidth + c.TextWidth("b"));
    TRect u = Rect(0, 0, 1000, 0);
    DrawText(&c, "a\tb", u, DT_CALCRECT);
    EXPECT_EQ(u.Right, c.TextWidth("ab"));
}

TEST(DrawText, MnemonicIsUnderlined) {
    auto plain = MakeBitmap(60, 20);
    auto marked = MakeBitmap(60, 20);
    SetBkMode(plain->GetCanvas(), TRANSPARENT);
    SetBkMode(marked->GetCanvas(), TRANSPARENT);
    TRect r = Rect(0, 0, 60, 20);
    DrawText(plain->GetCanvas(), "File", r, DT_LEFT);
    r = Rect(0, 0, 60, 20);
    DrawText(marked->GetCanvas(), "&File", r, DT_LEFT);
    // The same glyphs plus a line under the F.
    const int fw = plain->GetCanvas()->TextWidth("F");
    EXPECT_EQ(CountNot(*marked->Surface(), Rect(fw, 0, 60, 20), clWhite),
              CountNot(*plain->Surface(), Rect(fw, 0, 60, 20), clWhite));
    EXPECT_GT(CountNot(*marked->Surface(), Rect(0, 0, fw, 20), clWhite),
              CountNot(*plain->Surface(), Rect(0, 0, fw, 20), clWhite));
}
