// The canvas: its target surface, mapping and clip, and the drawing operations in logical coordinates.
//
// Sections: 1. mapping  2. state plumbing (target, clip)  3. TCanvas  4. text output  5. copies
#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/graphics/Canvas_p.h"
#include "host/win/Gdi.h"

namespace host {

using detail::CanvasState;

namespace detail {

// --- 1. Mapping -------------------------------------------------------------------------------------------------

namespace {
// Mapped coordinates are kept within +-CoordLimit: far beyond any surface, so clamping changes no pixel, and what is
// computed from them afterwards (offsets, widths, one past the end) cannot overflow.
constexpr int64_t MappedLimit = CoordLimit;

// Turns drawing calls in logical coordinates into pixel operations on a surface. A call takes its
// surface from DrawTarget, maps its coordinates to device ones with the state's Mapping, adds the
// surface origin and passes the result to the pixel routines with the clip from SurfaceClip. That
// clip is cached in CanvasState and rebuilt on demand, so DrawTarget, which may attach the
// surface, has to come first. Straight frames and thin lines are built from FillLogicalRect, while
// ellipses, wide lines, polygons, text and copies go to their own routines. The public drawing
// methods put Changing and Changed around the work.
int Saturate(int64_t V) {
    return static_cast<int>(std::clamp(V, -MappedLimit, MappedLimit));
}

// Equal extents are a plain shift and opposite ones a mirrored shift, both exact in integers. With
// WinOrg 0, extents 1 and -1 and VpOrg 200, V = 10 gives -10 + 200 = 190. Other ratios go through
// double and are rounded.
int MapCoord(int V, int WinOrg, int WinExt, int VpOrg, int VpExt) {
    // Taken in 64 bits because the difference of two ints may not fit in an int.
    const int64_t rel = static_cast<int64_t>(V) - WinOrg;
    if (WinExt == VpExt) return Saturate(rel + VpOrg);
    if (int64_t{WinExt} == -int64_t{VpExt}) return Saturate(-rel + VpOrg);
    // A zero window extent counts as 1 to avoid dividing by zero. Halves round away from zero: rel
    // = 5 with extents 2 to 3 is 7.5 and becomes 8.
    const double d = static_cast<double>(rel) * VpExt / (WinExt == 0 ? 1 : WinExt);
    // Clamped before the cast, since converting a double beyond the int64_t range is undefined and
    // rel * VpExt can reach about 2^63.
    return Saturate(static_cast<int64_t>(std::clamp(std::round(d), -2.0 * MappedLimit, 2.0 * MappedLimit)) + VpOrg);
}
} // namespace

TPoint Mapping::ToDevice(TPoint P) const {
    // Outside MM_ANISOTROPIC the stored extents are ignored: passing 1 and 1 selects the plain
    // shift.
    if (Mode != MM_ANISOTROPIC) return {MapCoord(P.X, WinOrg.X, 1, VpOrg.X, 1), MapCoord(P.Y, WinOrg.Y, 1, VpOrg.Y, 1)};
    return {MapCoord(P.X, WinOrg.X, WinExt.cx, VpOrg.X, VpExt.cx),
            MapCoord(P.Y, WinOrg.Y, WinExt.cy, VpOrg.Y, VpExt.cy)};
}

// The same formula with window and viewport exchanged. It undoes ToDevice exactly for shifts and
// mirrorings that do not saturate, but not for scaling: with extents 2 to 1, logical 1 becomes
// device 1 (0.5 rounded), which comes back as logical 2.
TPoint Mapping::ToLogical(TPoint P) const {
    if (Mode != MM_ANISOTROPIC) return {MapCoord(P.X, VpOrg.X, 1, WinOrg.X, 1), MapCoord(P.Y, VpOrg.Y, 1, WinOrg.Y, 1)};
    return {MapCoord(P.X, VpOrg.X, VpExt.cx, WinOrg.X, WinExt.cx),
            MapCoord(P.Y, VpOrg.Y, VpExt.cy, WinOrg.Y, WinExt.cy)};
}

TRect Mapping::ToDeviceRaw(const TRect& R) const {
    const TPoint a = ToDevice(R.TopLeft()), b = ToDevice(R.BottomRight());
    return {a.X, a.Y, b.X, b.Y};
}

namespace {
TRect Normalized(TRect r) {
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    return r;
}
} // namespace

// On a mirrored axis the corners arrive exchanged: 0..10 with VpOrg 100 maps to 100..90 and is
// returned as 90..100. Callers test IsEmpty on the result, which needs the sides in order.
TRect Mapping::ToDevice(const TRect& R) const {
    return Normalized(ToDeviceRaw(R));
}

TRect Mapping::ToLogical(const TRect& R) const {
    const TPoint a = ToLogical(R.TopLeft()), b = ToLogical(R.BottomRight());
    return Normalized({a.X, a.Y, b.X, b.Y});
}

// The product is negative when exactly one extent is, so two negative extents cancel out. It is
// taken in 64 bits to avoid overflow. Vertical mirroring does not count.
bool Mapping::MirroredX() const {
    return Mode == MM_ANISOTROPIC && (static_cast<int64_t>(WinExt.cx) * VpExt.cx) < 0;
}

// --- 2. State plumbing ------------------------------------------------------------------------------------------

TSurface* DrawTarget(TCanvas& C) {
    if (!C.Surface()) C.GetHandle(); // lets a window canvas attach its surface
    TSurface* s = C.Surface().get();
    if (!s || s->Width() == 0 || s->Height() == 0) return nullptr;
    return s;
}

// The returned reference points into the canvas state, so a later rebuild changes what it refers
// to. Callers that need a narrower clip must work on a copy.
const TRegion& SurfaceClip(TCanvas& C) {
    CanvasState& st = *C.State();
    TSurface* s = C.Surface().get();
    const TRect whole = s ? Rect(0, 0, s->Width(), s->Height()) : TRect{};
    // Comparing the bounds catches a surface that was resized without anything setting ClipDirty.
    if (st.ClipDirty || whole != st.SurfBounds) {
        if (st.BaseIsSurface) {
            TRect base = whole;
            // The base clip is in device coordinates, hence the subtraction: a surface 100 wide
            // with origin 10 has the device range -10..90.
            OffsetRect(base, -C.SurfaceOrigin().X, -C.SurfaceOrigin().Y);
            if (base != st.BaseClip) {
                st.BaseClip = base;
                // Keeps the clip region inside the new base clip (invariant 1). What a shrinking
                // surface cuts off here does not return when the surface grows again.
                if (st.HasClipRgn) st.ClipRgn.Intersect(base);
            }
        }
        // The order matters: the clip is taken in device coordinates, moved by the origin, and
        // only then cut to the surface, whose rectangle is in surface coordinates.
        st.SurfClip = st.DeviceClip();
        st.SurfClip.Offset(C.SurfaceOrigin().X, C.SurfaceOrigin().Y);
        st.SurfClip.Intersect(whole);
        // The bounds and the flag are set before DebugCheck, because the check compares SurfClip
        // with SurfBounds and skips that test while ClipDirty is set.
        st.SurfBounds = whole;
        st.ClipDirty = false;
        st.DebugCheck();
    }
    return st.SurfClip;
}

namespace {
[[noreturn]] void RaiseBrokenInvariant(int Number, const std::string& What) {
    throw std::logic_error("Canvas invariant " + std::to_string(Number) + " broken: " + What);
}
bool RegionInside(const TRegion& R, const TRect& Outer) {
    for (const TRect& r : R.Rects())
        if (r.Left < Outer.Left || r.Top < Outer.Top || r.Right > Outer.Right || r.Bottom > Outer.Bottom) return false;
    return true;
}
} // namespace

void CanvasState::CheckConsistency() const {
    if (HasClipRgn && !RegionInside(ClipRgn, BaseClip))
        RaiseBrokenInvariant(1, "the clip region reaches outside the base clip");
    if (!HasClipRgn && !ClipRgn.IsEmpty()) RaiseBrokenInvariant(1, "a clip region is kept without being in use");
    // A dirty surface clip may still belong to an earlier surface or origin, so it is not tested
    // until it is rebuilt.
    if (!ClipDirty && !RegionInside(SurfClip, SurfBounds))
        RaiseBrokenInvariant(2, "the surface clip reaches outside the surface");
}

TRect DeviceToSurface(TCanvas& C, const TRect& R) {
    TRect r = R;
    OffsetRect(r, C.SurfaceOrigin().X, C.SurfaceOrigin().Y);
    return r;
}

void FillLogicalRect(TCanvas& C, const TRect& R, TColorRef Color) {
    TSurface* s = DrawTarget(C);
    if (!s) return;
    const TRect dev = C.State()->Map.ToDevice(R);
    // Scaling down can leave nothing: with extents 4 to 1, the logical range 0..1 maps to 0..0 and
    // no pixel is filled.
    if (dev.IsEmpty()) return;
    FillRect(*s, SurfaceClip(C), DeviceToSurface(C, dev), Color);
}

void FocusRectImpl(TCanvas& C, const TRect& R) {
    TSurface* s = DrawTarget(C);
    if (!s) return;
    const TRect d = DeviceToSurface(C, C.State()->Map.ToDevice(R));
    if (d.IsEmpty()) return;
    const TRegion& clip = SurfaceClip(C);
    const TPoint org = C.SurfaceOrigin();
    // Each frame pixel exactly once, so that drawing the same frame twice restores the pixels.
    InvertRect(*s, clip, Rect(d.Left, d.Top, d.Right, d.Top + 1), true, org);
    if (d.Bottom - 1 > d.Top) InvertRect(*s, clip, Rect(d.Left, d.Bottom - 1, d.Right, d.Bottom), true, org);
    // The side columns leave out the first and last rows, so the corners are not inverted twice. A
    // 10 x 4 frame inverts 10 + 10 + 2 + 2 = 24 pixels. A frame two rows high has no side columns,
    // and one a single row high has just the top line.
    if (d.Bottom - d.Top > 2) {
        InvertRect(*s, clip, Rect(d.Left, d.Top + 1, d.Left + 1, d.Bottom - 1), true, org);
        if (d.Right - 1 > d.Left) InvertRect(*s, clip, Rect(d.Right - 1, d.Top + 1, d.Right, d.Bottom - 1), true, org);
    }
}

} // namespace detail

// --- 3. TCanvas -------------------------------------------------------------------------------------------------

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()),
      FState(std::make_unique<CanvasState>()) {
    FFont->SetOwner(this);
    FBrush->SetOwner(this);
    FPen->SetOwner(this);
    // The device's text and background settings follow the tools, as the host's canvas selects them.
    FFont->OnChange = [this](TObject*) { FState->TextColor = ColorToRGB(FFont->GetColor()); };
    // A clear brush switches to TRANSPARENT, which makes ExtTextOutImpl leave out the background
    // box behind text.
    FBrush->OnChange = [this](TObject*) {
        FState->BkColor = ColorToRGB(FBrush->GetColor());
        FState->BkMode = FBrush->GetStyle() == bsClear ? TRANSPARENT : OPAQUE;
    };
    // The handlers run on later changes, so the starting colours are copied by hand.
    FState->TextColor = ColorToRGB(FFont->GetColor());
    FState->BkColor = ColorToRGB(FBrush->GetColor());
}

