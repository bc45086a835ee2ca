// Controls: the generic control layer (TControl, TWinControl, TCustomControl, TGraphicControl), the hint window,
// the mouse object and the types and events every control shares.
//
// Message dispatch. Every message a control receives goes through its virtual `WndProc(TMessage&)`:
//   1. TControl::WndProc routes mouse and key messages through the design-time and drag checks, then calls
//      Dispatch(Message).
//   2. Dispatch switches on Message.Msg and calls the protected virtual handler named after the message
//      (WM_SIZE -> WMSize, CM_FONTCHANGED -> CMFontChanged, ...); a message without a handler goes to
//      DefaultHandler, which does the window system's default processing (WM_RBUTTONUP -> WM_CONTEXTMENU, ...).
// A descendant handles a message either by overriding its handler (`void WMSize(TMessage& Message) override`) and
// calling the inherited handler where the base handling is wanted, or by overriding WndProc:
//
//     void WndProc(TMessage& Message) override {
//         switch (Message.Msg) {
//         case CM_DEFERLAYOUT: CMDeferLayout(Message); return;   // a private message
//         default: TCustomGrid::WndProc(Message);              // "inherited" for everything else
//         }
//     }
//
// Handlers read the message through the views of host/Messages.h (TWMMouse M(Message); M.XPos()) and set
// Message.Result. Perform(Msg, WParam, LParam) sends a message to a control synchronously and returns the result;
// SendMessage/PostMessage (host/win/User.h) do the same through the window of a windowed control.
//
// Input reaches controls as the host delivers it: WM_LBUTTONDOWN ... dispatched to MouseDown/MouseMove/MouseUp
// (Button, Shift, X, Y); capture is taken on button down for controls with csCaptureMouse; double clicks arrive as
// WM_LBUTTONDBLCLK within the double-click time and distance; WM_KEYDOWN/WM_CHAR/WM_KEYUP to the focused control's
// KeyDown/KeyPress/KeyUp (Key by reference, 0 = swallowed) after the parent form's KeyPreview; keys a control does
// not want (WM_GETDLGCODE) go to the form as CM_DIALOGKEY (Tab, Enter, Esc, arrows); the wheel to DoMouseWheel.
//
// Invariants:
//  1. A windowed control has a window (HandleAllocated) only while its parent has one, or when it is top-level;
//     destroying a window destroys its children's windows first. Windows can come and go many times.
//  2. Parent and Controls are two-way: a control is in its parent's Controls list exactly when its Parent is that
//     parent. A windowed control frees its child controls when it is destroyed, whoever owns them (as the host
//     does); a child freed first leaves its parent's list.
//  3. Setters compare, assign, then notify once (CM_xxxCHANGED to the control, and to children for inherited
//     values such as ParentFont, ParentColor, ParentShowHint, ParentBiDiMode).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Classes.h"
#include "host/Graphics.h"
#include "host/Messages.h"
#include "host/Types.h"

namespace host {

class TControl;
class TWinControl;
class TPopupMenu;
class THintWindow;
class TCustomForm;

// A character of WM_CHAR and KeyPress: a Unicode code point (so #32-#255 are the Latin-1 characters the host's
// code page has at those numbers). 0 = swallowed.
using TChar = char32_t;
// UTF-8 of one code point (empty for 0 and for values outside Unicode, U+FFFD for a surrogate, which UTF-8 has
// no form for).
std::string CharToUtf8(TChar C);
// Code points of UTF-8 text, decoded strictly: an ill-formed sequence is one U+FFFD (see DecodeUtf8Char).
std::vector<TChar> Utf8ToChars(const std::string& S);

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
// Border styles of controls (bsNone, bsSingle) and forms (all).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
                imSHanguel, imHanguel };
using TImeName = std::string;
// The input method of a window. The mode travels with the window and reaches the window system's input method
// while the window has the focus (imDontCare leaves the input method as it is). The host has a single keyboard
// layout, so SetImeName only names the input method in use; an empty name or the screen's default activates the
// default layout, which brings the default input method back.
void SetImeMode(HWND Wnd, TImeMode Mode);
TImeMode GetWindowImeMode(HWND Wnd);
// Where the input method's composition window of Wnd goes while Wnd takes text: Rect in Wnd's client coordinates
// (an edit control's text rectangle); an empty Rect puts it back on the whole client area, the default.
void SetImeCompositionRect(HWND Wnd, const TRect& Rect);
void SetImeName(const TImeName& Name);
TImeName GetActiveImeName();
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// Cursors: the host's numbers (crDrag -12 and crMultiDrag -16 are relied on).
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

