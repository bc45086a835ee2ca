// Theme services: element details and the flat look every themed element is drawn in.
#include <algorithm>

#include "host/Themes.h"
#include "host/graphics/Canvas_p.h"
#include "host/win/Gdi.h"

namespace host {

namespace {

// The flat look's palette.
constexpr TColorRef FaceFill = 0xE1E1E1, FaceBorder = 0xADADAD;
// The greys above have equal red, green and blue bytes, so plain hex reads the same in either byte
// order. These colours go through RGB because their components differ.
constexpr TColorRef HotFill = RGB(229, 241, 251), HotBorder = RGB(0, 120, 215);
constexpr TColorRef PressedFill = RGB(204, 228, 247), PressedBorder = RGB(0, 84, 153);
constexpr TColorRef DisabledFill = RGB(204, 204, 204), DisabledBorder = RGB(191, 191, 191);
constexpr TColorRef Ink = RGB(51, 51, 51), DisabledInk = RGB(160, 160, 160);

enum class Look { Normal, Hot, Pressed, Disabled, Checked, CheckedHot, Selected, Focused };

// Strips that collapse to nothing in a tiny element are dropped here, so the drawing routines can
// compute them without testing sizes first.
void Fill(HDC DC, const TRect& R, TColorRef C) {
    if (!R.IsEmpty()) detail::FillLogicalRect(*DC, R, C);
}

// The border lies wholly inside R, whose right and bottom edges are exclusive: for a rectangle
// from 0 to 10 the last strip covers pixel 9. In a rectangle one pixel high the top and bottom
// strips coincide.
void Frame(HDC DC, const TRect& R, TColorRef C) {
    if (R.IsEmpty()) return;
    Fill(DC, Rect(R.Left, R.Top, R.Right, R.Top + 1), C);
    Fill(DC, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), C);
    Fill(DC, Rect(R.Left, R.Top, R.Left + 1, R.Bottom), C);
    Fill(DC, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), C);
}

// The inside goes first because it covers all of R; in the other order it would paint over the
// border.
void Box(HDC DC, const TRect& R, TColorRef Inside, TColorRef Border) {
    Fill(DC, R, Inside);
    Frame(DC, R, Border);
}

// An odd remainder leaves the extra pixel on the right or bottom: 13 in a width of 20 gives 3
// pixels before and 4 after. A W or H larger than R sticks out on both sides, so callers that must
// stay inside limit the size first.
TRect Centered(const TRect& R, int W, int H) {
    return Bounds(R.Left + (R.Width() - W) / 2, R.Top + (R.Height() - H) / 2, W, H);
}

// Direction counts 0 up, 1 down, 2 left, 3 right, the order DrawScrollBar derives from its
// ordinals. The size follows the shorter side: 16 by 16 gives 16 / 4 + 1 = 5, and the lower limit
// of 2 applies to very small areas.
void Arrow(HDC DC, const TRect& R, int Direction, TColorRef C) {
    // Past the largest surface a bigger triangle would show nothing more.
    const int h = std::clamp(std::min(R.Width(), R.Height()) / 4 + 1, 2, MaxSurfaceSide);
    detail::FillArrow(*DC, R, Direction, h, C);
}