TCanvas::~TCanvas() = default;

// The other overload clears BaseIsSurface, so the flag must be set after the call. The base clip
// stays empty until SurfaceClip derives it from the surface size.
void TCanvas::SetSurface(PSurface Surface, TPoint Origin) {
    SetSurface(std::move(Surface), Origin, TRect{});
    FState->BaseIsSurface = true;
}

// Attaching a surface resets the mapping, the saved states and the clip, since they belong to the
// previous target. Text alignment, colours and background mode are kept. An empty BaseClip with
// this overload stays fixed and lets nothing be drawn.
void TCanvas::SetSurface(PSurface Surface, TPoint Origin, TRect BaseClip) {
    FSurface = std::move(Surface);
    FOrigin = Origin;
    CanvasState& st = *FState;
    st.Map = detail::Mapping{};
    st.Stack.clear();
    st.HasClipRgn = false;
    st.ClipRgn = TRegion();
    st.BaseIsSurface = false;
    st.BaseClip = BaseClip.IsEmpty() ? TRect{} : BaseClip;
    st.ClipDirty = true;
    st.SurfBounds = TRect{};
}

// Drops the surface but keeps the mapping and the clip region. The next GetHandle finds no surface
// and calls CreateHandle again.
void TCanvas::ReleaseSurface() {
    FSurface.reset();
    FState->ClipDirty = true;
}