enum TControlStateFlag { csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
                         csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking };
using TControlState = TSet<TControlStateFlag>;
enum TControlStyleFlag { csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
                         csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible,
                         csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector, csActionClient,
                         csMenuEvents };
using TControlStyle = TSet<TControlStyleFlag>;

// ---- Events ----------------------------------------------------------------------------------------------------
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, TChar& Key)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TDockOverEvent =
    std::function<void(TObject* Sender, TControl* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDockDropEvent = std::function<void(TObject* Sender, TControl* Source, int X, int Y)>;
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TConstrainedResizeEvent =
    std::function<void(TObject* Sender, int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight)>;

// ---- Hint information ------------------------------------------------------------------------------------------
// The class of a hint window, as a factory: HintWindowClassOf<TMyHintWindow>() gives one. Comparable, so the
// machinery keeps a hint window while the class stays the same.
using THintWindowClass = THintWindow* (*)(TComponent* AOwner);
template <typename T>
THintWindow* CreateHintWindowOf(TComponent* AOwner) {
    return new T(AOwner);
}
template <typename T>
constexpr THintWindowClass HintWindowClassOf() {
    return &CreateHintWindowOf<T>;
}

// What CM_HINTSHOW hands the control under the pointer; the control may change any field. HideTimeout $7FFFFFFF
// keeps the hint up; ReshowTimeout > 0 asks again after that many ms; the pointer leaving CursorRect (client
// coordinates of HintControl) asks again at once.
struct THintInfo {
    TControl* HintControl = nullptr;
    THintWindowClass HintWindowClass = nullptr;
    TPoint HintPos;           // screen
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    TRect CursorRect;         // client of HintControl
    TPoint CursorPos;         // client of HintControl
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    std::string HintStr;
    void* HintData = nullptr;
};
constexpr int HintStayUp = 0x7FFFFFFF;

// CM_HINTSHOW: LParam -> THintInfo; Result 0 = show, 1 = suppress.
struct TCMHintShow : TMessageView {
    using TMessageView::TMessageView;
    THintInfo& HintInfo() const { return *reinterpret_cast<THintInfo*>(Message.LParam); }
};
// CM_HINTSHOWPAUSE: WParam 1 when a hint is showing already; LParam -> the pause in ms, which the control may set.
struct TCMHintShowPause : TMessageView {
    using TMessageView::TMessageView;
    bool WasActive() const { return Message.WParam != 0; }
    int& Pause() const { return *reinterpret_cast<int*>(Message.LParam); }
};

// ---- Size constraints --------------------------------------------------------------------------------------------
class TSizeConstraints : public TPersistent {
public:
    HOST_CLASS_NAME(TSizeConstraints)
    explicit TSizeConstraints(TControl* Control) : FControl(Control) {}
    void Assign(TPersistent* Source) override;
    // 0 = no limit. A negative value raises EInvalidOperation and changes nothing.
    int GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value);
    int GetMinHeight() const { return FMinHeight; }
    void SetMinHeight(int Value);
    int GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value);
    int GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int Value);
    TNotifyEvent OnChange;

