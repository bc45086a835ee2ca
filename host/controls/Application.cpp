// The application object: message loop, key and hint pre-processing, idle, the clock, and the hint machinery.
//
// Hint machinery invariants:
//  1. FHintControl is the control the pointer is over (the nearest one up the parents with ShowHint), guarded by
//     free notification; the pause timer runs only while it is set.
//  2. A new pause starts when the pointer moves to another hint control or leaves the cursor rectangle the control
//     gave in CM_HINTSHOW; while a hint shows (or just showed) the short pause applies.
//  3. One timer drives the machinery: kind 1 = pause over, show; kind 2 = hide timeout; kind 3 = reshow timeout.
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "host/Dialogs.h"
#include "host/Forms.h"
#include "host/classes/ScopeGuard.h"
#include "host/Menus.h"
#include "host/controls/WindowTree_p.h"
#include "host/win/User.h"

namespace host {

using detail::Tree;

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

// The timer callback captures this object, so it must not outlive it.
TApplication::~TApplication() { StopHintTimer(); }

bool TApplication::IsHeadless() const { return detail::TheBackend().IsHeadless(); }

DWORD TApplication::Now() const { return GetTickCount(); }

// readlink writes no terminating null, so the string is built from the returned length. A failed
// or empty read gives an empty string.
std::string TApplication::GetExeName() const {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Keys reach the focused control as CN_KEYDOWN / CN_CHAR first; a control or the form taking the key there ends it.
static bool IsKeyMsg(const TMsg& Msg) {
    UINT m = Msg.message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP && m != WM_CHAR && m != WM_SYSCHAR)
        return false;
    // Key presses go out under their CN_ number, CN_BASE plus the message. A nonzero answer means
    // the key was taken, and ProcessMessage then neither translates nor dispatches it.
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        // Popup menu shortcuts of the focused control's form are not handled here; the menu window takes keys.
        return detail::Send(Msg.hwnd, CN_BASE + m, Msg.wParam, Msg.lParam) != 0;
    }
    if (m == WM_CHAR) return detail::Send(Msg.hwnd, CN_CHAR, Msg.wParam, Msg.lParam) != 0;
    // Key releases and WM_SYSCHAR are not offered first; they go on to normal dispatch.
    return false;
}

// The characters a key makes without text input: control characters (Enter, Esc, Tab, Backspace, Ctrl+letter).
// Printable text arrives as its own WM_CHAR from the backend's text input.
static void TranslateMessage(const TMsg& Msg) {
    if (Msg.message != WM_KEYDOWN) return;
    WORD k = static_cast<WORD>(Msg.wParam);
    TChar c = 0;
    // GetKeyState sets the high bit while a key is down, which makes the result negative.
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (k) {
    case VK_RETURN: c = 13; break;
    case VK_ESCAPE: c = 27; break;
    case VK_TAB: c = 9; break;
    case VK_BACK: c = 8; break;
    default:
        // Letters map to 1 through 26: Ctrl+C is 67 - 65 + 1 = 3.
        if (ctrl && k >= 'A' && k <= 'Z') c = static_cast<TChar>(k - 'A' + 1);
        break;
    }
    if (!c) return;
    // The copy keeps the window and the other fields of the key press, so the character goes to
    // the same window.
    TMsg ch = Msg;
    ch.message = WM_CHAR;
    ch.wParam = c;
    // The character goes before the input that follows, as a posted message does.
    Tree().Queue.push_front({ch, Tree().SyncKeys});
}