// Families are recognised by ranges of ordinals, so the order of the TThemedButton values matters:
// inserting or moving one changes which branch draws it. An ordinal outside the ranges gets the
// resting push button face at the end.
void DrawButton(HDC DC, int O, const TRect& R) {
    if (O >= tbPushButtonNormal && O <= tbPushButtonDefaulted) {
        switch (O) {
        case tbPushButtonHot:
            Box(DC, R, HotFill, HotBorder);
            break;
        case tbPushButtonPressed:
            Box(DC, R, PressedFill, PressedBorder);
            break;
        case tbPushButtonDisabled:
            Box(DC, R, DisabledFill, DisabledBorder);
            break;
        case tbPushButtonDefaulted:
            Box(DC, R, FaceFill, HotBorder);
            break;
        default:
            Box(DC, R, FaceFill, FaceBorder);
            break;
        }
        return;
    }
    if (O >= tbRadioButtonUncheckedNormal && O <= tbCheckBoxMixedDisabled) {
        const bool radio = O <= tbRadioButtonCheckedDisabled;
        // Radio buttons and check boxes both come in groups of four states, each family counted
        // from its own first ordinal. An offset of 6 gives kind 6 / 4 = 1 and state 6 % 4 = 2, a
        // checked and pressed box.
        const int base = radio ? tbRadioButtonUncheckedNormal : tbCheckBoxUncheckedNormal;
        const int kind = (O - base) / 4;  // 0 unchecked, 1 checked, 2 mixed
        const int state = (O - base) % 4; // 0 normal, 1 hot, 2 pressed, 3 disabled
        const TColorRef border = state == 1   ? HotBorder
                                 : state == 2 ? PressedBorder
                                 : state == 3 ? DisabledBorder
                                              : Ink;
        const TColorRef inside = state == 2 ? PressedFill : state == 3 ? RGB(230, 230, 230) : RGB(255, 255, 255);
        // A hot or pressed mark takes the border's colour, so mark and outline change together.
        const TColorRef mark = state == 3 ? DisabledInk : state == 0 ? Ink : border;
        // Each side is limited separately, so in an area 20 wide and 9 high the box becomes 13 by
        // 9 and still stays inside R.
        const TRect b = Centered(R, std::min(13, R.Width()), std::min(13, R.Height()));
        if (radio) {
            // The circle is drawn with the canvas's own brush and pen, which the caller may be
            // using. Their values are copied, not their pointers, because the setters below change
            // those same objects. The square box needs none of this, as Fill gets its colour as an
            // argument.
            TBrush savedBrush;
            savedBrush.Assign(DC->GetBrush());
            TPen savedPen;
            savedPen.Assign(DC->GetPen());
            DC->GetBrush()->SetColor(static_cast<TColor>(inside));
            DC->GetPen()->SetColor(static_cast<TColor>(border));
            // The caller's pen may be dashed or wide, so style and width are set as well as the
            // colour.
            DC->GetPen()->SetStyle(psSolid);
            DC->GetPen()->SetWidth(1);
            DC->Ellipse(b.Left, b.Top, b.Right, b.Bottom);
            if (kind == 1) {
                TRect dot = Centered(b, 5, 5);
                // Pen and brush both take the mark's colour; otherwise the dot would keep a ring
                // in the border colour.
                DC->GetBrush()->SetColor(static_cast<TColor>(mark));
                DC->GetPen()->SetColor(static_cast<TColor>(mark));
                DC->Ellipse(dot.Left, dot.Top, dot.Right, dot.Bottom);
            }
            DC->GetBrush()->Assign(&savedBrush);
            DC->GetPen()->Assign(&savedPen);
            return;
        }
        Box(DC, b, inside, border);
        // The mark is laid out inside the one-pixel border, so it cannot overwrite it.
        TRect in = b;
        InflateRect(in, -1, -1);
        if (kind == 1) detail::FillCheckMark(*DC, in, mark);
        // A 13-pixel box has an 11-pixel inside and gets a 7-pixel square with 2 pixels free on
        // each side. The minimum of 1 keeps a mixed box distinguishable from an unchecked one when
        // it is very small.
        if (kind == 2) Fill(DC, Centered(in, std::max(1, in.Width() - 4), std::max(1, in.Height() - 4)), mark);
        return;
    }
    // Only the frame is drawn, so the contents of the group box stay visible; HasTransparentParts
    // reports this.
    if (O == tbGroupBoxNormal || O == tbGroupBoxDisabled) {
        Frame(DC, R, O == tbGroupBoxNormal ? RGB(220, 220, 220) : DisabledBorder);
        return;
    }
    Box(DC, R, FaceFill, FaceBorder);
}

void DrawHeader(HDC DC, int O, const TRect& R) {
    // The arrow is drawn without a background, because it goes on top of a header item that has
    // already been painted.
    if (O == thHeaderSortArrowSortedUp || O == thHeaderSortArrowSortedDown) {
        Arrow(DC, R, O == thHeaderSortArrowSortedUp ? 0 : 1, RGB(96, 96, 96));
        return;
    }
    int state = 0; // normal, hot, pressed
    // Header items come in triples of normal, hot and pressed, so the remainder is the state:
    // offset 4 gives 1, hot. Other ordinals are drawn as normal.
    if (O >= thHeaderItemNormal && O <= thHeaderItemRightPressed) state = (O - thHeaderItemNormal) % 3;
    const TColorRef fill = state == 1 ? HotFill : state == 2 ? PressedFill : GetSysColorRef(COLOR_BTNFACE);
    Fill(DC, R, fill);
    // Separators on the right and at the bottom, as flat headers show them.
    Fill(DC, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), RGB(213, 213, 213));
    Fill(DC, Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom), RGB(213, 213, 213));
    // The hot underline is two rows high and comes last, so it covers the bottom separator and the
    // lower end of the right one.
    if (state == 1) Fill(DC, Rect(R.Left, R.Bottom - 2, R.Right, R.Bottom), HotBorder);
}

