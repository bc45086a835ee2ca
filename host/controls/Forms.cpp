// Forms (showing, activation, focus inside the form, modal loops, closing) and the screen.
#include <algorithm>

#include "host/Forms.h"
#include "host/classes/ScopeGuard.h"
#include "host/classes/ScopeGuard.h"
#include "host/controls/ControlErrors_p.h"
#include "host/controls/WindowTree_p.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

using detail::Tree;

namespace {
[[noreturn]] void RaiseCannotFocus() {
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
}
} // namespace

// ---- TCustomForm -------------------------------------------------------------------------------------------------------
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // These fields are written directly rather than through setters, so nothing here creates a
    // window or sends a change message; the window comes later, when HandleNeeded is first called.
    FVisible = false;
    FParentFont = false;
    FParentColor = false;
    FColor = clBtnFace;
    FBorderStyle = bsSizeable;
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FCanvas = std::make_unique<TCanvas>();
    FWidth = 320;
    FHeight = 240;
    // The screen keeps a plain pointer to the form, so each registration must be matched by the
    // RemoveForm call in the destructor.
    Screen->AddForm(this);
    if (OnCreate) OnCreate(this);
}

TCustomForm::~TCustomForm() {
    // OnDestroy runs first, while the window and the screen entry still exist for the handler to
    // use. Its exceptions are swallowed because one leaving a destructor would end the program.
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
        }
    }
    if (FFormState.Contains(fsModal)) Application->ModalFinished();
    // Leaving the screen's list before the window goes means that nothing triggered by
    // DestroyHandle can find this half-destroyed form through Screen.
    Screen->RemoveForm(this);
    if (Application && Application->GetMainForm() == this) Application->SetMainForm(nullptr);
    Destroying();
    DestroyHandle();
}

// A form without a parent becomes a top-level popup with caption and system menu, so the child
// styles from the base class have to be stripped. A form embedded in a parent keeps the base
// parameters untouched.
void TCustomForm::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    if (!FParent) {
        P.Style &= ~(WS_CHILD | WS_CLIPSIBLINGS);
        P.Style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
        P.WndParent = 0;
        P.ExStyle &= ~WS_EX_CLIENTEDGE;
    }
}

void TCustomForm::CreateWnd() { TWinControl::CreateWnd(); }

// Applies FPosition once. FPlaced stops later showings from undoing a move by the user, until
// SetPosition clears it. On a 1024x768 screen a centred 320x240 form lands at (1024-320)/2 = 352,
// (768-240)/2 = 264. Positions without a case keep the current bounds.
void TCustomForm::PlaceOnScreen() {
    if (FPlaced || FParent) return;
    FPlaced = true;
    int sw = Screen->GetWidth(), sh = Screen->GetHeight();
    switch (FPosition) {
    case poScreenCenter: case poDesktopCenter:
        SetBounds((sw - FWidth) / 2, (sh - FHeight) / 2, FWidth, FHeight);
        break;
    case poMainFormCenter: case poOwnerFormCenter: {
        TCustomForm* F = FPosition == poMainFormCenter ? Application->GetMainForm() : dynamic_cast<TCustomForm*>(Owner());
        // Centres over the other form: with that form at left 100 and 800 wide, a 320 wide form
        // gets 100 + 240 = 340. If there is no such form, or it is this form itself, the screen
        // centre is used instead.
        if (F && F != this) SetBounds(F->GetLeft() + (F->GetWidth() - FWidth) / 2, F->GetTop() + (F->GetHeight() - FHeight) / 2,
                                      FWidth, FHeight);
        else SetBounds((sw - FWidth) / 2, (sh - FHeight) / 2, FWidth, FHeight);
        break;
    }
    case poDefault: case poDefaultPosOnly: {
        // The counter is shared by all forms, so successive ones step down and right from 24 to 24
        // + 7 * 24 = 192, then start at 24 again.
        static int cascade = 0;
        SetBounds(24 + cascade * 24, 24 + cascade * 24, FWidth, FHeight);
        cascade = (cascade + 1) % 8;
        break;
    }
    default: break;
    }
}

