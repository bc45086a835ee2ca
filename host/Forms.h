// Forms, the application object (message loop, idle, timers' clock, hint machinery) and the screen.
//
// Invariants:
//  1. One TApplication and one TScreen per process (Application, Screen); they exist before main and outlive
//     every form. Forms owned by Application are freed when it goes.
//  2. ShowModal returns only when ModalResult became non-zero (or the form was closed, which sets mrCancel); the
//     loop pumps the same queue as the main loop, so posted messages, timers and painting go on inside it.
//     Windows of other forms are disabled for input while a modal form shows and enabled again afterwards.
//  3. At most one hint window shows at a time; it belongs to the application and is replaced when a hint of another
//     window class comes.
//  4. In headless mode the clock moves only through AdvanceTime; a modal loop that would wait for ever (no message,
//     no timer, no idle handler, no OnModalShow) raises EInvalidOperation instead of hanging.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Controls.h"
#include "host/win/User.h"

namespace host {

class TMainMenu;

// What a form's controls tell the designer editing it. The designer interfaces (host/DesignIntf.h, IDesigner)
// implement it, so that controls reach their designer without depending on the design-time layer.
class IDesignerHook {
public:
    virtual ~IDesignerHook() = default;
    // The form was changed by one of its controls (a grid's column sized with the mouse, say).
    virtual void Modified() = 0;
    // Every message a control of the designed form receives comes here first (the control's WndProc asks while
    // the control is designed); true means the designer took it and the control never sees it.
    virtual bool IsDesignMsg(TControl* Sender, TMessage& Message) {
        (void)Sender;
        (void)Message;
        return false;
    }
};

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormState { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormStateSet = TSet<TFormState>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// The base of top-level windows: caption, border, modal loop, active control and the designer hook.
class TCustomForm : public TWinControl {
public:
    HOST_CLASS_NAME(TCustomForm)
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Shows the form modally: runs the message loop until ModalResult is set, hides the form and returns it.
    // EInvalidOperation "Cannot make a visible window modal" when the form already shows.
    virtual int ShowModal();
    void Show();
    void Hide();
    // Asks CloseQuery, then OnClose with caHide (caFree for an MDI-less form whose handler says so); a modal form
    // gets ModalResult mrCancel instead of hiding.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages pending now are handled (safe from the form's own handlers).
    void Release();
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    TFormStateSet GetFormState() const { return FFormState; }
    bool Active() const { return FActive; }

    // The control with the focus inside the form (or the one that gets it when the form activates).
    TWinControl* GetActiveControl() const { return FActiveControl; }
    // Makes Control the active control; when the form is active it takes the focus. EInvalidOperation when Control
    // is not on this form or cannot take the focus while the form shows.
    void SetActiveControl(TWinControl* Control);
    // Called when focus moves inside the form; keeps ActiveControl and sends CM_EXIT / CM_ENTER along the chain.
    virtual bool SetFocusedControl(TWinControl* Control);
    void FocusControl(TWinControl* Control);
    void DefocusControl(TWinControl* Control, bool Removing);

    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value);
    // A form's BorderStyle is its frame kind (bsSizeable by default); Get/SetBorderStyle read and set the same.
    TFormBorderStyle GetFormBorderStyle() const { return FBorderStyle; }
    void SetFormBorderStyle(TFormBorderStyle Value) { SetBorderStyle(Value); }
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
    bool GetKeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    TWindowState GetWindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value) { FWindowState = Value; }
    TMainMenu* GetMenu() const { return FMenu; }
    void SetMenu(TMainMenu* Value) { FMenu = Value; }

    bool IsShowing() const override;
    void SetFocus() override;
    bool CanFocus() const override;
    int BorderSize() const override { return 0; }

    // Paints the whole form now and saves its window's pixels as PNG (headless and SDL alike).
    void SaveToPNG(const std::string& FileName);

    // The designer editing this form (nil at run time); its controls tell it when they change themselves.
    IDesignerHook* GetDesigner() const { return FDesigner; }
    void SetDesigner(IDesignerHook* Value) { FDesigner = Value; }
    // A form file holds the components the form owns, in creation order; each control comes back on the form.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnPaint;

