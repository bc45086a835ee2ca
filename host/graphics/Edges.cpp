// 3D looks: DrawEdge's bevels and DrawFrameControl's arrows, check boxes, radio and push buttons, flat style.
#include <algorithm>

#include "host/graphics/Canvas_p.h"
#include "host/win/Gdi.h"

namespace host {

namespace {

// Fills the whole rectangle, so it also serves for interiors, not just one-pixel lines. DC is
// dereferenced unchecked; the public functions test it first.
void Line(HDC DC, const TRect& R, TColorRef C) {
    if (!R.IsEmpty()) detail::FillLogicalRect(*DC, R, C);
}

// One ring of a bevel along the chosen sides; the bottom and right lines run the full length and so own the
// corners they share with the top and left ones.
void Ring(HDC DC, const TRect& R, unsigned Sides, TColorRef TopLeft, TColorRef BottomRight) {
    if (R.IsEmpty()) return;
    // The top and left lines stop one pixel short only where a right or bottom line will take the
    // corner; without that side they run to the end. For 0, 0, 10, 10 with all sides, the top line
    // covers x 0 to 8 and the right line column 9.
    const int rightEnd = (Sides & BF_RIGHT) ? R.Right - 1 : R.Right;
    const int bottomEnd = (Sides & BF_BOTTOM) ? R.Bottom - 1 : R.Bottom;
    if (Sides & BF_TOP) Line(DC, Rect(R.Left, R.Top, rightEnd, R.Top + 1), TopLeft);
    if (Sides & BF_LEFT) Line(DC, Rect(R.Left, R.Top, R.Left + 1, bottomEnd), TopLeft);
    if (Sides & BF_BOTTOM) Line(DC, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), BottomRight);
    if (Sides & BF_RIGHT) Line(DC, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), BottomRight);
}

// Moves in just the sides that were drawn, so the next ring or the middle fill still reaches the
// border on the open sides.
void Deflate(TRect& R, unsigned Sides) {
    if (Sides & BF_LEFT) ++R.Left;
    if (Sides & BF_TOP) ++R.Top;
    if (Sides & BF_RIGHT) --R.Right;
    if (Sides & BF_BOTTOM) --R.Bottom;
}

TColorRef Sys(int I) {
    return GetSysColorRef(I);
}

} // namespace

// Draws from the outside in on a working copy: outer ring, inner ring, then the middle. The
// caller's rectangle changes only with BF_ADJUST, which hands back what is left inside the rings.
bool DrawEdge(HDC DC, TRect& R, unsigned Edge, unsigned Flags) {
    if (!DC) return false;
    const unsigned sides = Flags & BF_RECT;
    const bool soft = Flags & BF_SOFT, flat = Flags & BF_FLAT, mono = Flags & BF_MONO;
    const unsigned outer = Edge & BDR_OUTER, inner = Edge & BDR_INNER;
    TRect r = detail::ClampRect(R);
    // Nothing to draw counts as success, and R stays as it was even with BF_ADJUST.
    if (r.IsEmpty()) return true;
    // The outer ring lies on R's border; a lone inner edge lies there too.
    auto ring = [&](bool isOuter, unsigned kind) {
        TColorRef tl, br;
        // BF_MONO wins over BF_FLAT, and BF_SOFT matters only when neither is given.
        if (mono) {
            tl = br = isOuter ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_WINDOW);
        } else if (flat) {
            tl = br = isOuter ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_BTNFACE);
        } else if (isOuter) {
            // If both the raised and the sunken bit are set, raised wins; the inner ring decides
            // the same way.
            if (kind & BDR_RAISEDOUTER) {
                // BF_SOFT swaps shades between the two rings: on raised edges the two light
                // colours trade places, on sunken edges the two dark ones. Change the outer and
                // inner choices together.
                tl = soft ? Sys(COLOR_BTNHIGHLIGHT) : Sys(COLOR_3DLIGHT);
                br = Sys(COLOR_3DDKSHADOW);
            } else {
                tl = soft ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_BTNSHADOW);
                br = Sys(COLOR_BTNHIGHLIGHT);
            }
        } else {
            if (kind & BDR_RAISEDINNER) {
                tl = soft ? Sys(COLOR_3DLIGHT) : Sys(COLOR_BTNHIGHLIGHT);
                br = Sys(COLOR_BTNSHADOW);
            } else {
                tl = soft ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_3DDKSHADOW);
                br = Sys(COLOR_3DLIGHT);
            }
        }
        Ring(DC, r, sides, tl, br);
        // Shrinking after each ring is what puts the inner ring inside the outer one, and it
        // leaves r as the area for the middle.
        Deflate(r, sides);
    };
    if (outer) ring(true, outer);
    if (inner) ring(false, inner);
    if ((Flags & BF_MIDDLE) && !r.IsEmpty())
        detail::FillLogicalRect(*DC, r, mono ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
    if (Flags & BF_ADJUST) R = r;
    return true;
}