// The handle is the canvas itself, so the device-context functions work on the same state as the
// methods here.
HDC TCanvas::GetHandle() {
    RequiredState();
    return this;
}

void TCanvas::RequiredState() {
    if (!FSurface) CreateHandle();
}

TRect TCanvas::GetClipRect() {
    TRect r;
    GetClipBox(this, r);
    return r;
}

TCanvasOrientation TCanvas::GetCanvasOrientation() const {
    return FState->Map.MirroredX() ? coRightToLeft : coLeftToRight;
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::FillRect(const TRect& R) {
    if (FBrush->GetStyle() == bsClear) return;
    Changing();
    detail::FillLogicalRect(*this, R, ColorToRGB(FBrush->GetColor()));
    Changed();
}

// Draws a frame one logical unit thick in the brush's colour, whatever the brush's style. The
// rectangle is clamped first so that the + 1 and - 1 below cannot overflow. The corners are filled
// twice with the same colour.
void TCanvas::FrameRect(const TRect& R) {
    TRect r = detail::ClampRect(R);
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    if (r.IsEmpty()) return;
    Changing();
    const TColorRef c = ColorToRGB(FBrush->GetColor());
    detail::FillLogicalRect(*this, Rect(r.Left, r.Top, r.Right, r.Top + 1), c);
    detail::FillLogicalRect(*this, Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), c);
    detail::FillLogicalRect(*this, Rect(r.Left, r.Top, r.Left + 1, r.Bottom), c);
    detail::FillLogicalRect(*this, Rect(r.Right - 1, r.Top, r.Right, r.Bottom), c);
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    TRect r = detail::ClampRect(Rect(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)));
    if (r.IsEmpty()) return;
    Changing();
    const bool pen = FPen->GetStyle() != psClear;
    // Width 0 draws as 1. Without a pen the inset is 0 and the brush fills the whole rectangle.
    const int w = pen ? std::max(1, FPen->GetWidth()) : 0;
    if (FBrush->GetStyle() != bsClear) {
        // The interior excludes the border. For 0..10 with a pen of width 2, the brush fills 2..8
        // and the pen covers 0..2 and 8..10.
        TRect in = r;
        InflateRect(in, -w, -w);
        if (!in.IsEmpty()) detail::FillLogicalRect(*this, in, ColorToRGB(FBrush->GetColor()));
    }
    if (pen) {
        const TColorRef c = ColorToRGB(FPen->GetColor());
        // A pen wider than the rectangle is limited to its size, so the border does not spill
        // outside: width 5 on a rectangle 3 wide paints 3.
        const int wx = std::min(w, r.Width()), wy = std::min(w, r.Height());
        detail::FillLogicalRect(*this, Rect(r.Left, r.Top, r.Right, r.Top + wy), c);
        detail::FillLogicalRect(*this, Rect(r.Left, r.Bottom - wy, r.Right, r.Bottom), c);
        detail::FillLogicalRect(*this, Rect(r.Left, r.Top, r.Left + wx, r.Bottom), c);
        detail::FillLogicalRect(*this, Rect(r.Right - wx, r.Top, r.Right, r.Bottom), c);
    }
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    TSurface* s = detail::DrawTarget(*this);
    if (!s) return;
    Changing();
    const TRect d = detail::DeviceToSurface(*this, FState->Map.ToDevice(Rect(X1, Y1, X2, Y2)));
    if (FBrush->GetStyle() != bsClear)
        detail::FillEllipse(*s, detail::SurfaceClip(*this), d, ColorToRGB(FBrush->GetColor()));
    // The outline is drawn after the fill so that it lies on top. The box is already in surface
    // pixels and the pen width is passed on unscaled.
    if (FPen->GetStyle() != psClear)
        detail::StrokeEllipse(*s, detail::SurfaceClip(*this), d, ColorToRGB(FPen->GetColor()), FPen->GetWidth());
    Changed();
}

