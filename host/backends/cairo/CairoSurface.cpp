// Pixel surfaces on Cairo image surfaces, and the pixel-level primitives: fills, inversion, blits, blends, scrolls,
// glyph runs and shapes (the last two through Cairo).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "host/backends/cairo/Cairo_p.h"

namespace host {

using detail::SurfaceImpl;

// --- TSurface ---------------------------------------------------------------------------------------------------

namespace {

// Zero is accepted on either side and gives a surface with no pixels. Negative sides must be
// refused here, because the callers go on to cast the sides to size_t, which would turn -1 into a
// huge count.
void CheckSize(int Width, int Height) {
    if (Width < 0 || Height < 0)
        throw EInvalidOperation(Format("Invalid surface size %dx%d: sides cannot be negative", Width, Height));
    if (Width > MaxSurfaceSide || Height > MaxSurfaceSide)
        throw EOutOfResources(Format("Surface of %dx%d pixels refused: each side is limited to %d pixels", Width,
                                     Height, MaxSurfaceSide));
}

} // namespace

// Relies on Create having checked the sides. The pixels start as 0, which is fully transparent,
// and Cairo is attached last because its surface points into FPixels rather than holding a copy.
TSurface::TSurface(int Width, int Height) : FWidth(Width), FHeight(Height), FImpl(std::make_unique<SurfaceImpl>()) {
    try {
        FPixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0u);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(Format("Out of memory for a surface of %dx%d pixels", Width, Height));
    }
    FImpl->Reset(FPixels.data(), FWidth, FHeight);
}

TSurface::~TSurface() = default;

std::shared_ptr<TSurface> TSurface::Create(int Width, int Height) {
    CheckSize(Width, Height);
    return std::shared_ptr<TSurface>(new TSurface(Width, Height));
}

// Tells Cairo that the pixels were changed behind its back. It belongs after direct writes to
// FPixels, as the flush belongs before them; a surface with an empty side has no Cairo surface to
// tell.
void TSurface::MarkDirty() {
    if (FImpl->Surface) cairo_surface_mark_dirty(FImpl->Surface);
}

// Keeps the top-left part that both sizes share and leaves any new area transparent. The members
// change only after the new buffer has been allocated and filled, so running out of memory leaves
// the surface as it was.
void TSurface::SetSize(int Width, int Height) {
    CheckSize(Width, Height);
    if (Width == FWidth && Height == FHeight) return;
    std::vector<uint32_t> next;
    try {
        next.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0u);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(Format("Out of memory for a surface of %dx%d pixels", Width, Height));
    }
    const int w = std::min(Width, FWidth), h = std::min(Height, FHeight);
    // Rows are copied one by one because the two buffers have different strides. Going from 4 to 6
    // pixels wide, row 1 moves from index 4 to index 6.
    if (w > 0)
        for (int y = 0; y < h; ++y)
            std::memcpy(next.data() + static_cast<size_t>(y) * Width, FPixels.data() + static_cast<size_t>(y) * FWidth,
                        static_cast<size_t>(w) * 4);
    // After the swap the old pixels live in next until the method returns, so the old Cairo
    // surface still has its buffer while Reset destroys it. The new surface must be built from
    // FPixels after the swap, not before.
    FPixels.swap(next);
    FWidth = Width;
    FHeight = Height;
    FImpl->Reset(FPixels.data(), FWidth, FHeight);
}

// Returns clNone outside the surface. Inside it, the stored pixel is premultiplied, so
// PixelToColor divides the alpha back out, and a fully transparent pixel reads as black.
TColor TSurface::GetPixel(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return clNone;
    if (FImpl->Surface) cairo_surface_flush(FImpl->Surface);
    return static_cast<TColor>(detail::PixelToColor(FPixels[static_cast<size_t>(Y) * FWidth + X]));
}

void TSurface::SetPixel(int X, int Y, TColor Color) {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
    FPixels[static_cast<size_t>(Y) * FWidth + X] = detail::OpaquePixel(ColorToRGB(Color));
    MarkDirty();
}

void TSurface::Fill(const TRect& R, TColor Color) {
    // Through Cairo on purpose: the benchmarks use this as the plain drawing-library baseline.
    TRect r;
    // Cr is null when a side is 0, and the intersection keeps the rectangle within the surface.
    if (!FImpl->Cr || !IntersectRect(r, R, Rect(0, 0, FWidth, FHeight))) return;
    cairo_t* cr = FImpl->Cr;
    cairo_save(cr);
    cairo_reset_clip(cr);
    // The source operator replaces what is there, alpha included, instead of blending over it.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    detail::SetSourceColor(cr, ColorToRGB(Color));
    cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_flush(FImpl->Surface);
}