namespace {

// A filled triangle pointing in Direction (0 up, 1 down, 2 left, 3 right), centred in R.
void Arrow(HDC DC, const TRect& R, int Direction, TColorRef C) {
    const int side = std::min(R.Width(), R.Height());
    // Height of the triangle in pixels; past the largest surface a bigger one would show nothing more.
    const int h = std::clamp((side - 4) / 3 + 1, 2, MaxSurfaceSide);
    detail::FillArrow(*DC, R, Direction, h, C);
}

void ButtonFace(HDC DC, const TRect& R, unsigned State) {
    TRect r = R;
    if (State & DFCS_FLAT) {
        // BF_ADJUST leaves r as the inside of the frame, which the next line fills. BF_MIDDLE is
        // not used because the fill colour depends on the pressed state.
        DrawEdge(DC, r, BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
        Line(DC, r, (State & DFCS_PUSHED) ? Sys(COLOR_3DLIGHT) : Sys(COLOR_BTNFACE));
    } else if (State & DFCS_PUSHED) {
        DrawEdge(DC, r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_SOFT);
    } else {
        DrawEdge(DC, r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

} // namespace

// Scroll buttons get a face and an arrow, DFC_BUTTON a push button, radio button or check box; any
// other type gets a bare button face and still returns true.
bool DrawFrameControl(HDC DC, const TRect& Area, unsigned Type, unsigned State) {
    if (!DC) return false;
    const TRect R = detail::ClampRect(Area);
    if (R.IsEmpty()) return true;
    const TColorRef glyph = (State & DFCS_INACTIVE) ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_BTNTEXT);
    if (Type == DFC_SCROLL) {
        ButtonFace(DC, R, State);
        TRect g = R;
        // The pressed arrow moves one pixel right and down while the face keeps its place.
        if (State & DFCS_PUSHED) OffsetRect(g, 1, 1);
        const unsigned kind = State & 0xFF;
        // The four scroll kinds are passed on as FillArrow's direction numbers 0 to 3, so the two
        // must stay in step. The combo box kind and unknown kinds point down.
        const int dir = kind == DFCS_SCROLLCOMBOBOX ? 1 : kind <= DFCS_SCROLLRIGHT ? static_cast<int>(kind) : 1;
        Arrow(DC, g, dir, glyph);
        return true;
    }
    if (Type == DFC_BUTTON) {
        const unsigned kind = State & 0xFF;
        if (kind & DFCS_BUTTONPUSH) {
            ButtonFace(DC, R, State);
            return true;
        }
        const int side = std::min(R.Width(), R.Height());
        // Radio buttons and check boxes use the largest centred square: in a 20 x 13 area the side
        // is 13 and the box starts 3 pixels from the left.
        const TRect box = Bounds(R.Left + (R.Width() - side) / 2, R.Top + (R.Height() - side) / 2, side, side);
        const TColorRef inside = (State & (DFCS_INACTIVE | DFCS_PUSHED)) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW);
        if (kind & DFCS_BUTTONRADIO) {
            // Ellipse draws with the canvas's own brush and pen, so both are borrowed and put
            // back. The brush is saved whole because SetColor turns a clear brush solid; for the
            // pen the colour is enough, as SetColor changes nothing else.
            TBrush savedBrush;
            savedBrush.Assign(DC->GetBrush());
            DC->GetBrush()->SetColor(static_cast<TColor>(inside));
            auto* pen = DC->GetPen();
            const TColor savedPen = pen->GetColor();
            pen->SetColor(static_cast<TColor>(Sys(COLOR_BTNSHADOW)));
            DC->Ellipse(box.Left, box.Top, box.Right, box.Bottom);
            if (State & DFCS_CHECKED) {
                TRect dot = box;
                // The dot is inset by a third of the side: 13 gives 4 on each edge and a dot 5
                // pixels wide.
                InflateRect(dot, -side / 3, -side / 3);
                DC->GetBrush()->SetColor(static_cast<TColor>(glyph));
                pen->SetColor(static_cast<TColor>(glyph));
                DC->Ellipse(dot.Left, dot.Top, dot.Right, dot.Bottom);
            }
            pen->SetColor(savedPen);
            DC->GetBrush()->Assign(&savedBrush);
            return true;
        }
        Ring(DC, box, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
        TRect in = box;
        InflateRect(in, -1, -1);
        Line(DC, in, inside);
        // A checked three-state box has its tick in the shadow colour, which sets it apart from an
        // ordinary checked box.
        if (State & DFCS_CHECKED)
            detail::FillCheckMark(*DC, in, (kind & DFCS_BUTTON3STATE) ? Sys(COLOR_BTNSHADOW) : glyph);
        return true;
    }
    ButtonFace(DC, R, State);
    return true;
}

namespace detail {

void FillArrow(TCanvas& C, const TRect& R, int Direction, int Height, TColorRef Color) {
    // A Height of zero or less skips the loop and draws nothing. Row 0 is the tip and each later
    // row is two pixels longer: height 3 gives 1, 3 and 5.
    const int h = Height, cx = R.Left + R.Width() / 2, cy = R.Top + R.Height() / 2;
    for (int i = 0; i < h; ++i) {
        // Row i of the triangle from its tip: 2i+1 pixels long.
        TRect row;
        switch (Direction) {
        case 0:
            row = Rect(cx - i, cy - h / 2 + i, cx + i + 1, cy - h / 2 + i + 1);
            break;
        case 1:
            // Starting at (h - 1) / 2 rather than h / 2 makes both directions cover the same rows
            // for even heights: with h = 4, up and down each span cy - 2 to cy + 1. Left and right
            // do the same with columns.
            row = Rect(cx - i, cy + (h - 1) / 2 - i, cx + i + 1, cy + (h - 1) / 2 - i + 1);
            break;
        case 2:
            row = Rect(cx - h / 2 + i, cy - i, cx - h / 2 + i + 1, cy + i + 1);
            break;
        default:
            row = Rect(cx + (h - 1) / 2 - i, cy - i, cx + (h - 1) / 2 - i + 1, cy + i + 1);
            break;
        }
        if (!row.IsEmpty()) FillLogicalRect(C, row, Color);
    }
}

void FillCheckMark(TCanvas& C, const TRect& Box, TColorRef Color) {
    const int x0 = Box.Left + (Box.Width() - 7) / 2, y0 = Box.Top + (Box.Height() - 7) / 2;
    // Top of each three-pixel column: the stroke falls to 4 in the third column, then climbs to 0
    // in the last. The lowest column ends at 4 + 3 = 7, which fills the 7 rows.
    static constexpr int Tops[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        FillLogicalRect(C, Rect(x0 + i, y0 + Tops[i], x0 + i + 1, y0 + Tops[i] + 3), Color);
}

} // namespace detail

} // namespace host
