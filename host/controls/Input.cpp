// Input routing: native (or scripted) input events become the window messages a window system posts.
#include "host/controls/Input.h"

#include <cstdlib>

#include "host/Forms.h"
#include "host/Menus.h"
#include "host/controls/WindowTree_p.h"
#include "host/win/User.h"

namespace host {

using detail::Tree;

namespace {

// Overwrites the stored state of the three modifiers with what the event reports, so a modifier
// released without an event of its own is put right by the next input call. Handlers that ask for
// key state later read this table.
void SetModifiers(TShiftState Shift) {
    auto& T = Tree();
    T.KeyDown[VK_SHIFT] = Shift.Contains(ssShift);
    T.KeyDown[VK_CONTROL] = Shift.Contains(ssCtrl);
    T.KeyDown[VK_MENU] = Shift.Contains(ssAlt);
}

// Modifiers come from the event, buttons from the KeyDown table. InputMouseButton updates that
// table before it calls this, so a left press carries MK_LBUTTON in its own message and the
// matching release does not.
WPARAM MouseKeys(TShiftState Shift) {
    auto& T = Tree();
    WPARAM k = 0;
    if (Shift.Contains(ssShift)) k |= MK_SHIFT;
    if (Shift.Contains(ssCtrl)) k |= MK_CONTROL;
    if (T.KeyDown[VK_LBUTTON]) k |= MK_LBUTTON;
    if (T.KeyDown[VK_RBUTTON]) k |= MK_RBUTTON;
    if (T.KeyDown[VK_MBUTTON]) k |= MK_MBUTTON;
    return k;
}

// The window a mouse event at P goes to and its hit-test code (capture takes everything as client input).
HWND MouseTarget(const TPoint& P, int& Hit) {
    auto& T = Tree();
    // A capture whose window is no longer in the tree is ignored, and the event falls back to the
    // window under the pointer.
    if (T.Capture && T.Find(T.Capture)) {
        Hit = HTCLIENT;
        return T.Capture;
    }
    HWND h = T.WindowFromPoint(P);
    if (!h) return 0;
    // Sent, not posted: the answer decides which message the caller posts, so it is needed at
    // once. When no window was found Hit keeps the caller's value.
    Hit = static_cast<int>(detail::Send(h, WM_NCHITTEST, 0, PointToLParam(P)));
    return h;
}

// A window takes input only if its whole parent chain is enabled and visible. A handle that is not
// in the tree gives false, so callers need no check of their own.
bool AcceptsInput(HWND H) {
    auto& T = Tree();
    detail::Window* W = T.Find(H);
    return W && T.IsEnabledChain(*W) && T.IsVisibleChain(*W);
}

TPoint ToClient(HWND H, const TPoint& P) {
    TPoint c = P;
    ScreenToClient(H, c);
    return c;
}

} // namespace

void InputMouseMove(const TPoint& ScreenPos, TShiftState Shift) {
    auto& T = Tree();
    T.CursorPos = ScreenPos;
    SetModifiers(Shift);
    // While a scroll bar is being dragged the moves belong to the drag. No window gets a move
    // message, not even one holding the capture.
    if (T.Track) {
        T.ScrollTrackMove(ScreenPos);
        return;
    }
    int hit = HTNOWHERE;
    HWND h = MouseTarget(ScreenPos, hit);
    if (!h) {
        InputMouseLeftWindows();
        return;
    }
    // Client moves carry the held keys and client coordinates; moves over the frame carry the
    // hit-test code and screen coordinates.
    if (hit == HTCLIENT) T.Post(h, WM_MOUSEMOVE, MouseKeys(Shift), PointToLParam(ToClient(h, ScreenPos)));
    else T.Post(h, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), PointToLParam(ScreenPos));
}