private:
    void Change();
    TControl* FControl;
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// ---- TControl ----------------------------------------------------------------------------------------------------
class TControl : public TComponent {
public:
    HOST_CLASS_NAME(TControl)
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // --- Parent and geometry (Left/Top in the parent's client coordinates; screen for a top-level control) -------
    TWinControl* GetParent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    // The reader's parent link: a control read inside a windowed control's record gets it as Parent (a control
    // read inside a plain component keeps its parent).
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // Moves and sizes the control (constraints applied, negative sizes become 0); repaints and sends WM_SIZE /
    // Resize when the size changed.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect GetBoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    // (0, 0, client width, client height): the control's size less its border and scroll bars.
    virtual TRect GetClientRect() const;
    int GetClientWidth() const { return GetClientRect().Width(); }
    int GetClientHeight() const { return GetClientRect().Height(); }
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    // Screen position of the client area's top-left.
    virtual TPoint GetClientOrigin() const;
    TPoint ClientToScreen(const TPoint& P) const;
    TPoint ScreenToClient(const TPoint& P) const;
    // Client point of this control to the client point of its parent and back.
    TPoint ClientToParent(const TPoint& P, TWinControl* AParent = nullptr) const;
    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* GetConstraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }

    // --- State ----------------------------------------------------------------------------------------------------
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible (and, for windowed controls, with a window).
    virtual bool IsShowing() const;
    bool GetEnabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value);
    // Enabled and every parent enabled.
    bool IsEnabledInTree() const;
    TControlState GetControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }
    TControlStyle GetControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

    // --- Looks ----------------------------------------------------------------------------------------------------
    TFont* GetFont() const { return FFont.get(); }
    // Copies Value into the control's font.
    void SetFont(TFont* Value);
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool GetParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    TBiDiMode GetBiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool GetParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    // Any right-to-left mode.
    bool IsRightToLeft() const { return FBiDiMode != bdLeftToRight; }
    // bdRightToLeft only: alignment and layout mirror.
    virtual bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
    // Any right-to-left mode: reading order.
    virtual bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
    // bdRightToLeft and bdRightToLeftNoAlign: the vertical scroll bar on the left.
    virtual bool UseRightToLeftScrollBar() const;
    // DT_RIGHT / DT_RTLREADING added to (or the alignment flags mirrored in) Flags as the mode asks.
    int DrawTextBiDiModeFlags(int Flags) const;
    // DT_RTLREADING when reading right to left, else 0.
    int DrawTextBiDiModeFlagsReadingOnly() const;
    std::string GetText() const { return FText; }
    void SetText(const std::string& Value);
    std::string GetCaption() const { return FText; }
    void SetCaption(const std::string& Value) { SetText(Value); }
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    TCursor GetDragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }

    // --- Hints, menus, help -----------------------------------------------------------------------------------------
    std::string GetHint() const { return FHint; }
    virtual void SetHint(const std::string& Value);
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    // --- Drag ---------------------------------------------------------------------------------------------------
    TDragMode GetDragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }
    TDragKind GetDragKind() const { return FDragKind; }
    void SetDragKind(TDragKind Value) { FDragKind = Value; }
    // Starts dragging this control now (Immediate) or once the pointer has moved Threshold pixels (-1 = the
    // mouse's drag threshold) with the button held.
    void BeginDrag(bool Immediate, int Threshold = -1);
    bool Dragging() const;
    void EndDrag(bool Drop);
    // Docking (DragKind dkDock): a drag that ends over a DockSite that accepts puts the control there; one that
    // ends elsewhere floats it in a host window of its own. ManualDock(nil) floats it at its screen place.
    void ManualDock(TWinControl* NewDockSite);
    // The floating host window, nil while the control is docked or was never floated.
    TCustomForm* GetFloatingHost() const { return FFloatHost.get(); }
    bool Floating() const { return FFloatHost != nullptr; }

    // --- Painting -------------------------------------------------------------------------------------------------
    // Marks the whole control for repainting (the part of the parent it covers, for a graphic control).
    virtual void Invalidate();
    // Paints what is pending now.
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    // --- Messages -------------------------------------------------------------------------------------------------
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual void WndProc(TMessage& Message);
    // Calls the handler of Message.Msg, or DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    // --- Mouse capture --------------------------------------------------------------------------------------------
    bool GetMouseCapture() const;
    void SetMouseCapture(bool Value);

    // Clicks the control as a mouse click does (fires OnClick).
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TContextPopupEvent OnContextPopup;
    TNotifyEvent OnResize;
    TCanResizeEvent OnCanResize;
    TConstrainedResizeEvent OnConstrainedResize;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

    // Tells the active control of every form up the parent chain that Sender starts a mouse mode of its own:
    // CM_CANCELMODE with LParam = Sender (nil for none); the control holding the capture gets WM_CANCELMODE.
    void SendCancelMode(TControl* Sender);

    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The control's window for invalidation and capture (its own, or its parent's for a graphic control).
    virtual HWND GetDeviceWindow() const;