// Mouse bookkeeping before a mouse message reaches its window: enter/leave, cursor shape, hint machinery.
static void PreDispatchMouse(const TMsg& Msg) {
    auto& T = Tree();
    if (Msg.message != WM_MOUSEMOVE && Msg.message != WM_NCMOUSEMOVE) return;
    TWinControl* W = detail::ControlOf(Msg.hwnd);
    if (!W) return;
    TControl* over = W;
    // The screen point comes from the tracked cursor position, as the message holds client
    // coordinates for WM_MOUSEMOVE.
    TPoint screen = T.CursorPos;
    if (Msg.message == WM_MOUSEMOVE) {
        TPoint cp{GetXLParam(Msg.lParam), GetYLParam(Msg.lParam)};
        // A child without its own window gets no messages of its own, so the window is asked which
        // control lies under the point. Without a hit the window itself counts.
        if (TControl* g = W->ControlAtPos(cp, false)) over = g;
    }
    if (over != T.MouseControl) {
        TControl* old = T.MouseControl;
        // Stored before the leave message goes out, so a handler that asks already sees the new
        // control. If that handler changes MouseControl again, the enter message below is dropped.
        T.MouseControl = over;
        if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
        if (T.MouseControl == over) over->Perform(CM_MOUSEENTER, 0, 0);
    }
    // The enter and leave handlers may have destroyed the window.
    if (!detail::ControlOf(Msg.hwnd)) return;
    // A non-client move carries its hit-test code in wParam; a client move always means HTCLIENT.
    int hit = Msg.message == WM_MOUSEMOVE ? HTCLIENT : static_cast<int>(Msg.wParam);
    // While another window holds the capture, the cursor shape is left to that window.
    if (!T.Capture || T.Capture == Msg.hwnd) detail::Send(Msg.hwnd, WM_SETCURSOR, Msg.hwnd, MakeLParam(hit, WM_MOUSEMOVE));
    if (T.MouseControl) Application->HintMouseMessage(T.MouseControl, screen);
}

// Does one unit of work and returns true if there was any: one message, else one round of
// painting, else due timers. False means that nothing is pending, which the loops take as the
// moment to go idle or wait.
bool TApplication::ProcessMessage() {
    auto& T = Tree();
    TMsg msg;
    if (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            FTerminated = true;
            return true;
        }
        bool handled = false;
        // OnMessage sees the message before hints, keys and dispatch, and can end its processing
        // by setting handled.
        if (OnMessage) OnMessage(msg, handled);
        if (handled) return true;
        if (FHintWindow && FHintWindow->IsActive() && FHintWindow->IsHintMsg(msg)) CancelHint();
        if (!detail::ControlOf(msg.hwnd) && msg.hwnd) return true; // the window went away meanwhile
        // Must come before TranslateMessage: a key taken as CN_KEYDOWN then produces no character.
        if (IsKeyMsg(msg)) return true;
        TranslateMessage(msg);
        // Enter, leave and cursor handling run before the window sees the move, so its handler
        // finds MouseControl up to date.
        PreDispatchMouse(msg);
        DispatchMessage(msg);
        return true;
    }
    // As the window system orders them: posted input first, then painting, timers last.
    detail::ReleaseOutOfPaintCanvases();
    if (T.PaintAll()) return true;
    return T.FireDueTimers();
}

// Drains all pending work without waiting. An exception ends the draining, and what is still
// queued stays for the next call. Without OnException it goes on to the caller.
void TApplication::ProcessMessages() {
    detail::TheBackend().Pump(0);
    try {
        while (ProcessMessage()) {
        }
    } catch (const std::exception&) {
        if (!OnException) throw;
        HandleException(this);
    }
}

bool TApplication::Idle() {
    FIdleDone = true;
    if (!OnIdle) return false;
    bool done = true;
    OnIdle(this, done);
    FIdleDone = done;
    return true;
}

int TApplication::InputWait(int Longest) const {
    if (!FIdleDone) return 0;
    DWORD due;
    if (Tree().NextDue(due)) return std::clamp(static_cast<int>(due - GetTickCount()), 0, Longest);
    return Longest;
}

void TApplication::HandleMessage() {
    if (ProcessMessage()) return;
    Idle();
    if (ProcessMessage()) return;
    if (!IsHeadless()) detail::TheBackend().Pump(InputWait(100));
}

