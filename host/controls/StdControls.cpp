// Button, check box, label, panel and group box.
#include <algorithm>

#include "host/StdCtrls.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

// ---- TButton -----------------------------------------------------------------------------------------------------------
TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
    FTabStop = true;
    FParentColor = false;
    FColor = clBtnFace;
    // With csClickEvents set, MouseDown and MouseUp below handle the pressed look without calling
    // Click.
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

void TButton::SetDefault(bool Value) {
    if (Value == FDefault) return;
    FDefault = Value;
    Invalidate();
}

// The button Enter clicks: the focused button, or the default one while no other button has the focus.
static bool IsActiveButton(const TButton* B) {
    if (B->Focused()) return true;
    if (!B->GetDefault()) return false;
    TWinControl* f = FindControl(GetFocus());
    // The cast also gives null when no known control has the focus, so the default button then
    // counts as active.
    return !dynamic_cast<TButton*>(f);
}

void TButton::Click() {
    // Set before the inherited Click, so code that runs there can still change the form's result.
    if (TCustomForm* F = GetParentForm(this)) F->SetModalResult(FModalResult);
    TWinControl::Click();
}

void TButton::PaintWindow(TCanvas* DC) {
    TRect r = GetClientRect();
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(GetColor());
    DC->FillRect(r);
    bool active = IsActiveButton(this);
    if (active) {
        DC->GetBrush()->SetColor(clWindowFrame);
        DC->FrameRect(r);
        // Shrinking the rectangle keeps the edge, caption and focus mark inside the extra frame.
        InflateRect(r, -1, -1);
    }
    // Dragging out of a held button shows it raised again, and coming back shows it pressed.
    if (FPressed && FMouseInside) {
        DC->GetBrush()->SetColor(clBtnShadow);
        DC->FrameRect(r);
    } else DrawEdge(DC, r, EDGE_RAISED, BF_RECT);
    TRect t = r;
    // Moves the caption by one pixel so that it follows the pressed face.
    if (FPressed && FMouseInside) OffsetRect(t, 1, 1);
    DC->GetFont()->Assign(GetFont());
    if (!GetEnabled()) DC->GetFont()->SetColor(clGrayText);
    DC->GetBrush()->SetStyle(bsClear);
    DrawText(DC, GetCaption(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    DC->GetBrush()->SetStyle(bsSolid);
    if (Focused()) {
        TRect f = r;
        InflateRect(f, -3, -3);
        DrawFocusRect(DC, f);
    }
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        FPressed = true;
        FMouseInside = true;
        Invalidate();
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseMove(TShiftState Shift, int X, int Y) {
    bool inside = PtInRect(GetClientRect(), {X, Y});
    // The position is tracked just while the button is held, and a repaint happens when the
    // pointer crosses the edge.
    if (FPressed && inside != FMouseInside) {
        FMouseInside = inside;
        Invalidate();
    }
    TWinControl::MouseMove(Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FPressed) {
        // The pressed state is cleared before the inherited handler runs, so what that triggers
        // sees the button as released.
        FPressed = false;
        Invalidate();
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TButton::KeyDown(WORD& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE) {
        // FMouseInside is set too, because the pressed look needs both flags wherever the pointer
        // is.
        FPressed = FMouseInside = true;
        Invalidate();
    }
}

void TButton::KeyUp(WORD& Key, TShiftState Shift) {
    TWinControl::KeyUp(Key, Shift);
    // The click needs a press that began here. Losing the focus while Space is down clears
    // FPressed, so the release does nothing.
    if (Key == VK_SPACE && FPressed) {
        FPressed = false;
        Invalidate();
        Click();
    }
}

void TButton::WMGetDlgCode(TMessage& M) {
    // Lets dialog code know whether this button currently acts as the default.
    M.Result = DLGC_BUTTON | (IsActiveButton(this) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::CMDialogKey(TMessage& M) {
    TWMKey k(M);
    bool plain = KeyDataToShiftState(k.KeyData()).Empty();
    // Enter goes to the active button and Esc to one with FCancel, in both cases without modifier
    // keys. CanFocus keeps a hidden or disabled button from answering.
    if (((k.CharCode() == VK_RETURN && IsActiveButton(this)) || (k.CharCode() == VK_ESCAPE && FCancel)) && plain &&
        CanFocus()) {
        Click();
        // Reports the key as handled; other keys go on to the inherited handler.
        M.Result = 1;
        return;
    }
    TWinControl::CMDialogKey(M);
}

void TButton::CMTextChanged(TMessage& M) {
    (void)M;
    Invalidate();
}

void TButton::WMSetFocus(TMessage& M) {
    TWinControl::WMSetFocus(M);
    if (TCustomForm* F = GetParentForm(this)) F->Invalidate(); // the default button's frame moves
    Invalidate();
}

void TButton::WMKillFocus(TMessage& M) {
    TWinControl::WMKillFocus(M);
    // Cancels a press in progress, so a later Space release cannot click.
    FPressed = false;
    // The whole form is repainted because the default button elsewhere on it may regain its frame.
    if (TCustomForm* F = GetParentForm(this)) F->Invalidate();
    Invalidate();
}

// ---- TCheckBox ---------------------------------------------------------------------------------------------------------
TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 97;
    FHeight = 17;
    FTabStop = true;
    // Unlike the button, this leaves out csClickEvents, since Toggle calls Click itself.
    FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks};
}

void TCheckBox::SetState(TCheckBoxState Value) {
    if (Value == FState) return;
    // Setting the state from code repaints but does not call Click; that belongs to Toggle.
    FState = Value;
    Invalidate();
}

void TCheckBox::Toggle() {
    // With FAllowGrayed the cycle is unchecked, checked, grayed, unchecked. Without it, a grayed
    // state set from code still leads to unchecked.
    switch (FState) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(FAllowGrayed ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
    }
    // Comes after the state change, so a click handler reads the new state.
    Click();
}

void TCheckBox::PaintWindow(TCanvas* DC) {
    TRect r = GetClientRect();
    DC->GetBrush()->SetColor(GetColor());
    DC->FillRect(r);
    // Centres the 13 pixel box: a height of 17 gives y = 2.
    int y = (r.Height() - 13) / 2;
    unsigned f = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (FState != cbUnchecked) f |= DFCS_CHECKED;
    // Grayed is drawn as a checked box with the inactive look; a disabled box gets that look in
    // any state.
    if (FState == cbGrayed || !GetEnabled()) f |= DFCS_INACTIVE;
    DrawFrameControl(DC, Rect(0, y, 13, y + 13), DFC_BUTTON, f);
    DC->GetFont()->Assign(GetFont());
    if (!GetEnabled()) DC->GetFont()->SetColor(clGrayText);
    DC->GetBrush()->SetStyle(bsClear);
    // The text starts 4 pixels after the box.
    TRect t = Rect(17, 0, r.Right, r.Bottom);
    DrawText(DC, GetCaption(), t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    DC->GetBrush()->SetStyle(bsSolid);
    if (Focused()) {
        TRect c = t;
        // DT_CALCRECT measures without drawing, so the focus mark can fit the text instead of the
        // whole control.
        DrawText(DC, GetCaption(), c, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
        // The measured height is centred again, with one pixel to spare. For a control of 17 and
        // text of 13, the mark runs from 1 to 16.
        c = Rect(16, (r.Height() - c.Height()) / 2 - 1, c.Right + 2, (r.Height() + c.Height()) / 2 + 1);
        DrawFocusRect(DC, c);
    }
}

void TCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && CanFocus() && !Focused()) SetFocus();
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TWinControl::MouseUp(Button, Shift, X, Y);
    // Releasing outside the control leaves the state unchanged.
    if (Button == mbLeft && PtInRect(GetClientRect(), {X, Y})) Toggle();
}

void TCheckBox::KeyPress(TChar& Key) {
    TWinControl::KeyPress(Key);
    // Tested after the inherited handler, which receives Key by reference and can replace it to
    // prevent the toggle.
    if (Key == ' ') Toggle();
}

void TCheckBox::WMGetDlgCode(TMessage& M) { M.Result = DLGC_BUTTON; }
void TCheckBox::CMTextChanged(TMessage& M) {
    (void)M;
    Invalidate();
}

// ---- Labels ------------------------------------------------------------------------------------------------------------
TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 65;
    FHeight = 17;
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csReplicatable, csDoubleClicks};
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
    if (Value == FFocusControl) return;
    // The label watches the control it points to, so Notification can clear the pointer when that
    // control is destroyed.
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetAlignment(TAlignment V) {
    if (V == FAlignment) return;
    FAlignment = V;
    Invalidate();
}
void TCustomLabel::SetAutoSize(bool V) {
    if (V == FAutoSize) return;
    FAutoSize = V;
    AdjustBounds();
}
void TCustomLabel::SetWordWrap(bool V) {
    if (V == FWordWrap) return;
    FWordWrap = V;
    // Wrapping changes both the measured size and the line breaks, so bounds and painting are both
    // renewed.
    AdjustBounds();
    Invalidate();
}
void TCustomLabel::SetTransparent(bool V) {
    if (V == FTransparent) return;
    FTransparent = V;
    Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout V) {
    if (V == FLayout) return;
    FLayout = V;
    Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool V) {
    if (V == FShowAccelChar) return;
    FShowAccelChar = V;
    AdjustBounds();
    Invalidate();
}

// AdjustBounds and Paint both take their flags from here, so the text is measured with the same
// wrapping and accelerator rules it is drawn with.
static unsigned LabelFlags(const TCustomLabel* L) {
    unsigned f = L->GetAlignment() == taRightJustify ? DT_RIGHT : L->GetAlignment() == taCenter ? DT_CENTER : DT_LEFT;
    if (L->GetWordWrap()) f |= DT_WORDBREAK;
    if (!L->GetShowAccelChar()) f |= DT_NOPREFIX;
    return static_cast<unsigned>(L->DrawTextBiDiModeFlags(static_cast<int>(f)));
}

void TCustomLabel::AdjustBounds() {
    if (!FAutoSize) return;
    TCanvas C;
    C.GetFont()->Assign(GetFont());
    // With word wrap the current width is the limit for line breaks and the height follows.
    // Without it, measuring starts from zero width and grows to fit the text.
    TRect r = Rect(0, 0, FWordWrap ? FWidth : 0, 0);
    // An empty caption is measured as one space, so the label keeps the height of a line.
    std::string text = GetCaption().empty() ? std::string(" ") : GetCaption();
    DrawText(&C, text, r, LabelFlags(this) | DT_CALCRECT);
    int l = FLeft;
    // Keeps the right edge in place. With left 100 and width 60, a new width of 40 moves left to
    // 120, and the edge stays at 160.
    if (FAlignment == taRightJustify && !FWordWrap) l = FLeft + FWidth - r.Right;
    SetBounds(l, FTop, r.Right, r.Bottom);
}

void TCustomLabel::Paint() {
    TCanvas* C = GetCanvas();
    TRect r = GetClientRect();
    // A transparent label skips the fill, so what lies behind it stays visible.
    if (!FTransparent) {
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(GetColor());
        C->FillRect(r);
    }
    C->GetFont()->Assign(GetFont());
    if (!GetEnabled()) C->GetFont()->SetColor(clGrayText);
    C->GetBrush()->SetStyle(bsClear);
    unsigned f = LabelFlags(this);
    if (FLayout != tlTop) {
        // The text is measured first because DT_VCENTER works just for single lines, and a label
        // may wrap. With a height of 40 and text of 16, the top moves by 12 for centre or 24 for
        // bottom.
        TRect m = r;
        DrawText(C, GetCaption(), m, f | DT_CALCRECT);
        int off = FLayout == tlCenter ? (r.Height() - m.Height()) / 2 : r.Height() - m.Height();
        r.Top += off;
    }
    DrawText(C, GetCaption(), r, f);
    C->GetBrush()->SetStyle(bsSolid);
}

void TCustomLabel::CMTextChanged(TMessage& M) {
    (void)M;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage& M) {
    TGraphicControl::CMFontChanged(M);
    AdjustBounds();
}

// ---- Panels ------------------------------------------------------------------------------------------------------------
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FWidth = 185;
    FHeight = 41;
    FParentColor = false;
    FColor = clBtnFace;
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                  csDoubleClicks, csReplicatable};
}

void TCustomPanel::SetBevelInner(TBevelCut V) {
    if (V == FBevelInner) return;
    FBevelInner = V;
    // The bevels take room from the client area, so aligned children must be laid out again.
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut V) {
    if (V == FBevelOuter) return;
    FBevelOuter = V;
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelWidth(int V) {
    // The width cannot fall below 1; a bevel is switched off with bvNone instead.
    if (V < 1) V = 1;
    if (V == FBevelWidth) return;
    FBevelWidth = V;
    Realign();
    Invalidate();
}
void TCustomPanel::SetAlignment(TAlignment V) {
    if (V == FAlignment) return;
    FAlignment = V;
    Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& R) const {
    // Each bevel other than bvNone takes FBevelWidth on all four sides. At width 2, one bevel
    // insets the children by 2 and both by 4. Paint uses up the same room.
    int b = (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
    InflateRect(R, -b, -b);
}

// Draws one ring per pixel of width and shrinks the caller's rectangle as it goes, so the next
// bevel and the caption start inside it.
static void Bevel(TCanvas* C, TRect& R, TBevelCut Cut, int Width) {
    if (Cut == bvNone) return;
    for (int i = 0; i < Width; ++i) {
        if (Cut == bvLowered) DrawEdge(C, R, BDR_SUNKENOUTER, BF_RECT);
        else if (Cut == bvRaised) DrawEdge(C, R, BDR_RAISEDINNER, BF_RECT);
        // Runs for a cut that draws nothing as well, which leaves an empty gap of that width.
        InflateRect(R, -1, -1);
    }
}

void TCustomPanel::Paint() {
    TCanvas* C = GetCanvas();
    TRect r = GetClientRect();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(r);
    // The outer bevel must come first, since the inner one is placed in the rectangle it leaves.
    Bevel(C, r, FBevelOuter, FBevelWidth);
    Bevel(C, r, FBevelInner, FBevelWidth);
    if (!GetCaption().empty()) {
        C->GetFont()->Assign(GetFont());
        C->GetBrush()->SetStyle(bsClear);
        unsigned f = FAlignment == taLeftJustify ? DT_LEFT : FAlignment == taRightJustify ? DT_RIGHT : DT_CENTER;
        DrawText(C, GetCaption(), r, f | DT_VCENTER | DT_SINGLELINE);
        C->GetBrush()->SetStyle(bsSolid);
    }
}

void TCustomPanel::CMTextChanged(TMessage& M) {
    (void)M;
    Invalidate();
}

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    FWidth = 185;
    FHeight = 105;
    FParentColor = true;
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

void TGroupBox::AdjustClientRect(TRect& R) const {
    // The caption's line height is reserved at the top, then 2 pixels on each side. With a text
    // height of 16, a box of 185 by 105 leaves 2 to 183 across and 18 to 103 down.
    int h = std::max(1, GetFont()->Metrics().tmHeight);
    R.Top += h;
    InflateRect(R, -2, -2);
}

void TGroupBox::Paint() {
    TCanvas* C = GetCanvas();
    TRect r = GetClientRect();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(r);
    int h = std::max(1, GetFont()->Metrics().tmHeight);
    // The top edge runs through the middle of the caption line: a text height of 16 puts it at 8.
    TRect frame = Rect(0, h / 2, r.Right, r.Bottom);
    DrawEdge(C, frame, EDGE_ETCHED, BF_RECT);
    if (!GetCaption().empty()) {
        C->GetFont()->Assign(GetFont());
        TRect t = Rect(8, 0, r.Right - 8, h);
        // A copy is measured, so the patch fits the text while the drawing rectangle keeps its
        // full width.
        TRect m = t;
        DrawText(C, GetCaption(), m, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        m.Left -= 2;
        m.Right += 2;
        C->GetBrush()->SetColor(GetColor());
        // Erases the frame line behind the caption, with 2 extra pixels at each end. It has to
        // come after the frame and before the text.
        C->FillRect(Rect(m.Left, 0, m.Right, h));
        C->GetBrush()->SetStyle(bsClear);
        DrawText(C, GetCaption(), t, DT_LEFT | DT_SINGLELINE);
        C->GetBrush()->SetStyle(bsSolid);
    }
}

void TGroupBox::CMTextChanged(TMessage& M) {
    (void)M;
    Invalidate();
}

} // namespace host
