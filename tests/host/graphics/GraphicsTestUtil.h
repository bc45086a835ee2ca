// Helpers shared by the graphics tests: a white bitmap canvas and pixel probes.
#pragma once

#include <memory>
#include <string>

#include "host/Graphics.h"

namespace gtest_graphics {

// A bitmap of W x H filled with Background, with its canvas.
inline std::unique_ptr<host::TBitmap> MakeBitmap(int W, int H, host::TColor Background = host::clWhite) {
    auto b = std::make_unique<host::TBitmap>(W, H);
    b->GetCanvas()->GetBrush()->SetColor(Background);
    b->GetCanvas()->FillRect(host::Rect(0, 0, W, H));
    return b;
}

// Number of pixels of R (surface coordinates) that differ from Color.
inline int CountNot(const host::TSurface& S, const host::TRect& R, host::TColor Color) {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (S.GetPixel(x, y) != Color) ++n;
    return n;
}

inline int CountIs(const host::TSurface& S, const host::TRect& R, host::TColor Color) {
    return R.Width() * R.Height() - CountNot(S, R, Color);
}

// The bounding box of the pixels of R that differ from Background (empty when none).
inline host::TRect InkBox(const host::TSurface& S, const host::TRect& R, host::TColor Background) {
    host::TRect box;
    bool any = false;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (S.GetPixel(x, y) != Background) {
                if (!any) box = host::Rect(x, y, x + 1, y + 1);
                box = host::UnionRect(box, host::Rect(x, y, x + 1, y + 1));
                any = true;
            }
    return box;
}

} // namespace gtest_graphics