protected:
    friend class TWinControl;
    friend class TApplication;

    // --- Input hooks ----------------------------------------------------------------------------------------------
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DblClick();
    // Fires OnMouseWheel, then, unless handled, DoMouseWheelDown/Up per notch accumulated; true when handled.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    virtual void DoContextPopup(TPoint MousePos, bool& Handled);
    // The popup menu the context-menu handling shows: the control's own.
    virtual TPopupMenu* GetPopupMenuForContext() const { return FPopupMenu; }
    virtual void Resize();
    virtual bool CanResize(int& NewWidth, int& NewHeight);
    virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(TObject* Source, int X, int Y);
    virtual void DoStartDrag();
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    virtual void VisibleChanging() {}
    // Pixel bounds of the control in its device window's client area.
    TRect DeviceRect() const;
    void SendToParents(UINT Msg);

    // --- Message handlers (Dispatch calls them; override and call the base where the base handling is wanted) ---
    virtual void WMLButtonDown(TMessage& Message);
    virtual void WMLButtonUp(TMessage& Message);
    virtual void WMLButtonDblClk(TMessage& Message);
    virtual void WMRButtonDown(TMessage& Message);
    virtual void WMRButtonUp(TMessage& Message);
    virtual void WMRButtonDblClk(TMessage& Message);
    virtual void WMMButtonDown(TMessage& Message);
    virtual void WMMButtonUp(TMessage& Message);
    virtual void WMMouseMove(TMessage& Message);
    virtual void WMMouseWheel(TMessage& Message);
    virtual void WMCancelMode(TMessage& Message);
    virtual void WMContextMenu(TMessage& Message);
    virtual void WMWindowPosChanged(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMParentFontChanged(TMessage& Message);
    virtual void CMParentColorChanged(TMessage& Message);
    virtual void CMParentCtl3DChanged(TMessage& Message);
    virtual void CMCtl3DChanged(TMessage& Message);
    virtual void CMBiDiModeChanged(TMessage& Message);
    virtual void CMParentBiDiModeChanged(TMessage& Message);
    virtual void CMShowHintChanged(TMessage& Message);
    virtual void CMParentShowHintChanged(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMCursorChanged(TMessage& Message);
    virtual void CMMouseEnter(TMessage& Message);
    virtual void CMMouseLeave(TMessage& Message);
    virtual void CMHintShow(TMessage& Message);
    virtual void CMHintShowPause(TMessage& Message);
    virtual void CMDesignHitTest(TMessage& Message);
    virtual void CMMouseWheel(TMessage& Message);
    virtual void CMHitTest(TMessage& Message);

    // Changes the parent-inherited values without turning the Parent* flag off.
    void ApplyParentFont();
    void ApplyParentColor();
    void FontChanged(TObject* Sender);

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FVisible = true;
    bool FEnabled = true;
    TControlState FControlState;
    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    std::string FText;
    TCursor FCursor = crDefault;
    TCursor FDragCursor = crDrag;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TPopupMenu* FPopupMenu = nullptr;
    int FHelpContext = 0;
    TDragMode FDragMode = dmManual;
    TDragKind FDragKind = dkDrag;
    std::unique_ptr<TCustomForm> FFloatHost; // owns the window a floating control sits in
    int FWheelAccumulator = 0;
    bool FSettingParentFont = false;
    // Anchor distances taken when the parent last laid out (right/bottom anchors keep them).
    int FAnchorRight = -1, FAnchorBottom = -1;
};

// ---- TWinControl -------------------------------------------------------------------------------------------------
struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = 0;
    DWORD WindowClassStyle = 0;
    std::string WinClassName;
};

// A control with a window of its own: it takes the focus and keys and holds other controls.
class TWinControl : public TControl {
public:
    HOST_CLASS_NAME(TWinControl)
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // --- Children -------------------------------------------------------------------------------------------------
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(TControl* Control) const;
    // The topmost visible child at P (client), windowed children only when AllowWinControls; nil when none.
    TControl* ControlAtPos(const TPoint& P, bool AllowDisabled, bool AllowWinControls = false) const;
    // Sends Message to every child (stops when one sets Result).
    void Broadcast(TMessage& Message);
    void NotifyControls(UINT Msg);
    // Applies Align and Anchors to the children (called after size changes).
    void Realign();
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect) const { (void)Rect; }

    // --- Dock site ------------------------------------------------------------------------------------------------
    // A dock site takes controls dropped on it by a dock drag. DockOver (OnDockOver, accepting by default) says
    // whether Source may dock at client (X, Y); DockDrop fires OnDockDrop after Source has docked.
    bool GetDockSite() const { return FDockSite; }
    void SetDockSite(bool Value) { FDockSite = Value; }
    virtual void DockOver(TControl* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DockDrop(TControl* Source, int X, int Y);
    TDockOverEvent OnDockOver;
    TDockDropEvent OnDockDrop;

    // --- Window ---------------------------------------------------------------------------------------------------
    // The window, created (with the parents' windows) when there is none. A non-top-level control without a
    // parent raises EInvalidOperation "Control 'Name' has no parent window".
    HWND GetHandle();
    bool HandleAllocated() const { return FHandle != 0; }
    void HandleNeeded() { GetHandle(); }
    // Destroys and re-creates the window (when there is one), keeping the state the control holds.
    void RecreateWnd();
    bool IsShowing() const override;
    TRect GetClientRect() const override;
    TPoint GetClientOrigin() const override;
    // Size of the non-client border (BorderStyle bsSingle: 2 with Ctl3D, 1 without; 0 for bsNone).
    virtual int BorderSize() const;
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool GetDoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    TImeMode GetImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode Value) { FImeMode = Value; }
    TImeName GetImeName() const { return FImeName; }
    void SetImeName(const TImeName& Value) { FImeName = Value; }
    // The control's input method while it has the focus: SetIme (on WM_SETFOCUS) hands its name and mode to the
    // window in Far East locales and starts the backend's text input at the window; ResetIme (on WM_KILLFOCUS)
    // goes back to the screen's default input method and stops the text input.
    void SetIme();
    void ResetIme();

    // --- Focus ----------------------------------------------------------------------------------------------------
    // Visible, enabled and in a visible, enabled parent chain up to a form.
    virtual bool CanFocus() const;
    bool Focused() const;
    // Gives the control the focus; EInvalidOperation "Cannot focus a disabled or invisible window" when it can't.
    virtual void SetFocus();
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    int GetTabOrder() const;
    void SetTabOrder(int Value);
    // Next (or previous) control after CurControl in tab order, wrapping; nil when none.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    void GetTabOrderList(std::vector<TWinControl*>& List);

    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Paints the control's client area onto Canvas (a TCustomControl calls Paint; graphic children follow).
    void PaintTo(TCanvas* Canvas, int X, int Y);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    void SetParent(TWinControl* AParent) override;

    // Called by the window tree; not for applications.
    void DestroyHandle();
    void CreateHandle();

