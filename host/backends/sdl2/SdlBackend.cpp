// The SDL2 window backend: a real window on the user's display per top-level window; input, text input and
// composition, resize, focus, cursors and the clipboard come from SDL events.
#include <SDL.h>

#include <map>
#include <unistd.h>

#include "host/Forms.h"
#include "host/controls/Input.h"
#include "host/controls/WindowTree_p.h"

namespace host::detail {

namespace {

WORD KeyToVK(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<WORD>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<WORD>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<WORD>(VK_F1 + (k - SDLK_F1));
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
        for (auto& [id, c] : FCursors) SDL_FreeCursor(c);
        SDL_Quit();
    }
    bool IsHeadless() const override { return false; }

    void CreateNative(Window& W, const std::string& Caption) override {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        bool popup = (W.ExStyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW)) != 0;
        if (popup) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_TOOLTIP;
        else flags |= SDL_WINDOW_RESIZABLE;
        SDL_Window* w = SDL_CreateWindow(Caption.c_str(), W.Bounds.Left, W.Bounds.Top, std::max(1, W.Bounds.Width()),
                                         std::max(1, W.Bounds.Height()), flags);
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
    }
    void ShowNative(Window& W, bool Show) override {
        if (!W.Native) return;
        auto* w = static_cast<SDL_Window*>(W.Native);
        if (Show) {
            SDL_ShowWindow(w);
            Present(W, {});
        } else SDL_HideWindow(w);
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
        if (W.Native) SDL_SetWindowTitle(static_cast<SDL_Window*>(W.Native), Caption.c_str());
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
    void SetClipboard(const std::string& Text) override { SDL_SetClipboardText(Text.c_str()); }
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
    HWND WindowOf(Uint32 ID) const {
        auto it = FByID.find(ID);
        return it == FByID.end() ? 0 : it->second;
    }
    TPoint ScreenPoint(Uint32 ID, int X, int Y) const {
        Window* W = Tree().Find(WindowOf(ID));
        if (!W) return {X, Y};
        return {W->Bounds.Left + X, W->Bounds.Top + Y};
    }
    TShiftState MouseShift() const {
        TShiftState s = ModShift(static_cast<Uint16>(SDL_GetModState()));
        Uint32 b = SDL_GetMouseState(nullptr, nullptr);
        if (b & SDL_BUTTON_LMASK) s.Include(ssLeft);
        if (b & SDL_BUTTON_RMASK) s.Include(ssRight);
        if (b & SDL_BUTTON_MMASK) s.Include(ssMiddle);
        return s;
    }
    void Handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_MOUSEMOTION:
            InputMouseMove(ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y), MouseShift());
            break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: {
            TMouseButton b = e.button.button == SDL_BUTTON_RIGHT ? mbRight
                             : e.button.button == SDL_BUTTON_MIDDLE ? mbMiddle
                                                                     : mbLeft;
            if (e.button.button > SDL_BUTTON_RIGHT) break;
            InputMouseButton(ScreenPoint(e.button.windowID, e.button.x, e.button.y), b,
                             e.type == SDL_MOUSEBUTTONDOWN, MouseShift());
            break;
        }
        case SDL_MOUSEWHEEL: {
            int y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y) InputMouseWheel(Tree().CursorPos, y * WHEEL_DELTA, MouseShift());
            break;
        }
        case SDL_KEYDOWN: case SDL_KEYUP: {
            WORD vk = KeyToVK(e.key.keysym.sym);
            if (vk) InputKey(vk, e.type == SDL_KEYDOWN, ModShift(e.key.keysym.mod));
            break;
        }
        case SDL_TEXTINPUT: InputText(e.text.text); break;
        case SDL_TEXTEDITING: InputComposition(e.edit.text[0] != 0, e.edit.text); break;
        case SDL_WINDOWEVENT: {
            HWND h = WindowOf(e.window.windowID);
            if (!h) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: InputWindowResized(h, e.window.data1, e.window.data2); break;
            case SDL_WINDOWEVENT_MOVED: InputWindowMoved(h, e.window.data1, e.window.data2); break;
            case SDL_WINDOWEVENT_CLOSE: InputWindowClose(h); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: InputWindowActivate(h, true); break;
            case SDL_WINDOWEVENT_LEAVE: InputMouseLeftWindows(); break;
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
    std::map<SDL_SystemCursor, SDL_Cursor*> FCursors;
    TTextInput FTextInput;
};

} // namespace

std::unique_ptr<Backend> MakeSdlBackend() {
    // Windows present a software surface of ours. A renderer-backed window surface would make SDL recreate the
    // native window at its first present, where it was created rather than where it was moved since: a popup
    // placed under a cell while hidden would show at the screen's corner. (The environment can still ask for it.)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    if (SDL_GetNumVideoDisplays() < 1) {
        SDL_Quit();
        return nullptr;
    }
    // Text input starts with the first focused window.
    SDL_StopTextInput();
    return std::make_unique<SdlBackend>();
}

} // namespace host::detail
