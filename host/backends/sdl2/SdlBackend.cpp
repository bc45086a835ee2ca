// The SDL2 window backend: a real window on the user's display per top-level window; input, text input and
// composition, resize, focus, cursors and the clipboard come from SDL events. On X the window manager hints SDL does
// not expose (dialog type, owner, the buttons a frame offers) and the focus after a popup are set through Xlib.
#include <SDL.h>

#include <map>
#include <unistd.h>

#include "host/Forms.h"
#include "host/backends/sdl2/X11Clipboard_p.h"
#include "host/backends/sdl2/X11Hints_p.h"
#include "host/controls/Input.h"
#include "host/controls/WindowTree_p.h"

namespace host::detail {

namespace {

// Letters, digits and function keys are mapped by offset because SDL numbers each of those ranges
// without gaps; SDLK_c, for example, gives 'A' + 2, which is 'C'. The rest goes through the
// switch. A result of 0 means the key has no virtual key, and Handle then sends no key input for
// it.
WORD KeyToVK(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<WORD>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<WORD>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<WORD>(VK_F1 + (k - SDLK_F1));
    // SDL puts keypad 0 after keypad 9, so it can't be part of this range and has its own case
    // below. Keypad 3 gives VK_NUMPAD0 + 1 + 2.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<WORD>(VK_NUMPAD0 + 1 + (k - SDLK_KP_1));
    switch (k) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_PAUSE: return VK_PAUSE;
    default: return 0;
    }
}

// The KMOD masks used here cover the left and the right key, so either one sets the flag.
TShiftState ModShift(Uint16 m) {
    TShiftState s;
    if (m & KMOD_SHIFT) s.Include(ssShift);
    if (m & KMOD_CTRL) s.Include(ssCtrl);
    if (m & KMOD_ALT) s.Include(ssAlt);
    return s;
}

class SdlBackend : public Backend {
public:
    ~SdlBackend() override {
        // The cursors have to be freed while SDL's video part is still running, so this comes
        // before SDL_Quit.
        for (auto& [id, c] : FCursors) SDL_FreeCursor(c);
        SDL_Quit();
    }
    bool IsHeadless() const override { return false; }