void TApplication::Run() {
    FInRun = true;
    if (FMainForm) FMainForm->Show();
    while (!FTerminated) {
        try {
            detail::TheBackend().Pump(0);
            if (!ProcessMessage()) {
                Idle();
                if (IsHeadless() && !ProcessMessage()) break; // nothing can ever come
                if (!IsHeadless()) detail::TheBackend().Pump(InputWait(100));
            }
            if (FMainForm && !FMainForm->GetVisible()) break;
        } catch (const std::exception& E) {
            if (OnException) OnException(this, E);
            else ShowException(E);
        }
    }
    FInRun = false;
}

void TApplication::Terminate() {
    // The flag ends Run at its next test. The quit message sets the same flag again when
    // ProcessMessage takes it.
    FTerminated = true;
    PostQuitMessage(0);
}

// Must be called from within a catch block: the bare throw picks up the exception being handled,
// and without one the program would terminate. With no OnException the exception travels on to the
// caller.
void TApplication::HandleException(TObject* Sender) {
    try {
        throw;
    } catch (const std::exception& E) {
        if (OnException) OnException(Sender, E);
        else throw;
    }
}

void TApplication::ShowException(const std::exception& E) {
    // Work the user stopped needs no word.
    if (dynamic_cast<const EAbort*>(&E)) return;
    // Headless, a box shows only when something answers it (OnModalShow); one that failed itself or fails while a
    // box is up (a handler raising on every paint) goes to stderr rather than into boxes without end.
    if (IsHeadless() && !OnModalShow) return;
    if (FShowingException) {
        std::fprintf(stderr, "%s: %s\n", GetTitle().c_str(), E.what());
        return;
    }
    TValueHold<bool> showing(FShowingException, true);
    try {
        TForm* Box = CreateMessageDialog(E.what(), mtError, {mbOK});
        TScopeGuard freeBox([Box] { delete Box; });
        Box->SetName("ExceptionBox");
        Box->SetCaption(GetTitle());
        Box->ShowModal();
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", GetTitle().c_str(), E.what());
    }
}

std::string TApplication::GetTitle() const {
    if (!FTitle.empty()) return FTitle;
    // As the host names an application that never set a title: after its program file.
    const std::string Exe = GetExeName();
    std::string Name = Exe.substr(Exe.find_last_of('/') + 1);
    if (const size_t Dot = Name.rfind('.'); Dot != std::string::npos && Dot > 0) Name.erase(Dot);
    return Name;
}

// Lets Ms milliseconds pass while messages and timers are served. With a real display it pumps
// until the time is over; headless, it moves the clock itself and does not wait.
void TApplication::AdvanceTime(int Ms) {
    if (Ms < 0) throw EInvalidOperation("Time cannot go backwards");
    auto& B = detail::TheBackend();
    if (!B.IsHeadless()) {
        DWORD end = GetTickCount() + static_cast<DWORD>(Ms);
        // The signed difference keeps the comparison right across a wrap of the tick counter.
        while (static_cast<int32_t>(end - GetTickCount()) > 0) {
            ProcessMessages();
            // Waits at most 10 ms at a time so that timers and messages are served in between.
            B.Pump(std::min<int>(10, static_cast<int32_t>(end - GetTickCount())));
        }
        ProcessMessages();
        return;
    }
    DWORD target = GetTickCount() + static_cast<DWORD>(Ms);
    for (;;) {
        ProcessMessages();
        DWORD due;
        DWORD now = GetTickCount();
        // The clock moves from one due timer to the next, so each fires at its own time. With 100
        // ms to pass and timers due after 40 and 70, the steps are 40, 30 and 30. A timer due
        // exactly at the target still fires.
        if (Tree().NextDue(due) && static_cast<int32_t>(due - target) <= 0) {
            // A timer that is already due needs no clock step; the next round's ProcessMessages
            // serves it.
            if (static_cast<int32_t>(due - now) > 0) B.AdvanceClock(due - now);
            continue;
        }
        if (static_cast<int32_t>(target - now) > 0) B.AdvanceClock(target - now);
        ProcessMessages();
        return;
    }
}

