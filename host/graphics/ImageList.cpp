// Image lists: frames cut from strips with masks, drawn normal, selected, focused, as masks or disabled.
#include <algorithm>
#include <cstring>

#include "host/ImgList.h"
#include "host/graphics/Canvas_p.h"

namespace host {

namespace {

// Keeps a list of equally sized 32-bit frames in which a pixel with alpha zero does not show.
// Masks and key colours are resolved once, when MakeImage cuts a frame from a bitmap, so drawing
// depends on alpha alone. Draw, StretchDraw and GetBitmap all end in DoDraw, which builds a
// scratch surface for the special looks and blits to the canvas. Edits report through Change,
// which BeginUpdate and EndUpdate can hold back and merge into one OnChange call.
void CheckSide(int Value, const char* What) {
    if (Value < 1 || Value > MaxSurfaceSide)
        throw EInvalidOperation(
            Format("Invalid image list %s %d: it must lie between 1 and %d", What, Value, MaxSurfaceSide));
}

} // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

// Both sides are checked before either is stored; Add and AddMasked divide by the width, so it
// must not be zero.
TCustomImageList::TCustomImageList(int AWidth, int AHeight, TComponent* AOwner) : TComponent(AOwner) {
    CheckSide(AWidth, "width");
    CheckSide(AHeight, "height");
    FWidth = AWidth;
    FHeight = AHeight;
}

TCustomImageList::~TCustomImageList() = default;

// Copies pixels into new surfaces, so the two lists share no frame. The fields are written
// directly instead of through the setters, which gives one notification for the whole copy.
void TCustomImageList::Assign(TPersistent* Source) {
    if (auto* l = dynamic_cast<TCustomImageList*>(Source)) {
        if (l == this) return;
        FWidth = l->FWidth;
        FHeight = l->FHeight;
        FBkColor = l->FBkColor;
        FBlendColor = l->FBlendColor;
        FDrawingStyle = l->FDrawingStyle;
        FImageType = l->FImageType;
        FMasked = l->FMasked;
        FImages.clear();
        for (const Image& i : l->FImages) {
            PSurface s = TSurface::Create(FWidth, FHeight);
            // Four bytes per pixel. The sizes agree because a list drops its frames whenever its
            // width or height changes.
            std::memcpy(s->Pixels(), i.Pixels->Pixels(), static_cast<size_t>(FWidth) * FHeight * 4);
            FImages.push_back({s});
        }
        Change();
        return;
    }
    TComponent::Assign(Source);
}

void TCustomImageList::Change() {
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    if (OnChange) OnChange(this);
}

void TCustomImageList::BeginUpdate() {
    ++FUpdateCount;
}

// Only the outermost call of a nested pair notifies, and only if something changed meanwhile. A
// call without a matching BeginUpdate is ignored, so the count never goes negative.
void TCustomImageList::EndUpdate() {
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0 && FChanged) {
        // Cleared before notifying, so that a handler which opens its own update starts with no
        // change pending.
        FChanged = false;
        Change();
    }
}

// A bad value throws before anything is touched. Old frames cannot stay, since pixel lookups use
// FWidth as the row stride.
void TCustomImageList::SetWidth(int Value) {
    if (Value == FWidth) return;
    CheckSide(Value, "width");
    FWidth = Value;
    FImages.clear(); // a new size empties the list, as the host's does
    Change();
}

void TCustomImageList::SetHeight(int Value) {
    if (Value == FHeight) return;
    CheckSide(Value, "height");
    FHeight = Value;
    FImages.clear();
    Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
    if (Value == FBkColor) return;
    FBkColor = Value;
    Change();
}

void TCustomImageList::SetBlendColor(TColor Value) {
    if (Value == FBlendColor) return;
    FBlendColor = Value;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
    if (Value == FDrawingStyle) return;
    FDrawingStyle = Value;
    Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
    if (Value == FImageType) return;
    FImageType = Value;
    Change();
}

// Stored frames keep their transparency; the flag is read when a frame is cut with a mask colour.
void TCustomImageList::SetMasked(bool Value) {
    if (Value == FMasked) return;
    FMasked = Value;
    Change();
}