    // Called by the window tree; not for applications.
    void Activate(bool Value);

protected:
    friend class TApplication;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Paint();
    void PaintWindow(TCanvas* DC) override;

public:
    void WndProc(TMessage& Message) override;

protected:
    void CMDialogKey(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void SetVisibleWindow(bool Value);
    void PlaceOnScreen();

    TModalResult FModalResult = mrNone;
    TFormStateSet FFormState;
    bool FActive = false;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    TPosition FPosition = poDesigned;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    bool FKeyPreview = false;
    TWindowState FWindowState = wsNormal;
    TMainMenu* FMenu = nullptr;
    IDesignerHook* FDesigner = nullptr;
    bool FPlaced = false;
    std::unique_ptr<TCanvas> FCanvas;
};

// A top-level window of the application, as an application makes and shows it.
class TForm : public TCustomForm {
public:
    HOST_CLASS_NAME(TForm)
    using TCustomForm::TCustomForm;
    TCanvas* GetCanvas() const { return FCanvas.get(); }
};

// The form holding Control (walking up the parents), or nil.
TCustomForm* GetParentForm(TControl* Control);
// As GetParentForm, but raises EInvalidOperation "Control 'Name' has no parent window" when there is none.
TCustomForm* ValidParentForm(TControl* Control);

// ---- Screen ---------------------------------------------------------------------------------------------------
class TScreen : public TComponent {
public:
    HOST_CLASS_NAME(TScreen)
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;
    int GetWidth() const;
    int GetHeight() const;
    TRect GetDesktopRect() const { return Rect(0, 0, GetWidth(), GetHeight()); }
    TRect GetWorkAreaRect() const { return GetDesktopRect(); }
    int GetPixelsPerInch() const { return ScreenPixelsPerInch; }
    // crDefault lets each control show its own cursor; anything else shows everywhere at once.
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // The system cursor for a TCursor (0 for crNone).
    HCURSOR Cursors(TCursor Index) const;
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const;
    TCustomForm* GetActiveForm() const { return FActiveForm; }
    TWinControl* GetActiveControl() const;
    TFont* GetHintFont() const { return FHintFont.get(); }
    TFont* GetMenuFont() const { return FMenuFont.get(); }
    // The default input method name and keyboard layout (a single one on this host).
    TImeName GetDefaultIme() const { return FDefaultIme; }
    HKL GetDefaultKbLayout() const { return FDefaultKbLayout; }

    // Called by forms; not for applications.
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void SetActiveForm(TCustomForm* Form);

private:
    TCursor FCursor = crDefault;
    std::vector<TCustomForm*> FForms;
    TCustomForm* FActiveForm = nullptr;
    std::unique_ptr<TFont> FHintFont;
    std::unique_ptr<TFont> FMenuFont;
    TImeName FDefaultIme;
    HKL FDefaultKbLayout = 1;
};

// ---- Application ------------------------------------------------------------------------------------------------
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
using TShowHintEvent = std::function<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;
using THelpEvent = std::function<bool(UINT Command, intptr_t Data, bool& CallHelp)>;
using TModalShowEvent = std::function<void(TCustomForm* Form)>;

// The application object: the message loop, the exception handler, the hint machinery and the main form.
class TApplication : public TComponent {
public:
    HOST_CLASS_NAME(TApplication)
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // --- Loop -------------------------------------------------------------------------------------------------------
    void Initialize() {}
    // Creates a form owned by the application; the first one becomes MainForm.
    template <typename T>
    T* CreateForm() {
        T* F = new T(this);
        if (!FMainForm) FMainForm = F;
        return F;
    }
    // Shows MainForm and runs the loop until Terminate (or the main form closes). Exceptions escaping handlers go
    // to HandleException and the loop goes on.
    void Run();
    // Handles every message waiting now, fires due timers, paints what is invalid; returns when nothing is left.
    void ProcessMessages();
    // Handles one message; with none waiting, runs idle handling and waits for one (headless: returns).
    void HandleMessage();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // OnException when assigned; otherwise the exception is rethrown to whoever pumps messages (the tests), except
    // inside Run, which shows it with ShowException and goes on (modal loops inside Run too, their form staying).
    void HandleException(TObject* Sender);
    // The exception's message in a modal error box titled with the application's title; EAbort shows nothing.
    // Headless the box shows only when OnModalShow is there to answer it.
    void ShowException(const std::exception& E);
    TCustomForm* GetMainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Form) { FMainForm = Form; }
    // The title set, or else the program file's name without its extension; message boxes and the exception box
    // carry it.
    std::string GetTitle() const;
    void SetTitle(const std::string& Value) { FTitle = Value; }
    std::string GetExeName() const;
    // True when the windows are the headless backend's off-screen surfaces.
    bool IsHeadless() const;