void TApplication::SetShowHint(bool Value) {
    if (Value == FShowHint) return;
    FShowHint = Value;
    // Turning hints off also removes a hint that is showing or waiting.
    if (!Value) CancelHint();
}

void TApplication::SetHint(const std::string& Value) {
    if (Value == FHint) return;
    FHint = Value;
    if (OnHint) OnHint(this);
}

bool TApplication::HelpContext(int Context) {
    // The context is remembered even when no OnHelp handler is set.
    FLastHelpContext = Context;
    bool call = true;
    if (OnHelp) return OnHelp(0, Context, call);
    return false;
}

void TApplication::ModalStarted() { ++FModalLevel; }
void TApplication::ModalFinished() {
    // The level does not go below zero, even if a finish arrives without a start.
    if (FModalLevel > 0) --FModalLevel;
}

// TControl's destructor also calls this directly, so it must accept components that never
// registered here and repeated calls for the same one. The pointer comparisons make both harmless.
void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FHintControl) {
        FHintControl = nullptr;
        StopHintTimer();
        HideHint();
    }
    if (AComponent == FHintWindow) FHintWindow = nullptr;
    if (AComponent == FMainForm) FMainForm = nullptr;
}

// ---- Hint machinery ----------------------------------------------------------------------------------------------------
static TControl* HintTargetOf(TControl* C) {
    // A control being designed is passed over, but the search goes on to its parents.
    for (TControl* c = C; c; c = c->GetParent())
        if (c->GetShowHint() && !c->ComponentState().Contains(csDesigning)) return c;
    return nullptr;
}

void TApplication::StartHintTimer(int Ms, int Kind) {
    // One timer serves all three kinds, so the running one is stopped before a new one starts; its
    // kind is captured in the callback.
    StopHintTimer();
    FHintTimer = Tree().StartInternalTimer(static_cast<UINT>(std::max(1, Ms)), [this, Kind] { HintTimerExpired(Kind); });
}

void TApplication::StopHintTimer() {
    if (FHintTimer) Tree().StopInternalTimer(FHintTimer);
    FHintTimer = 0;
}