// Brings the window in line with FVisible, which the caller has already changed. Showing places
// the form before creating the handle, so the window is created with its final bounds, and runs
// OnShow before anything appears on screen.
void TCustomForm::SetVisibleWindow(bool Value) {
    if (Value) {
        PlaceOnScreen();
        HandleNeeded();
        {
            FFormState.Include(fsShowing);
            // The guard clears fsShowing even when OnShow throws, so the flag covers exactly the
            // DoShow call.
            TScopeGuard shown([this] { FFormState.Exclude(fsShowing); });
            DoShow();
        }
        if (!FVisible) return; // OnShow hid it again
        ShowWindow(FHandle, SW_SHOW);
        SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (!FActiveControl) {
            if (TWinControl* first = FindNextControl(nullptr, true, true, false)) FActiveControl = first;
        }
        // When the active control cannot take the focus, the form's own window gets it, so the
        // keyboard still reaches this form.
        detail::SetFocusWindow(FActiveControl && FActiveControl->CanFocus() ? FActiveControl->GetHandle() : FHandle);
    } else if (FHandle) {
        DoHide();
        // Read before the window is hidden, because hiding may itself deactivate the form and
        // clear FActive, and the handover below would then be skipped.
        bool wasActive = FActive;
        ShowWindow(FHandle, SW_HIDE);
        if (wasActive) {
            Activate(false);
            if (Tree().Active == FHandle) Tree().Active = 0;
            // Hand activation to the topmost other visible form.
            for (int i = Screen->FormCount() - 1; i >= 0; --i) {
                // AddForm appends, so counting down tries the most recently registered form first.
                // Forms disabled by a modal loop are passed over.
                TCustomForm* F = Screen->Forms(i);
                if (F != this && F->GetVisible() && F->HandleAllocated() && IsWindowEnabled(F->GetHandle())) {
                    F->SetFocus();
                    break;
                }
            }
        }
    }
}

void TCustomForm::CMVisibleChanged(TMessage& M) {
    (void)M;
    // An embedded form shows and hides like any other child control, without placement, OnShow or
    // an activation handover.
    if (FParent) {
        TWinControl::CMVisibleChanged(M);
        return;
    }
    SetVisibleWindow(FVisible);
}

// If the form is visible already, SetVisible may have nothing to change, so raising and focusing
// are done here as well; calling Show again therefore brings the form to the front.
void TCustomForm::Show() {
    SetVisible(true);
    if (FHandle) {
        SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (!FActive) SetFocus();
    }
}

void TCustomForm::Hide() { SetVisible(false); }

bool TCustomForm::IsShowing() const { return FVisible && FHandle && IsWindowVisible(FHandle); }

// A top-level form needs no window yet to count as focusable, since SetFocus creates the handle
// after this check.
bool TCustomForm::CanFocus() const {
    if (FParent) return TWinControl::CanFocus();
    return FVisible && FEnabled;
}

void TCustomForm::SetFocus() {
    if (FParent) {
        TWinControl::SetFocus();
        return;
    }
    if (!CanFocus()) RaiseCannotFocus();
    HandleNeeded();
    HWND target = (FActiveControl && FActiveControl->CanFocus()) ? FActiveControl->GetHandle() : FHandle;
    detail::SetFocusWindow(target);
}

// The early return lets the handlers run only on a real change, although both WM_ACTIVATE and
// SetVisibleWindow call this. FActive is updated before the handler, so a nested call with the
// same value ends at once. Deactivating leaves Screen's active form as it was.
void TCustomForm::Activate(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (Value) {
        FFormState.Include(fsActivated);
        Screen->SetActiveForm(this);
        if (OnActivate) OnActivate(this);
    } else {
        if (OnDeactivate) OnDeactivate(this);
    }
}

