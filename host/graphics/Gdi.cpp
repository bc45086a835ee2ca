// The host's device-context functions over TCanvas: clipping, saved states, mapping, text, fills and copies.
// Text layout (DrawText) and the 3D looks (DrawEdge, DrawFrameControl) live in TextLayout.cpp and Edges.cpp.
#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "host/graphics/Canvas_p.h"
#include "host/win/Gdi.h"

namespace host {

using detail::CanvasState;

namespace {

int RegionKind(const TRegion& R) {
    // Emptiness is tested first, so the rectangle count only has to tell one from several.
    if (R.IsEmpty()) return NULLREGION;
    return R.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRect Norm(int L, int T, int R, int B) {
    // Sorts the edges before clamping, so corners may come in either order.
    return detail::ClampRect(Rect(std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B)));
}

// The rectangle from (X, Y) spanning W x H (negative spans extend left/up), clamped as drawing rectangles are.
TRect Span(int X, int Y, int W, int H) {
    // The end is summed in 64 bits from the unclamped start, so X + W cannot overflow. A negative
    // span stays reversed: X = 10, W = -4 gives Left 10 and Right 6. PatBlt normalises that;
    // StretchBlt passes it on as a mirrored copy.
    auto end = [](int V, int D) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{V} + D, -detail::CoordLimit, detail::CoordLimit));
    };
    return Rect(detail::ClampCoord(X), detail::ClampCoord(Y), end(X, W), end(Y, H));
}

// Brings the canvas's target and its surface-sized base clip up to date before the clip is read or changed.
void SyncClip(HDC DC) {
    // DrawTarget must run before SurfaceClip, whose result is valid only after it. The return
    // values are dropped, since only the refreshed state matters here.
    detail::DrawTarget(*DC);
    if (DC->Surface()) detail::SurfaceClip(*DC);
}

} // namespace

// --- Text settings ----------------------------------------------------------------------------------------------

unsigned SetTextAlign(HDC DC, unsigned Align) {
    // This error value, not 0, reports a null DC, because 0 is a legitimate alignment. Align
    // itself is stored unchecked.
    if (!DC) return GDI_ERROR;
    const unsigned old = DC->State()->TextAlign;
    DC->State()->TextAlign = Align;
    return old;
}

unsigned GetTextAlign(HDC DC) {
    return DC ? DC->State()->TextAlign : GDI_ERROR;
}

int SetBkMode(HDC DC, int Mode) {
    // An unknown mode is refused and the current one kept; 0 is neither of the two modes, so it
    // can signal failure.
    if (!DC || (Mode != TRANSPARENT && Mode != OPAQUE)) return 0;
    const int old = DC->State()->BkMode;
    DC->State()->BkMode = Mode;
    return old;
}

int GetBkMode(HDC DC) {
    return DC ? DC->State()->BkMode : 0;
}

COLORREF SetBkColor(HDC DC, COLORREF Color) {
    if (!DC) return 0xFFFFFFFF;
    const COLORREF old = DC->State()->BkColor;
    // The top byte is cut off, so a colour set here cannot be mistaken later for the error value
    // 0xFFFFFFFF. SetTextColor does the same.
    DC->State()->BkColor = Color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC DC) {
    return DC ? DC->State()->BkColor : 0xFFFFFFFF;
}

COLORREF SetTextColor(HDC DC, COLORREF Color) {
    if (!DC) return 0xFFFFFFFF;
    const COLORREF old = DC->State()->TextColor;
    DC->State()->TextColor = Color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC DC) {
    return DC ? DC->State()->TextColor : 0xFFFFFFFF;
}

bool GetTextMetrics(HDC DC, TTextMetric& TM) {
    if (!DC) return false;
    // The metrics come from the canvas's current font; TM is not written when the DC is null.
    TM = DC->GetFont()->Metrics();
    return true;
}

bool GetTextExtentPoint32(HDC DC, const std::string& Text, TSize& Size) {
    if (!DC) return false;
    Size = DC->TextExtent(Text);
    return true;
}

bool ExtTextOut(HDC DC, int X, int Y, unsigned Options, const TRect* R, const std::string& Text, const int* Dx) {
    if (!DC) return false;
    detail::ExtTextOutImpl(*DC, X, Y, Options, R, Text, Dx);
    return true;
}

bool TextOut(HDC DC, int X, int Y, const std::string& Text) {
    if (!DC) return false;
    // Same path as ExtTextOut, with no options, no rectangle and no per-character advances.
    detail::ExtTextOutImpl(*DC, X, Y, 0, nullptr, Text, nullptr);
    return true;
}

