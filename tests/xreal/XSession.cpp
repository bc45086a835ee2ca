// The private X server and the XTest driver of the real-window tests.
#include "tests/xreal/XSession.h"

#include "host/Forms.h"
// Xlib after the host headers: its macros (None, Status, KeyPress...) would clash with their names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace xreal {

namespace {

// Runs a private Xvfb, with openbox in it on request, fakes input there through XTest and reads
// windows, properties and pixels back over a connection of its own. Session() builds the one
// TXSession at first use and so sets DISPLAY before the host chooses its backend. The input calls
// end in a sync, which means the server has taken the events, not that the form has handled them.
// For that the test pumps the host's messages with PumpUntil or PumpFor; Type pumps by itself
// after each character.
Display* Dpy(void* D) { return static_cast<Display*>(D); }

// Starts a program with its output thrown away; the child keeps KeepFd open (Xvfb's -displayfd pipe) and gets
// the environment's Set entries ("NAME=value").
int Spawn(const std::vector<std::string>& Args, int KeepFd = -1, const std::vector<std::string>& Set = {}) {
    const pid_t Pid = fork();
    if (Pid < 0) throw std::runtime_error("cannot fork");
    if (Pid == 0) {
        // The server and the window manager go with the test, also when it is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int Null = open("/dev/null", O_RDWR);
        dup2(Null, 0);
        dup2(Null, 1);
        dup2(Null, 2);
        // Descriptors the test has open would otherwise pass to the child, among them the read end
        // of the display pipe.
        for (int Fd = 3; Fd < 256; ++Fd)
            if (Fd != KeepFd) close(Fd);
        // putenv keeps the pointer instead of copying the text; the strings belong to the caller's
        // vector, which lives on in the child until the exec.
        for (const std::string& E : Set)
            putenv(const_cast<char*>(E.c_str()));
        std::vector<char*> Argv;
        for (const std::string& A : Args)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        execvp(Argv[0], Argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers that
        // the fork copied from the test.
        _exit(127);
    }
    return Pid;
}

// Ends a child politely first: SIGTERM, then up to 100 polls 20 ms apart, about two seconds, then
// SIGKILL. A Pid of 0 means nothing was started, and it is set back to 0 at the end so that a
// second call does nothing.
void Stop(int& Pid) {
    if (!Pid) return;
    kill(Pid, SIGTERM);
    int ExitState;
    for (int I = 0; I < 100 && waitpid(Pid, &ExitState, WNOHANG) == 0; ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // If the loop has already reaped the child, waitpid gives -1 here, not 0, so the kill reaches
    // only a child that is still running.
    if (waitpid(Pid, &ExitState, WNOHANG) == 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, &ExitState, 0);
    }
    Pid = 0;
}

// Gives an empty string when the window is gone, lacks the property or holds it in another type.
// The length of 4096 counts 32-bit units, so up to 16384 bytes are read.
std::string Utf8Property(Display* D, Window W, const char* Property) {
    Atom Type;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    const Atom Utf8 = XInternAtom(D, "UTF8_STRING", False);
    std::string Text;
    if (XGetWindowProperty(D, W, XInternAtom(D, Property, False), 0, 4096, False, Utf8, &Type, &Format, &Count,
                           &After, &Data) == Success &&
        Data) {
        if (Type == Utf8 && Format == 8) Text.assign(reinterpret_cast<char*>(Data), Count);
        // Xlib can hand out a buffer even when the type does not match and no items came back, so
        // it is freed outside the type test.
        XFree(Data);
    }
    return Text;
}

// Expects well-formed UTF-8. The first byte gives the length and its payload bits, each following
// byte adds six: C3 A9 has length 2, C3 & 1F = 3, and 3 << 6 | 29 = E9. A sequence cut off at the
// end of the text stops there without reading past it.
std::vector<char32_t> CodePoints(const std::string& Utf8) {
    std::vector<char32_t> Out;
    for (size_t I = 0; I < Utf8.size();) {
        const unsigned char C = static_cast<unsigned char>(Utf8[I]);
        const int Len = C < 0x80 ? 1 : C < 0xE0 ? 2 : C < 0xF0 ? 3 : 4;
        char32_t Cp = Len == 1 ? C : C & (0xFF >> (Len + 1));
        for (int K = 1; K < Len && I + K < Utf8.size(); ++K)
            Cp = Cp << 6 | (static_cast<unsigned char>(Utf8[I + K]) & 0x3F);
        Out.push_back(Cp);
        I += Len;
    }
    return Out;
}

// Windows of other programs come and go while the tree is walked: a window gone in between is skipped, it does
// not end the test as Xlib's default handler would.
int SkipGoneWindow(Display*, XErrorEvent*) { return 0; }

} // namespace

TXSession::TXSession(bool WindowManager) {
    int Pipe[2];
    if (pipe(Pipe) != 0) throw std::runtime_error("cannot make a pipe");
    // With -displayfd the server picks a free display number itself and writes it to the pipe, so
    // parallel tests do not compete for one. -noreset keeps it from resetting when its last client
    // disconnects.
    FServerPid = Spawn({"Xvfb", "-displayfd", std::to_string(Pipe[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                        "tcp", "-noreset"},
                       Pipe[1]);
    // While the test held the write end open, a server that died would never show up as end of
    // file on the read end.
    close(Pipe[1]);
    std::string Number;
    pollfd P{Pipe[0], POLLIN, 0};
    // The number may arrive in pieces and is complete only with its newline. Each wait lasts at
    // most 10 seconds.
    while (Number.find('\n') == std::string::npos && poll(&P, 1, 10000) > 0) {
        char Buf[16];
        const ssize_t N = read(Pipe[0], Buf, sizeof Buf);
        if (N <= 0) break;
        Number.append(Buf, static_cast<size_t>(N));
    }
    close(Pipe[0]);
    if (Number.empty() || Number.find('\n') == std::string::npos) {
        Stop(FServerPid);
        throw std::runtime_error("Xvfb did not start");
    }
    FDisplayName = ":" + Number.substr(0, Number.find('\n'));
    // Both the host's backend and the openbox child take the display from the environment.
    // WAYLAND_DISPLAY goes so that a Wayland desktop around the test is not picked instead.
    setenv("DISPLAY", FDisplayName.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // The handler holds for the whole process, not for one connection.
    XSetErrorHandler(SkipGoneWindow);
    FDisplay = XOpenDisplay(FDisplayName.c_str());
    if (!FDisplay) {
        Stop(FServerPid);
        throw std::runtime_error("cannot open " + FDisplayName);
    }
    int Event, Error, Major, Minor;
    if (!XTestQueryExtension(Dpy(FDisplay), &Event, &Error, &Major, &Minor))
        throw std::runtime_error("the X server lacks the XTest extension");
    if (WindowManager) {
        // A home of its own: parallel tests' window managers would share their log and state.
        char Home[] = "/tmp/xreal-openbox-XXXXXX";
        // mkdtemp writes the final name over the X's, which is why Home is a writable array and is
        // copied only afterwards.
        if (!mkdtemp(Home)) throw std::runtime_error("cannot make a folder for openbox");
        FWmHome = Home;
        FWmPid = Spawn({"openbox", "--sm-disable"}, -1, {"HOME=" + FWmHome, "XDG_CACHE_HOME=" + FWmHome,
                                                         "XDG_CONFIG_HOME=" + FWmHome});
        const Atom Check = XInternAtom(Dpy(FDisplay), "_NET_SUPPORTING_WM_CHECK", False);
        bool Up = false;
        // A window manager announces itself with this property on the root window. 250 tries 20 ms
        // apart give it about five seconds.
        for (int I = 0; I < 250 && !Up; ++I) {
            Atom Type;
            int Format;
            unsigned long Count, After;
            unsigned char* Data = nullptr;
            XGetWindowProperty(Dpy(FDisplay), DefaultRootWindow(Dpy(FDisplay)), Check, 0, 1, False, XA_WINDOW, &Type,
                               &Format, &Count, &After, &Data);
            Up = Data && Count == 1;
            if (Data) XFree(Data);
            if (!Up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!Up) throw std::runtime_error("openbox did not start");
        // The check window comes before openbox manages windows, and a window mapped in between is never
        // managed: a probe is mapped again until openbox frames it.
        Display* D = Dpy(FDisplay);
        const Window Probe = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 10, 10, 0, 0, 0);
        bool Framed = false;
        for (int I = 0; I < 250 && !Framed; ++I) {
            // Mapped afresh every fifth round, about every 100 ms, which leaves openbox time to
            // react to one mapping before the next.
            if (I % 5 == 0) {
                XUnmapWindow(D, Probe);
                XMapWindow(D, Probe);
            }
            Window Root, Parent, *Children = nullptr;
            unsigned Count = 0;
            XSync(D, False);
            // Framing means reparenting: a managed window hangs under openbox's frame and no
            // longer directly under the root.
            if (XQueryTree(D, Probe, &Root, &Parent, &Children, &Count)) Framed = Parent != Root;
            if (Children) XFree(Children);
            if (!Framed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XDestroyWindow(D, Probe);
        XSync(D, False);
        if (!Framed) throw std::runtime_error("openbox manages no windows");
    }
}

TXSession::~TXSession() {
    // The connection closes while the server still runs. Closing it after the server is gone would
    // be an I/O error, on which Xlib ends the process by default.
    if (FDisplay) XCloseDisplay(Dpy(FDisplay));
    Stop(FWmPid);
    Stop(FServerPid);
    if (!FWmHome.empty()) {
        // With an error code remove_all reports file errors there and does not throw them out of
        // the destructor. The folder goes only after openbox has stopped using it.
        std::error_code Ignored;
        std::filesystem::remove_all(FWmHome, Ignored);
    }
}

// Sends what is buffered and waits until the server has processed it; False keeps the events
// already queued on this connection.
void TXSession::Sync() const { XSync(Dpy(FDisplay), False); }

void TXSession::MoveTo(int X, int Y) {
    // Screen -1 stands for the one the pointer is on. The last argument of the XTest calls is a
    // delay in milliseconds, and CurrentTime is 0, so nothing is delayed.
    XTestFakeMotionEvent(Dpy(FDisplay), -1, X, Y, CurrentTime);
    Sync();
}

void TXSession::Click(int X, int Y, int Button) {
    Display* D = Dpy(FDisplay);
    XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
    XTestFakeButtonEvent(D, static_cast<unsigned>(Button), True, CurrentTime);
    XTestFakeButtonEvent(D, static_cast<unsigned>(Button), False, CurrentTime);
    Sync();
}

// Both clicks go out back to back at one point with no delay, to fall within the receiver's
// double-click time.
void TXSession::DoubleClick(int X, int Y) {
    Display* D = Dpy(FDisplay);
    XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
    for (int I = 0; I < 2; ++I) {
        XTestFakeButtonEvent(D, 1, True, CurrentTime);
        XTestFakeButtonEvent(D, 1, False, CurrentTime);
    }
    Sync();
}

// Acts wherever the pointer was left, so call MoveTo first. The server holds the button down until
// the matching Release.
void TXSession::Press(int Button) {
    XTestFakeButtonEvent(Dpy(FDisplay), static_cast<unsigned>(Button), True, CurrentTime);
    Sync();
}

void TXSession::Release(int Button) {
    XTestFakeButtonEvent(Dpy(FDisplay), static_cast<unsigned>(Button), False, CurrentTime);
    Sync();
}

// Between runs before each move and once more before the release, Steps + 1 times in all, so that
// a caller can pump messages while the button is down. With Steps at 0 the button goes down and up
// at the start point.
void TXSession::Drag(int X1, int Y1, int X2, int Y2, int Steps, const std::function<void()>& Between) {
    Display* D = Dpy(FDisplay);
    XTestFakeMotionEvent(D, -1, X1, Y1, CurrentTime);
    XTestFakeButtonEvent(D, 1, True, CurrentTime);
    Sync();
    for (int I = 1; I <= Steps; ++I) {
        if (Between) Between();
        // Multiplying before dividing makes the last step land exactly on the end: from 10 to 21
        // in 4 steps gives 12, 15, 18, 21.
        XTestFakeMotionEvent(D, -1, X1 + (X2 - X1) * I / Steps, Y1 + (Y2 - Y1) * I / Steps, CurrentTime);
        Sync();
    }
    if (Between) Between();
    XTestFakeButtonEvent(D, 1, False, CurrentTime);
    Sync();
}

void TXSession::Wheel(int X, int Y, int Notches, const std::vector<std::string>& Modifiers) {
    Display* D = Dpy(FDisplay);
    XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
    for (const std::string& M : Modifiers)
        XTestFakeKeyEvent(D, KeyCodeOf(M), True, CurrentTime);
    // X sends the wheel as button clicks, 4 for up and 5 for down, one per notch: Notches = -3 is
    // three clicks of button 5. The modifiers stay down around all of them and are released in
    // reverse order.
    const unsigned Button = Notches > 0 ? 4 : 5;
    for (int I = 0; I < std::abs(Notches); ++I) {
        XTestFakeButtonEvent(D, Button, True, CurrentTime);
        XTestFakeButtonEvent(D, Button, False, CurrentTime);
    }
    for (auto It = Modifiers.rbegin(); It != Modifiers.rend(); ++It)
        XTestFakeKeyEvent(D, KeyCodeOf(*It), False, CurrentTime);
    Sync();
}

void TXSession::HWheel(int X, int Y, int Notches) {
    Display* D = Dpy(FDisplay);
    XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
    // By convention 6 and 7 are the horizontal wheel, left and right, so positive notches scroll
    // right.
    const unsigned Button = Notches > 0 ? 7 : 6;
    for (int I = 0; I < std::abs(Notches); ++I) {
        XTestFakeButtonEvent(D, Button, True, CurrentTime);
        XTestFakeButtonEvent(D, Button, False, CurrentTime);
    }
    Sync();
}

// Takes X keysym names such as Return, plus three short modifier names that stand for the
// left-hand keys. Throws when the name is unknown or no key of the current map carries it.
unsigned char TXSession::KeyCodeOf(const std::string& Name) const {
    const std::string Sym = Name == "Alt" ? "Alt_L" : Name == "Shift" ? "Shift_L" : Name == "Control" ? "Control_L" : Name;
    const KeySym S = XStringToKeysym(Sym.c_str());
    const KeyCode C = S == NoSymbol ? 0 : XKeysymToKeycode(Dpy(FDisplay), S);
    if (!C) throw std::runtime_error("no key for " + Name);
    return C;
}

void TXSession::Key(const std::string& KeySym, const std::vector<std::string>& Modifiers) {
    Display* D = Dpy(FDisplay);
    // Every code is looked up before the first event is sent, so an unknown name throws without
    // leaving a key held down.
    std::vector<KeyCode> Held;
    for (const std::string& M : Modifiers)
        Held.push_back(KeyCodeOf(M));
    // The name only selects a key. A capital letter shares its key with the small one, so it needs
    // Shift among the modifiers to come out as a capital.
    const KeyCode K = KeyCodeOf(KeySym);
    for (KeyCode C : Held)
        XTestFakeKeyEvent(D, C, True, CurrentTime);
    XTestFakeKeyEvent(D, K, True, CurrentTime);
    XTestFakeKeyEvent(D, K, False, CurrentTime);
    for (auto It = Held.rbegin(); It != Held.rend(); ++It)
        XTestFakeKeyEvent(D, *It, False, CurrentTime);
    Sync();
}

void TXSession::Type(const std::string& Utf8) {
    Display* D = Dpy(FDisplay);
    const KeyCode Shift = XKeysymToKeycode(D, XK_Shift_L);
    // The euro sign, U+20AC, becomes keysym 0x010020AC this way.
    for (char32_t Cp : CodePoints(Utf8)) {
        // Latin-1 keysyms are their code points; the rest of Unicode is offset by 0x01000000.
        const KeySym Sym = Cp == '\n' ? XK_Return : (Cp >= 0x20 && Cp <= 0x7E) || (Cp >= 0xA0 && Cp <= 0xFF)
                                                        ? static_cast<KeySym>(Cp)
                                                        : static_cast<KeySym>(0x01000000 | Cp);
        KeyCode C = XKeysymToKeycode(D, Sym);
        // A code of 0 means no key types this character, so a key without symbols is given it.
        // That key is searched for once and then reused, remapped for each further character that
        // needs it.
        if (!C) {
            if (!FSpareKeycode) {
                int Min, Max, PerCode;
                XDisplayKeycodes(D, &Min, &Max);
                KeySym* Map = XGetKeyboardMapping(D, static_cast<KeyCode>(Min), Max - Min + 1, &PerCode);
                for (int K = Max; K >= Min && !FSpareKeycode; --K) {
                    bool Empty = true;
                    // The map holds PerCode symbols per key, starting at key Min: with PerCode 7,
                    // symbol 3 of key Min + 2 is entry 17. Only a key with every entry unset is
                    // taken, so no working key loses its meaning.
                    for (int L = 0; L < PerCode; ++L)
                        Empty = Empty && Map[(K - Min) * PerCode + L] == NoSymbol;
                    if (Empty) FSpareKeycode = K;
                }
                XFree(Map);
                if (!FSpareKeycode) throw std::runtime_error("no spare key code for non-ASCII text");
            }
            // The same symbol on the plain and the shifted level makes the key type it whatever
            // Shift is doing.
            KeySym Both[2] = {Sym, Sym};
            XChangeKeyboardMapping(D, FSpareKeycode, 2, Both, 1);
            Sync();
            // The program's connection reads the new map (MappingNotify) before the key.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            host::Application->ProcessMessages();
            C = static_cast<KeyCode>(FSpareKeycode);
        }
        // Shift is needed only if the symbol sits on the second level and not on the first: true
        // for A on the usual letter key, false for a and for the remapped spare key.
        const bool Shifted = XkbKeycodeToKeysym(D, C, 0, 0) != Sym && XkbKeycodeToKeysym(D, C, 0, 1) == Sym;
        if (Shifted) XTestFakeKeyEvent(D, Shift, True, CurrentTime);
        XTestFakeKeyEvent(D, C, True, CurrentTime);
        XTestFakeKeyEvent(D, C, False, CurrentTime);
        if (Shifted) XTestFakeKeyEvent(D, Shift, False, CurrentTime);
        Sync();
        // A key at a time, so that a remapped key is read with the map it was pressed under.
        host::Application->ProcessMessages();
    }
}

// Under a window manager the request is passed to it, so the new size may come after the return or
// differ from the one asked for; wait for the result with PumpUntil.
void TXSession::ResizeWindow(unsigned long W, int Width, int Height) {
    XResizeWindow(Dpy(FDisplay), W, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
    Sync();
}

host::TColor TXSession::Pixel(int X, int Y) const {
    Display* D = Dpy(FDisplay);
    // Read from the root window, so the result is what the screen shows there, including another
    // window lying on top. A point off the screen fails and gives clNone.
    XImage* I = XGetImage(D, DefaultRootWindow(D), X, Y, 1, 1, AllPlanes, ZPixmap);
    if (!I) return host::clNone;
    const unsigned long V = XGetPixel(I, 0, 0);
    XDestroyImage(I);
    return host::RGB((V >> 16) & 0xFF, (V >> 8) & 0xFF, V & 0xFF);
}

int TXSession::CountPixels(const host::TRect& R, host::TColor C) const {
    Display* D = Dpy(FDisplay);
    // Negative sizes must stop here, as the casts below would turn them into huge unsigned ones.
    if (R.Width() <= 0 || R.Height() <= 0) return 0;
    // One request fetches the whole rectangle, not one per pixel. If part of it lies off the
    // screen the request fails as a whole and the count is 0.
    XImage* I = XGetImage(D, DefaultRootWindow(D), R.Left, R.Top, static_cast<unsigned>(R.Width()),
                          static_cast<unsigned>(R.Height()), AllPlanes, ZPixmap);
    if (!I) return 0;
    int N = 0;
    for (int Y = 0; Y < R.Height(); ++Y)
        for (int X = 0; X < R.Width(); ++X) {
            const unsigned long V = XGetPixel(I, X, Y);
            if (host::RGB((V >> 16) & 0xFF, (V >> 8) & 0xFF, V & 0xFF) == C) ++N;
        }
    XDestroyImage(I);
    return N;
}

std::vector<TXWindowInfo> TXSession::MappedWindows() const {
    Display* D = Dpy(FDisplay);
    std::vector<TXWindowInfo> Out;
    const std::function<void(Window)> Walk = [&](Window W) {
        Window Root, Parent, *Children = nullptr;
        unsigned Count = 0;
        if (!XQueryTree(D, W, &Root, &Parent, &Children, &Count)) return;
        for (unsigned I = 0; I < Count; ++I) {
            XWindowAttributes A;
            // A window is viewable only when all its ancestors are mapped too, so nothing below a
            // skipped one could be visible either.
            if (!XGetWindowAttributes(D, Children[I], &A) || A.map_state != IsViewable) continue;
            TXWindowInfo Info;
            Info.Id = Children[I];
            Info.Name = Utf8Property(D, Children[I], "_NET_WM_NAME");
            Info.OverrideRedirect = A.override_redirect;
            Atom Type;
            int Format;
            unsigned long Count, After;
            unsigned char* Data = nullptr;
            if (XGetWindowProperty(D, Children[I], XInternAtom(D, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                                   &Type, &Format, &Count, &After, &Data) == Success &&
                Data) {
                // Xlib delivers 32-bit property items as an array of long, also where long has 64
                // bits.
                if (Count == 1) Info.Pid = *reinterpret_cast<const long*>(Data);
                XFree(Data);
            }
            int X, Y;
            Window Dummy;
            // The attributes give a position relative to the parent, which may be a window
            // manager's frame. A borderless client at (5, 20) in a frame at (60, 50) has to be
            // reported at (65, 70).
            if (!XTranslateCoordinates(D, Children[I], Root, 0, 0, &X, &Y, &Dummy)) continue;
            Info.Bounds = host::Bounds(X, Y, A.width, A.height);
            // Nameless ordinary windows are left out of the list but still walked, because a named
            // window may sit inside them. A parent is therefore listed before its children.
            if (!Info.Name.empty() || Info.OverrideRedirect) Out.push_back(Info);
            Walk(Children[I]);
        }
        if (Children) XFree(Children);
    };
    Walk(DefaultRootWindow(D));
    return Out;
}

// The first match in the order of the walk wins. Without one the result is a default TXWindowInfo.
TXWindowInfo TXSession::FindWindow(const std::string& Name) const {
    for (const TXWindowInfo& W : MappedWindows())
        if (W.Name == Name) return W;
    return {};
}

std::vector<TXWindowInfo> TXSession::Popups(long Pid) const {
    std::vector<TXWindowInfo> Out;
    // Pid 0 asks for the popups of the test process itself. Override-redirect windows are those a
    // window manager leaves alone, as menus and hints usually are.
    for (const TXWindowInfo& W : MappedWindows())
        if (W.OverrideRedirect && W.Pid == (Pid ? Pid : getpid())) Out.push_back(W);
    return Out;
}

// The answer need not be a window: X also reports 0 for no focus and 1 for focus that follows the
// pointer.
unsigned long TXSession::FocusedWindow() const {
    Window Focus;
    int Revert;
    XGetInputFocus(Dpy(FDisplay), &Focus, &Revert);
    return Focus;
}

// Returns the atoms by name, in the property's order. A missing property or one that holds no
// atoms gives an empty list.
std::vector<std::string> TXSession::AtomList(unsigned long W, const std::string& Property) const {
    Display* D = Dpy(FDisplay);
    std::vector<std::string> Out;
    Atom Type;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(D, W, XInternAtom(D, Property.c_str(), False), 0, 1024, False, XA_ATOM, &Type, &Format,
                           &Count, &After, &Data) == Success &&
        Data) {
        const Atom* Atoms = reinterpret_cast<const Atom*>(Data);
        for (unsigned long I = 0; I < Count; ++I) {
            char* Name = XGetAtomName(D, Atoms[I]);
            if (Name) {
                Out.emplace_back(Name);
                XFree(Name);
            }
        }
        XFree(Data);
    }
    return Out;
}

TXSession& Session() {
    // Lives until the process exits, when its destructor stops the server. If the constructor
    // throws, the static stays unset and the next call tries again.
    static std::unique_ptr<TXSession> S = [] {
        // The backend is chosen at its first use, after this: the SDL2 one, on the private display.
        unsetenv("ORV_HEADLESS");
        const char* Wm = std::getenv("ORV_XREAL_WM");
        return std::make_unique<TXSession>(Wm && std::string(Wm) == "openbox");
    }();
    return *S;
}

bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        // As the loop of TApplication::Run: an error of a handler is shown, the loop goes on.
        try {
            host::Application->ProcessMessages();
        } catch (const std::exception& E) {
            if (host::Application->OnException) host::Application->OnException(host::Application, E);
            else host::Application->ShowException(E);
        }
        Session().Sync();
        // Tested before the deadline, so the condition gets at least one pump and one check even
        // with a timeout of 0.
        if (Done()) return true;
        if (std::chrono::steady_clock::now() > End) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PumpFor(int Ms) {
    // The condition is never met, so this pumps until the time is up, and its false result carries
    // no meaning.
    PumpUntil([] { return false; }, Ms);
}

} // namespace xreal