void TCustomForm::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_ACTIVATE:
        if (LoWord(M.WParam) != WA_INACTIVE) {
            Activate(true);
            // Give the focus to the active control unless it is inside this form already.
            bool inside = false;
            // Climbs from the focused window through its parents, so focus on a deeply nested
            // control also counts as inside and is left where it is.
            for (detail::Window* w = Tree().Find(GetFocus()); w; w = Tree().Find(w->Parent))
                if (w->Handle == FHandle) inside = true;
            if (!inside) {
                HWND target = (FActiveControl && FActiveControl->CanFocus()) ? FActiveControl->GetHandle() : FHandle;
                detail::SetFocusWindow(target);
            }
        } else Activate(false);
        return;
    case WM_CLOSE: Close(); return;
    case CM_TEXTCHANGED:
        if (!FParent)
            if (detail::Window* W = Tree().Find(FHandle)) detail::TheBackend().SetCaption(*W, FText);
        break;
    // The object is gone after this, so the function must return at once without touching a member
    // or the base handler.
    case CM_RELEASE: delete this; return;
    case WM_SETFOCUS:
        // The form's own window passes the focus on to its active control.
        if (!FParent && FActiveControl && FActiveControl != this && FActiveControl->CanFocus() &&
            FActiveControl->HandleAllocated()) {
            // The base class handles the message for the form's own window first; only then does
            // the focus move on, so the two focus changes arrive in order.
            TWinControl::WndProc(M);
            detail::SetFocusWindow(FActiveControl->GetHandle());
            return;
        }
        break;
    default: break;
    }
    TWinControl::WndProc(M);
}

// Tab and the arrow keys navigate only without Alt or Ctrl; other keys go to the base class.
// Setting Result to 1 marks the key as used.
void TCustomForm::CMDialogKey(TMessage& M) {
    TWMKey k(M);
    TShiftState s = KeyDataToShiftState(k.KeyData());
    if (!s.Contains(ssAlt) && !s.Contains(ssCtrl)) {
        switch (k.CharCode()) {
        case VK_TAB:
            SelectNext(FActiveControl, !s.Contains(ssShift), true);
            M.Result = 1;
            return;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            if (FActiveControl && FActiveControl->GetParent()) {
                // Arrow keys move among the controls of the active control's own parent, Right and
                // Down forward, Left and Up backward, whereas Tab searches from the form.
                FActiveControl->GetParent()->SelectNext(FActiveControl,
                                                        k.CharCode() == VK_RIGHT || k.CharCode() == VK_DOWN, false);
                M.Result = 1;
                return;
            }
            break;
        default: break;
        }
    }
    TWinControl::CMDialogKey(M);
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

bool TCustomForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

// A modal form only records mrCancel here. The loop in ShowModal sees the result and runs
// CloseQuery and DoClose itself, so they are not run twice for one close.
void TCustomForm::Close() {
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction a = caHide;
    DoClose(a);
    if (a == caNone) return;
    // Closing the main form ends the application for every action except caNone, so caFree does
    // not release it here.
    if (Application->GetMainForm() == this) {
        Application->Terminate();
        Hide();
        return;
    }
    if (a == caHide || a == caMinimize) Hide();
    else if (a == caFree) Release();
}

// Deletion is posted rather than done at once, so that the event handler asking for it can finish
// before the object disappears. The handle is needed as the target of the message.
void TCustomForm::Release() {
    HandleNeeded();
    PostMessage(FHandle, CM_RELEASE, 0, 0);
}

// One message of a modal loop. Inside the application's loop a handler's exception is reported as there and the
// form stays up for the user to go on; outside it (the tests pumping) it ends the loop and reaches the caller.
static bool ProcessModalMessage() {
    if (!Application->InRun()) return Application->ProcessMessage();
    try {
        return Application->ProcessMessage();
    } catch (const std::exception& E) {
        if (Application->OnException) Application->OnException(Application, E);
        else Application->ShowException(E);
        return true;
    }
}

int TCustomForm::ShowModal() {
    if (FVisible || FFormState.Contains(fsModal))
        throw EInvalidOperation("Cannot make a visible window modal");
    if (GetCapture()) SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    Application->CancelHint();
    // Other windows take no input while the modal form shows.
    std::vector<HWND> disabled;
    for (auto& [h, w] : Tree().Windows)
        if (w->TopLevel() && h != FHandle && w->Enabled && !(w->ExStyle & WS_EX_TOPMOST)) disabled.push_back(h);
    for (HWND h : disabled) EnableWindow(h, false);
    FFormState.Include(fsModal);
    Application->ModalStarted();
    FModalResult = mrNone;
    // One close for both ways out: hiding a form the loop already hid does nothing.
    auto endModal = [&] {
        FFormState.Exclude(fsModal);
        Application->ModalFinished();
        for (HWND h : disabled)
            EnableWindow(h, true);
        Hide();
    };
    CloseAfter(
        [&] {
            Show();
            if (Application->InRun()) {
                detail::TheBackend().Pump(0);
                while (ProcessModalMessage()) {
                }
            } else {
                Application->ProcessMessages();
            }
            if (Application->OnModalShow) Application->OnModalShow(this);
            for (;;) {
                if (Application->Terminated()) {
                    if (!FModalResult) FModalResult = mrCancel;
                }
                if (FModalResult != mrNone) {
                    TCloseAction a = caHide;
                    if (CloseQuery())
                        DoClose(a);
                    else
                        a = caNone;
                    if (a == caNone) {
                        FModalResult = mrNone;
                        continue;
                    }
                    break;
                }
                if (ProcessModalMessage()) continue;
                bool idleWorked = Application->Idle();
                if (FModalResult != mrNone) continue;
                if (ProcessModalMessage()) continue;
                if (Application->IsHeadless()) {
                    if (!idleWorked)
                        throw EInvalidOperation("Modal form '" + GetName() +
                                                "' waits for input that cannot come (headless, nothing queued)");
                } else {
                    detail::TheBackend().Pump(Application->InputWait(50));
                }
            }
        },
        endModal);
    return FModalResult;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) return;
    // The control must lie inside this form and not be the form itself; null is accepted and
    // clears the choice. Whether it can take the focus is checked only on a visible form that is
    // not loading, so a control can be chosen in advance.
    if (Control && (Control == this || GetParentForm(Control) != this ||
                    (!ComponentState().Contains(csLoading) && FVisible && !Control->CanFocus())))
        RaiseCannotFocus();
    FActiveControl = Control;
    if (!ComponentState().Contains(csLoading) && FActive && Control && Control->HandleAllocated())
        detail::SetFocusWindow(Control->GetHandle());
}