// --- Colours ----------------------------------------------------------------------------------------------------

COLORREF GetSysColor(int Index) {
    return GetSysColorRef(Index);
}

COLORREF GetNearestColor(HDC DC, TColor Color) {
    (void)DC; // every surface is true colour
    return ColorToRGB(Color);
}

// --- Fills, focus, pixels ---------------------------------------------------------------------------------------

int FillRect(HDC DC, const TRect& R, HBRUSH Brush) {
    if (!DC || !Brush) return 0;
    // A clear brush paints nothing yet still counts as success; 0 is kept for a null DC or brush.
    if (Brush->GetStyle() != bsClear) detail::FillLogicalRect(*DC, R, ColorToRGB(Brush->GetColor()));
    return 1;
}

int FillRect(HDC DC, const TRect& R, TColor Color) {
    if (!DC) return 0;
    detail::FillLogicalRect(*DC, R, ColorToRGB(Color));
    return 1;
}

int FrameRect(HDC DC, const TRect& R, HBRUSH Brush) {
    if (!DC || !Brush) return 0;
    // The canvas frames with its own brush, so the given one is copied in and the old one copied
    // back. Passing the canvas's own brush works too, since assigning a brush to itself does
    // nothing.
    TBrush saved;
    saved.Assign(DC->GetBrush());
    DC->GetBrush()->Assign(Brush);
    DC->FrameRect(R);
    DC->GetBrush()->Assign(&saved);
    return 1;
}

bool InvertRect(HDC DC, const TRect& R) {
    if (!DC) return false;
    // The rectangle goes from logical to device to surface coordinates, and DrawTarget must come
    // first for the surface clip to be valid. A canvas that cannot draw is skipped and still
    // reported as success.
    if (TSurface* s = detail::DrawTarget(*DC))
        detail::InvertRect(*s, detail::SurfaceClip(*DC), detail::DeviceToSurface(*DC, DC->State()->Map.ToDevice(R)));
    return true;
}

bool DrawFocusRect(HDC DC, const TRect& R) {
    if (!DC) return false;
    detail::FocusRectImpl(*DC, R);
    return true;
}

TColorRef GetPixel(HDC DC, int X, int Y) {
    if (!DC) return 0xFFFFFFFF;
    const TColor c = DC->GetPixel(X, Y);
    // clNone has to be caught before the conversion, because ColorToRGB would turn it into an
    // ordinary colour.
    return c == clNone ? 0xFFFFFFFF : ColorToRGB(c);
}

TColorRef SetPixel(HDC DC, int X, int Y, TColor Color) {
    if (!DC) return 0xFFFFFFFF;
    DC->SetPixel(X, Y, Color);
    // Returns the colour asked for, not one read back, so the result does not tell whether the
    // pixel was inside the clip.
    return ColorToRGB(Color);
}

bool MoveToEx(HDC DC, int X, int Y, TPoint* Old) {
    if (!DC) return false;
    // The old position has to be read before MoveTo replaces it.
    if (Old) *Old = DC->GetPenPos();
    DC->MoveTo(X, Y);
    return true;
}

bool LineTo(HDC DC, int X, int Y) {
    if (!DC) return false;
    DC->LineTo(X, Y);
    return true;
}

bool Rectangle(HDC DC, int Left, int Top, int Right, int Bottom) {
    if (!DC) return false;
    DC->Rectangle(Left, Top, Right, Bottom);
    return true;
}

// --- Raster operations ------------------------------------------------------------------------------------------

bool PatBlt(HDC DC, int X, int Y, int Width, int Height, uint32_t Rop) {
    if (!DC) return false;
    const TRect s = Span(X, Y, Width, Height);
    // Negative sizes are turned round here: X = 10 with Width = -4 fills from 6 to 10.
    const TRect r = Norm(s.Left, s.Top, s.Right, s.Bottom);
    switch (Rop) {
    case PATCOPY:
        if (DC->GetBrush()->GetStyle() != bsClear)
            detail::FillLogicalRect(*DC, r, ColorToRGB(DC->GetBrush()->GetColor()));
        return true;
    case PATINVERT:
    case DSTINVERT:
        return InvertRect(DC, r);
    case BLACKNESS:
        detail::FillLogicalRect(*DC, r, 0);
        return true;
    case WHITENESS:
        detail::FillLogicalRect(*DC, r, 0xFFFFFF);
        return true;
    default:
        // Unknown operations draw nothing and report failure. StretchBlt relies on this, as it
        // sends here whatever RopToMode does not know.
        return false;
    }
}

