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
// Delta in wheel units (+120 per notch away from the user). The wheel goes to the window under the pointer (the one
// holding the capture while a button is held), not to the focused one.
void InputMouseWheel(const TPoint& ScreenPos, int Delta, TShiftState Shift);
// A sideways wheel (a tilting wheel, a touchpad; the SDL2 backend also turns Shift+wheel into it): Delta > 0 to the
// right. It scrolls the nearest window from the pointer up that shows a horizontal scroll bar, a line per notch, as
// a click on the bar's arrow does.
void InputMouseHWheel(const TPoint& ScreenPos, int Delta, TShiftState Shift);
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
// The user or the system asks the program to end (Ctrl+C, SIGTERM, the session's end): the main form is closed as
// its close button closes it, so the program may still ask about unsaved work, and a modal form showing ends with
// the application. Without a main form the application terminates.
void InputQuitRequest();

} // namespace host
