// Internal state of a canvas: mapping, clip region, text and background settings, saved states. Not API.
//
// Invariants:
//  1. ClipRgn, when set (HasClipRgn), lies inside BaseClip; without one the clip is BaseClip. Both are in device
//     coordinates.
//  2. SurfClip is the effective clip in surface coordinates, reduced to the surface; it is rebuilt whenever the
//     clip, the base clip, the origin or the surface size changes (ClipDirty), never read stale.
//  3. BkMode, BkColor and TextColor follow the canvas's brush and font whenever those change; SetBkMode and friends
//     override them until the next change of the brush or font, as the host's canvas does.
//
// CanvasState::CheckConsistency() checks 1 and 2 (3 is about the brush and font objects, which the state does not
// see) and raises std::logic_error naming the first one broken. Debug builds run it whenever a clip is set and
// whenever the surface clip is rebuilt.
#pragma once

#include <vector>

#include "host/Graphics.h"
#include "host/graphics/Graphics_p.h"

namespace host::detail {

struct Mapping {
    int Mode = 1; // MM_TEXT
    TPoint WinOrg;
    TSize WinExt{1, 1};
    TPoint VpOrg;
    TSize VpExt{1, 1};

    bool IsIdentity() const { return Mode == 1 && WinOrg == TPoint{} && VpOrg == TPoint{}; }
    TPoint ToDevice(TPoint P) const;
    TPoint ToLogical(TPoint P) const;
    // The rectangle's corners mapped as they are (a mirrored mapping gives Left > Right).
    TRect ToDeviceRaw(const TRect& R) const;
    TRect ToDevice(const TRect& R) const;  // normalised
    TRect ToLogical(const TRect& R) const; // normalised
    bool MirroredX() const;
};

struct SavedState {
    Mapping Map;
    bool HasClipRgn = false;
    TRegion ClipRgn;
    unsigned TextAlign = 0;
    int BkMode = 2;
    TColorRef BkColor = 0xFFFFFF;
    TColorRef TextColor = 0;
};

struct CanvasState {
    Mapping Map;
    TRect BaseClip;            // device
    bool BaseIsSurface = true; // the base clip follows the surface's size (bitmaps), else it is fixed (windows)
    bool HasClipRgn = false;
    TRegion ClipRgn; // device
    unsigned TextAlign = 0;
    int BkMode = 2; // OPAQUE
    TColorRef BkColor = 0xFFFFFF;
    TColorRef TextColor = 0;
    std::vector<SavedState> Stack;

    bool ClipDirty = true;
    TRegion SurfClip; // surface coordinates
    TRect SurfBounds; // the surface rectangle SurfClip was built for

    TRegion DeviceClip() const { return HasClipRgn ? ClipRgn : TRegion(BaseClip); }
    void SetClip(const TRegion& R) {
        ClipRgn = R;
        ClipRgn.Intersect(BaseClip);
        HasClipRgn = true;
        ClipDirty = true;
        DebugCheck();
    }
    void ClearClip() {
        HasClipRgn = false;
        ClipRgn = TRegion();
        ClipDirty = true;
    }
    void CheckConsistency() const;
    void DebugCheck() const {
#ifndef NDEBUG
        CheckConsistency();
#endif
    }
};

// Logical rectangles handed to the drawing calls are clamped to +-2^29 per coordinate first: far beyond any surface
// at the mappings canvases use, and widths, insets and one-past-the-end values computed from them cannot overflow.
constexpr int CoordLimit = 1 << 29;
inline int ClampCoord(int V) {
    return V < -CoordLimit ? -CoordLimit : V > CoordLimit ? CoordLimit : V;
}
inline TRect ClampRect(const TRect& R) {
    return {ClampCoord(R.Left), ClampCoord(R.Top), ClampCoord(R.Right), ClampCoord(R.Bottom)};
}

// The canvas's surface, or nil when it cannot draw (no surface, empty surface). Calls RequiredState.
TSurface* DrawTarget(TCanvas& C);
// Effective clip in surface coordinates (see invariant 2). Only valid after DrawTarget returned a surface.
const TRegion& SurfaceClip(TCanvas& C);
// Device rectangle -> surface rectangle.
TRect DeviceToSurface(TCanvas& C, const TRect& R);

// Drawing entry points shared by TCanvas and the host's device-context functions (host/win/Gdi.h).
void FillLogicalRect(TCanvas& C, const TRect& R, TColorRef Color);
// A filled triangle of Height rows pointing in Direction (0 up, 1 down, 2 left, 3 right), centred in R.
void FillArrow(TCanvas& C, const TRect& R, int Direction, int Height, TColorRef Color);
// A 7 x 7 tick, three pixels thick, centred in Box.
void FillCheckMark(TCanvas& C, const TRect& Box, TColorRef Color);
void ExtTextOutImpl(TCanvas& C, int X, int Y, unsigned Options, const TRect* R, std::string_view Text, const int* Dx);
void FocusRectImpl(TCanvas& C, const TRect& R);
// Copies SrcRect of Src (logical in Src) onto DstRect (logical in C), both possibly mirrored.
void BlitImpl(TCanvas& C, const TRect& DstRect, TCanvas& Src, const TRect& SrcRect, BlitMode Mode);
// Copies a surface (not through a canvas) onto DstRect (logical in C).
void BlitSurfaceImpl(TCanvas& C, const TRect& DstRect, const TSurface& Src, const TRect& SrcRect, BlitMode Mode,
                     TColorRef Key = 0);

} // namespace host::detail