namespace {

// Knows just the operations that read a source. False leaves Mode unset and tells StretchBlt to
// treat the call as a pattern fill.
bool RopToMode(uint32_t Rop, detail::BlitMode& Mode) {
    switch (Rop) {
    case SRCCOPY:
        Mode = detail::BlitMode::Copy;
        return true;
    case SRCPAINT:
        Mode = detail::BlitMode::Or;
        return true;
    case SRCAND:
        Mode = detail::BlitMode::And;
        return true;
    case SRCINVERT:
        Mode = detail::BlitMode::Xor;
        return true;
    case NOTSRCCOPY:
        Mode = detail::BlitMode::NotCopy;
        return true;
    default:
        return false;
    }
}

} // namespace

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, uint32_t Rop) {
    return StretchBlt(Dest, X, Y, Width, Height, Src, SrcX, SrcY, Width, Height, Rop);
}

bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int SrcX, int SrcY, int SrcWidth, int SrcHeight,
                uint32_t Rop) {
    if (!Dest) return false;
    detail::BlitMode mode;
    // Comes before the Src test so that fills such as BLACKNESS work with a null source.
    if (!RopToMode(Rop, mode)) return PatBlt(Dest, X, Y, Width, Height, Rop);
    if (!Src) return false;
    // The spans keep their direction: a negative width on one side only mirrors the copy.
    detail::BlitImpl(*Dest, Span(X, Y, Width, Height), *Src, Span(SrcX, SrcY, SrcWidth, SrcHeight), mode);
    return true;
}

// --- Regions and clipping ---------------------------------------------------------------------------------------

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
    // The region is allocated here and belongs to the caller, who frees it with DeleteObject. Its
    // coordinates are sorted and clamped to +-2^29.
    return new TRegion(Norm(Left, Top, Right, Bottom));
}

HRGN CreateRectRgnIndirect(const TRect& R) {
    return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
}

int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode) {
    // Src2 may be null for RGN_COPY, which does not use it. On ERROR, Dest keeps its contents.
    if (!Dest || !Src1 || (Mode != RGN_COPY && !Src2)) return ERROR;
    // The result is built in a copy and stored at the end, so Dest may be the same region as Src1
    // or Src2.
    TRegion out = *Src1;
    switch (Mode) {
    case RGN_COPY:
        break;
    case RGN_AND:
        out.Intersect(*Src2);
        break;
    case RGN_OR:
        for (const TRect& r : Src2->Rects())
            out.Union(r);
        break;
    case RGN_DIFF:
        for (const TRect& r : Src2->Rects())
            out.Subtract(r);
        break;
    case RGN_XOR: {
        // XOR is the union less the overlap, and the overlap is taken from the untouched sources.
        // For spans 0 to 10 and 5 to 15 the union is 0 to 15, and removing 5 to 10 leaves 0 to 5
        // and 10 to 15.
        TRegion both = *Src1;
        both.Intersect(*Src2);
        for (const TRect& r : Src2->Rects())
            out.Union(r);
        for (const TRect& r : both.Rects())
            out.Subtract(r);
        break;
    }
    default:
        return ERROR;
    }
    *Dest = out;
    return RegionKind(*Dest);
}

bool PtInRegion(HRGN Rgn, int X, int Y) {
    return Rgn && Rgn->Contains(X, Y);
}

int GetRgnBox(HRGN Rgn, TRect& R) {
    if (!Rgn) return ERROR;
    R = Rgn->Bounds();
    return RegionKind(*Rgn);
}

bool OffsetRgn(HRGN Rgn, int DX, int DY) {
    if (!Rgn) return false;
    Rgn->Offset(DX, DY);
    return true;
}

bool DeleteObject(HRGN Rgn) {
    if (!Rgn) return false;
    // Takes back ownership of a region made by CreateRectRgn; the handle must not be used
    // afterwards.
    delete Rgn;
    return true;
}

