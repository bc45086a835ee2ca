// Characters the chosen face lacks: measured, wrapped, cut and drawn with a face of the system that has them, not
// as the missing-glyph box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsTestUtil.h"
#include "host/Graphics.h"
#include "host/win/Gdi.h"

using namespace host;
using gtest_graphics::InkBox;
using gtest_graphics::MakeBitmap;

namespace {

// The ink of Text drawn black on white at (2, 2): its box and which pixels of the box are inked.
struct Ink {
    TRect Box;
    std::vector<bool> Pixels;
};

Ink Draw(const std::string& Text, TFontStyles Style = {}) {
    auto b = MakeBitmap(80, 30);
    TCanvas* c = b->GetCanvas();
    c->GetFont()->SetStyle(Style);
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(2, 2, Text);
    Ink I;
    I.Box = InkBox(*b->Surface(), Rect(0, 0, 80, 30), clWhite);
    for (int y = I.Box.Top; y < I.Box.Bottom; ++y)
        for (int x = I.Box.Left; x < I.Box.Right; ++x)
            I.Pixels.push_back(b->Surface()->GetPixel(x, y) != clWhite);
    return I;
}

int Inked(const Ink& I) {
    int n = 0;
    for (bool P : I.Pixels) n += P;
    return n;
}

} // namespace

// A missing-glyph box is the same picture for every character; real glyphs differ, fill about an em and carry
// more ink than a box's outline.
TEST(FontFallback, ChineseCharactersDrawTheirOwnGlyphs) {
    for (TFontStyles Style : {TFontStyles{}, TFontStyles{fsBold}}) {
        const Ink Middle = Draw("\xE4\xB8\xAD", Style); // U+4E2D
        const Ink Text = Draw("\xE6\x96\x87", Style);   // U+6587
        ASSERT_FALSE(Middle.Box.IsEmpty());
        ASSERT_FALSE(Text.Box.IsEmpty());
        EXPECT_FALSE(Middle.Box == Text.Box && Middle.Pixels == Text.Pixels) << "both drew the same box";
        EXPECT_GE(Middle.Box.Width(), 8);
        EXPECT_GE(Text.Box.Width(), 8);
        EXPECT_NE(Inked(Middle), Inked(Text));
    }
}

TEST(FontFallback, MeasuringWrappingAndEllipsisUseTheFallbackAdvances) {
    TBitmap b(200, 100);
    TCanvas* c = b.GetCanvas();
    const std::string Name = "\xE5\xBC\xA0\xE4\xB8\x89"; // two ideographs
    const int One = c->TextWidth("\xE5\xBC\xA0");
    // An ideograph is about an em wide (11 px at 8 points); the box of a face that lacks it is narrower.
    EXPECT_GE(One, 10);
    EXPECT_EQ(c->TextWidth(Name), One + c->TextWidth("\xE4\xB8\x89"));
    EXPECT_EQ(c->TextWidth("ab" + Name), c->TextWidth("ab") + c->TextWidth(Name));

    // Word wrapping breaks between the names by their real widths.
    TRect R = Rect(0, 0, c->TextWidth(Name) + 2, 100);
    DrawText(c, Name + " " + Name, R, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(R.Bottom, 2 * c->TextHeight("Wg"));

    // An ellipsis cut keeps what fits: the drawn ink ends inside the rectangle.
    auto out = MakeBitmap(60, 20);
    TCanvas* oc = out->GetCanvas();
    oc->GetBrush()->SetStyle(bsClear);
    TRect Cut = Rect(0, 0, 40, 20);
    DrawText(oc, Name + Name + Name + Name, Cut, DT_END_ELLIPSIS | DT_SINGLELINE);
    const TRect InkR = InkBox(*out->Surface(), Rect(0, 0, 60, 20), clWhite);
    EXPECT_FALSE(InkR.IsEmpty());
    EXPECT_LE(InkR.Right, 41);
}