// Cuts one frame whose left edge lies at column X0 of the strip. A pixel is hidden if it matches
// the key colour or if the mask is not black at the same strip position. Parts of the frame beyond
// the source are left as Create made them.
TCustomImageList::Image TCustomImageList::MakeImage(TBitmap* Src, int X0, const TBitmap* Mask, bool UseMaskColor,
                                                    TColor MaskColor) const {
    Image img{TSurface::Create(FWidth, FHeight)};
    const TSurface& s = *Src->Surface();
    const TColorRef key = ColorToRGB(MaskColor);
    const TSurface* m = Mask && !Mask->Empty() ? Mask->Surface().get() : nullptr;
    const int h = std::min(FHeight, s.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < FWidth; ++x) {
            const int sx = X0 + x;
            if (sx >= s.Width()) break;
            const uint32_t p = s.Pixels()[static_cast<size_t>(y) * s.Width() + sx];
            bool hidden = UseMaskColor && FMasked && detail::PixelToColor(p) == key;
            if (!hidden && m && sx < m->Width() && y < m->Height())
                hidden = (m->Pixels()[static_cast<size_t>(y) * m->Width() + sx] & 0xFFFFFF) != 0;
            img.Pixels->Pixels()[static_cast<size_t>(y) * FWidth + x] = hidden ? 0u : p;
        }
    img.Pixels->MarkDirty();
    return img;
}

// Returns the index of the first new frame, or -1 when there is nothing to add. With a width of
// 16, a 40-pixel strip gives 40 / 16 = 2 frames and its last 8 columns are dropped; a 10-pixel
// strip still gives one.
int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    if (!Image || Image->Empty()) return -1;
    const int first = GetCount();
    const int frames = std::max(1, Image->GetWidth() / FWidth);
    for (int i = 0; i < frames; ++i)
        FImages.push_back(MakeImage(Image, i * FWidth, Mask, false, clNone));
    Change();
    return first;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->Empty()) return -1;
    const int first = GetCount();
    const int frames = std::max(1, Image->GetWidth() / FWidth);
    for (int i = 0; i < frames; ++i)
        FImages.push_back(MakeImage(Image, i * FWidth, nullptr, true, MaskColor));
    Change();
    return first;
}

void TCustomImageList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= GetCount())
        throw EListError(Format("Image list index %d out of bounds (0 to %d)", Index, GetCount() - 1));
}

// Takes only the leftmost frame of the bitmap. The index is checked first, so a bad one throws
// even when the bitmap is null or empty.
void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
    CheckIndex(Index);
    if (!Image || Image->Empty()) return;
    FImages[static_cast<size_t>(Index)] = MakeImage(Image, 0, Mask, false, clNone);
    Change();
}

void TCustomImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor) {
    CheckIndex(Index);
    if (!NewImage || NewImage->Empty()) return;
    FImages[static_cast<size_t>(Index)] = MakeImage(NewImage, 0, nullptr, true, MaskColor);
    Change();
}

void TCustomImageList::Delete(int Index) {
    CheckIndex(Index);
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    if (FImages.empty()) return;
    FImages.clear();
    Change();
}

// NewIndex is the frame's final position, counted after its removal: Move(0, 2) turns A B C D into
// B C A D.
void TCustomImageList::Move(int CurIndex, int NewIndex) {
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    if (CurIndex == NewIndex) return;
    Image img = FImages[static_cast<size_t>(CurIndex)];
    FImages.erase(FImages.begin() + CurIndex);
    FImages.insert(FImages.begin() + NewIndex, img);
    Change();
}