// Called for mouse moves with the control under the pointer. It decides whether the current hint
// state still holds or a new pause has to start.
void TApplication::HintMouseMessage(TControl* Control, const TPoint& P) {
    if (!FShowHint) return;
    TControl* c = HintTargetOf(Control);
    if (!c) {
        // Over something without hints the whole state is reset, including the short-pause mode.
        if (FHintControl) CancelHint();
        return;
    }
    TPoint cp = c->ScreenToClient(P);
    // Moving within the same rectangle changes nothing, so the running pause is not restarted by
    // each move.
    if (c == FHintControl && PtInRect(FHintCursorRect, cp)) return;
    bool wasActive = FHintWindow && FHintWindow->IsActive();
    int pause = (wasActive || FHintActive) ? FHintShortPause : FHintPause;
    // The control gets the address of the pause and may change it; WParam tells it whether hints
    // are already in progress.
    c->Perform(CM_HINTSHOWPAUSE, (wasActive || FHintActive) ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
    HideHint();
    if (FHintControl != c) {
        if (FHintControl) FHintControl->RemoveFreeNotification(this);
        FHintControl = c;
        c->FreeNotification(this);
    }
    // The whole client area serves as the rectangle until ShowHintNow takes the one the control
    // gives in CM_HINTSHOW.
    FHintCursorRect = c->GetClientRect();
    FHintActive = wasActive || FHintActive;
    if (pause <= 0) ShowHintNow(false);
    else StartHintTimer(pause, 1);
}

void TApplication::HintTimerExpired(int Kind) {
    // Stopping first makes the timer fire once; each case may then start a new one.
    StopHintTimer();
    switch (Kind) {
    case 1: ShowHintNow(false); break;
    case 2:
        HideHint();
        // After a timeout the hint mode is over, so the next control waits for the full pause
        // again.
        FHintActive = false;
        break;
    case 3: ShowHintNow(true); break;
    default: break;
    }
}

// Collects the hint data, lets the control and then OnShowHint change or refuse it, and finally
// shows the window and starts the next timer. It runs after the pause, on a reshow timeout, and at
// once from ActivateHint.
void TApplication::ShowHintNow(bool Reshow) {
    (void)Reshow;
    TControl* c = FHintControl;
    if (!c || !FShowHint) return;
    TPoint screen;
    GetCursorPos(screen);
    THintInfo info;
    info.HintControl = c;
    info.HintWindowClass = FHintWindowClass;
    // The hint starts 20 pixels below the cursor position unless a handler moves it.
    info.HintPos = {screen.X, screen.Y + 20};
    info.HintMaxWidth = Screen->GetWidth();
    info.HintColor = FHintColor;
    info.CursorRect = c->GetClientRect();
    info.CursorPos = c->ScreenToClient(screen);
    info.ReshowTimeout = 0;
    info.HideTimeout = FHintHidePause;
    info.HintStr = GetShortHint(c->GetHint());
    // The control may change any field of info; a nonzero answer suppresses the hint.
    LRESULT suppress = c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    if (FHintControl != c) return; // the control went away in its handler
    bool canShow = suppress == 0;
    // OnShowHint comes last, so it can still allow a hint the control refused, or the reverse.
    if (OnShowHint) OnShowHint(info.HintStr, canShow, info);
    FHintCursorRect = info.CursorRect;
    if (!canShow || info.HintStr.empty()) {
        HideHint();
        // A refused or empty hint can ask to be tried again later by giving a reshow time.
        if (info.ReshowTimeout > 0) StartHintTimer(info.ReshowTimeout, 3);
        return;
    }
    THintWindowClass cls = info.HintWindowClass ? info.HintWindowClass : HintWindowClassOf<THintWindow>();
    // A hint window of another class cannot be reused. The field is cleared before the delete, so
    // code run by the destructor does not find the dying window through it.
    if (FHintWindow && FHintWindowKind != cls) {
        THintWindow* old = FHintWindow;
        FHintWindow = nullptr;
        delete old;
    }
    if (!FHintWindow) {
        FHintWindow = cls(this);
        FHintWindowKind = cls;
    }
    FHintWindow->SetColor(info.HintColor);
    FHintWindow->SetBiDiMode(c->GetBiDiMode());
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    // CalcHintRect gives the size and offset for the text; the rectangle is then moved to the
    // wanted screen position.
    OffsetRect(r, info.HintPos.X, info.HintPos.Y);
    FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
    FHintActive = true;
    // With one timer, a reshow time takes precedence over hiding. HintStayUp or a hide time of
    // zero starts no timer, so the hint stays until something cancels it.
    if (info.ReshowTimeout > 0) StartHintTimer(info.ReshowTimeout, 3);
    else if (info.HideTimeout > 0 && info.HideTimeout != HintStayUp) StartHintTimer(info.HideTimeout, 2);
}

void TApplication::HideHint() {
    // Releases only the window handle; the object is kept for the next hint.
    if (FHintWindow && FHintWindow->IsActive()) FHintWindow->ReleaseHandle();
}

// Resets everything, unlike HideHint: after this the next hint waits for the full pause, and
// moving over the same control counts as a new visit.
void TApplication::CancelHint() {
    StopHintTimer();
    HideHint();
    if (FHintControl) FHintControl->RemoveFreeNotification(this);
    FHintControl = nullptr;
    FHintActive = false;
    FHintCursorRect = TRect{};
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
    // Disabled controls are included in the search, so they can show hints here too.
    TControl* c = HintTargetOf(FindDragTarget(CursorPos, true));
    if (!c) return;
    if (FHintControl != c) {
        if (FHintControl) FHintControl->RemoveFreeNotification(this);
        FHintControl = c;
        c->FreeNotification(this);
    }
    // Shows without a pause.
    ShowHintNow(false);
}

THintWindow* TApplication::ActiveHintWindow() const {
    return FHintWindow && FHintWindow->IsActive() ? FHintWindow : nullptr;
}

} // namespace host
