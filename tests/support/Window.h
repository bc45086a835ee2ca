// Test helpers for anything on a window: a headless form holding the control under test, input sent as a real
// window delivers it (through the host's input routing: hit testing, capture, double clicks, focus, key
// translation), the virtual clock, painting and pixel reading.
//
// Coordinates are client coordinates of the control named in the call. Every input helper handles the messages it
// caused before returning (ProcessMessages), so tests read the effect right after the call.
#pragma once

#include <memory>
#include <string>

#include "host/Controls.h"
#include "host/Forms.h"
#include "host/Messages.h"

namespace orvtest {

using host::TChar;
using host::TColor;
using host::TControl;
using host::TMouseButton;
using host::TShiftState;
using host::WORD;

// A shown headless form of the given client size, freed by the destructor. Put controls on it with
// `auto* g = new TMyGrid(Form()); g->SetParent(Form());` (owned and freed by the form) or with Add<T>().
class TestForm {
public:
    explicit TestForm(int ClientWidth = 400, int ClientHeight = 300);
    ~TestForm();
    TestForm(const TestForm&) = delete;
    TestForm& operator=(const TestForm&) = delete;

    host::TForm* Form() const { return FForm; }
    host::TForm* operator->() const { return FForm; }
    // A control of class T owned by and placed on the form at the given bounds (whole client area when W or H is 0).
    template <typename T>
    T* Add(int Left = 0, int Top = 0, int Width = 0, int Height = 0) {
        T* C = new T(FForm);
        Place(C, Left, Top, Width, Height);
        return C;
    }

private:
    void Place(TControl* C, int Left, int Top, int Width, int Height);
    host::TForm* FForm = nullptr;
};

// --- Mouse (client coordinates of C; the pointer moves there first) ---------------------------------------------
void MouseMove(TControl* C, int X, int Y, TShiftState Shift = {});
void MouseDown(TControl* C, int X, int Y, TMouseButton Button = host::mbLeft, TShiftState Shift = {});
void MouseUp(TControl* C, int X, int Y, TMouseButton Button = host::mbLeft, TShiftState Shift = {});
// Move, down and up at one point.
void Click(TControl* C, int X, int Y, TMouseButton Button = host::mbLeft, TShiftState Shift = {});
// Two clicks within the double-click time: down, up, down (arrives as WM_LBUTTONDBLCLK), up.
void DoubleClick(TControl* C, int X, int Y, TShiftState Shift = {});
// Press at (X1, Y1), move in Steps steps to (X2, Y2), release there.
void Drag(TControl* C, int X1, int Y1, int X2, int Y2, int Steps = 4, TShiftState Shift = {});
// Notches > 0 turn the wheel away from the user (WHEEL_DELTA each).
void Wheel(TControl* C, int X, int Y, int Notches, TShiftState Shift = {});

// --- Keyboard (to the focused control, as the host sends keys) ---------------------------------------------------
// Gives C the keyboard focus (SetFocus) and handles the messages that causes.
void Focus(host::TWinControl* C);
void KeyDown(WORD Key, TShiftState Shift = {});
void KeyUp(WORD Key, TShiftState Shift = {});
// A WM_CHAR with this character.
void Char(TChar Ch);
// Down, the character the key types (letters, digits, space, Enter, Tab, Esc, Backspace, Ctrl+letter; letters
// upper case with Shift), up; the modifier keys go down first and up last.
void PressKey(WORD Key, TShiftState Shift = {});
// Each character as a key press (with Shift for upper case), the character itself as WM_CHAR (UTF-8 input).
void TypeText(const std::string& Text);

// --- Time, queue, painting, pixels --------------------------------------------------------------------------------
void AdvanceTime(int Ms);
// Moves the virtual clock without handling anything, so that timers fall due while other work is still queued.
void AdvanceClockOnly(int Ms);
void ProcessMessages();
// Paints every window with a pending update region.
void PaintPending();
// The colour at client point (X, Y) of C as shown on screen, after painting what is pending; clNone outside.
TColor Pixel(TControl* C, int X, int Y);
// True when every pixel of client rectangle R of C has colour Color.
bool AllPixels(TControl* C, const host::TRect& R, TColor Color);
// Number of pixels of client rectangle R of C that have colour Color.
int CountPixels(TControl* C, const host::TRect& R, TColor Color);
// Saves the top-level window holding C as PNG after painting what is pending.
void SavePNG(TControl* C, const std::string& Path);
// A scratch directory for the test (made once per process under the system temp dir, removed at exit).
std::string TempDir();

} // namespace orvtest