    // --- Clock --------------------------------------------------------------------------------------------------
    // Milliseconds of the host clock (GetTickCount).
    DWORD Now() const;
    // Headless: moves the virtual clock forward by Ms, firing every timer (WM_TIMER and the hint machinery's) that
    // falls due on the way, in time order, with the messages they cause handled between them. Under a display it
    // processes messages for that long of real time.
    void AdvanceTime(int Ms);

    // --- Hints --------------------------------------------------------------------------------------------------
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    int GetHintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    int GetHintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int Value) { FHintShortPause = Value; }
    int GetHintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }
    TColor GetHintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    // The hint window class used when CM_HINTSHOW leaves THintInfo.HintWindowClass as it found it.
    THintWindowClass GetHintWindowClass() const { return FHintWindowClass; }
    void SetHintWindowClass(THintWindowClass Value) { FHintWindowClass = Value ? Value : HintWindowClassOf<THintWindow>(); }
    // The long hint of the control under the pointer (the status-line text).
    std::string GetHint() const { return FHint; }
    void SetHint(const std::string& Value);
    // Hides the hint and forgets the control it was for (the next pointer move over a control starts a new pause).
    void CancelHint();
    // Shows the hint of the control at CursorPos (screen) now, without the pause.
    void ActivateHint(const TPoint& CursorPos);
    // The hint window showing now, or nil.
    THintWindow* ActiveHintWindow() const;
    // The control the machinery is tracking (under the pointer), or nil.
    TControl* HintControl() const { return FHintControl; }
    void HideHint();

    // --- Help ---------------------------------------------------------------------------------------------------
    // Records the request and fires OnHelp; true when a handler took it.
    bool HelpContext(int Context);
    int LastHelpContext() const { return FLastHelpContext; }

    // --- Modal state --------------------------------------------------------------------------------------------
    void ModalStarted();
    void ModalFinished();
    int ModalLevel() const { return FModalLevel; }

    TIdleEvent OnIdle;
    TMessageEvent OnMessage;
    TExceptionEvent OnException;
    TShowHintEvent OnShowHint;
    TNotifyEvent OnHint;
    THelpEvent OnHelp;
    // Called once a modal form (ShowModal, MessageDlg) shows, inside its loop: tests and scripts answer it here.
    TModalShowEvent OnModalShow;

    // --- For the window tree and the backends; not for applications --------------------------------------------
    // Hint machinery: the pointer moved over Control at screen point P.
    void HintMouseMessage(TControl* Control, const TPoint& P);
    void HintTimerExpired(int Kind);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // One pass of message handling as the loops use it: true when something was handled.
    bool ProcessMessage();
    // Calls OnIdle; true when there is a handler. IdleDone: whether the last call left nothing to do, so that a
    // loop may wait for input (a handler that says it is not done is called again once the queue is empty).
    bool Idle();
    bool IdleDone() const { return FIdleDone; }
    // How long a loop may wait for input after an idle call: until the next timer is due, at most Longest
    // milliseconds; not at all while the idle handler has work left.
    int InputWait(int Longest) const;
    bool InRun() const { return FInRun; }

private:
    void ShowHintNow(bool Reshow);
    void StartHintTimer(int Ms, int Kind);
    void StopHintTimer();

    bool FTerminated = false;
    bool FInRun = false;
    bool FIdleDone = true;
    TCustomForm* FMainForm = nullptr;
    std::string FTitle;
    bool FShowingException = false; // the exception box is up
    bool FShowHint = true;
    int FHintPause = 500;
    int FHintShortPause = 50;
    int FHintHidePause = 2500;
    TColor FHintColor = clInfoBk;
    THintWindowClass FHintWindowClass = HintWindowClassOf<THintWindow>();
    std::string FHint;
    THintWindow* FHintWindow = nullptr;
    THintWindowClass FHintWindowKind = nullptr;
    TControl* FHintControl = nullptr;
    TRect FHintCursorRect;
    bool FHintActive = false;
    uintptr_t FHintTimer = 0;
    int FLastHelpContext = 0;
    int FModalLevel = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

} // namespace host
