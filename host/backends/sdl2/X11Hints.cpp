// Xlib calls of the SDL2 backend (see X11Hints_p.h).
#include "host/backends/sdl2/X11Hints_p.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>

namespace host::detail::x11 {

namespace {

// Converts to false unless both the connection and the window id are set, so each function below
// needs one test before it calls Xlib.
struct TXWindow {
    Display* Dpy = nullptr;
    ::Window Id = 0;
    explicit operator bool() const { return Dpy && Id; }
};

// A null window, a failed query and a video driver other than X11 all give the empty pair.
TXWindow XWindowOf(SDL_Window* W) {
    if (!W) return {};
    SDL_SysWMinfo Info;
    // SDL reads the version from Info to learn which layout the caller was built with, so it must
    // be filled in before the query.
    SDL_VERSION(&Info.version);
    if (!SDL_GetWindowWMInfo(W, &Info) || Info.subsystem != SDL_SYSWM_X11) return {};
    return {Info.info.x11.display, Info.info.x11.window};
}

// The layout the window managers read from _MOTIF_WM_HINTS.
struct TMotifHints {
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the fields
    // must not become fixed 32-bit integers.
    unsigned long Flags, Functions, Decorations;
    long InputMode;
    unsigned long State;
};
constexpr unsigned long MotifHintsFunctions = 1, MotifHintsDecorations = 2;
constexpr unsigned long MotifFuncResize = 2, MotifFuncMove = 4, MotifFuncMinimize = 8, MotifFuncMaximize = 16,
                        MotifFuncClose = 32;
constexpr unsigned long MotifDecorBorder = 2, MotifDecorResizeH = 4, MotifDecorTitle = 8, MotifDecorMenu = 16,
                        MotifDecorMinimize = 32, MotifDecorMaximize = 64;

// A focus change may race with the window being unmapped; the BadMatch that follows must not end the program
// through Xlib's default handler.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

} // namespace

void SetFrameHints(SDL_Window* W, const TFrameHints& Hints, SDL_Window* Owner) {
    const TXWindow X = XWindowOf(W);
    if (!X) return;
    // Moving, the border and the title are always granted; the loop adds the rest. With only
    // Resizable and Close on, Functions is 4 | 2 | 32 = 38 and Decorations is 2 | 8 | 4 | 16 = 30.
    TMotifHints M{MotifHintsFunctions | MotifHintsDecorations, MotifFuncMove, MotifDecorBorder | MotifDecorTitle, 0, 0};
    struct TPart {
        bool On;
        unsigned long Function, Decoration;
    };
    for (const TPart& P : {TPart{Hints.Resizable, MotifFuncResize, MotifDecorResizeH},
                           TPart{Hints.Minimize, MotifFuncMinimize, MotifDecorMinimize},
                           TPart{Hints.Maximize, MotifFuncMaximize, MotifDecorMaximize},
                           TPart{Hints.Close, MotifFuncClose, MotifDecorMenu}})
        if (P.On) {
            M.Functions |= P.Function;
            M.Decorations |= P.Decoration;
        }
    const Atom MotifAtom = XInternAtom(X.Dpy, "_MOTIF_WM_HINTS", False);
    XChangeProperty(X.Dpy, X.Id, MotifAtom, MotifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&M), 5);
    if (Hints.Dialog) {
        const Atom Type = XInternAtom(X.Dpy, "_NET_WM_WINDOW_TYPE", False);
        const Atom DialogType = XInternAtom(X.Dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(X.Dpy, X.Id, Type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&DialogType), 1);
    }
    if (const TXWindow O = XWindowOf(Owner)) XSetTransientForHint(X.Dpy, X.Id, O.Id);
    XFlush(X.Dpy);
}

bool HasInputFocus(SDL_Window* W) {
    const TXWindow X = XWindowOf(W);
    if (!X) return false;
    ::Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(X.Dpy, &Focus, &Revert);
    return Focus == X.Id;
}

// Any only supplies the connection to ask on. False is also the answer when it is not on X, so
// false does not prove that some window has the focus.
bool InputFocusLost(SDL_Window* Any) {
    const TXWindow X = XWindowOf(Any);
    if (!X) return false;
    ::Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(X.Dpy, &Focus, &Revert);
    return Focus == None || Focus == PointerRoot || Focus == DefaultRootWindow(X.Dpy);
}

void GiveInputFocus(SDL_Window* W) {
    const TXWindow X = XWindowOf(W);
    if (!X) return;
    XWindowAttributes A;
    if (!XGetWindowAttributes(X.Dpy, X.Id, &A) || A.map_state != IsViewable) return;
    // Errors of earlier requests arrive here, while the usual handler is still in place to see
    // them.
    XSync(X.Dpy, False);
    auto* Previous = XSetErrorHandler(IgnoreXError);
    XSetInputFocus(X.Dpy, X.Id, RevertToParent, CurrentTime);
    // Errors come back asynchronously: without this wait, a BadMatch could arrive after the
    // previous handler is restored.
    XSync(X.Dpy, False);
    XSetErrorHandler(Previous);
}

} // namespace host::detail::x11