void InputMouseButton(const TPoint& ScreenPos, TMouseButton Button, bool Down, TShiftState Shift) {
    auto& T = Tree();
    T.CursorPos = ScreenPos;
    SetModifiers(Shift);
    WORD vk = Button == mbLeft ? VK_LBUTTON : Button == mbRight ? VK_RBUTTON : VK_MBUTTON;
    // Must precede MouseKeys below, which reads the buttons from this table.
    T.KeyDown[vk] = Down;
    // The release that ends a scroll-bar drag is used up here, so no window sees a button-up
    // without its press.
    if (!Down && T.Track) {
        T.EndScrollTrack();
        return;
    }
    int hit = HTNOWHERE;
    HWND h = MouseTarget(ScreenPos, hit);
    // A press outside the popup menu that shows closes it and goes nowhere else.
    if (Down) {
        // Compares top-level windows, so a press on a child of the menu window counts as inside.
        // With no window under the pointer Top stays null and the menu closes too.
        if (TPopupMenu* PM = ActivePopupMenu()) {
            TWinControl* mw = PM->MenuWindow();
            detail::Window* W = T.Find(h);
            detail::Window* Top = W ? T.TopLevelOf(W) : nullptr;
            if (!mw || !Top || !mw->HandleAllocated() || Top->Handle != mw->GetHandle()) {
                PM->CloseMenu();
                return;
            }
        }
    }
    // Comes after the menu check, so that a press on empty space or on a disabled window still
    // closes an open menu.
    if (!h || !AcceptsInput(h)) return;
    // A press on an inactive form activates it first.
    if (Down) {
        detail::Window* Top = T.TopLevelOf(T.Find(h));
        // Topmost windows are left out: a press on one is delivered without moving the activation
        // to its form.
        if (Top && Top->Handle != T.Active && !(Top->ExStyle & WS_EX_TOPMOST))
            if (auto* F = dynamic_cast<TCustomForm*>(Top->Control))
                if (F->CanFocus()) F->SetFocus();
        // SetFocus can run handlers that destroy the pressed window, so the handle is looked up
        // again before it is used.
        if (!T.Find(h)) return;
    }
    // On the frame only the left button produces messages. Returning here also keeps frame presses
    // out of the double-click record below.
    if (hit != HTCLIENT) {
        if (Button == mbLeft)
            T.Post(h, Down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP, static_cast<WPARAM>(hit), PointToLParam(ScreenPos));
        return;
    }
    TPoint cp = ToClient(h, ScreenPos);
    UINT msg;
    if (Down) {
        bool dbl = false;
        TWinControl* C = detail::ControlOf(h);
        DWORD now = GetTickCount();
        // A double click needs the same window and button, at most 4 pixels of travel on each
        // axis, and a control that asks for double clicks. LastWasDouble stops a third quick press
        // from pairing with the second: four quick presses give single, double, single, double.
        // The unsigned subtraction stays right when the tick counter wraps.
        if (!T.LastWasDouble && T.LastDownWnd == h && T.LastDownButton == Button &&
            now - T.LastDownTime <= T.DoubleClickTime && std::abs(ScreenPos.X - T.LastDownPos.X) <= 4 &&
            std::abs(ScreenPos.Y - T.LastDownPos.Y) <= 4 && C && C->GetControlStyle().Contains(csDoubleClicks))
            dbl = true;
        T.LastWasDouble = dbl;
        T.LastDownWnd = h;
        T.LastDownButton = Button;
        T.LastDownTime = now;
        T.LastDownPos = ScreenPos;
        if (Button == mbLeft) msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (Button == mbRight) msg = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else msg = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    } else {
        msg = Button == mbLeft ? WM_LBUTTONUP : Button == mbRight ? WM_RBUTTONUP : WM_MBUTTONUP;
    }
    T.Post(h, msg, MouseKeys(Shift), PointToLParam(cp));
}

namespace {

// The window a wheel turn at P goes to (the one under the pointer, or the capture), nil when it takes no input.
HWND WheelTarget(const TPoint& ScreenPos, TShiftState Shift) {
    // Records position and modifiers before the lookup, so both are current even when no window
    // takes the wheel.
    auto& T = Tree();
    T.CursorPos = ScreenPos;
    SetModifiers(Shift);
    int hit;
    HWND h = MouseTarget(ScreenPos, hit);
    return h && AcceptsInput(h) ? h : 0;
}

} // namespace

// The low word of wParam holds the keys and the high word the signed Delta. The point stays in
// screen coordinates, unlike that of the client button messages.
void InputMouseWheel(const TPoint& ScreenPos, int Delta, TShiftState Shift) {
    if (HWND h = WheelTarget(ScreenPos, Shift))
        Tree().Post(h, WM_MOUSEWHEEL, MakeWParam(static_cast<int>(MouseKeys(Shift)), Delta), PointToLParam(ScreenPos));
}

void InputMouseHWheel(const TPoint& ScreenPos, int Delta, TShiftState Shift) {
    auto& T = Tree();
    detail::Window* W = T.Find(WheelTarget(ScreenPos, Shift));
    while (W && !W->H.Visible) W = W->TopLevel() ? nullptr : T.Find(W->Parent);
    // Whole notches only: a Delta of 240 gives two line messages, 100 gives none and is not
    // carried over to the next call.
    const int Lines = std::abs(Delta) / WHEEL_DELTA;
    if (!W || !W->H.Enabled || !Lines) return;
    for (int I = 0; I < Lines; ++I) T.Post(W->Handle, WM_HSCROLL, Delta > 0 ? SB_LINERIGHT : SB_LINELEFT, 0);
    // Closes the run of line messages, as letting go of the bar's arrow would.
    T.Post(W->Handle, WM_HSCROLL, SB_ENDSCROLL, 0);
}

