// Fonts: defaults, the 8-point "Wg" height, handle identity, fallback of unknown faces, change notification.
#include <gtest/gtest.h>

#include <climits>
#include <utility>

#include "host/Graphics.h"
#include "host/win/Gdi.h"

using namespace host;

TEST(Fonts, DefaultFontIsEightPointAndWgIsThirteenPixelsHigh) {
    TFont f;
    EXPECT_EQ(f.GetHeight(), -11);
    EXPECT_EQ(f.GetSize(), 8);
    EXPECT_EQ(f.GetColor(), clWindowText);
    // Measured without any surface (the lent screen context case) and on a bitmap: the same 13 pixels.
    TCanvas measuring;
    EXPECT_EQ(measuring.TextHeight("Wg"), 13);
    EXPECT_EQ(measuring.TextExtent("Wg").cy, 13);
    TBitmap b(10, 10);
    EXPECT_EQ(b.GetCanvas()->TextHeight("Wg"), 13);
    TTextMetric tm;
    ASSERT_TRUE(GetTextMetrics(b.GetCanvas(), tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmOverhang, 0);
    EXPECT_GT(tm.tmAveCharWidth, 3);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    // The default face resolves to the packaged sans face.
    EXPECT_GT(measuring.TextWidth("0"), 0);

    // On the pixels: the opaque text box of "Wg" is 13 rows high, and the glyphs' ink (the W's top to the g's
    // descender) lies inside those rows and fills most of them.
    auto rows = [](bool Opaque) {
        TBitmap out(60, 40);
        TCanvas* c = out.GetCanvas();
        c->GetBrush()->SetColor(clWhite);
        c->FillRect(Rect(0, 0, 60, 40));
        if (Opaque)
            c->GetBrush()->SetColor(clYellow);
        else
            c->GetBrush()->SetStyle(bsClear);
        c->TextOut(10, 10, "Wg");
        int top = -1, bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (out.Surface()->GetPixel(x, y) != clWhite) {
                    if (top < 0) top = y;
                    bottom = y + 1;
                }
        return std::pair<int, int>(top, bottom);
    };
    EXPECT_EQ(rows(true), std::make_pair(10, 23));
    const auto ink = rows(false);
    EXPECT_GE(ink.first, 10);
    EXPECT_LE(ink.second, 23);
    EXPECT_GE(ink.second - ink.first, 10);
}

TEST(Fonts, SizeAndHeightConvertAtNinetySixPixelsPerInch) {
    TFont f;
    struct Case {
        int Size, Height;
    } cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {24, -32}};
    for (const Case& c : cases) {
        f.SetSize(c.Size);
        EXPECT_EQ(f.GetHeight(), c.Height) << c.Size;
        EXPECT_EQ(f.GetSize(), c.Size);
    }
    // Larger fonts measure larger; a positive height is the cell height.
    TFont big;
    big.SetHeight(-22);
    TFont cell;
    cell.SetHeight(26);
    TFont small;
    EXPECT_GT(big.Metrics().tmHeight, small.Metrics().tmHeight);
    EXPECT_NEAR(cell.Metrics().tmHeight, 26, 1);
}

TEST(Fonts, SizesBeyondTheIntRangeKeepTheirSign) {
    TFont f;
    f.SetSize(INT_MAX);
    EXPECT_EQ(f.GetHeight(), -INT_MAX);
    EXPECT_GT(f.GetSize(), 0);
    f.SetSize(INT_MIN);
    EXPECT_EQ(f.GetHeight(), INT_MAX);
    // Absurd heights still measure and draw (at the largest size the drawing library rasterises sensibly).
    f.SetHeight(INT_MIN);
    EXPECT_GT(f.GetSize(), 0);
    EXPECT_GT(f.Metrics().tmHeight, 13);
    TBitmap b(20, 20);
    b.GetCanvas()->GetFont()->Assign(&f);
    b.GetCanvas()->TextOut(0, 0, "Wg");
}