protected:
    friend class TControl;
    friend class TApplication;
    friend class TCustomForm;

    virtual void CreateParams(TCreateParams& Params);
    // Makes the window (the base asks the window tree for one from CreateParams, then the children's windows).
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void DestroyWindowHandle();

public:
    HWND GetDeviceWindow() const override { return FHandle; }

protected:

    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(TChar& Key);
    // The form's KeyPreview first, then KeyDown; true when the key was swallowed (Key 0).
    bool DoKeyDown(TMessage& Message);
    bool DoKeyUp(TMessage& Message);
    bool DoKeyPress(TMessage& Message);
    virtual void DoEnter();
    virtual void DoExit();
    // Paint a windowed control's own content (TCustomControl::Paint does the drawing); the canvas is clipped to the
    // update region.
    virtual void PaintWindow(TCanvas* DC);
    // Paints the graphic children (TGraphicControl) over the control.
    void PaintControls(TCanvas* DC, TControl* First);
    void PaintHandler(TMessage& Message);
    // Routes a mouse message over a graphic child (or the captured one) to that child; true when routed.
    bool IsControlMouseMsg(TMessage& Message);

public:
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

protected:
    // Re-reads the border size and right-to-left scroll bar side into the window (WM_SIZE when the client changes).
    void UpdateFrame();

    virtual void WMPaint(TMessage& Message);
    virtual void WMEraseBkgnd(TMessage& Message);
    virtual void WMNCPaint(TMessage& Message);
    virtual void WMNCHitTest(TMessage& Message);
    virtual void WMSize(TMessage& Message);
    virtual void WMMove(TMessage& Message);
    virtual void WMSetFocus(TMessage& Message);
    virtual void WMKillFocus(TMessage& Message);
    virtual void WMKeyDown(TMessage& Message);
    virtual void WMSysKeyDown(TMessage& Message);
    virtual void WMKeyUp(TMessage& Message);
    virtual void WMSysKeyUp(TMessage& Message);
    virtual void WMChar(TMessage& Message);
    virtual void WMSysChar(TMessage& Message);
    virtual void WMSetCursor(TMessage& Message);
    virtual void WMGetDlgCode(TMessage& Message);
    virtual void WMHScroll(TMessage& Message);
    virtual void WMVScroll(TMessage& Message);
    virtual void WMTimer(TMessage& Message);
    virtual void WMIMEStartComposition(TMessage& Message);
    virtual void WMIMEComposition(TMessage& Message);
    virtual void WMIMEEndComposition(TMessage& Message);
    virtual void CMEnter(TMessage& Message);
    virtual void CMExit(TMessage& Message);
    virtual void CMDialogKey(TMessage& Message);
    virtual void CMDialogChar(TMessage& Message);
    virtual void CMCancelMode(TMessage& Message);
    virtual void CMWantSpecialKey(TMessage& Message);
    // Key messages reach the focused control first as CN_KEYDOWN / CN_CHAR (before the key is translated into a
    // character): the base sends keys the control does not want (WM_GETDLGCODE) to the form as CM_DIALOGKEY and
    // sets Result 1 when the form took the key, which then goes no further.
    virtual void CNKeyDown(TMessage& Message);
    virtual void CNChar(TMessage& Message);
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMBiDiModeChanged(TMessage& Message) override;
    void CMShowHintChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMCtl3DChanged(TMessage& Message) override;

    std::vector<TControl*> FControls; // children in z-order (first = bottom)
    HWND FHandle = 0;
    bool FDockSite = false;
    TBorderStyle FBorderStyle = bsNone;
    bool FDoubleBuffered = false;
    bool FTabStop = false;
    TImeMode FImeMode = imDontCare;
    TImeName FImeName;
    TRect FLastAlignRect;
};