void InputKey(WORD Key, bool Down, TShiftState Shift) {
    auto& T = Tree();
    SetModifiers(Shift);
    if (Key < 256) {
        // The toggle flips only on the change from up to down, so auto-repeat of a held key does
        // not flip it again. It has to run before KeyDown is overwritten.
        if (Down && !T.KeyDown[Key]) T.KeyToggled[Key] ^= 1;
        T.KeyDown[Key] = Down;
        if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) T.KeyDown[Key] = Down;
    }
    // An open popup menu takes the keys ahead of the focused window; with neither, the active
    // window gets them.
    HWND h = T.Focus;
    if (TPopupMenu* PM = ActivePopupMenu())
        if (PM->MenuWindow() && PM->MenuWindow()->HandleAllocated()) h = PM->MenuWindow()->GetHandle();
    if (!h) h = T.Active;
    if (!h) return;
    bool alt = Shift.Contains(ssAlt) || (Key == VK_MENU && Down);
    UINT msg = Down ? (alt || Key == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // The low bits hold a repeat count of 1. A release also sets bits 30 and 31, which say that
    // the key was down before and is now going up.
    LPARAM l = 1 | (alt ? KF_ALTDOWN_LPARAM : 0) | (Down ? 0 : static_cast<LPARAM>(0xC0000000u));
    T.Post(h, msg, Key, l);
}

void InputText(const std::string& Text) {
    auto& T = Tree();
    // Unlike InputKey there is no fallback to the active window: without a focus the text is
    // dropped.
    HWND h = T.Focus;
    if (!h) return;
    for (TChar c : Utf8ToChars(Text)) T.Post(h, WM_CHAR, static_cast<WPARAM>(c), 1);
    // Posted after the characters, so the window has the whole result before it learns that the
    // composition ended.
    InputComposition(false, {});
}

void InputComposition(bool Active, const std::string& Text) {
    auto& T = Tree();
    (void)Text; // the composed text is the input method's to show; the window learns only that it changed
    if (!Active) {
        // The end goes to the window the composition began in, which a message handler may have moved the
        // focus from (the grid hands a composition to its editor).
        HWND started = T.ComposingWnd;
        // Cleared first, so a second end, such as the one InputText sends, posts nothing.
        T.ComposingWnd = 0;
        if (started && T.Find(started)) T.Post(started, WM_IME_ENDCOMPOSITION, 0, 0);
        return;
    }
    HWND h = T.Focus;
    if (!h) return;
    // Only the first update for a window posts the start; later ones find ComposingWnd equal to
    // the focus and post just the change.
    if (T.ComposingWnd != h) {
        T.ComposingWnd = h;
        T.Post(h, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    T.Post(h, WM_IME_COMPOSITION, 0, 0);
}

void InputWindowResized(HWND TopLevel, int Width, int Height) {
    TWinControl* C = detail::ControlOf(TopLevel);
    if (C) C->SetBounds(C->GetLeft(), C->GetTop(), Width, Height);
}

void InputWindowMoved(HWND TopLevel, int X, int Y) {
    auto& T = Tree();
    detail::Window* W = T.Find(TopLevel);
    if (!W) return;
    TWinControl* C = W->Control;
    // The native window moved already: only the records follow.
    W->Bounds = Bounds(X, Y, W->Bounds.Width(), W->Bounds.Height());
    // Skipped when the control already has this position, so a native report that merely confirms
    // a move causes no further layout.
    if (C && (C->GetLeft() != X || C->GetTop() != Y)) C->SetBounds(X, Y, C->GetWidth(), C->GetHeight());
}

void InputWindowClose(HWND TopLevel) { Tree().Post(TopLevel, WM_CLOSE, 0, 0); }

void InputWindowActivate(HWND TopLevel, bool Active) {
    // Deactivation needs no work here.
    if (!Active) return;
    if (auto* F = dynamic_cast<TCustomForm*>(detail::ControlOf(TopLevel)))
        if (F->CanFocus() && IsWindowEnabled(TopLevel)) F->SetFocus();
}

void InputQuitRequest() {
    // A modal form showing ends with the application (its loop sees Terminated).
    TCustomForm* Main = Application->GetMainForm();
    if (Main && Main->HandleAllocated()) Tree().Post(Main->GetHandle(), WM_CLOSE, 0, 0);
    else Application->Terminate();
}

void InputMouseLeftWindows() {
    auto& T = Tree();
    if (TControl* old = T.MouseControl) {
        // Cleared before the message goes out, so a handler that leads back here does not send a
        // second leave to the same control.
        T.MouseControl = nullptr;
        old->Perform(CM_MOUSELEAVE, 0, 0);
    }
    Application->CancelHint();
}

} // namespace host