// Control must not be null. SetActiveControl does nothing if the control is already the active
// one, so the real focus is compared and moved separately. On an inactive visible form SetFocus
// does that work.
void TCustomForm::FocusControl(TWinControl* Control) {
    if (!Control->CanFocus()) RaiseCannotFocus();
    bool wasActive = FActive;
    SetActiveControl(Control);
    if (!wasActive && FVisible) SetFocus();
    else if (wasActive && Control->HandleAllocated() && GetFocus() != Control->GetHandle())
        detail::SetFocusWindow(Control->GetHandle());
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    if (Control == FFocusedControl) return true;
    // Focus on the form itself leaves FActiveControl alone, so the form still knows which control
    // to return to. Both fields change before any message goes out, so handlers see the new state.
    if (Control != this) FActiveControl = Control;
    TWinControl* old = FFocusedControl;
    FFocusedControl = Control;
    // CM_EXIT up the old chain to the common ancestor, CM_ENTER down the new one.
    std::vector<TWinControl*> oldChain, newChain;
    // Example: moving from Edit1 to Edit2 in the same Panel1 gives the chains Edit1, Panel1 and
    // Edit2, Panel1. Panel1 is in both, so only Edit1 gets CM_EXIT and only Edit2 gets CM_ENTER.
    for (TWinControl* c = old; c && c != this; c = c->GetParent()) oldChain.push_back(c);
    for (TWinControl* c = Control; c && c != this; c = c->GetParent()) newChain.push_back(c);
    for (TWinControl* c : oldChain)
        if (std::find(newChain.begin(), newChain.end(), c) == newChain.end()) c->Perform(CM_EXIT, 0, 0);
    if (FFocusedControl != Control) return false; // an exit handler moved the focus elsewhere
    // The chain was built from the inside out, so walking it backwards lets containers get
    // CM_ENTER before the controls within them.
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end()) (*it)->Perform(CM_ENTER, 0, 0);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    return true;
}

// Drops the form's references to a control and to whatever it contains, so removing a panel also
// covers a focused edit inside it. No CM_EXIT is sent.
void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    (void)Removing;
    if (!Control) return;
    if (FActiveControl && Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
    if (FFocusedControl && Control->ContainsControl(FFocusedControl)) {
        FFocusedControl = nullptr;
        if (FHandle && Control->HandleAllocated()) {
            for (detail::Window* w = Tree().Find(GetFocus()); w; w = Tree().Find(w->Parent))
                if (w->Handle == Control->GetHandle()) {
                    Tree().Focus = FHandle; // quietly: the control is going away
                    break;
                }
        }
    }
}