void TCanvas::MoveTo(int X, int Y) {
    FPenPos = {X, Y};
}

namespace {

// On/off run lengths of the pen styles, in pixels.
bool PenPixelOn(TPenStyle Style, int Step) {
    switch (Style) {
    case psDot:
        return (Step % 2) == 0;
    case psDash:
        return (Step % 8) < 6;
    // The cycle is 11 steps: 0 to 5 drawn, 6 and 7 blank, 8 drawn, 9 and 10 blank. The next case
    // extends it to 14 with a second dot at 11.
    case psDashDot: {
        const int k = Step % 11;
        return k < 6 || k == 8;
    }
    case psDashDotDot: {
        const int k = Step % 14;
        return k < 6 || k == 8 || k == 11;
    }
    default:
        return true;
    }
}

} // namespace

void TCanvas::LineTo(int X, int Y) {
    const TPoint from = FPenPos;
    // The pen position moves even when nothing can be drawn, because the next LineTo starts from
    // it.
    FPenPos = {X, Y};
    if (FPen->GetStyle() == psClear || from == FPenPos) return;
    TSurface* s = detail::DrawTarget(*this);
    if (!s) return;
    Changing();
    const TColorRef c = ColorToRGB(FPen->GetColor());
    const int w = std::max(1, FPen->GetWidth());
    const TPenStyle style = FPen->GetStyle();
    // Dashes apply to pens one pixel wide; wider ones are stroked solid.
    const bool solid = style == psSolid || style == psInsideFrame || w > 1;
    if (w > 1) {
        // Wide pens: a stroke through the pixel centres of the mapped end points.
        const TPoint a = FState->Map.ToDevice(from), b = FState->Map.ToDevice(FPenPos);
        const TPoint o = SurfaceOrigin();
        detail::StrokePath(*s, detail::SurfaceClip(*this),
                           {{a.X + o.X + 0.5, a.Y + o.Y + 0.5}, {b.X + o.X + 0.5, b.Y + o.Y + 0.5}}, false, c, w);
    } else if (solid && (from.X == X || from.Y == Y)) {
        // The end point is not drawn (the host's line rule). Clamping a straight line's ends moves no visible pixel.
        const int fx = detail::ClampCoord(from.X), fy = detail::ClampCoord(from.Y), tx = detail::ClampCoord(X),
                  ty = detail::ClampCoord(Y);
        // The + 1 terms drop the end point in either direction. Going down from 2 to 5 gives rows
        // 2..5, that is 2, 3 and 4. Going up from 5 to 2 gives 3..6, that is 5, 4 and 3.
        const TRect r = fx == tx ? Rect(tx, std::min(fy, ty + 1), tx + 1, std::max(fy + 1, ty))
                                 : Rect(std::min(fx, tx + 1), ty, std::max(fx + 1, tx), ty + 1);
        detail::FillLogicalRect(*this, r, c);
    } else {
        // Bresenham over logical pixels, each mapped on its own so that mirrored canvases mirror the line. Pixel k
        // (k = 0 .. Major - 1 steps along the longer axis) lies at minor offset (2 Minor k + Major) div (2 Major),
        // which is what stepping gives; so only the steps that can land inside the clip box are walked.
        const int64_t dx = static_cast<int64_t>(X) - from.X, dy = static_cast<int64_t>(Y) - from.Y;
        // A line from (0,0) to (4,2) has major 4 and minor 2. The offsets (4k + 4) div 8 for k =
        // 0..3 are 0, 1, 1, 2, so the pixels are (0,0), (1,1), (2,1) and (3,2).
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int64_t major = xMajor ? std::abs(dx) : std::abs(dy), minor = xMajor ? std::abs(dy) : std::abs(dx);
        const int64_t sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1, sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
        const int64_t start = xMajor ? from.X : from.Y;
        TRect box;
        GetClipBox(this, box);
        // The box is widened by one on both sides as a margin. It bounds the walk along the major
        // axis; pixels outside it on the minor axis are still visited and cut by the clip when
        // filled.
        const int64_t lo = (xMajor ? box.Left : box.Top) - int64_t{1},
                      hi = (xMajor ? box.Right : box.Bottom) + int64_t{1};
        // Steps whose major coordinate start + sMajor k lies in [lo, hi].
        int64_t k0 = sMajor > 0 ? lo - start : start - hi, k1 = sMajor > 0 ? hi - start : start - lo;
        // Starting no lower than 0 keeps the walk on the line and the dash step non-negative, and
        // ending at major - 1 leaves out the end point. If the line misses the box, k0 exceeds k1
        // and the loop does not run.
        k0 = std::max<int64_t>(k0, 0);
        k1 = std::min<int64_t>(k1, major - 1);
        for (int64_t k = k0; k <= k1; ++k) {
            // 616 is a multiple of every dash cycle (2, 8, 11, 14 pixels).
            if (!PenPixelOn(style, static_cast<int>(k % 616))) continue;
            // Both minor and k can approach 2^32, so the product can pass the 64-bit range.
            const __int128 num = static_cast<__int128>(2) * minor * k + major;
            const int64_t off = static_cast<int64_t>(num / (2 * static_cast<__int128>(major)));
            const int64_t mj = start + sMajor * k, mn = (xMajor ? from.Y : from.X) + sMinor * off;
            const int px = static_cast<int>(xMajor ? mj : mn), py = static_cast<int>(xMajor ? mn : mj);
            // The rectangle below needs px + 1 and py + 1, which would overflow at INT_MAX.
            if (px == INT_MAX || py == INT_MAX) continue; // beyond any surface
            detail::FillLogicalRect(*this, Rect(px, py, px + 1, py + 1), c);
        }
    }
    Changed();
}