// Moves the pixels of R by (DX, DY) and writes only inside Clip, where an empty Clip means the
// whole surface. The strip the move uncovers keeps its old pixels, so the caller has to repaint
// it.
void TSurface::Scroll(const TRect& R, int DX, int DY, const TRect& Clip) {
    TRect src, dst, moved = R;
    if (!IntersectRect(src, R, Rect(0, 0, FWidth, FHeight))) return;
    OffsetRect(moved, DX, DY);
    TRect lim;
    if (!IntersectRect(lim, Clip.IsEmpty() ? Rect(0, 0, FWidth, FHeight) : Clip, Rect(0, 0, FWidth, FHeight))) return;
    // The source is cut to the surface before it is shifted, so each destination pixel has a
    // source pixel inside the surface. On a surface 10 wide with DX = 3, columns 0..10 shift to
    // 3..13, are cut to 3..10, and are read from 0..7.
    TRect shifted = src;
    OffsetRect(shifted, DX, DY);
    if (!IntersectRect(dst, shifted, lim)) return;
    if (FImpl->Surface) cairo_surface_flush(FImpl->Surface);
    const int w = dst.Width();
    auto row = [&](int y) {
        std::memmove(&FPixels[static_cast<size_t>(y) * FWidth + dst.Left],
                     &FPixels[static_cast<size_t>(y - DY) * FWidth + dst.Left - DX], static_cast<size_t>(w) * 4);
    };
    // The row order keeps a row from being overwritten before it is read. Moving down (DY > 0)
    // must start at the bottom, and moving up at the top. Overlap within one row, when DY is 0, is
    // left to memmove.
    if (DY > 0)
        for (int y = dst.Bottom - 1; y >= dst.Top; --y)
            row(y);
    else
        for (int y = dst.Top; y < dst.Bottom; ++y)
            row(y);
    MarkDirty();
}

void TSurface::SaveToPNG(const std::string& Path) const {
    std::vector<uint8_t> png = detail::EncodePNG(*this);
    FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f) throw EFCreateError(Format("Cannot create file \"%s\"", Path.c_str()));
    const size_t n = std::fwrite(png.data(), 1, png.size(), f);
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its result counts too, since buffered bytes may reach the disk only then and a full disk
    // shows up here.
    const bool ok = std::fclose(f) == 0 && n == png.size();
    if (!ok) throw EFCreateError(Format("Cannot write file \"%s\"", Path.c_str()));
}

namespace detail {

// --- Cairo view of a surface --------------------------------------------------------------------------------------

void SurfaceImpl::Reset(uint32_t* Pixels, int Width, int Height) {
    // The context goes before the surface it draws on. Both pointers are cleared because a size
    // with an empty side returns early, and other code tests them for null to know that there is
    // nothing to draw on.
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
    Cr = nullptr;
    Surface = nullptr;
    if (Width <= 0 || Height <= 0) return;
    // Cairo borrows the caller's buffer, so whoever replaces that buffer must call Reset again.
    // Rows are packed with no padding, and Width * 4 is a valid ARGB32 stride because each pixel
    // takes four bytes.
    Surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(Pixels), CAIRO_FORMAT_ARGB32, Width,
                                                  Height, Width * 4);
    Cr = cairo_create(Surface);
}

SurfaceImpl::~SurfaceImpl() {
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
}

// Replaces the current clip with the union of the region's rectangles. It returns false for an
// empty region, with the clip left wide open, so the caller must then draw nothing. cairo_clip
// also uses up the path, so drawing starts from an empty one.
bool ApplyClip(cairo_t* Cr, const TRegion& Clip) {
    cairo_reset_clip(Cr);
    if (Clip.IsEmpty()) return false;
    for (const TRect& r : Clip.Rects())
        cairo_rectangle(Cr, r.Left, r.Top, r.Width(), r.Height());
    cairo_clip(Cr);
    return true;
}

void SetSourceColor(cairo_t* Cr, TColorRef C) {
    cairo_set_source_rgb(Cr, GetRValue(C) / 255.0, GetGValue(C) / 255.0, GetBValue(C) / 255.0);
}

