// A private X server for the real-window tests, and the user at it: Xvfb on a free display (optionally with the
// openbox window manager), input sent only through the XTest extension, and what the server holds read back
// (pixels of the screen, the windows mapped, their names and places).
//
// The test program is itself the application: it runs the SDL2 backend on the private display while this driver
// talks to the same server over a connection of its own, as a person's mouse and keyboard would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Graphics.h"

namespace xreal {

// One window the X server has mapped, in root coordinates (the client area; a frame the window manager adds is not
// counted).
struct TXWindowInfo {
    unsigned long Id = 0;
    std::string Name;
    host::TRect Bounds;
    bool OverrideRedirect = false; // a popup: placed by the program, never by the window manager
    long Pid = 0;                  // the program's process id (_NET_WM_PID) as it gave it
};

class TXSession {
public:
    // Starts Xvfb (and openbox when WindowManager is set), sets DISPLAY for the program. Raises on failure.
    TXSession(bool WindowManager);
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    const std::string& DisplayName() const { return FDisplayName; }
    bool HasWindowManager() const { return FWmPid != 0; }

    // --- Input (screen coordinates); each call flushes its events in one batch ------------------------------------
    void MoveTo(int X, int Y);
    // Press and release together, as a mouse click or a touchpad tap arrives. Button 1 left, 2 middle, 3 right.
    void Click(int X, int Y, int Button = 1);
    void DoubleClick(int X, int Y);
    void Press(int Button);
    void Release(int Button);
    // Press at the first point, moves in Steps steps, release at the second. The events arrive in one batch
    // unless Between runs the program between them (at a hand's pace, as PumpFor does).
    void Drag(int X1, int Y1, int X2, int Y2, int Steps = 6, const std::function<void()>& Between = {});
    // Notches > 0 away from the user (button 4), < 0 towards (button 5), with modifier keys held around them.
    void Wheel(int X, int Y, int Notches, const std::vector<std::string>& Modifiers = {});
    // Notches > 0 to the right (button 7), < 0 to the left (button 6).
    void HWheel(int X, int Y, int Notches);
    // A key by its keysym name ("Down", "Escape", "Return", "F9"), with modifiers held around it ("Alt", "Shift",
    // "Control").
    void Key(const std::string& KeySym, const std::vector<std::string>& Modifiers = {});
    // Text typed key by key through the keyboard map; characters the map lacks (non-ASCII) are given a spare key
    // code first, as a keyboard layout of that language would have them.
    void Type(const std::string& Utf8);

    // Resizes a top-level window as the window manager (or, without one, a program) would.
    void ResizeWindow(unsigned long Window, int Width, int Height);

    // --- What the server holds -------------------------------------------------------------------------------------
    host::TColor Pixel(int X, int Y) const;
    // Number of pixels of the screen rectangle with colour C.
    int CountPixels(const host::TRect& R, host::TColor C) const;
    // The viewable windows that carry a name or are popups, in stacking order (bottom first).
    std::vector<TXWindowInfo> MappedWindows() const;
    // The first viewable window with this exact name, or Id 0.
    TXWindowInfo FindWindow(const std::string& Name) const;
    // The viewable popups (override-redirect windows) of a process, this one by default (a window manager has
    // its own).
    std::vector<TXWindowInfo> Popups(long Pid = 0) const;
    // The window with the X input focus (0 none, 1 the pointer's root).
    unsigned long FocusedWindow() const;
    // An atom-list property of a window, as atom names (e.g. _NET_WM_ALLOWED_ACTIONS).
    std::vector<std::string> AtomList(unsigned long Window, const std::string& Property) const;
    void Sync() const;

private:
    unsigned char KeyCodeOf(const std::string& KeySymName) const;
    void* FDisplay = nullptr; // Display*
    std::string FDisplayName;
    int FServerPid = 0;
    int FWmPid = 0;
    std::string FWmHome;
    int FSpareKeycode = 0;
};

// The session of the test program, made by the test environment (main.cpp).
TXSession& Session();

// Runs the application's message loop until Done() holds or TimeoutMs of real time passed; Done's last answer.
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 3000);
// Runs the message loop for Ms of real time.
void PumpFor(int Ms);

} // namespace xreal