// Each segment leaves out its end point and the next one draws it as its start, so the last point
// of the list stays undrawn. Dash patterns start again at each point, and each drawn segment
// raises its own change events. The pen position is put back afterwards.
void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    if (Points.empty()) return;
    const TPoint saved = FPenPos;
    MoveTo(Points[0].X, Points[0].Y);
    for (size_t i = 1; i < Points.size(); ++i)
        LineTo(Points[i].X, Points[i].Y);
    FPenPos = saved;
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    if (Points.size() < 2) return;
    TSurface* s = detail::DrawTarget(*this);
    if (!s) return;
    // Two points enclose no area, so they get an outline but no fill.
    if (FBrush->GetStyle() != bsClear && Points.size() >= 3) {
        std::vector<detail::DPoint> d;
        const TPoint o = SurfaceOrigin();
        for (const TPoint& p : Points) {
            const TPoint q = FState->Map.ToDevice(p);
            d.push_back({static_cast<double>(q.X + o.X), static_cast<double>(q.Y + o.Y)});
        }
        Changing();
        detail::FillPath(*s, detail::SurfaceClip(*this), d, ColorToRGB(FBrush->GetColor()));
        Changed();
    }
    // Repeating the first point closes the outline. The point the last segment leaves out is the
    // one the first segment started with.
    std::vector<TPoint> closed = Points;
    closed.push_back(Points[0]);
    Polyline(closed);
}

