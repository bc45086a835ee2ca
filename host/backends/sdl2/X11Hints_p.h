// What the SDL2 backend sets on X windows itself: window manager hints SDL has no call for, and the input focus
// SDL moves to a popup when no window manager runs. Kept apart from the host headers, whose names Xlib's macros
// would clash with. Every call does nothing for a window that is not on X.
#pragma once

struct SDL_Window;

namespace host::detail::x11 {

struct TFrameHints {
    bool Dialog = false;    // a dialog box: the window type tells the window manager so
    bool Resizable = true;
    bool Minimize = true;   // the frame offers these buttons (and the window manager these actions)
    bool Maximize = true;
    bool Close = true;
};

// Sets the frame hints, and the owner (a dialog stays above it and goes with it) when Owner is not null.
void SetFrameHints(SDL_Window* W, const TFrameHints& Hints, SDL_Window* Owner);
// True when W holds the X input focus.
bool HasInputFocus(SDL_Window* W);
// True when no window, or the root by the pointer, holds the X input focus: typed keys reach no window.
bool InputFocusLost(SDL_Window* Any);
// Gives W the X input focus when it is viewable.
void GiveInputFocus(SDL_Window* W);

} // namespace host::detail::x11