    void CreateNative(Window& W, const std::string& Caption) override {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (IsPopup(W)) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_TOOLTIP;
        else if (const TCustomForm* F = dynamic_cast<TCustomForm*>(W.Control); F && F->GetFormBorderStyle() == bsNone)
            flags |= SDL_WINDOW_BORDERLESS;
        else if (FrameHintsOf(W).Resizable) flags |= SDL_WINDOW_RESIZABLE;
        SDL_Window* w = SDL_CreateWindow(NativeCaption(Caption).c_str(), W.Bounds.Left, W.Bounds.Top,
                                         std::max(1, W.Bounds.Width()), std::max(1, W.Bounds.Height()), flags);
        if (!w) return; // the window then lives off screen only
        W.Native = w;
        FByID[SDL_GetWindowID(w)] = W.Handle;
    }
    void DestroyNative(Window& W) override {
        if (!W.Native) return;
        auto* w = static_cast<SDL_Window*>(W.Native);
        FByID.erase(SDL_GetWindowID(w));
        SDL_DestroyWindow(w);
        W.Native = nullptr;
        if (IsPopup(W)) ReturnFocusFromPopup(w);
    }
    void ShowNative(Window& W, bool Show) override {
        if (!W.Native) return;
        auto* w = static_cast<SDL_Window*>(W.Native);
        if (Show) {
            if (!IsPopup(W) && dynamic_cast<TCustomForm*>(W.Control))
                x11::SetFrameHints(w, FrameHintsOf(W), W.Handle == MainFormHandle() ? nullptr : OwnerWindow(W));
            SDL_ShowWindow(w);
            Present(W, {});
            // A popup never takes the keyboard; without a window manager SDL gives it the X focus on showing.
            if (IsPopup(W) && x11::HasInputFocus(w)) ReturnFocusFromPopup(w);
        } else {
            SDL_HideWindow(w);
            if (IsPopup(W)) ReturnFocusFromPopup(w);
        }
    }
    void MoveNative(Window& W) override {
        if (!W.Native) return;
        auto* w = static_cast<SDL_Window*>(W.Native);
        int x, y, cw, ch;
        SDL_GetWindowPosition(w, &x, &y);
        SDL_GetWindowSize(w, &cw, &ch);
        if (x != W.Bounds.Left || y != W.Bounds.Top) SDL_SetWindowPosition(w, W.Bounds.Left, W.Bounds.Top);
        if (cw != W.Bounds.Width() || ch != W.Bounds.Height())
            SDL_SetWindowSize(w, std::max(1, W.Bounds.Width()), std::max(1, W.Bounds.Height()));
    }
    void SetCaption(Window& W, const std::string& Caption) override {
        if (W.Native) SDL_SetWindowTitle(static_cast<SDL_Window*>(W.Native), NativeCaption(Caption).c_str());
    }
    void Present(Window& W, const TRect&) override {
        if (!W.Native || !W.Surface) return;
        auto* w = static_cast<SDL_Window*>(W.Native);
        SDL_Surface* dst = SDL_GetWindowSurface(w);
        if (!dst) return;
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(W.Surface->Pixels(), W.Surface->Width(),
                                                              W.Surface->Height(), 32, W.Surface->Stride(),
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (!src) return;
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        SDL_FreeSurface(src);
        SDL_UpdateWindowSurface(w);
    }
    void SetCursorShape(HCURSOR C) override {
        SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
        switch (C) {
        case IDC_IBEAM: id = SDL_SYSTEM_CURSOR_IBEAM; break;
        case IDC_WAIT: id = SDL_SYSTEM_CURSOR_WAIT; break;
        case IDC_CROSS: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        case IDC_SIZENWSE: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case IDC_SIZENESW: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
        case IDC_SIZEWE: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case IDC_SIZENS: id = SDL_SYSTEM_CURSOR_SIZENS; break;
        case IDC_SIZEALL: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
        case IDC_NO: id = SDL_SYSTEM_CURSOR_NO; break;
        case IDC_HAND: id = SDL_SYSTEM_CURSOR_HAND; break;
        case IDC_APPSTARTING: id = SDL_SYSTEM_CURSOR_WAITARROW; break;
        default:
            // The host's own cursors: splitters size, drags keep the arrow.
            if (C == Screen->Cursors(crHSplit)) id = SDL_SYSTEM_CURSOR_SIZEWE;
            else if (C == Screen->Cursors(crVSplit)) id = SDL_SYSTEM_CURSOR_SIZENS;
            break;
        }
        if (C == 0) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_ShowCursor(SDL_ENABLE);
        SDL_Cursor*& c = FCursors[id];
        if (!c) c = SDL_CreateSystemCursor(id);
        if (c) SDL_SetCursor(c);
    }
    std::string GetClipboard() override {
        char* t = SDL_GetClipboardText();
        std::string s = t ? t : "";
        SDL_free(t);
        return s;
    }
    void SetClipboard(const std::string& Text) override {
        x11::ReleaseClipboard();
        SDL_SetClipboardText(Text.c_str());
    }
    // SDL2 has the text alone: on X a window of our own offers the HTML form beside it.
    void SetClipboardWithHtml(const std::string& Text, const std::string& Html) override {
        if (!x11::OwnClipboard(Text, Html)) SetClipboard(Text);
    }
    std::string GetClipboardHtml() override { return x11::OwnedClipboardHtml(); }
    // SDL plays no system sound: the terminal's bell, when the program has one.
    void Beep() override {
        if (isatty(STDERR_FILENO)) {
            const char Bell = '\a';
            (void)!write(STDERR_FILENO, &Bell, 1);
        }
    }
    TSize ScreenSize() override {
        SDL_DisplayMode m;
        if (SDL_GetCurrentDisplayMode(0, &m) == 0) return {m.w, m.h};
        return {1280, 1024};
    }
    DWORD Ticks() override { return SDL_GetTicks(); }
    void AdvanceClock(DWORD) override {}
    // SDL has one text input for the application, and typed characters arrive only through it: it runs whenever a
    // window has the focus, whatever the window's input-method mode.
    void StartTextInput(Window& TopLevel, const TRect& Caret, TImeMode Mode) override {
        FTextInput.Active = true;
        FTextInput.Window = TopLevel.Handle;
        FTextInput.Caret = Caret;
        FTextInput.Mode = Mode;
        SDL_Rect r{Caret.Left, Caret.Top, Caret.Width(), Caret.Height()};
        SDL_SetTextInputRect(&r);
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    }
    void StopTextInput() override {
        FTextInput = {};
        SDL_StopTextInput();
    }
    TTextInput TextInputState() const override { return FTextInput; }

    // With a positive WaitMs this waits up to that many milliseconds for the first event,
    // otherwise it only polls. It then drains the queue without waiting, including events queued
    // while Handle runs, and returns whether there was any.
    bool Pump(int WaitMs) override {
        SDL_Event e;
        bool any = false;
        if (WaitMs > 0 ? SDL_WaitEventTimeout(&e, WaitMs) : SDL_PollEvent(&e)) {
            do {
                Handle(e);
                any = true;
            } while (SDL_PollEvent(&e));
        }
        return any;
    }

private:
    static bool IsPopup(const Window& W) { return (W.ExStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) != 0; }
    // A window without a caption is named after the application, as the window manager would otherwise show a
    // placeholder.
    static std::string NativeCaption(const std::string& Caption) {
        return Caption.empty() ? Application->GetTitle() : Caption;
    }
    // The frame a form's border style and icons give: dialogs and tool windows offer neither minimise nor
    // maximise, fixed frames no resizing, and without the system menu no buttons at all.
    static x11::TFrameHints FrameHintsOf(const Window& W) {
        x11::TFrameHints H;
        const auto* F = dynamic_cast<const TCustomForm*>(W.Control);
        if (!F) return H;
        const TFormBorderStyle B = F->GetFormBorderStyle();
        const TBorderIcons Icons = F->GetBorderIcons();
        const bool Menu = Icons.Contains(biSystemMenu);
        H.Dialog = B == bsDialog;
        H.Resizable = B == bsSizeable || B == bsSizeToolWin;
        const bool Buttons = Menu && B != bsDialog && B != bsToolWindow && B != bsSizeToolWin;
        H.Minimize = Buttons && Icons.Contains(biMinimize);
        H.Maximize = Buttons && Icons.Contains(biMaximize) && H.Resizable;
        H.Close = Menu;
        return H;
    }
    static HWND MainFormHandle() {
        TCustomForm* M = Application->GetMainForm();
        return M && M->HandleAllocated() ? M->GetHandle() : 0;
    }
    // The window a form shown now belongs to: the active one (the form that opened a dialog), else the main form.
    SDL_Window* OwnerWindow(const Window& W) const {
        for (HWND H : {Tree().Active, MainFormHandle()}) {
            Window* O = H && H != W.Handle ? Tree().Find(H) : nullptr;
            if (O && O->Native && O->Visible && !IsPopup(*O)) return static_cast<SDL_Window*>(O->Native);
        }
        return nullptr;
    }
    // Keys go to the window that opened the popup again: the active form, which the popup never took the focus
    // from as far as the window tree is concerned.
    void ReturnFocusFromPopup(SDL_Window* Popup) {
        Window* A = Tree().Find(Tree().Active);
        if (!A || !A->Native || A->Native == Popup) return;
        auto* Opener = static_cast<SDL_Window*>(A->Native);
        if (x11::HasInputFocus(Popup) || x11::InputFocusLost(Opener)) x11::GiveInputFocus(Opener);
    }
    HWND WindowOf(Uint32 ID) const {
        auto it = FByID.find(ID);
        return it == FByID.end() ? 0 : it->second;
    }
    TPoint ScreenPoint(Uint32 ID, int X, int Y) const {
        Window* W = Tree().Find(WindowOf(ID));
        if (!W) return {X, Y};
        return {W->Bounds.Left + X, W->Bounds.Top + Y};
    }
    // The modifiers and buttons as of the event being handled. SDL's own state is the state after every event
    // read so far: a click or Shift+wheel arrives in one batch, so the release would already show at the press.
    TShiftState MouseShift() const {
        TShiftState s = ModShift(FMods);
        if (FButtons & SDL_BUTTON_LMASK) s.Include(ssLeft);
        if (FButtons & SDL_BUTTON_RMASK) s.Include(ssRight);
        if (FButtons & SDL_BUTTON_MMASK) s.Include(ssMiddle);
        return s;
    }
    void Handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_MOUSEMOTION:
            FButtons = e.motion.state;
            InputMouseMove(ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y), MouseShift());
            break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: {
            TMouseButton b = e.button.button == SDL_BUTTON_RIGHT ? mbRight
                             : e.button.button == SDL_BUTTON_MIDDLE ? mbMiddle
                                                                     : mbLeft;
            if (e.button.button > SDL_BUTTON_RIGHT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) FButtons |= SDL_BUTTON(e.button.button);
            else FButtons &= ~SDL_BUTTON(e.button.button);
            InputMouseButton(ScreenPoint(e.button.windowID, e.button.x, e.button.y), b,
                             e.type == SDL_MOUSEBUTTONDOWN, MouseShift());
            break;
        }
        case SDL_MOUSEWHEEL: {
            int y = e.wheel.y, x = e.wheel.x;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                y = -y;
                x = -x;
            }
            const TShiftState Shift = MouseShift();
#if SDL_VERSION_ATLEAST(2, 26, 0)
            const TPoint P = ScreenPoint(e.wheel.windowID, e.wheel.mouseX, e.wheel.mouseY);
#else
            const TPoint P = Tree().CursorPos;
#endif
            // Shift turns the wheel sideways, as a tilting wheel or a touchpad's sideways swipe is: towards the user,
            // which scrolls down, scrolls to the right.
            if (Shift.Contains(ssShift) && !x) {
                x = -y;
                y = 0;
            }
            if (y) InputMouseWheel(P, y * WHEEL_DELTA, Shift);
            if (x) InputMouseHWheel(P, x * WHEEL_DELTA, Shift);
            break;
        }
        case SDL_KEYDOWN: case SDL_KEYUP: {
            FMods = e.key.keysym.mod;
            WORD vk = KeyToVK(e.key.keysym.sym);
            if (vk) InputKey(vk, e.type == SDL_KEYDOWN, ModShift(e.key.keysym.mod));
            break;
        }
        case SDL_TEXTINPUT: InputText(e.text.text); break;
        case SDL_TEXTEDITING: InputComposition(e.edit.text[0] != 0, e.edit.text); break;
        // Ctrl+C, SIGTERM or the session's end (SDL turns the signals into this event).
        case SDL_QUIT: InputQuitRequest(); break;
        case SDL_WINDOWEVENT: {
            HWND h = WindowOf(e.window.windowID);
            if (!h) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: InputWindowResized(h, e.window.data1, e.window.data2); break;
            case SDL_WINDOWEVENT_MOVED: InputWindowMoved(h, e.window.data1, e.window.data2); break;
            case SDL_WINDOWEVENT_CLOSE: InputWindowClose(h); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                // Keys pressed while another program had the keyboard never came as events.
                FMods = static_cast<Uint16>(SDL_GetModState());
                InputWindowActivate(h, true);
                break;
            case SDL_WINDOWEVENT_LEAVE: {
                // The pointer also "leaves" a window for a popup of ours mapped under it (a tooltip laid over its
                // cell, which takes no mouse input): that is no leaving, or the tooltip would hide at once and come
                // back for ever.
                int x = 0, y = 0;
                SDL_GetGlobalMouseState(&x, &y);
                if (!Tree().WindowFromPoint({x, y})) InputMouseLeftWindows();
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED:
                if (Window* W = Tree().Find(h)) Present(*W, {});
                break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }

    std::map<Uint32, HWND> FByID;
    Uint16 FMods = static_cast<Uint16>(SDL_GetModState());
    Uint32 FButtons = 0;
    std::map<SDL_SystemCursor, SDL_Cursor*> FCursors;
    TTextInput FTextInput;
};

} // namespace

std::unique_ptr<Backend> MakeSdlBackend(std::string& Error) {
    // Only a close of the main form ends the program, not the last window going (a form being recreated).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates a window is a click in it too (InputMouseButton activates the form first); SDL would
    // drop a click that comes within a few milliseconds of a focus change, such as the first one on a popup.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The pixels are ours already: the window system's own frame buffer takes them. A renderer behind the window
    // surface would make SDL recreate the window at the first present, at the place it was created, so that a
    // popup moved while hidden (a lookup list placed under its cell) would show at the screen's corner.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A named X display is the one to use: SDL's other drivers would try the console instead.
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    if (!std::getenv("SDL_VIDEODRIVER") && !(Wayland && *Wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Error = SDL_GetError();
        return nullptr;
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        Error = "it has no screen";
        SDL_Quit();
        return nullptr;
    }
    // Text input starts with the first focused window.
    SDL_StopTextInput();
    return std::make_unique<SdlBackend>();
}

} // namespace host::detail
