// Input as the window system delivers it: what the window backends call for every native event and what the test
// helpers (tests/support/Window.h) call to drive controls the same way.
//
// Points are screen coordinates. Each call posts the window messages the event causes (hit testing, capture,
// double-click detection and scroll-bar tracking happen here); ProcessMessages then delivers them.
#pragma once

#include <string>

#include "host/Controls.h"
#include "host/Messages.h"

namespace host {

void InputMouseMove(const TPoint& ScreenPos, TShiftState Shift);
void InputMouseButton(const TPoint& ScreenPos, TMouseButton Button, bool Down, TShiftState Shift);
// Delta in wheel units (+120 per notch away from the user).
void InputMouseWheel(const TPoint& ScreenPos, int Delta, TShiftState Shift);
// A key went down or up (Shift = the modifiers held, the key itself excluded). Auto-repeat is more downs.
void InputKey(WORD Key, bool Down, TShiftState Shift);
// Text typed (UTF-8): one WM_CHAR per code point to the focused window.
void InputText(const std::string& Text);
// Input-method composition: Active true with the text composed so far, false when it ended. The result comes as
// InputText, which also ends a composition still open (not every input method reports the end).
void InputComposition(bool Active, const std::string& Text);
// What the window backend was last asked about text input: on for the focused window with the rectangle the input
// method's composition window goes to (the window's client area, screen coordinates) and the window's input-method
// mode; off when nothing takes text. Composing: a composition is open.
struct TTextInput {
    bool Active = false;
    HWND Window = 0;
    TRect Caret;
    TImeMode Mode = imDontCare;
    bool Composing = false;
};
TTextInput CurrentTextInput();
// The user resized, moved, closed or (de)activated a top-level window.
void InputWindowResized(HWND TopLevel, int Width, int Height);
void InputWindowMoved(HWND TopLevel, int X, int Y);
void InputWindowClose(HWND TopLevel);
void InputWindowActivate(HWND TopLevel, bool Active);
// The pointer left every window of the application.
void InputMouseLeftWindows();

} // namespace host