// A windowed control that paints itself on its Canvas.
class TCustomControl : public TWinControl {
public:
    HOST_CLASS_NAME(TCustomControl)
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    // Draws on the control's client area: inside WM_PAINT clipped to the update region; outside it directly onto
    // the window's pixels (as a window DC does); with no window it can measure text only.
    TCanvas* GetCanvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(TCanvas* DC) override;
    std::unique_ptr<TCanvas> FCanvas;
};

// A control without a window: it paints inside its parent's window.
class TGraphicControl : public TControl {
public:
    HOST_CLASS_NAME(TGraphicControl)
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* GetCanvas() const { return FCanvas.get(); }

protected:
    friend class TWinControl;
    virtual void Paint() {}
    void WMPaint(TMessage& Message);
    void Dispatch(TMessage& Message) override;
    std::unique_ptr<TCanvas> FCanvas;
};

// ---- Hint window -------------------------------------------------------------------------------------------------
// A small top-level window showing a hint: border (one pixel, clWindowFrame), clInfoBk background, the hint font.
// The application's hint machinery creates one of the hint's class and shows it with ActivateHintData.
class THintWindow : public TCustomControl {
public:
    HOST_CLASS_NAME(THintWindow)
    explicit THintWindow(TComponent* AOwner);
    // Shows the window at Rect (screen) with AHint as caption, in front of every other window, without focus.
    virtual void ActivateHint(const TRect& Rect, const std::string& AHint);
    virtual void ActivateHintData(const TRect& Rect, const std::string& AHint, void* AData);
    // Size of the window that shows AHint wrapped at MaxWidth (screen rectangle at 0, 0: text + 6 x 2 border).
    virtual TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData);
    // True for messages that close the hint (key, button, non-client mouse...).
    virtual bool IsHintMsg(const TMsg& Msg) const;
    // Hides the window and frees its handle.
    void ReleaseHandle();
    // True while it shows.
    bool IsActive() const { return FActive; }

protected:
    void Paint() override;
    void CreateParams(TCreateParams& Params) override;
    void CMTextChanged(TMessage& Message) override;
    int BorderSize() const override { return 1; }
    bool FActive = false;
};

// ---- The mouse ---------------------------------------------------------------------------------------------------
class TMouse {
public:
    // Pixels the pointer must move with a button held before a drag starts.
    int GetDragThreshold() const { return FDragThreshold; }
    void SetDragThreshold(int Value) { FDragThreshold = Value; }
    bool GetDragImmediate() const { return FDragImmediate; }
    void SetDragImmediate(bool Value) { FDragImmediate = Value; }
    int GetWheelScrollLines() const { return 3; }
    bool GetMousePresent() const { return true; }
    bool GetWheelPresent() const { return true; }
    TPoint GetCursorPos() const;
    void SetCursorPos(const TPoint& P);
    // The control holding the mouse capture, or nil.
    TControl* GetCapture() const;
    void SetCapture(TControl* Value);

private:
    int FDragThreshold = 5;
    bool FDragImmediate = true;
};
extern TMouse* Mouse;

// ---- Free functions --------------------------------------------------------------------------------------------
// The control that owns Handle, or nil.
TWinControl* FindControl(HWND Handle);
// The control (graphic ones included) at a screen point, or nil.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// taLeftJustify <-> taRightJustify (taCenter stays).
void ChangeBiDiModeAlignment(TAlignment& Alignment);
// The first line of a hint ("short|long": the part before '|') and the second (after, or all without '|').
std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);
// Shift state as the keyboard has it now (Shift, Ctrl, Alt keys).
TShiftState GetKeyboardShiftState();

} // namespace host