void TCanvas::DrawFocusRect(const TRect& R) {
    Changing();
    detail::FocusRectImpl(*this, R);
    Changed();
}

TColor TCanvas::GetPixel(int X, int Y) {
    TSurface* s = detail::DrawTarget(*this);
    if (!s) return clNone;
    // Mapped as a 1 x 1 rectangle, like SetPixel, so both name the same pixel on a mirrored
    // canvas. With VpOrg 100, X = 0 covers 100..99, which is pixel 99 once normalised, while
    // mapping the point alone would give 100.
    const TRect d = detail::DeviceToSurface(*this, FState->Map.ToDevice(Rect(X, Y, X + 1, Y + 1)));
    // A pixel cut off by the clip reads as clNone even if the surface holds a colour there.
    if (!detail::SurfaceClip(*this).Contains(d.Left, d.Top)) return clNone;
    return s->GetPixel(d.Left, d.Top);
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
    Changing();
    detail::FillLogicalRect(*this, Rect(X, Y, X + 1, Y + 1), ColorToRGB(Color));
    Changed();
}

// --- 4. Text output ---------------------------------------------------------------------------------------------

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
    Changing();
    detail::ExtTextOutImpl(*this, X, Y, static_cast<unsigned>(FTextFlags), nullptr, Text, nullptr);
    // The pen ends at the right end of the text. The sum is taken in 64 bits and capped, since X
    // may be close to INT_MAX.
    FPenPos = {static_cast<int>(std::min<int64_t>(int64_t{X} + TextWidth(Text), INT_MAX)), Y};
    Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
    Changing();
    unsigned options = ETO_CLIPPED | static_cast<unsigned>(FTextFlags);
    // With a clear brush the rectangle is not painted, and the text is drawn over what is there.
    if (FBrush->GetStyle() != bsClear) options |= ETO_OPAQUE;
    // A right-to-left reading text on a mirrored canvas is placed by its right end; callers give the left one.
    if ((FTextFlags & ETO_RTLREADING) && GetCanvasOrientation() == coRightToLeft)
        X = static_cast<int>(std::min<int64_t>(int64_t{X} + TextWidth(Text) + 1, INT_MAX));
    detail::ExtTextOutImpl(*this, X, Y, options, &R, Text, nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const std::string& Text) {
    detail::FontResource* f = FFont->GetHandle().Resource();
    return {detail::TextWidth(f, Text), detail::FontMetrics(f).tmHeight};
}

int TCanvas::TextWidth(const std::string& Text) {
    return detail::TextWidth(FFont->GetHandle().Resource(), Text);
}

// Returns the byte offset of each cluster start followed by the text length, so cluster i spans
// bounds[i] to bounds[i + 1]. "ab" gives 0, 1, 2 and an empty text gives just 0.
std::vector<size_t> TCanvas::TextClusterBounds(const std::string& Text) {
    std::vector<size_t> bounds;
    // Wrapping calls this for every cell: ASCII, one cluster per byte, costs one allocation.
    if (std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; })) {
        bounds.resize(Text.size() + 1);
        for (size_t i = 0; i <= Text.size(); ++i)
            bounds[i] = i;
        return bounds;
    }
    const std::u32string chars = detail::DecodeUtf8(Text, &bounds);
    detail::FontResource* font = FFont->GetHandle().Resource();
    if (detail::IsShaped(font, chars)) {
        std::vector<int> advances;
        std::vector<uint8_t> starts;
        detail::ClusterAdvances(font, chars, advances, starts);
        // Compacts the list in place: kept never passes i, so no offset is overwritten before it
        // is read. Characters that continue a cluster lose their entry.
        size_t kept = 0;
        for (size_t i = 0; i < chars.size(); ++i)
            if (starts[i]) bounds[kept++] = bounds[i];
        bounds.resize(kept);
    }
    bounds.push_back(Text.size());
    return bounds;
}