void DrawToolBar(HDC DC, int O, const TRect& R) {
    if (O == ttbSeparatorNormal) {
        // A one-pixel line down the middle, 2 pixels short at the top and bottom. At a height of 4
        // nothing is left of it and Fill skips it.
        Fill(DC, Rect(R.Left + R.Width() / 2, R.Top + 2, R.Left + R.Width() / 2 + 1, R.Bottom - 2), FaceBorder);
        return;
    }
    // An ordinal outside the three button ranges keeps state 0 and so draws nothing.
    int state = 0;
    bool drop = false;
    if (O >= ttbButtonNormal && O <= ttbButtonCheckedHot)
        state = O - ttbButtonNormal;
    else if (O >= ttbDropDownButtonNormal && O <= ttbDropDownButtonCheckedHot)
        state = O - ttbDropDownButtonNormal, drop = true;
    else if (O >= ttbSplitButtonNormal && O <= ttbSplitButtonCheckedHot)
        state = O - ttbSplitButtonNormal;
    // 0 normal, 1 hot, 2 pressed, 3 disabled, 4 checked, 5 checked hot
    switch (state) {
    case 1:
        Box(DC, R, HotFill, HotBorder);
        break;
    case 2:
        Box(DC, R, PressedFill, PressedBorder);
        break;
    // A checked button shares the pressed fill and differs from a pressed one by its lighter
    // border; when it is also hot, the two look the same.
    case 4:
        Box(DC, R, PressedFill, HotBorder);
        break;
    case 5:
        Box(DC, R, PressedFill, PressedBorder);
        break;
    default:
        break; // normal and disabled tool bar buttons show what is beneath them
    }
    // The arrow takes the last 10 pixels and is drawn after the box, which would otherwise cover
    // it. It also appears on normal and disabled buttons, which have no box.
    if (drop) Arrow(DC, Rect(R.Right - 10, R.Top, R.Right, R.Bottom), 1, state == 3 ? DisabledInk : Ink);
}

void DrawTab(HDC DC, int O, const TRect& R) {
    if (O == ttPane || O == ttBody) {
        Box(DC, R, RGB(255, 255, 255), RGB(217, 217, 217));
        return;
    }
    TColorRef fill = GetSysColorRef(COLOR_BTNFACE);
    if (O == ttTabItemHot) fill = HotFill;
    // Selected and focused tabs use the same white as the pane.
    if (O == ttTabItemSelected || O == ttTabItemFocused) fill = RGB(255, 255, 255);
    if (O == ttTabItemDisabled) fill = DisabledFill;
    Fill(DC, R, fill);
    const TColorRef b = RGB(217, 217, 217);
    // The bottom edge gets no line, so a selected tab runs into a pane placed directly beneath it.
    Fill(DC, Rect(R.Left, R.Top, R.Right, R.Top + 1), b);
    Fill(DC, Rect(R.Left, R.Top, R.Left + 1, R.Bottom), b);
    Fill(DC, Rect(R.Right - 1, R.Top, R.Right, R.Bottom), b);
}

void DrawScrollBar(HDC DC, int O, const TRect& R) {
    if (O < tsArrowBtnUpNormal || O > tsArrowBtnRightDisabled) {
        Fill(DC, R, RGB(240, 240, 240));
        return;
    }
    // Four states per direction: offset 9 gives direction 2, left, and state 1, hot. The direction
    // is passed to Arrow unchanged, so both must keep the same order.
    const int dir = (O - tsArrowBtnUpNormal) / 4; // up, down, left, right
    const int state = (O - tsArrowBtnUpNormal) % 4;
    const TColorRef fill = state == 1 ? RGB(218, 218, 218) : state == 2 ? RGB(96, 96, 96) : RGB(240, 240, 240);
    // A pressed button turns the contrast round, with a white glyph on the dark fill.
    const TColorRef glyph = state == 2   ? RGB(255, 255, 255)
                            : state == 3 ? DisabledBorder
                            : state == 1 ? Ink
                                         : RGB(96, 96, 96);
    Fill(DC, R, fill);
    Arrow(DC, R, dir, glyph);
}