// Turns a premultiplied ARGB pixel into a plain colour with red in the low byte. Each channel is
// divided by alpha with rounding: red 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. The cap
// at 255 covers a channel larger than its alpha.
TColorRef PixelToColor(uint32_t P) {
    const uint32_t a = P >> 24;
    uint32_t r = (P >> 16) & 0xFF, g = (P >> 8) & 0xFF, b = P & 0xFF;
    if (a == 0) return 0;
    if (a != 255) {
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    return r | (g << 8) | (b << 16);
}

// --- Pixel primitives -------------------------------------------------------------------------------------------

namespace {

// Calls Fn once for each clip rectangle that meets R, already cut to the surface, so Fn can index
// pixels without checks of its own. An empty clip gives no calls. Where two clip rectangles
// overlapped, Fn would see a pixel twice, which would undo an inversion and deepen a blend.
template <typename F> void ForEachClipped(const TSurface& S, const TRegion& Clip, const TRect& R, F&& Fn) {
    TRect full;
    if (!IntersectRect(full, R, Rect(0, 0, S.Width(), S.Height()))) return;
    for (const TRect& c : Clip.Rects()) {
        TRect r;
        if (IntersectRect(r, full, c)) Fn(r);
    }
}

// V / 255 rounded, for V up to 255 * 255.
inline uint32_t Div255(uint32_t V) {
    // This replaces a division in the inner loops. For 255 * 255 = 65025, adding 128 gives 65153,
    // whose high part is 254; the sum 65407 shifted by 8 is 255.
    V += 128;
    return (V + (V >> 8)) >> 8;
}

// Cell backgrounds are most of a frame's pixels: two pixels per store.
void FillRow(uint32_t* P, int N, uint32_t Pixel) {
    if (N <= 0) return;
    // The 64-bit stores below need an 8-byte aligned address. Pixels are 4 bytes, so writing a
    // single one first is enough to reach it.
    if (reinterpret_cast<uintptr_t>(P) & 7) {
        *P++ = Pixel;
        --N;
    }
    const uint64_t pair = (static_cast<uint64_t>(Pixel) << 32) | Pixel;
    auto* q = reinterpret_cast<uint64_t*>(P);
    int pairs = N / 2;
    for (; pairs >= 4; pairs -= 4, q += 4) {
        q[0] = pair;
        q[1] = pair;
        q[2] = pair;
        q[3] = pair;
    }
    for (; pairs > 0; --pairs)
        *q++ = pair;
    // q now stands just past the last pair, where an odd count leaves one pixel. An aligned row of
    // 11 is written as four pairs, one pair and this pixel.
    if (N & 1) *reinterpret_cast<uint32_t*>(q) = Pixel;
}

// Completes any pending Cairo drawing before the pixels are touched directly; the matching step
// after the writes is MarkDirty.
void Flush(TSurface& S) {
    if (S.Impl()->Surface) cairo_surface_flush(S.Impl()->Surface);
}

} // namespace

void FillRect(TSurface& S, const TRegion& Clip, const TRect& R, TColorRef Color) {
    const uint32_t px = OpaquePixel(Color);
    bool touched = false;
    Flush(S);
    ForEachClipped(S, Clip, R, [&](const TRect& r) {
        for (int y = r.Top; y < r.Bottom; ++y)
            FillRow(S.Pixels() + static_cast<size_t>(y) * S.Width() + r.Left, r.Width(), px);
        touched = true;
    });
    if (touched) S.MarkDirty();
}

// Inverting twice restores a pixel, except one that was fully transparent: it becomes opaque
// white, and the next call makes it opaque black.
void InvertRect(TSurface& S, const TRegion& Clip, const TRect& R, bool Dotted, TPoint PatternOrigin) {
    bool touched = false;
    Flush(S);
    ForEachClipped(S, Clip, R, [&](const TRect& r) {
        for (int y = r.Top; y < r.Bottom; ++y) {
            uint32_t* row = S.Pixels() + static_cast<size_t>(y) * S.Width();
            for (int x = r.Left; x < r.Right; ++x) {
                // The dots follow the parity of the distance from PatternOrigin, not from R, so
                // neighbouring or partly clipped rectangles drawn with one origin share an
                // unbroken pattern. The low bit also works for negative sums.
                if (Dotted && (((x - PatternOrigin.X) + (y - PatternOrigin.Y)) & 1)) continue;
                const uint32_t a = row[x] >> 24;
                // Inverting a premultiplied pixel: each channel becomes alpha - channel.
                row[x] = (row[x] & 0xFF000000u) | ((a - ((row[x] >> 16) & 0xFF)) << 16) |
                         ((a - ((row[x] >> 8) & 0xFF)) << 8) | (a - (row[x] & 0xFF));
                if (a == 0) row[x] = 0xFFFFFFFFu; // nothing there yet: inverted black is white
            }
        }
        touched = true;
    });
    if (touched) S.MarkDirty();
}

// Mixes Color into the pixels and leaves their own alpha unchanged, so fully transparent pixels
// stay empty. The clamp matters for the arithmetic: an Alpha above 255 would make 255 - Alpha
// negative and wrap in the unsigned product.
void BlendRect(TSurface& S, const TRegion& Clip, const TRect& R, TColorRef Color, int Alpha) {
    Alpha = std::clamp(Alpha, 0, 255);
    const uint32_t cr = GetRValue(Color), cg = GetGValue(Color), cb = GetBValue(Color);
    bool touched = false;
    Flush(S);
    ForEachClipped(S, Clip, R, [&](const TRect& r) {
        for (int y = r.Top; y < r.Bottom; ++y) {
            uint32_t* row = S.Pixels() + static_cast<size_t>(y) * S.Width();
            for (int x = r.Left; x < r.Right; ++x) {
                const uint32_t p = row[x], a = p >> 24;
                if (a == 0) continue;
                // The colour is first scaled by the pixel's alpha, to be premultiplied like the
                // channel it is mixed with. On an opaque pixel, channel 200 with colour 100 at
                // Alpha 128 gives (200 * 127 + 100 * 128 + 127) / 255 = 150.
                auto mix = [&](uint32_t ch, uint32_t c) {
                    return (ch * (255 - Alpha) + (c * a / 255) * Alpha + 127) / 255;
                };
                row[x] =
                    (a << 24) | (mix((p >> 16) & 0xFF, cr) << 16) | (mix((p >> 8) & 0xFF, cg) << 8) | mix(p & 0xFF, cb);
            }
        }
        touched = true;
    });
    if (touched) S.MarkDirty();
}

// Copies with nearest-pixel scaling. Either rectangle may have its sides reversed to ask for
// mirroring, and parts of SrcRect outside the source leave the destination untouched.
void Blit(TSurface& Dst, const TRegion& Clip, const TSurface& Src, const TRect& SrcRect, const TRect& DstRect,
          BlitMode Mode, TColorRef Key) {
    const int sx0 = std::min(SrcRect.Left, SrcRect.Right), sy0 = std::min(SrcRect.Top, SrcRect.Bottom);
    const int sw = std::abs(SrcRect.Right - SrcRect.Left), sh = std::abs(SrcRect.Bottom - SrcRect.Top);
    const int dx0 = std::min(DstRect.Left, DstRect.Right), dy0 = std::min(DstRect.Top, DstRect.Bottom);
    const int dw = std::abs(DstRect.Right - DstRect.Left), dh = std::abs(DstRect.Bottom - DstRect.Top);
    if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return;
    // Only one reversed rectangle mirrors the image; when both are reversed the two flips cancel
    // out.
    const bool flipX = (SrcRect.Left > SrcRect.Right) != (DstRect.Left > DstRect.Right);
    const bool flipY = (SrcRect.Top > SrcRect.Bottom) != (DstRect.Top > DstRect.Bottom);

    // Copies within one surface read from a snapshot of the source rectangle.
    std::vector<uint32_t> snapshot;
    const uint32_t* srcPixels = Src.Pixels();
    int srcStride = Src.Width(), srcOffX = 0, srcOffY = 0, srcW = Src.Width(), srcH = Src.Height();
    if (&Dst == &Src) {
        TRect s;
        if (!IntersectRect(s, Rect(sx0, sy0, sx0 + sw, sy0 + sh), Rect(0, 0, Src.Width(), Src.Height()))) return;
        snapshot.resize(static_cast<size_t>(s.Width()) * s.Height());
        for (int y = s.Top; y < s.Bottom; ++y)
            std::memcpy(&snapshot[static_cast<size_t>(y - s.Top) * s.Width()], Src.Pixels() + y * Src.Width() + s.Left,
                        static_cast<size_t>(s.Width()) * 4);
        srcPixels = snapshot.data();
        srcStride = s.Width();
        // The snapshot holds only the part of the source rectangle inside the surface, so source
        // coordinates are shifted by its corner before they index it.
        srcOffX = s.Left;
        srcOffY = s.Top;
        srcW = s.Width();
        srcH = s.Height();
    } else {
        Flush(const_cast<TSurface&>(Src));
    }
    Flush(Dst);
    bool touched = false;
    std::vector<int> xmap;
    ForEachClipped(Dst, Clip, Rect(dx0, dy0, dx0 + dw, dy0 + dh), [&](const TRect& r) {
        xmap.resize(static_cast<size_t>(r.Width()));
        for (int x = r.Left; x < r.Right; ++x) {
            // Maps a destination column to a source column, in 64 bits because the product can
            // pass the int range. Stretching 2 columns to 4 reads 0, 0, 1, 1, and mirrored 1, 1,
            // 0, 0. The offset counts from dx0, not from the clipped r.Left, so the picture is the
            // same however the clip cuts it.
            int i = static_cast<int>((static_cast<int64_t>(x - dx0) * sw) / dw);
            if (flipX) i = sw - 1 - i;
            xmap[static_cast<size_t>(x - r.Left)] = sx0 + i - srcOffX;
        }
        for (int y = r.Top; y < r.Bottom; ++y) {
            int j = static_cast<int>((static_cast<int64_t>(y - dy0) * sh) / dh);
            if (flipY) j = sh - 1 - j;
            const int sy = sy0 + j - srcOffY;
            if (sy < 0 || sy >= srcH) continue;
            const uint32_t* srow = srcPixels + static_cast<size_t>(sy) * srcStride;
            uint32_t* drow = Dst.Pixels() + static_cast<size_t>(y) * Dst.Width();
            for (int x = r.Left; x < r.Right; ++x) {
                const int sx = xmap[static_cast<size_t>(x - r.Left)];
                if (sx < 0 || sx >= srcW) continue;
                const uint32_t s = srow[sx];
                uint32_t& d = drow[x];
                switch (Mode) {
                case BlitMode::Copy:
                    d = s;
                    break;
                case BlitMode::Over: {
                    const uint32_t a = s >> 24;
                    if (a == 255) {
                        d = s;
                    } else if (a != 0) {
                        const uint32_t inv = 255 - a;
                        auto ch = [&](int shift) {
                            return std::min<uint32_t>(255, ((s >> shift) & 0xFF) +
                                                               (((d >> shift) & 0xFF) * inv + 127) / 255);
                        };
                        d = (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
                    }
                    break;
                }
                case BlitMode::Key:
                    // The key is compared with the plain colour, after the alpha is divided out.
                    // Fully transparent pixels are skipped first, since they would otherwise read
                    // as black; the pixels that pass are written opaque.
                    if ((s >> 24) != 0 && PixelToColor(s) != Key) d = s | 0xFF000000u;
                    break;
                case BlitMode::Or:
                    d = 0xFF000000u | (d | s);
                    break;
                case BlitMode::And:
                    d = 0xFF000000u | (d & s);
                    break;
                case BlitMode::Xor:
                    // The bitwise modes combine colour only and force alpha to 255. Without that,
                    // Xor of two opaque pixels would give alpha 0 and the result would vanish.
                    d = 0xFF000000u | ((d ^ s) & 0xFFFFFF);
                    break;
                case BlitMode::NotCopy:
                    d = 0xFF000000u | (~s & 0xFFFFFF);
                    break;
                }
            }
        }
        touched = true;
    });
    if (touched) Dst.MarkDirty();
}

// --- Cairo drawing ----------------------------------------------------------------------------------------------

namespace {

// A run's box, with room for glyphs that overhang it, meets the clip: a run entirely outside it costs no more.
bool RunVisible(const TRegion& Clip, const FontResource* Font, int64_t Lo, int64_t Hi, int Top) {
    // Pen positions in 64 bits: caller-given advances may add up past the int range. The run's box then saturates,
    // which changes no visible pixel.
    auto saturated = [](int64_t V) { return static_cast<int>(std::clamp<int64_t>(V, INT_MIN / 2, INT_MAX / 2)); };
    // The margin for overhang is a full text height at each side and half of one, plus 2 pixels,
    // above and below. With a height of 16 and Top at 100, the box runs from 90 to 126. Clamping
    // to half the int range keeps the box's width within an int.
    const int over = Font->Metrics.tmHeight;
    const TRect box = Rect(saturated(Lo - over), Top - 2 - over / 2, saturated(Hi + over),
                           Top + Font->Metrics.tmHeight + 2 + over / 2);
    TRect probe;
    for (const TRect& c : Clip.Rects())
        if (IntersectRect(probe, box, c)) return true;
    return false;
}

// The text colour as the compositing loop uses it, worked out once per run.
struct TextInk {
    uint32_t R, G, B, Solid;
    explicit TextInk(TColorRef C) : R(GetRValue(C)), G(GetGValue(C)), B(GetBValue(C)), Solid(OpaquePixel(C)) {}
};

// Composites a glyph's mask with its top-left pixel at (At, Y): coverage in the text colour, or a colour glyph's
// own pixels. Inlined into the glyph loops: it runs once per glyph of every cell.
inline __attribute__((always_inline)) void CompositeMask(TSurface& S, const TRegion& Clip, const GlyphMask& M,
                                                         int64_t At, int Y, const TextInk& Ink) {
    // Must come before At is narrowed to int below, as a pen position may lie beyond the int
    // range.
    if (M.Width == 0 || At < -MaxSurfaceSide - M.Width || At > 2 * MaxSurfaceSide) return; // off any surface
    const uint32_t cr = Ink.R, cg = Ink.G, cb = Ink.B, solid = Ink.Solid;
    uint32_t* pixels = S.Pixels();
    const int stride = S.Width();
    const int gx = static_cast<int>(At), gy = Y;
    const TRect gr = Rect(gx, gy, gx + M.Width, gy + M.Height);
    const bool color = !M.Color.empty();
    for (const TRect& c : Clip.Rects()) {
        TRect r;
        if (!IntersectRect(r, gr, c)) continue;
        for (int y = r.Top; y < r.Bottom; ++y) {
            uint32_t* d = pixels + static_cast<size_t>(y) * stride + r.Left;
            // Index of the first mask pixel still visible in this row. If the clip cuts 3 columns
            // from a mask 10 wide, row 2 starts at 2 * 10 + 3 = 23.
            const size_t at = static_cast<size_t>(y - gy) * M.Width + (r.Left - gx);
            if (color) {
                // Premultiplied source over premultiplied destination.
                const uint32_t* p = M.Color.data() + at;
                for (int x = r.Left; x < r.Right; ++x, ++p, ++d) {
                    const uint32_t s = *p, sa = s >> 24;
                    if (sa == 0) continue;
                    if (sa == 255) {
                        *d = s;
                        continue;
                    }
                    // What shows through is the destination times 255 minus the source alpha. The
                    // cap in ch matters only where a channel exceeds its alpha; without it the
                    // carry would spill into the next channel.
                    const uint32_t inv = 255 - sa, q = *d;
                    auto ch = [&](int Shift) {
                        return std::min<uint32_t>(255, ((s >> Shift) & 0xFF) + Div255(((q >> Shift) & 0xFF) * inv));
                    };
                    *d = (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
                }
                continue;
            }
            const uint8_t* a = M.Alpha.data() + at;
            for (int x = r.Left; x < r.Right; ++x, ++a, ++d) {
                const uint32_t k = *a;
                if (k == 0) continue;
                if (k == 255) {
                    *d = solid;
                    continue;
                }
                // Coverage k weighs the ink and inv the old pixel. The weights add up to 255, so
                // each sum stays within the 255 * 255 that Div255 handles. An opaque pixel stays
                // opaque, and over a transparent one the result is the ink premultiplied by k.
                const uint32_t p = *d, inv = 255 - k;
                const uint32_t da = p >> 24, dr = (p >> 16) & 0xFF, dg = (p >> 8) & 0xFF, db = p & 0xFF;
                *d = (Div255(255 * k + da * inv) << 24) | (Div255(cr * k + dr * inv) << 16) |
                     (Div255(cg * k + dg * inv) << 8) | Div255(cb * k + db * inv);
            }
        }
    }
}

void DrawRunLines(TSurface& S, const TRegion& Clip, FontResource* Font, int X, int64_t End, int Baseline,
                  TColorRef Color) {
    const int thick = Font->UnderlineThickness;
    const int end = static_cast<int>(std::clamp<int64_t>(End, INT_MIN / 2, INT_MAX / 2));
    if (Font->Style.Contains(fsUnderline)) {
        // UnderlinePos marks the middle of the line: with a baseline of 20, a position of 3 and a
        // thickness of 2, rows 22 and 23 are filled.
        const int uy = Baseline + Font->UnderlinePos - thick / 2;
        FillRect(S, Clip, Rect(X, uy, end, uy + thick), Color);
    }
    if (Font->Style.Contains(fsStrikeOut))
        FillRect(S, Clip, Rect(X, Baseline - Font->StrikePos, end, Baseline - Font->StrikePos + thick), Color);
}

} // namespace

void DrawGlyphRun(TSurface& S, const TRegion& Clip, FontResource* Font, int X, int Top, std::u32string_view Text,
                  const int* Advances, TColorRef Color) {
    if (Text.empty() || Clip.IsEmpty()) return;
    const int baseline = Top + Font->Metrics.tmAscent;
    int64_t end = X, lo = X;
    // Measures before anything is rendered, so a run outside the clip needs no masks. Advances may
    // be negative, so lo follows the leftmost pen position: from X = 50, advances of -30 and 25
    // give lo = 20 and end = 45.
    for (size_t i = 0; i < Text.size(); ++i) {
        end += Advances ? Advances[i] : Font->Glyph(Text[i]).Advance;
        lo = std::min(lo, end);
    }
    if (!RunVisible(Clip, Font, lo, std::max<int64_t>(end, X), Top)) return;
    Flush(S);
    // Glyph coverage composited here, straight onto the pixels: the masks come from Cairo once per glyph and
    // font, so a frame of text costs no drawing-library set-up per cell.
    const TextInk ink(Color);
    int64_t pen = X;
    for (size_t i = 0; i < Text.size(); ++i) {
        const GlyphInfo& g = Font->RenderedGlyph(Text[i]);
        CompositeMask(S, Clip, g.Mask, pen + g.Mask.Left, baseline + g.Mask.Top, ink);
        // Must add the same advances as the measuring loop, or the underline, which ends at end,
        // would not match the text.
        pen += Advances ? Advances[i] : g.Advance;
    }
    DrawRunLines(S, Clip, Font, X, end, baseline, Color);
    S.MarkDirty();
}

// The cheap scan of the text comes first, so plain text never opens a shaper. When the font's own
// face cannot be opened for shaping, the text takes the plain path.
bool IsShaped(FontResource* Font, std::u32string_view Text) {
    return NeedsShaping(Text) && CanShape(*Font);
}

// Gives each character's advance and whether it starts a cluster. In shaped text, a character
// merged into an earlier cluster has advance 0 and start 0; in plain text each one is its own
// cluster. The vectors are copied because a later Shape call may clear the font's cache.
void ClusterAdvances(FontResource* Font, std::u32string_view Text, std::vector<int>& Advances,
                     std::vector<uint8_t>& Starts) {
    if (IsShaped(Font, Text)) {
        const ShapedText& t = Shape(*Font, Text, false);
        Advances = t.Advances;
        Starts = t.ClusterStart;
        return;
    }
    Advances.resize(Text.size());
    Starts.assign(Text.size(), 1);
    for (size_t i = 0; i < Text.size(); ++i)
        Advances[i] = Font->Glyph(Text[i]).Advance;
}

void DrawShapedRun(TSurface& S, const TRegion& Clip, FontResource* Font, int X, int Top, std::u32string_view Text,
                   bool RightToLeft, const int* Advances, TColorRef Color) {
    if (Text.empty() || Clip.IsEmpty()) return;
    // t refers to storage owned by the font, which another Shape call on the same font may
    // replace, so none may be made while t is in use.
    const ShapedText& t = Shape(*Font, Text, RightToLeft);
    // Caller-given advances move whole clusters: a cluster takes the sum of its characters' advances, and its
    // glyphs keep their places inside it.
    std::vector<int64_t> clusterPen;
    int64_t end = int64_t{X} + t.Width;
    if (Advances) {
        std::vector<int64_t> width(Text.size(), 0);
        // Adds each character's advance to the start of its cluster. Advances 8, 8, 8 with starts
        // 1, 0, 1 give widths 16, 0, 8.
        for (size_t i = 0, c = 0; i < Text.size(); ++i) {
            if (t.ClusterStart[i]) c = i;
            width[c] += Advances[i];
        }
        // Visual order of the clusters from the glyphs; each cluster's first glyph sets where it starts.
        clusterPen.assign(Text.size(), 0);
        int64_t pen = X;
        for (size_t k = 0; k < t.Glyphs.size(); ++k) {
            const unsigned c = t.Glyphs[k].Cluster;
            if (k > 0 && t.Glyphs[k - 1].Cluster == c) continue;
            if (c < Text.size()) {
                // Stores the pen minus the first glyph's X, so that adding a glyph's own X later
                // puts the first one at the pen and the others at their shaped distance from it.
                // With X = 100, first glyphs at 0 and 10 and widths of 12, the values are 100 and
                // 102, and the glyphs land at 100 and 112.
                clusterPen[c] = pen - t.Glyphs[k].X;
                pen += width[c];
            }
        }
        end = pen;
    }
    if (!RunVisible(Clip, Font, std::min<int64_t>(X, end), std::max<int64_t>(X, end), Top)) return;
    Flush(S);
    const int baseline = Top + Font->Metrics.tmAscent;
    const TextInk ink(Color);
    for (const ShapedGlyph& g : t.Glyphs) {
        const GlyphMask& m = ShapedMask(*Font, g.Face, g.Index);
        int64_t at = int64_t{X} + g.X;
        if (Advances && g.Cluster < Text.size()) {
            // The glyph's place relative to its cluster's first glyph is kept.
            size_t c = g.Cluster;
            at = clusterPen[c] + g.X;
        }
        CompositeMask(S, Clip, m, at + m.Left, baseline + g.Y + m.Top, ink);
    }
    DrawRunLines(S, Clip, Font, X, end, baseline, Color);
    S.MarkDirty();
}

namespace {

// On true, the Cairo state is saved and the caller must finish with EndShape. On false, nothing is
// left to undo. Callers therefore test their own arguments first, so that no early return skips
// the restore.
bool BeginShape(TSurface& S, const TRegion& Clip, TColorRef Color) {
    cairo_t* cr = S.Impl()->Cr;
    if (!cr) return false;
    cairo_save(cr);
    if (!ApplyClip(cr, Clip)) {
        cairo_restore(cr);
        return false;
    }
    // Without antialiasing a pixel is either painted in full or left alone, so shapes have hard
    // edges in exactly the given colour.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetSourceColor(cr, Color);
    return true;
}

// Undoes the clip, operator and line settings of the shape, then flushes so that code working on
// the pixels directly sees it.
void EndShape(TSurface& S) {
    cairo_restore(S.Impl()->Cr);
    cairo_surface_flush(S.Impl()->Surface);
}

void AddPath(cairo_t* cr, const std::vector<DPoint>& Points, bool Closed) {
    cairo_new_path(cr);
    for (size_t i = 0; i < Points.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, Points[i].X, Points[i].Y);
        else
            cairo_line_to(cr, Points[i].X, Points[i].Y);
    }
    if (Closed) cairo_close_path(cr);
}

// Adds a unit circle stretched to R less Inset on each side: 20 by 10 with an inset of 1 gives
// radii 9 and 4. With no room left it adds no path.
void AddEllipse(cairo_t* cr, const TRect& R, double Inset) {
    const double w = R.Width() - 2 * Inset, h = R.Height() - 2 * Inset;
    if (w <= 0 || h <= 0) return;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, R.Left + Inset + w / 2, R.Top + Inset + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The scale is dropped before the caller strokes, or the line would be thicker along the
    // longer axis. The path survives, because Cairo does not keep it in the saved state.
    cairo_restore(cr);
}

} // namespace

void StrokePath(TSurface& S, const TRegion& Clip, const std::vector<DPoint>& Points, bool Closed, TColorRef Color,
                int Width) {
    if (Points.size() < 2 || !BeginShape(S, Clip, Color)) return;
    cairo_t* cr = S.Impl()->Cr;
    cairo_set_line_width(cr, std::max(1, Width));
    // Square caps carry an open line half its width past both end points.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    AddPath(cr, Points, Closed);
    cairo_stroke(cr);
    EndShape(S);
}

void FillPath(TSurface& S, const TRegion& Clip, const std::vector<DPoint>& Points, TColorRef Color) {
    if (Points.size() < 3 || !BeginShape(S, Clip, Color)) return;
    cairo_t* cr = S.Impl()->Cr;
    AddPath(cr, Points, true);
    cairo_fill(cr);
    EndShape(S);
}

void FillEllipse(TSurface& S, const TRegion& Clip, const TRect& R, TColorRef Color) {
    if (R.IsEmpty() || !BeginShape(S, Clip, Color)) return;
    AddEllipse(S.Impl()->Cr, R, 0);
    cairo_fill(S.Impl()->Cr);
    EndShape(S);
}

void StrokeEllipse(TSurface& S, const TRegion& Clip, const TRect& R, TColorRef Color, int Width) {
    if (R.IsEmpty() || !BeginShape(S, Clip, Color)) return;
    cairo_t* cr = S.Impl()->Cr;
    cairo_set_line_width(cr, std::max(1, Width));
    // A stroke straddles its path, so an inset of half the width keeps the outer edge on R. With
    // width 3 and R from 0 to 20, the path runs from 1.5 to 18.5. A width that fills a whole side
    // leaves no path, and nothing is drawn.
    AddEllipse(cr, R, std::max(1, Width) / 2.0);
    cairo_stroke(cr);
    EndShape(S);
}

} // namespace detail
} // namespace host
