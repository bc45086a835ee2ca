// Theme services: the ordinals callers store, element details, and the flat look's states told apart by pixels.
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "host/Themes.h"

using namespace host;
using namespace gtest_graphics;

// Pins the theme service's numeric ordinals and checks its flat look by drawing onto small fuchsia
// bitmaps, where a pixel that is no longer fuchsia counts as painted. Both tests work on the one
// shared service object, so the enabled flag is put back after it is switched off. The drawing
// test paints single states into the same rectangle, then compares bitmaps pixel by pixel or
// counts the painted pixels inside and outside that rectangle.
TEST(Themes, OrdinalsAndDetails) {
    EXPECT_EQ(tbPushButtonNormal, 2);
    EXPECT_EQ(tbPushButtonHot, 3);
    EXPECT_EQ(tbPushButtonPressed, 4);
    EXPECT_EQ(thHeaderItemHot, 3);
    EXPECT_EQ(ttbButtonPressed, 4);
    EXPECT_EQ(ttbSplitButtonHot, 15);
    EXPECT_EQ(ttTabItemNormal, 2);
    EXPECT_EQ(ttTabItemHot, 3);
    EXPECT_EQ(ttTabItemSelected, 4);
    EXPECT_EQ(tsArrowBtnLeftNormal, 10);
    EXPECT_EQ(tsArrowBtnRightNormal, 14);
    TThemeServices* t = ThemeServices();
    EXPECT_EQ(t, ThemeServices());
    const TThemedElementDetails d = t->GetElementDetails(thHeaderItemHot);
    EXPECT_EQ(d.Element, teHeader);
    EXPECT_EQ(d.Ordinal, 3);
    EXPECT_NE(d, t->GetElementDetails(thHeaderItemNormal));
    EXPECT_EQ(t->GetPartSize(t->GetElementDetails(tbCheckBoxCheckedNormal)), (TSize{13, 13}));
    // The service outlives this test, so the old setting is kept and restored; EXPECT failures do
    // not end the test early, so the restore is still reached.
    const bool was = t->ThemesEnabled();
    t->SetThemesEnabled(false);
    EXPECT_FALSE(ThemeServices()->ThemesEnabled());
    t->SetThemesEnabled(was);
}

TEST(Themes, StatesLookDifferentAndStayInTheirRectangle) {
    TThemeServices* t = ThemeServices();
    // Generic because the enumeration's type selects the element: thHeaderItemHot and
    // tbPushButtonHot are both 3. The 20 x 14 target leaves a margin of 5 pixels at the sides and
    // 3 above and below.
    auto draw = [&](auto Detail) {
        auto b = MakeBitmap(30, 20, clFuchsia);
        t->DrawElement(b->GetCanvas(), t->GetElementDetails(Detail), Rect(5, 3, 25, 17));
        return b;
    };
    auto same = [](TBitmap& a, TBitmap& b) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                if (a.Surface()->GetPixel(x, y) != b.Surface()->GetPixel(x, y)) return false;
        return true;
    };
    auto headerNormal = draw(thHeaderItemNormal), headerHot = draw(thHeaderItemHot),
         headerPressed = draw(thHeaderItemPressed);
    EXPECT_FALSE(same(*headerNormal, *headerHot));
    EXPECT_FALSE(same(*headerHot, *headerPressed));
    auto pushNormal = draw(tbPushButtonNormal), pushHot = draw(tbPushButtonHot),
         pushPressed = draw(tbPushButtonPressed);
    EXPECT_FALSE(same(*pushNormal, *pushHot));
    EXPECT_FALSE(same(*pushHot, *pushPressed));
    EXPECT_EQ(CountNot(*pushNormal->Surface(), Rect(5, 3, 25, 17), clFuchsia), 20 * 14); // fills its rectangle
    // Everything stays inside the rectangle.
    for (auto* b : {headerNormal.get(), headerHot.get(), pushPressed.get()}) {
        EXPECT_EQ(CountNot(*b->Surface(), Rect(0, 0, 30, 3), clFuchsia), 0);
        EXPECT_EQ(CountNot(*b->Surface(), Rect(25, 0, 30, 20), clFuchsia), 0);
    }
    // The split button background of the default fixed look fills; a normal tool bar button shows through.
    auto split = draw(ttbSplitButtonHot);
    EXPECT_EQ(CountNot(*split->Surface(), Rect(5, 3, 25, 17), clFuchsia), 20 * 14);
    auto toolNormal = draw(ttbButtonNormal);
    EXPECT_EQ(CountNot(*toolNormal->Surface(), Rect(0, 0, 30, 20), clFuchsia), 0);
    // Check boxes: 13 x 13, centred; checked and mixed have marks, disabled differs from normal.
    auto unchecked = draw(tbCheckBoxUncheckedNormal), checked = draw(tbCheckBoxCheckedNormal),
         mixed = draw(tbCheckBoxMixedNormal), disabled = draw(tbCheckBoxCheckedDisabled);
    // Centring uses whole pixels: (20 - 13) / 2 = 3 across and (14 - 13) / 2 = 0 down, so the box
    // starts at (8, 3).
    EXPECT_EQ(InkBox(*unchecked->Surface(), Rect(0, 0, 30, 20), clFuchsia), Bounds(5 + 3, 3 + 0, 13, 13));
    EXPECT_FALSE(same(*unchecked, *checked));
    EXPECT_FALSE(same(*checked, *mixed));
    EXPECT_FALSE(same(*checked, *disabled));
    // Arrows point the way they say.
    auto left = draw(tsArrowBtnLeftNormal), right = draw(tsArrowBtnRightNormal);
    EXPECT_FALSE(same(*left, *right));
    // A clip rectangle limits the drawing; empty rectangles and nil canvases do nothing.
    auto clipped = MakeBitmap(30, 20, clFuchsia);
    const TRect clip = Rect(0, 0, 10, 20);
    // The clip ends at x = 10 while the button starts at x = 5, so only columns 5 to 9 may be
    // painted.
    t->DrawElement(clipped->GetCanvas(), t->GetElementDetails(tbPushButtonNormal), Rect(5, 3, 25, 17), &clip);
    EXPECT_EQ(CountNot(*clipped->Surface(), Rect(10, 0, 30, 20), clFuchsia), 0);
    EXPECT_GT(CountNot(*clipped->Surface(), Rect(5, 3, 10, 17), clFuchsia), 0);
    // Right and bottom lie before left and top here, which counts as empty. This call and the next
    // have no result to compare; they only have to return.
    t->DrawElement(clipped->GetCanvas(), t->GetElementDetails(tbPushButtonNormal), Rect(20, 20, 10, 10));
    t->DrawElement(nullptr, t->GetElementDetails(tbPushButtonNormal), Rect(0, 0, 5, 5));
    // Measuring needs no canvas. The push button's border takes 2 pixels on each side, leaving 16
    // x 6 of 20 x 10.
    const TRect content = t->ContentRect(nullptr, t->GetElementDetails(tbPushButtonNormal), Rect(0, 0, 20, 10));
    EXPECT_EQ(content, Rect(2, 2, 18, 8));
}