void DrawComboBox(HDC DC, int O, const TRect& R) {
    // Ordinals before the drop-down button are drawn in its normal state. Above it the offsets are
    // 1 hot, 2 pressed and 3 disabled.
    const int state = O >= tcDropDownButtonNormal ? O - tcDropDownButtonNormal : 0;
    if (state == 1)
        Box(DC, R, HotFill, HotBorder);
    else if (state == 2)
        Box(DC, R, PressedFill, PressedBorder);
    else
        Fill(DC, R, state == 3 ? DisabledFill : RGB(255, 255, 255));
    Arrow(DC, R, 1, state == 3 ? DisabledInk : Ink);
}

// The services below choose what to draw and measure by Element and Ordinal alone; Part and State
// only travel along for callers that read them.
TThemedElementDetails Details(TThemedElement E, int Ordinal, int Part, int State) {
    TThemedElementDetails d;
    d.Element = E;
    d.Ordinal = Ordinal;
    d.Part = Part;
    d.State = State;
    return d;
}

} // namespace

// States count from 1 within a part, across all the kinds it contains: an unchecked hot radio
// button is state 2, a checked hot one, four ordinals later, is state 6.
TThemedElementDetails TThemeServices::GetElementDetails(TThemedButton D) const {
    const int o = D;
    if (o >= tbPushButtonNormal && o <= tbPushButtonDefaulted)
        return Details(teButton, o, 1, o - tbPushButtonNormal + 1);
    if (o >= tbRadioButtonUncheckedNormal && o <= tbRadioButtonCheckedDisabled)
        return Details(teButton, o, 2, o - tbRadioButtonUncheckedNormal + 1);
    if (o >= tbCheckBoxUncheckedNormal && o <= tbCheckBoxMixedDisabled)
        return Details(teButton, o, 3, o - tbCheckBoxUncheckedNormal + 1);
    if (o == tbGroupBoxNormal || o == tbGroupBoxDisabled) return Details(teButton, o, 4, o - tbGroupBoxNormal + 1);
    return Details(teButton, o, o == tbUserButton ? 5 : 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedComboBox D) const {
    const int o = D;
    return Details(teComboBox, o, o >= tcDropDownButtonNormal ? 1 : 0, o >= tcDropDownButtonNormal ? o - 1 : 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedHeader D) const {
    const int o = D;
    // The quotient picks the item's part and the remainder its state: offset 7 gives part 1 + 7 /
    // 3 = 3 and state 1 + 7 % 3 = 2.
    if (o >= thHeaderItemNormal && o <= thHeaderItemRightPressed)
        return Details(teHeader, o, 1 + (o - thHeaderItemNormal) / 3, 1 + (o - thHeaderItemNormal) % 3);
    if (o >= thHeaderSortArrowSortedUp) return Details(teHeader, o, 4, 1 + o - thHeaderSortArrowSortedUp);
    return Details(teHeader, o, 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedScrollBar D) const {
    const int o = D;
    if (o >= tsArrowBtnUpNormal) return Details(teScrollBar, o, 1, o - tsArrowBtnUpNormal + 1);
    return Details(teScrollBar, o, 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedTab D) const {
    const int o = D;
    if (o >= ttTabItemNormal && o <= ttTabItemFocused) return Details(teTab, o, 1, o - ttTabItemNormal + 1);
    return Details(teTab, o, o == ttPane ? 9 : o == ttBody ? 10 : 0, 0);
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedToolBar D) const {
    const int o = D;
    if (o >= ttbButtonNormal && o <= ttbButtonCheckedHot) return Details(teToolBar, o, 1, o - ttbButtonNormal + 1);
    if (o >= ttbDropDownButtonNormal && o <= ttbDropDownButtonCheckedHot)
        return Details(teToolBar, o, 2, o - ttbDropDownButtonNormal + 1);
    if (o >= ttbSplitButtonNormal && o <= ttbSplitButtonCheckedHot)
        return Details(teToolBar, o, 3, o - ttbSplitButtonNormal + 1);
    return Details(teToolBar, o, o == ttbSeparatorNormal ? 5 : 0, 0);
}

void TThemeServices::DrawElement(TCanvas* DC, const TThemedElementDetails& D, const TRect& Area,
                                 const TRect* ClipRect) const {
    // The emptiness test and all drawing use the clamped rectangle. The return comes before
    // SaveDC, so no saved state is left behind.
    const TRect R = detail::ClampRect(Area);
    if (!DC || R.IsEmpty()) return;
    // Saving and restoring around the drawing keeps the narrowed clip region from outliving this
    // call. A return added in between would have to restore as well.
    const int saved = SaveDC(DC);
    // This intersects with the clip already in force, so ClipRect can only reduce what is painted.
    if (ClipRect) IntersectClipRect(DC, ClipRect->Left, ClipRect->Top, ClipRect->Right, ClipRect->Bottom);
    switch (D.Element) {
    case teButton:
        DrawButton(DC, D.Ordinal, R);
        break;
    case teComboBox:
        DrawComboBox(DC, D.Ordinal, R);
        break;
    case teHeader:
        DrawHeader(DC, D.Ordinal, R);
        break;
    case teScrollBar:
        DrawScrollBar(DC, D.Ordinal, R);
        break;
    case teTab:
        DrawTab(DC, D.Ordinal, R);
        break;
    case teToolBar:
        DrawToolBar(DC, D.Ordinal, R);
        break;
    }
    RestoreDC(DC, saved);
}

// The insets depend on the element, not on its state: a button from 0 to 40 has its content from 2
// to 38. Scroll bars keep the whole rectangle.
TRect TThemeServices::ContentRect(TCanvas* DC, const TThemedElementDetails& D, const TRect& BoundingRect) const {
    (void)DC;
    TRect r = detail::ClampRect(BoundingRect);
    switch (D.Element) {
    case teHeader:
        InflateRect(r, -3, -1);
        break;
    case teTab:
        InflateRect(r, -3, -2);
        break;
    case teScrollBar:
        break;
    default:
        InflateRect(r, -2, -2);
        break;
    }
    // An inset larger than half the size turns the rectangle inside out. A width of 3 with insets
    // of 2 gives left 2 and right 1, which becomes an empty rectangle at 2.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

void TThemeServices::DrawText(TCanvas* DC, const TThemedElementDetails& D, const std::string& Text, const TRect& R,
                              unsigned Flags) const {
    if (!DC) return;
    // One remainder serves radio buttons and check boxes together, which works as long as the
    // check boxes start a multiple of four after the first radio button. Text that is not disabled
    // keeps the canvas's current colour.
    const bool disabled =
        (D.Element == teButton && (D.Ordinal == tbPushButtonDisabled ||
                                   (D.Ordinal >= tbRadioButtonUncheckedNormal && D.Ordinal <= tbCheckBoxMixedDisabled &&
                                    ((D.Ordinal - tbRadioButtonUncheckedNormal) % 4) == 3))) ||
        (D.Element == teTab && D.Ordinal == ttTabItemDisabled) ||
        (D.Element == teToolBar && (D.Ordinal == ttbButtonDisabled || D.Ordinal == ttbDropDownButtonDisabled ||
                                    D.Ordinal == ttbSplitButtonDisabled));
    const int saved = SaveDC(DC);
    // Without this the text would paint a background block over the element drawn before it.
    SetBkMode(DC, TRANSPARENT);
    if (disabled) SetTextColor(DC, GetSysColorRef(COLOR_GRAYTEXT));
    // R is const, but drawing text may write to its rectangle, so a copy is passed and any
    // measured size stays local. The host:: prefix is needed because this method's own name hides
    // the free function.
    TRect r = R;
    host::DrawText(DC, Text, r, Flags);
    RestoreDC(DC, saved);
}

// This has to agree with the drawing routines: true tells a caller to paint what lies beneath
// first. Tool bar elements answer true in every state, although only some of them leave pixels
// untouched.
bool TThemeServices::HasTransparentParts(const TThemedElementDetails& D) const {
    if (D.Element == teButton) return D.Ordinal >= tbRadioButtonUncheckedNormal && D.Ordinal <= tbGroupBoxDisabled;
    if (D.Element == teToolBar) return true;
    if (D.Element == teHeader) return D.Ordinal >= thHeaderSortArrowSortedUp;
    return false;
}

// The size matches the 13-pixel limit in DrawButton, so the two must change together. A zero size
// stands for an element without a fixed one.
TSize TThemeServices::GetPartSize(const TThemedElementDetails& D) const {
    if (D.Element == teButton && D.Ordinal >= tbRadioButtonUncheckedNormal && D.Ordinal <= tbCheckBoxMixedDisabled)
        return {13, 13};
    return {0, 0};
}

// The object is created on the first call and lives until the program ends. Callers share it and
// must not delete it.
TThemeServices* ThemeServices() {
    static TThemeServices services;
    return &services;
}

} // namespace host
