// Image lists: strips cut into frames with an olive mask, masked drawing, selected and disabled looks, copies of
// one image into a bitmap, mirrored drawing, bad indexes.
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "host/ImgList.h"
#include "host/win/Gdi.h"

using namespace host;
using namespace gtest_graphics;

namespace {

// A strip of three 4 x 4 frames: each an olive background with a coloured 2 x 2 square in its top-left corner.
std::unique_ptr<TBitmap> Strip() {
    auto b = MakeBitmap(12, 4, clOlive);
    const TColor colours[3] = {clRed, clLime, clBlue};
    for (int i = 0; i < 3; ++i) {
        b->GetCanvas()->GetBrush()->SetColor(colours[i]);
        b->GetCanvas()->FillRect(Rect(i * 4, 0, i * 4 + 2, 2));
    }
    return b;
}

} // namespace

TEST(ImageLists, MaskedAddCutsFramesAndDrawsThroughTheMask) {
    TImageList list(4, 4);
    auto strip = Strip();
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(list.AddMasked(strip.get(), clOlive), 0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(list.MaskAt(1, 0, 0));
    EXPECT_FALSE(list.MaskAt(1, 3, 3));

    auto target = MakeBitmap(10, 6, clYellow);
    list.Draw(target->GetCanvas(), 3, 1, 1);
    const TSurface& s = *target->Surface();
    EXPECT_EQ(s.GetPixel(3, 1), clLime);
    EXPECT_EQ(s.GetPixel(4, 2), clLime);
    EXPECT_EQ(s.GetPixel(5, 1), clYellow); // olive pixels are masked out: the background shows
    EXPECT_EQ(s.GetPixel(6, 4), clYellow);
    EXPECT_EQ(CountIs(s, Rect(0, 0, 10, 6), clLime), 4);
    EXPECT_EQ(CountIs(s, Rect(0, 0, 10, 6), clOlive), 0);
    // A background colour fills under the image.
    list.SetBkColor(clBlack);
    list.Draw(target->GetCanvas(), 0, 0, 2);
    EXPECT_EQ(s.GetPixel(0, 0), clBlue);
    EXPECT_EQ(s.GetPixel(3, 3), clBlack);
    list.SetBkColor(clNone);
    // Bad indexes draw nothing.
    auto untouched = MakeBitmap(4, 4, clYellow);
    list.Draw(untouched->GetCanvas(), 0, 0, 3);
    list.Draw(untouched->GetCanvas(), 0, 0, -1);
    list.Draw(nullptr, 0, 0, 0);
    EXPECT_EQ(CountIs(*untouched->Surface(), Rect(0, 0, 4, 4), clYellow), 16);
}

TEST(ImageLists, SelectedAndDisabledLooks) {
    TImageList list(4, 4);
    auto strip = Strip();
    list.AddMasked(strip.get(), clOlive);
    auto plain = MakeBitmap(4, 4, clWhite);
    list.Draw(plain->GetCanvas(), 0, 0, 0);
    list.SetDrawingStyle(dsSelected);
    list.SetBlendColor(clBlue);
    auto selected = MakeBitmap(4, 4, clWhite);
    list.Draw(selected->GetCanvas(), 0, 0, 0);
    // Half red, half blue where the image shows; the masked part is untouched.
    const TColorRef mixed = static_cast<TColorRef>(selected->Surface()->GetPixel(0, 0));
    EXPECT_NEAR(GetRValue(mixed), 128, 1);
    EXPECT_EQ(GetGValue(mixed), 0);
    EXPECT_NEAR(GetBValue(mixed), 128, 1);
    EXPECT_EQ(selected->Surface()->GetPixel(3, 3), clWhite);
    list.SetDrawingStyle(dsNormal);
    auto disabled = MakeBitmap(6, 6, clWhite);
    list.Draw(disabled->GetCanvas(), 0, 0, 0, false);
    EXPECT_EQ(static_cast<TColorRef>(disabled->Surface()->GetPixel(0, 0)), ColorToRGB(clBtnShadow));
    EXPECT_EQ(disabled->Surface()->GetPixel(3, 3), clWhite);
    EXPECT_EQ(CountIs(*disabled->Surface(), Rect(0, 0, 6, 6), clRed), 0);
}

TEST(ImageLists, GetBitmapCopiesOneImage) {
    TImageList list(4, 4);
    auto strip = Strip();
    list.AddMasked(strip.get(), clOlive);
    TBitmap b(1, 1);
    list.GetBitmap(2, &b);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_EQ(b.GetHeight(), 4);
    EXPECT_EQ(b.Surface()->GetPixel(1, 1), clBlue);
    EXPECT_EQ(b.Surface()->GetPixel(3, 3), clWhite); // no background colour: white where masked
    // With a transparent colour, the copy draws as the image did.
    b.SetTransparentColor(clWhite);
    b.SetTransparent(true);
    auto target = MakeBitmap(4, 4, clYellow);
    target->GetCanvas()->Draw(0, 0, &b);
    EXPECT_EQ(target->Surface()->GetPixel(3, 3), clYellow);
    EXPECT_EQ(target->Surface()->GetPixel(0, 0), clBlue);
    EXPECT_THROW(list.GetBitmap(3, &b), EListError);
    list.GetBitmap(0, nullptr);
}

TEST(ImageLists, DrawsMirroredOnAMirroredCanvas) {
    TImageList list(4, 4);
    auto strip = Strip();
    list.AddMasked(strip.get(), clOlive);
    auto target = MakeBitmap(20, 4, clWhite);
    HDC dc = target->GetCanvas()->GetHandle();
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 20, 0);
    SetWindowExtEx(dc, -20, 4);
    SetViewportExtEx(dc, 20, 4);
    list.Draw(target->GetCanvas(), 0, 0, 0);
    // Logical 0..4 is device 16..20, and the red corner square is on the right, mirrored with the canvas.
    EXPECT_EQ(target->Surface()->GetPixel(19, 0), clRed);
    EXPECT_EQ(target->Surface()->GetPixel(18, 1), clRed);
    EXPECT_EQ(target->Surface()->GetPixel(16, 0), clWhite);
}

TEST(ImageLists, SizesAndEditing) {
    TImageList list(4, 4);
    auto strip = Strip();
    list.AddMasked(strip.get(), clOlive);
    list.Move(0, 2);
    EXPECT_TRUE(list.MaskAt(2, 0, 0));
    TBitmap b;
    list.GetBitmap(2, &b);
    EXPECT_EQ(b.Surface()->GetPixel(0, 0), clRed);
    list.Delete(0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_THROW(list.Delete(5), EListError);
    EXPECT_EQ(list.Add(nullptr), -1);
    TBitmap narrow(2, 4); // narrower than a frame: one padded image
    EXPECT_EQ(list.Add(&narrow), 2);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_THROW(list.SetWidth(0), EInvalidOperation);
    EXPECT_EQ(list.GetCount(), 3);
    list.SetWidth(8); // a new size empties the list
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_THROW(TImageList(0, 5), EInvalidOperation);
    TImageList copy(nullptr);
    TImageList src(4, 4);
    src.AddMasked(strip.get(), clOlive);
    copy.Assign(&src);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetWidth(), 4);
}