// True where the frame shows; a position or index out of range gives false instead of throwing.
bool TCustomImageList::MaskAt(int Index, int X, int Y) const {
    if (Index < 0 || Index >= GetCount() || X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return false;
    return (FImages[static_cast<size_t>(Index)].Pixels->Pixels()[static_cast<size_t>(Y) * FWidth + X] >> 24) != 0;
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
    // Clamped before the size is added, so that positions near the int limits do not overflow the
    // sum.
    const int x = detail::ClampCoord(X), y = detail::ClampCoord(Y);
    DoDraw(Canvas, Rect(x, y, x + FWidth, y + FHeight), Index, ADrawingStyle, AImageType, Enabled);
}

void TCustomImageList::StretchDraw(TCanvas* Canvas, const TRect& Dest, int Index, bool Enabled) {
    DoDraw(Canvas, Dest, Index, FDrawingStyle, FImageType, Enabled);
}

// An index out of range draws nothing. The mask type wins over the disabled look, and that wins
// over the selected and focused styles.
void TCustomImageList::DoDraw(TCanvas* Canvas, const TRect& Dest, int Index, TDrawingStyle Style, TImageType Type,
                              bool Enabled) {
    if (!Canvas || Index < 0 || Index >= GetCount()) return;
    const TSurface& src = *FImages[static_cast<size_t>(Index)].Pixels;
    const TRect all = Rect(0, 0, FWidth, FHeight);
    const TRegion whole(all);
    // Painted first, since the Over blits below let it show through hidden pixels.
    if (FBkColor != clNone && Style != dsTransparent) detail::FillLogicalRect(*Canvas, Dest, ColorToRGB(FBkColor));
    if (Type == itMask) {
        // The mask itself: black where the image shows, white elsewhere.
        PSurface m = TSurface::Create(FWidth, FHeight);
        for (size_t i = 0; i < static_cast<size_t>(FWidth) * FHeight; ++i)
            m->Pixels()[i] = (src.Pixels()[i] >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
        detail::BlitSurfaceImpl(*Canvas, Dest, *m, all, detail::BlitMode::Copy);
        return;
    }
    if (!Enabled) {
        // The disabled look: the image's dark parts as an engraved silhouette in the 3D colours.
        PSurface hi = TSurface::Create(FWidth, FHeight), lo = TSurface::Create(FWidth, FHeight);
        const uint32_t hiPx = detail::OpaquePixel(GetSysColorRef(COLOR_BTNHIGHLIGHT));
        const uint32_t loPx = detail::OpaquePixel(GetSysColorRef(COLOR_BTNSHADOW));
        for (size_t i = 0; i < static_cast<size_t>(FWidth) * FHeight; ++i) {
            const uint32_t p = src.Pixels()[i];
            const TColorRef c = detail::PixelToColor(p);
            const int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
            // Light pixels are left out: grey 192 has luminance 192 and counts as ink, while pure
            // yellow gives 255 * 89 / 100 = 226 and does not.
            const bool ink = (p >> 24) >= 128 && lum < 224;
            hi->Pixels()[i] = ink ? hiPx : 0;
            lo->Pixels()[i] = ink ? loPx : 0;
        }
        TRect shifted = Dest;
        OffsetRect(shifted, 1, 1);
        // The highlight goes first, one unit right and down; the shadow then covers the overlap
        // and leaves a light rim. In the other order the highlight would cover the shadow.
        detail::BlitSurfaceImpl(*Canvas, shifted, *hi, all, detail::BlitMode::Over);
        detail::BlitSurfaceImpl(*Canvas, Dest, *lo, all, detail::BlitMode::Over);
        return;
    }
    if (Style == dsSelected || Style == dsFocus) {
        PSurface t = TSurface::Create(FWidth, FHeight);
        // Blending changes pixels in place, so it works on a copy; otherwise the stored frame
        // would keep the tint.
        std::memcpy(t->Pixels(), src.Pixels(), static_cast<size_t>(FWidth) * FHeight * 4);
        const TColor blend = FBlendColor == clNone || FBlendColor == clDefault ? clHighlight : FBlendColor;
        // The weights are out of 255: about half for selected, a quarter for focused.
        detail::BlendRect(*t, whole, all, ColorToRGB(blend), Style == dsSelected ? 128 : 64);
        detail::BlitSurfaceImpl(*Canvas, Dest, *t, all, detail::BlitMode::Over);
        return;
    }
    detail::BlitSurfaceImpl(*Canvas, Dest, src, all, detail::BlitMode::Over);
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
    if (!Image) return;
    // Checked before the resize, so a bad index throws with the bitmap untouched.
    CheckIndex(Index);
    Image->SetSize(FWidth, FHeight);
    TCanvas* c = Image->GetCanvas();
    // Hidden pixels are not written by the draw, so they take this fill, white when no background
    // colour is set.
    detail::FillLogicalRect(*c, Rect(0, 0, FWidth, FHeight), ColorToRGB(FBkColor == clNone ? clWhite : FBkColor));
    Draw(c, 0, 0, Index, FDrawingStyle, FImageType, true);
}

} // namespace host