int SelectClipRgn(HDC DC, HRGN Rgn) {
    if (!DC) return ERROR;
    // SetClip cuts the region against BaseClip, so the base clip has to be current first.
    SyncClip(DC);
    CanvasState& st = *DC->State();
    // A null region removes the clip and leaves the whole base clip. Otherwise the region is taken
    // in device coordinates and copied, so the caller still owns it and may delete it.
    if (!Rgn)
        st.ClearClip();
    else
        st.SetClip(*Rgn);
    return RegionKind(st.DeviceClip());
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
    if (!DC) return ERROR;
    SyncClip(DC);
    CanvasState& st = *DC->State();
    // Starting from the effective clip means this call can only narrow it. The rectangle is
    // logical, unlike SelectClipRgn's region, and is mapped to device coordinates first.
    TRegion r = st.DeviceClip();
    r.Intersect(st.Map.ToDevice(Rect(Left, Top, Right, Bottom)));
    st.SetClip(r);
    return RegionKind(st.ClipRgn);
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
    if (!DC) return ERROR;
    SyncClip(DC);
    CanvasState& st = *DC->State();
    // With no clip set this starts as the base clip, so the hole is cut from the full area. A hole
    // in the middle leaves several rectangles and returns COMPLEXREGION.
    TRegion r = st.DeviceClip();
    r.Subtract(st.Map.ToDevice(Rect(Left, Top, Right, Bottom)));
    st.SetClip(r);
    return RegionKind(st.ClipRgn);
}

int GetClipBox(HDC DC, TRect& R) {
    if (!DC) return ERROR;
    CanvasState& st = *DC->State();
    SyncClip(DC);
    const TRegion clip = st.DeviceClip();
    // An empty clip returns a zero rectangle directly, because mapping one through a shifted
    // origin would give other coordinates. The box is logical, while the returned kind describes
    // the device region.
    R = clip.IsEmpty() ? TRect{} : st.Map.ToLogical(clip.Bounds());
    return RegionKind(clip);
}

int GetClipRgn(HDC DC, HRGN Rgn) {
    if (!DC || !Rgn) return -1;
    CanvasState& st = *DC->State();
    // Without a clip region the answer is 0 and Rgn is left alone; the base clip is not reported.
    // Otherwise Rgn receives a copy in device coordinates.
    if (!st.HasClipRgn) return 0;
    *Rgn = st.ClipRgn;
    return 1;
}

// --- Saved states -----------------------------------------------------------------------------------------------

int SaveDC(HDC DC) {
    if (!DC) return 0;
    CanvasState& st = *DC->State();
    // The values follow the member order of SavedState, so a new member needs its place here and a
    // line in RestoreDC. The base clip, font, brush and pen are not saved.
    st.Stack.push_back({st.Map, st.HasClipRgn, st.ClipRgn, st.TextAlign, st.BkMode, st.BkColor, st.TextColor});
    // The new depth doubles as the handle for RestoreDC, so the first save is 1.
    return static_cast<int>(st.Stack.size());
}

bool RestoreDC(HDC DC, int Saved) {
    if (!DC) return false;
    CanvasState& st = *DC->State();
    const int n = static_cast<int>(st.Stack.size());
    // Positive values name a save by its number, negative ones count back from the latest. With
    // three saves, 2 gives index 1 and -1 gives index 2; 0 gives -1 and is refused.
    const int index = Saved < 0 ? n + Saved : Saved - 1;
    if (index < 0 || index >= n) return false;
    // Copied out because the resize below destroys this entry along with all later saves.
    const detail::SavedState s = st.Stack[static_cast<size_t>(index)];
    st.Stack.resize(static_cast<size_t>(index));
    st.Map = s.Map;
    st.HasClipRgn = s.HasClipRgn;
    st.ClipRgn = s.ClipRgn;
    // The base clip may have shrunk since the save (a bitmap made smaller): the clip stays inside it (invariant 1).
    if (st.HasClipRgn) st.ClipRgn.Intersect(st.BaseClip);
    st.TextAlign = s.TextAlign;
    st.BkMode = s.BkMode;
    st.BkColor = s.BkColor;
    st.TextColor = s.TextColor;
    // The clip members were written directly, not through SetClip, so the surface clip has to be
    // marked for rebuilding by hand.
    st.ClipDirty = true;
    return true;
}

// --- Mapping ----------------------------------------------------------------------------------------------------

int SetMapMode(HDC DC, int Mode) {
    // Only these two modes are supported; another one returns 0 and changes nothing.
    if (!DC || (Mode != MM_TEXT && Mode != MM_ANISOTROPIC)) return 0;
    detail::Mapping& m = DC->State()->Map;
    const int old = m.Mode;
    m.Mode = Mode;
    // Returning to MM_TEXT resets the scale to 1:1 but keeps both origins. Since extents cannot be
    // set in that mode, a later switch to MM_ANISOTROPIC starts at 1:1 again.
    if (Mode == MM_TEXT) {
        m.WinExt = {1, 1};
        m.VpExt = {1, 1};
    }
    return old;
}

