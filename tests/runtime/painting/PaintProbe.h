// Pixel probes for the painting tests: bounds of ink or of one colour inside a rectangle, text line bands, and a
// right-to-left mapping switch for a plain canvas.
#pragma once

#include "host/Graphics.h"
#include "host/win/Gdi.h"

namespace orv {

// Pixel of the canvas's surface at surface point (X, Y) (device space of a bitmap canvas), $00BBGGRR.
inline host::TColor SurfacePixel(host::TCanvas* C, int X, int Y) {
    return C->Surface()->GetPixel(X, Y);
}

// Smallest rectangle (surface coordinates) holding every pixel of R whose colour differs from Background (Match
// false) or equals Colour (Match true); empty when there is none.
inline host::TRect ProbeBounds(host::TCanvas* C, const host::TRect& R, host::TColor Colour, bool Match) {
    host::TRect B{R.Right, R.Bottom, R.Left, R.Top};
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X) {
            if ((SurfacePixel(C, X, Y) == Colour) != Match) continue;
            B.Left = std::min(B.Left, X);
            B.Top = std::min(B.Top, Y);
            B.Right = std::max(B.Right, X + 1);
            B.Bottom = std::max(B.Bottom, Y + 1);
        }
    return B.IsEmpty() ? host::TRect{} : B;
}
inline host::TRect InkBounds(host::TCanvas* C, const host::TRect& R, host::TColor Background) {
    return ProbeBounds(C, R, Background, false);
}
inline host::TRect ColourBounds(host::TCanvas* C, const host::TRect& R, host::TColor Colour) {
    return ProbeBounds(C, R, Colour, true);
}
// Number of bands of consecutive pixel rows of R that hold ink (pixels other than Background): one per text line.
inline int InkRows(host::TCanvas* C, const host::TRect& R, host::TColor Background) {
    int Bands = 0;
    bool Prev = false;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        bool Ink = false;
        for (int X = R.Left; X < R.Right && !Ink; ++X)
            Ink = SurfacePixel(C, X, Y) != Background;
        if (Ink && !Prev) ++Bands;
        Prev = Ink;
    }
    return Bands;
}
// Counts pixels of R with exactly Colour.
inline int CountColour(host::TCanvas* C, const host::TRect& R, host::TColor Colour) {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            N += SurfacePixel(C, X, Y) == Colour;
    return N;
}

// The right-to-left mapping the grid uses over a W x H area: x -> W - x.
inline void MirrorCanvas(host::TCanvas* C, int W, int H) {
    host::SetMapMode(C, host::MM_ANISOTROPIC);
    host::SetWindowOrgEx(C, W, 0);
    host::SetWindowExtEx(C, -W, H);
    host::SetViewportExtEx(C, W, H);
}
inline void UnmirrorCanvas(host::TCanvas* C) {
    host::SetWindowOrgEx(C, 0, 0);
    host::SetMapMode(C, host::MM_TEXT);
}

} // namespace orv