TEST(Fonts, HandleIdentityIsFaceSizeStylePitchCharsetNotColour) {
    TFont a, b;
    EXPECT_EQ(a.GetHandle(), b.GetHandle());
    b.SetColor(clRed);
    EXPECT_EQ(a.GetHandle(), b.GetHandle());
    b.SetName("ms sans serif"); // names compare without case
    EXPECT_EQ(a.GetHandle(), b.GetHandle());

    using Change = void (*)(TFont&);
    const Change changes[] = {
        [](TFont& f) { f.SetName("Courier New"); }, [](TFont& f) { f.SetSize(12); },
        [](TFont& f) { f.SetStyle({fsBold}); },     [](TFont& f) { f.SetStyle({fsItalic}); },
        [](TFont& f) { f.SetPitch(fpFixed); },      [](TFont& f) { f.SetCharset(ANSI_CHARSET); },
    };
    for (Change change : changes) {
        TFont c;
        change(c);
        EXPECT_NE(c.GetHandle(), a.GetHandle());
        TFont d;
        change(d);
        EXPECT_EQ(c.GetHandle(), d.GetHandle()); // same identity, same cached resource
    }
    // Bold text is wider than regular text of the same face and size.
    TFont bold;
    bold.SetStyle({fsBold});
    EXPECT_GT(bold.TextWidth("Wide text"), a.TextWidth("Wide text"));
}

TEST(Fonts, UnknownFacesFallBackToTheDefaultFace) {
    TFont unknown;
    unknown.SetName("No Such Face 12345");
    TFont def;
    def.SetName(DefaultFontFace);
    EXPECT_NE(unknown.GetHandle(), def.GetHandle()); // a different name is a different handle...
    EXPECT_EQ(unknown.TextWidth("Hello, world"), def.TextWidth("Hello, world")); // ...drawn with the same face
    EXPECT_EQ(unknown.Metrics().tmHeight, def.Metrics().tmHeight);
    // An empty name is ignored.
    unknown.SetName("");
    EXPECT_EQ(unknown.GetName(), "No Such Face 12345");
}

TEST(Fonts, ChangeNotificationAndAssign) {
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    f.SetHeight(-11); // unchanged
    f.SetColor(clWindowText);
    f.SetStyle({});
    EXPECT_EQ(changes, 0);
    f.SetHeight(-14);
    f.SetColor(clRed);
    f.SetStyle({fsUnderline});
    EXPECT_EQ(changes, 3);

    TFont src;
    src.SetName("Courier New");
    src.SetHeight(-13);
    src.SetStyle({fsBold, fsItalic});
    src.SetColor(clBlue);
    src.SetPitch(fpFixed);
    src.SetCharset(ANSI_CHARSET);
    f.Assign(&src);
    EXPECT_EQ(changes, 4); // one notification for the whole copy
    EXPECT_EQ(f.GetName(), "Courier New");
    EXPECT_EQ(f.GetHeight(), -13);
    EXPECT_EQ(f.GetStyle(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(f.GetColor(), clBlue);
    EXPECT_EQ(f.GetHandle(), src.GetHandle());
    TBrush notAFont;
    EXPECT_THROW(f.Assign(&notAFont), EConvertError);
    EXPECT_EQ(f.GetHeight(), -13);
}

TEST(Fonts, MeasuringIsAdditiveAndSurvivesAnyBytes) {
    TCanvas c;
    EXPECT_EQ(c.TextWidth(""), 0);
    EXPECT_EQ(c.TextWidth("ab"), c.TextWidth("a") + c.TextWidth("b"));
    EXPECT_EQ(c.TextWidth("Größe"), c.TextWidth("Gr") + c.TextWidth("ö") + c.TextWidth("ße"));
    // Malformed UTF-8 and control characters measure without error.
    const std::string junk = std::string("a\xff\xfe\x80z") + '\0' + "\t\r\n";
    EXPECT_GT(c.TextWidth(junk), c.TextWidth("az"));
    EXPECT_EQ(c.TextWidth("\t\r\n"), 0);
}

TEST(Brushes, ColourOnAClearBrushMakesItSolid) {
    TBrush b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(b.GetStyle(), bsSolid);
    EXPECT_EQ(b.GetColor(), clWhite);
    b.SetStyle(bsClear);
    b.SetColor(clWhite); // same colour, but the brush becomes solid again as the host's does
    EXPECT_EQ(b.GetStyle(), bsSolid);
    EXPECT_EQ(changes, 2);
    b.SetColor(clWhite);
    EXPECT_EQ(changes, 2);
    TPen p;
    p.SetWidth(3);
    TPen q;
    q.Assign(&p);
    EXPECT_EQ(q.GetWidth(), 3);
    EXPECT_EQ(q.GetColor(), clBlack);
}