void TCustomForm::SetPosition(TPosition Value) {
    if (Value == FPosition) return;
    FPosition = Value;
    // Clearing the flag lets the new position take effect, at once for a visible form and
    // otherwise at the next showing.
    FPlaced = false;
    if (FVisible) PlaceOnScreen();
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(TCanvas* DC) {
    if (!OnPaint) return;
    TRect clip = DC->GetClipRect();
    // FCanvas only borrows the surface being painted, with the same origin and clipping, so
    // OnPaint cannot draw outside the area being updated. The guard below gives the surface back
    // even if the handler throws.
    FCanvas->SetSurface(DC->Surface(), DC->SurfaceOrigin(), clip);
    TRegion r;
    if (GetClipRgn(DC, &r) == 1) SelectClipRgn(FCanvas.get(), &r);
    FCanvas->GetFont()->Assign(GetFont());
    TScopeGuard release([this] { FCanvas->ReleaseSurface(); });
    Paint();
}

void TCustomForm::SaveToPNG(const std::string& FileName) {
    HandleNeeded();
    detail::ReleaseOutOfPaintCanvases();
    detail::Window* W = Tree().Find(FHandle);
    if (W->Visible) Tree().PaintTree(FHandle);
    else {
        // Setting the flag directly instead of calling ShowWindow keeps OnShow, activation and
        // focus out of it.
        W->Visible = true; // paint the hidden form off screen, then put it back
        Tree().PaintTree(FHandle);
        W->Visible = false;
    }
    W->Surface->SaveToPNG(FileName);
}

// Reports the components this form owns, whichever control they sit in, rather than its child
// windows.
void TCustomForm::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    (void)Root;
    for (int I = 0; I < ComponentCount(); ++I)
        Proc(Components(I));
}

// Climbs to the outermost control, so for a form embedded in another the outer one is returned.
// The result is null for a null argument or when the outermost control is not a form.
TCustomForm* GetParentForm(TControl* Control) {
    TControl* c = Control;
    while (c && c->GetParent()) c = c->GetParent();
    return dynamic_cast<TCustomForm*>(c);
}

TCustomForm* ValidParentForm(TControl* Control) {
    TCustomForm* F = GetParentForm(Control);
    if (!F) detail::RaiseNoParentWindow(Control ? Control->GetName() : std::string());
    return F;
}

// ---- TScreen -------------------------------------------------------------------------------------------------------------
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    FHintFont = std::make_unique<TFont>();
    FHintFont->SetColor(clInfoText);
    FMenuFont = std::make_unique<TFont>();
    FMenuFont->SetColor(clMenuText);
}
TScreen::~TScreen() = default;

int TScreen::GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor) return;
    FCursor = Value;
    // The host:: prefix is required, since the member of the same name hides the global function.
    // For crDefault the window under the pointer is asked to choose its cursor, so the change
    // shows without waiting for a mouse move.
    if (Value != crDefault) host::SetCursor(Cursors(Value));
    else {
        TPoint p;
        GetCursorPos(p);
        HWND h = WindowFromPoint(p);
        if (h) detail::Send(h, WM_SETCURSOR, h, MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    }
}

HCURSOR TScreen::Cursors(TCursor Index) const {
    // Unlisted indexes are subtracted from 0x10000, so distinct indexes give distinct handles; an
    // unlisted 5 becomes 0xFFFB.
    switch (Index) {
    case crNone: return 0;
    case crDefault: case crArrow: return IDC_ARROW;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: case crSQLWait: return IDC_WAIT;
    case crNoDrop: case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    // The host's own cursors get handles of their own (the backends show the nearest system shape).
    default: return 0x10000 - Index;
    }
}

TCustomForm* TScreen::Forms(int Index) const {
    if (Index < 0 || Index >= FormCount()) throw EListError("Form index out of bounds (" + std::to_string(Index) + ")");
    return FForms[static_cast<size_t>(Index)];
}

TWinControl* TScreen::GetActiveControl() const { return FActiveForm ? FActiveForm->GetActiveControl() : nullptr; }

void TScreen::AddForm(TCustomForm* Form) { FForms.push_back(Form); }
// Also forgets the form as the active one, so GetActiveControl cannot follow a pointer to a
// destroyed form.
void TScreen::RemoveForm(TCustomForm* Form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
    if (FActiveForm == Form) FActiveForm = nullptr;
}
void TScreen::SetActiveForm(TCustomForm* Form) { FActiveForm = Form; }

} // namespace host