int TCanvas::TextHeight(const std::string& Text) {
    (void)Text; // every text is one line of the font's height
    return FFont->Metrics().tmHeight;
}

namespace detail {

// Works out the text box in logical coordinates from the alignment, fills the backgrounds, then
// draws through one of three routes: shaped, plain left to right, or reordered. Dx, when given,
// must hold one advance for each decoded character, not for each byte.
void ExtTextOutImpl(TCanvas& C, int X, int Y, unsigned Options, const TRect* R, std::string_view Text, const int* Dx) {
    TSurface* s = DrawTarget(C);
    if (!s) return;
    CanvasState& st = *C.State();
    FontResource* font = C.GetFont()->GetHandle().Resource();
    const TTextMetric& tm = FontMetrics(font);

    thread_local std::u32string chars;
    chars = DecodeUtf8(Text);
    int width = 0;
    if (Dx) {
        int64_t sum = 0; // caller-given advances may add up past the int range
        for (size_t i = 0; i < chars.size(); ++i)
            sum += Dx[i];
        width = Saturate(sum);
    } else {
        width = TextWidth(font, std::u32string_view(chars));
    }
    const bool shaped = IsShaped(font, chars);

    const bool rtl = (Options & ETO_RTLREADING) || (st.TextAlign & TA_RTLREADING);
    // TA_CENTER includes the bit of TA_RIGHT, so the masked value is compared as a whole instead
    // of being tested for a bit.
    const unsigned h = st.TextAlign & TA_CENTER;
    // Centring a width of 31 at X = 100 gives 100 - 15 = 85. For right-to-left text 30 wide on a
    // mirrored canvas, TextRect turns a left end of 69 into 69 + 30 + 1 = 100, and the subtraction
    // below leads back to 69.
    int64_t left = X;
    if (h == TA_CENTER)
        left = int64_t{X} - width / 2;
    else if (rtl && st.Map.MirroredX())
        // Right-to-left reading on a mirrored canvas: the reference point is the logical right end, one pixel
        // past the text (the host's canvas adds the text width + 1 to place such text by its left end).
        left = h == TA_RIGHT ? X : int64_t{X} - width - 1;
    else if (h == TA_RIGHT)
        left = int64_t{X} - width;
    int64_t top = Y;
    // TA_BASELINE includes the bit of TA_BOTTOM, so it has to be tested first and in full.
    if ((st.TextAlign & TA_BASELINE) == TA_BASELINE)
        top = int64_t{Y} - tm.tmAscent;
    else if (st.TextAlign & TA_BOTTOM)
        top = int64_t{Y} - tm.tmHeight;
    // A text box far off any surface stays off it; clamping keeps the box arithmetic below in range.
    const int boxLeft = Saturate(left), boxTop = Saturate(top);

    const TRegion& base = SurfaceClip(C);
    // Done before the test for empty text, so an opaque call without text still paints its
    // rectangle. It uses the canvas clip, not the one narrowed to R.
    if ((Options & ETO_OPAQUE) && R) FillRect(*s, base, DeviceToSurface(C, st.Map.ToDevice(*R)), st.BkColor);
    if (chars.empty()) return;
    TRegion clipped;
    const TRegion* clip = &base;
    if ((Options & ETO_CLIPPED) && R) {
        // The copy is needed because base refers to the clip cached in the canvas state; narrowing
        // that one would affect later drawing.
        clipped = base;
        clipped.Intersect(DeviceToSurface(C, st.Map.ToDevice(*R)));
        clip = &clipped;
    }
    // The box is mapped as a whole and normalised, so box.Left is the leftmost surface pixel of
    // the text even on a mirrored canvas, and the glyph runs start there.
    const TRect box = DeviceToSurface(C, st.Map.ToDevice(Rect(boxLeft, boxTop, boxLeft + width, boxTop + tm.tmHeight)));
    // The text box of the opaque background mode; already filled when the whole clipped rectangle was.
    if (st.BkMode == OPAQUE && !((Options & ETO_OPAQUE) && (Options & ETO_CLIPPED) && R))
        FillRect(*s, *clip, box, st.BkColor);

    if (shaped) {
        DrawShapedRun(*s, *clip, font, box.Left, box.Top, chars, rtl, Dx, st.TextColor);
        return;
    }
    // Not shaped: text in one direction, or a font that cannot shape (a face Cairo chose itself), reordered here.
    bool plain = !rtl;
    // A quick test instead of a full direction analysis: U+0590 begins the Hebrew block.
    // Characters above it that run left to right, such as Chinese ones, also take the reordering
    // route.
    if (plain)
        for (char32_t c : chars)
            if (c >= 0x0590) {
                plain = false;
                break;
            }
    if (plain) {
        DrawGlyphRun(*s, *clip, font, box.Left, box.Top, chars, Dx, st.TextColor);
        return;
    }
    // Holds the logical index for each visual position. With order 2, 1, 0 and Dx 5, 6, 7, the
    // advances become 7, 6, 5.
    std::vector<size_t> order;
    std::u32string visual = VisualOrder(chars, rtl, &order);
    // Advances are given per logical character and follow their characters.
    std::vector<int> advances;
    if (Dx)
        for (size_t logical : order)
            advances.push_back(Dx[logical]);
    DrawGlyphRun(*s, *clip, font, box.Left, box.Top, visual, Dx ? advances.data() : nullptr, st.TextColor);
}

// --- 5. Copies ----------------------------------------------------------------------------------------------------

void BlitImpl(TCanvas& C, const TRect& DstRect, TCanvas& Src, const TRect& SrcRect, BlitMode Mode) {
    TSurface* src = DrawTarget(Src);
    if (!src) return;
    // Kept raw on purpose: a mirrored source gives Left > Right, and this order of the sides tells
    // Blit the direction. The rectangle uses the source canvas's own mapping and origin; its clip
    // region is not applied.
    TRect s = Src.State()->Map.ToDeviceRaw(SrcRect);
    OffsetRect(s, Src.SurfaceOrigin().X, Src.SurfaceOrigin().Y);
    BlitSurfaceImpl(C, DstRect, *src, s, Mode);
}

void BlitSurfaceImpl(TCanvas& C, const TRect& DstRect, const TSurface& Src, const TRect& SrcRect, BlitMode Mode,
                     TColorRef Key) {
    TSurface* dst = DrawTarget(C);
    if (!dst) return;
    TRect d = C.State()->Map.ToDeviceRaw(DstRect);
    OffsetRect(d, C.SurfaceOrigin().X, C.SurfaceOrigin().Y);
    // The clip is the destination's. SrcRect is already in surface pixels, while the destination
    // rectangle was mapped above and may be mirrored too.
    Blit(*dst, SurfaceClip(C), Src, SrcRect, d, Mode, Key);
}

} // namespace detail