int GetMapMode(HDC DC) {
    return DC ? DC->State()->Map.Mode : 0;
}

bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old) {
    if (!DC) return false;
    detail::Mapping& m = DC->State()->Map;
    // The old origin is handed out before it is overwritten; the other mapping setters do the
    // same.
    if (Old) *Old = m.WinOrg;
    m.WinOrg = {X, Y};
    return true;
}

bool GetWindowOrgEx(HDC DC, TPoint& P) {
    if (!DC) return false;
    P = DC->State()->Map.WinOrg;
    return true;
}

bool SetWindowExtEx(HDC DC, int X, int Y, TSize* Old) {
    if (!DC) return false;
    detail::Mapping& m = DC->State()->Map;
    // Filled in even when the new extents are then ignored or refused.
    if (Old) *Old = m.WinExt;
    // Extents only count in the anisotropic mode; a zero extent would divide by zero.
    if (m.Mode != MM_ANISOTROPIC || X == 0 || Y == 0) return m.Mode != MM_ANISOTROPIC;
    m.WinExt = {X, Y};
    return true;
}

bool GetWindowExtEx(HDC DC, TSize& S) {
    if (!DC) return false;
    S = DC->State()->Map.WinExt;
    return true;
}

bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old) {
    if (!DC) return false;
    detail::Mapping& m = DC->State()->Map;
    if (Old) *Old = m.VpOrg;
    m.VpOrg = {X, Y};
    return true;
}

bool GetViewportOrgEx(HDC DC, TPoint& P) {
    if (!DC) return false;
    P = DC->State()->Map.VpOrg;
    return true;
}

bool SetViewportExtEx(HDC DC, int X, int Y, TSize* Old) {
    if (!DC) return false;
    detail::Mapping& m = DC->State()->Map;
    if (Old) *Old = m.VpExt;
    // In MM_TEXT the call is ignored but returns true; in the anisotropic mode this line is
    // reached only with a zero extent, and returns false.
    if (m.Mode != MM_ANISOTROPIC || X == 0 || Y == 0) return m.Mode != MM_ANISOTROPIC;
    m.VpExt = {X, Y};
    return true;
}

bool GetViewportExtEx(HDC DC, TSize& S) {
    if (!DC) return false;
    S = DC->State()->Map.VpExt;
    return true;
}

bool LPtoDP(HDC DC, TPoint* Points, int Count) {
    // Null Points is accepted when there is nothing to convert. The points are converted in place.
    if (!DC || (!Points && Count > 0)) return false;
    for (int i = 0; i < Count; ++i)
        Points[i] = DC->State()->Map.ToDevice(Points[i]);
    return true;
}

bool DPtoLP(HDC DC, TPoint* Points, int Count) {
    if (!DC || (!Points && Count > 0)) return false;
    for (int i = 0; i < Count; ++i)
        Points[i] = DC->State()->Map.ToLogical(Points[i]);
    return true;
}

// --- Memory DCs -------------------------------------------------------------------------------------------------

namespace {
// Guards the set of memory canvases, so creating and deleting them from several threads keeps the
// set intact.
std::mutex MemoryDCLock;
std::unordered_set<TCanvas*>& MemoryDCs() {
    // Deliberately not freed: the set stays usable while other static objects are destroyed at
    // exit and may still call DeleteDC.
    static auto* set = new std::unordered_set<TCanvas*>;
    return *set;
}
} // namespace

HDC CreateCompatibleDC(HDC DC) {
    (void)DC;
    auto* c = new TCanvas;
    std::lock_guard<std::mutex> g(MemoryDCLock);
    // Registration is what lets DeleteDC recognise the canvas as its own to free.
    MemoryDCs().insert(c);
    return c;
}

bool DeleteDC(HDC DC) {
    {
        std::lock_guard<std::mutex> g(MemoryDCLock);
        // Only canvases made by CreateCompatibleDC are freed here; a canvas owned by a bitmap or window is not.
        if (!DC || MemoryDCs().erase(DC) == 0) return false;
    }
    // Runs after the lock is released, so the canvas's destructor does not execute under
    // MemoryDCLock. The entry is already gone from the set, so no other call can free the same
    // canvas.
    delete DC;
    return true;
}

} // namespace host
