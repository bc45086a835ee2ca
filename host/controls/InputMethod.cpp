// The input method: the process's locale, the input method and mode of windows, keyboard layouts, and the
// backend's text input, which follows the focus.
#include <cstdlib>
#include <cstring>

#include "host/Forms.h"
#include "host/controls/Input.h"
#include "host/controls/WindowTree_p.h"
#include "host/win/User.h"

namespace host {

using detail::Tree;
using detail::Window;

// ---- System locale -----------------------------------------------------------------------------------------------
TSysLocale SysLocaleFromEnvironment() {
    TSysLocale L;
    for (const char* Var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* V = std::getenv(Var);
        if (V == nullptr || *V == '\0') continue;
        // The language is what comes before the territory, code set or modifier: "ja_JP.UTF-8", "zh", "ko@x".
        const size_t Len = std::strcspn(V, "_.@");
        auto Is = [&](const char* Lang) { return Len == std::strlen(Lang) && std::strncmp(V, Lang, Len) == 0; };
        if (Is("ja")) L.PriLangID = LANG_JAPANESE;
        else if (Is("zh")) L.PriLangID = LANG_CHINESE;
        else if (Is("ko")) L.PriLangID = LANG_KOREAN;
        L.FarEast = L.PriLangID != LANG_NEUTRAL;
        break;
    }
    return L;
}

TSysLocale SysLocale = SysLocaleFromEnvironment();

// ---- Input method of windows -------------------------------------------------------------------------------------
void SetImeMode(HWND Wnd, TImeMode Mode) {
    Window* W = Tree().Find(Wnd);
    if (!W || W->ImeMode == Mode) return;
    W->ImeMode = Mode;
    if (Tree().TextInputWnd == Wnd) detail::FollowTextInput();
}

void SetImeCompositionRect(HWND Wnd, const TRect& Rect) {
    Window* W = Tree().Find(Wnd);
    if (!W || W->ImeComposition == Rect) return;
    W->ImeComposition = Rect;
    if (Tree().TextInputWnd == Wnd) detail::FollowTextInput();
}

TImeMode GetWindowImeMode(HWND Wnd) {
    Window* W = Tree().Find(Wnd);
    return W ? W->ImeMode : imDontCare;
}

void SetImeName(const TImeName& Name) {
    auto& T = Tree();
    const TImeName Default = Screen ? Screen->GetDefaultIme() : TImeName();
    if ((Name.empty() || Name == Default) && Screen) ActivateKeyboardLayout(Screen->GetDefaultKbLayout(), KLF_ACTIVATE);
    else T.ImeName = Name;
}

TImeName GetActiveImeName() { return Tree().ImeName; }

// ---- Keyboard layouts --------------------------------------------------------------------------------------------
HKL GetKeyboardLayout(DWORD ThreadId) {
    (void)ThreadId;
    return Tree().KeyboardLayout;
}

HKL ActivateKeyboardLayout(HKL Layout, UINT Flags) {
    (void)Flags;
    auto& T = Tree();
    HKL old = T.KeyboardLayout;
    if (Layout) T.KeyboardLayout = Layout;
    // The default layout comes with the default input method.
    if (Screen && Layout == Screen->GetDefaultKbLayout()) T.ImeName = Screen->GetDefaultIme();
    return old;
}

// ---- Text input --------------------------------------------------------------------------------------------------
TTextInput CurrentTextInput() {
    auto& T = Tree();
    TTextInput S = detail::TheBackend().TextInputState();
    // The backend speaks of its native window; the caller wants the window that takes the text, on the screen.
    if (S.Active) {
        if (Window* Top = T.Find(S.Window)) OffsetRect(S.Caret, Top->Bounds.Left, Top->Bounds.Top);
        S.Window = T.TextInputWnd;
    }
    S.Composing = T.ComposingWnd != 0;
    return S;
}

namespace detail {

void StartTextInput(HWND H) {
    auto& T = Tree();
    Window* W = T.Find(H);
    if (!W || T.Focus != H) return;
    Window* Top = T.TopLevelOf(W);
    if (!Top) return;
    // A composition open in another window ends there; the input method goes on composing into this one.
    if (T.ComposingWnd && T.ComposingWnd != H) {
        if (T.Find(T.ComposingWnd)) T.Post(T.ComposingWnd, WM_IME_ENDCOMPOSITION, 0, 0);
        T.ComposingWnd = 0;
    }
    T.TextInputWnd = H;
    TRect Caret = T.ClientInWindow(*W);
    if (!W->ImeComposition.IsEmpty()) {
        const TRect& R = W->ImeComposition;
        Caret = TRect{Caret.Left + R.Left, Caret.Top + R.Top, Caret.Left + R.Right, Caret.Top + R.Bottom};
    }
    const TPoint Origin = T.WindowOrigin(*W);
    OffsetRect(Caret, Origin.X - Top->Bounds.Left, Origin.Y - Top->Bounds.Top);
    TheBackend().StartTextInput(*Top, Caret, W->ImeMode);
}

void StopTextInput(HWND H) {
    auto& T = Tree();
    if (T.TextInputWnd != H) return;
    T.TextInputWnd = 0;
    // When the focus moves on to another window (it is set before WM_KILLFOCUS goes out, or quietly when a
    // focused control goes), that window takes the text input over: stopping it in between would throw away what
    // the user is composing.
    if (T.Focus && T.Focus != H && T.Find(T.Focus)) {
        StartTextInput(T.Focus);
        return;
    }
    T.ComposingWnd = 0;
    TheBackend().StopTextInput();
}

void FollowTextInput() {
    auto& T = Tree();
    if (T.TextInputWnd) StartTextInput(T.TextInputWnd);
}

} // namespace detail

} // namespace host