// --- Copies and graphics ----------------------------------------------------------------------------------------

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect) {
    // A null source ends the call before any event, even for the modes that do not read the
    // source.
    if (!Source) return;
    Changing();
    // The first four modes combine source and destination pixels; the others work on Dest alone. A
    // mode not listed draws nothing, but Changing and Changed are still raised.
    switch (FCopyMode) {
    case cmSrcCopy:
        detail::BlitImpl(*this, Dest, *Source, SourceRect, detail::BlitMode::Copy);
        break;
    case cmSrcPaint:
        detail::BlitImpl(*this, Dest, *Source, SourceRect, detail::BlitMode::Or);
        break;
    case cmSrcAnd:
        detail::BlitImpl(*this, Dest, *Source, SourceRect, detail::BlitMode::And);
        break;
    case cmSrcInvert:
        detail::BlitImpl(*this, Dest, *Source, SourceRect, detail::BlitMode::Xor);
        break;
    case cmDstInvert:
        if (TSurface* s = detail::DrawTarget(*this))
            detail::InvertRect(*s, detail::SurfaceClip(*this),
                               detail::DeviceToSurface(*this, FState->Map.ToDevice(Dest)));
        break;
    case cmBlackness:
        detail::FillLogicalRect(*this, Dest, 0);
        break;
    case cmWhiteness:
        detail::FillLogicalRect(*this, Dest, 0xFFFFFF);
        break;
    case cmPatCopy:
        detail::FillLogicalRect(*this, Dest, ColorToRGB(FBrush->GetColor()));
        break;
    }
    Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    // Clamping the position leaves room to add the graphic's width and height without overflowing.
    const int x = detail::ClampCoord(X), y = detail::ClampCoord(Y);
    Graphic->Draw(this, Rect(x, y, x + Graphic->GetWidth(), y + Graphic->GetHeight()));
    Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    Graphic->Draw(this, R);
    Changed();
}

// A nesting count that never waits. As many Unlock calls are needed as there were successful locks
// before TryLock can succeed again.
void TCanvas::Lock() {
    ++FLockCount;
}

void TCanvas::Unlock() {
    // A surplus Unlock is ignored, so the count does not go below zero.
    if (FLockCount > 0) --FLockCount;
}

bool TCanvas::TryLock() {
    // Fails whenever a lock is held, also when the caller itself took it.
    if (FLockCount > 0) return false;
    ++FLockCount;
    return true;
}

} // namespace host
