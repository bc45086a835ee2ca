// The host's window tree: window records, the message queue, timers, focus, capture, painting, scroll bars and
// the backend seam. Private to the controls library.
//
// Invariants:
//  1. A window record exists exactly while its control's FHandle holds its HWND; handles are never reused.
//  2. Child bounds are in the parent's client coordinates, top-level bounds in screen coordinates; the client area
//     is the bounds less the border and the visible scroll bars.
//  3. Update regions are in the window's client coordinates and lie inside the client rectangle.
//  4. Only top-level windows own a surface; a child paints into its top-level window's surface at its client
//     offset, clipped to its client area and every ancestor's.
//  5. The queue is FIFO; WM_TIMER for a timer is posted at most once until it leaves the queue (dispatched or
//     removed by a peek); WM_PAINT is not queued: painting runs when the queue is empty (or on UpdateWindow), and
//     timers fall due only after painting, so both come after every posted message and timers come last.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host/Controls.h"
#include "host/Graphics.h"
#include "host/controls/Input.h"
#include "host/win/User.h"

namespace host::detail {

constexpr int ScrollBarSize = 17;

struct ScrollBarState {
    int Min = 0, Max = 100, Page = 0, Pos = 0, TrackPos = 0;
    bool Visible = false;
    bool Enabled = true;
    bool DisableNoScroll = false;
};

struct Window {
    HWND Handle = 0;
    TWinControl* Control = nullptr;
    HWND Parent = 0;
    std::vector<HWND> Children; // z-order, first = bottom
    TRect Bounds;               // parent client (screen for top-level)
    DWORD Style = 0, ExStyle = 0, ClassStyle = 0;
    bool Visible = false;
    bool Enabled = true;
    int Border = 0;
    bool LeftScrollBar = false;
    TRegion Update;
    bool Erase = false;
    bool FrameDirty = true;
    ScrollBarState H, V;
    // Top-level only.
    PSurface Surface;
    void* Native = nullptr; // backend's window
    TImeMode ImeMode = imDontCare; // SetImeMode
    TRect ImeComposition;          // SetImeCompositionRect, client coordinates; empty: the client area
    bool TopLevel() const { return Parent == 0; }
};

// What a window backend does: make native windows for top-level ones, show pixels, deliver input (through
// host/controls/Input.h), tell the time, hold the clipboard.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool IsHeadless() const = 0;
    virtual void CreateNative(Window& W, const std::string& Caption) = 0;
    virtual void DestroyNative(Window& W) = 0;
    virtual void ShowNative(Window& W, bool Show) = 0;
    virtual void MoveNative(Window& W) = 0; // bounds changed
    virtual void SetCaption(Window& W, const std::string& Caption) = 0;
    virtual void Present(Window& W, const TRect& Dirty) = 0;
    virtual void SetCursorShape(HCURSOR Cursor) = 0;
    virtual std::string GetClipboard() = 0;
    virtual void SetClipboard(const std::string& Text) = 0;
    // The text with an HTML form beside it; a backend without other formats keeps the text alone.
    virtual void SetClipboardWithHtml(const std::string& Text, const std::string& Html) {
        (void)Html;
        SetClipboard(Text);
    }
    virtual std::string GetClipboardHtml() { return {}; }
    // The alert sound of MessageBeep; the headless backend has none (MessageBeepCount records every call).
    virtual void Beep() = 0;
    virtual TSize ScreenSize() = 0;
    virtual DWORD Ticks() = 0;
    // Headless: moves the virtual clock; a display backend ignores it.
    virtual void AdvanceClock(DWORD Ms) = 0;
    // Turns native events into input calls; waits up to WaitMs for one (0 = don't wait). True when any came.
    virtual bool Pump(int WaitMs) = 0;
    // Text (and input-method composition) goes to TopLevel's native window, the composition window placed at
    // Caret (TopLevel's window coordinates); Stop ends it. Both remember what they were asked (TextInputState).
    virtual void StartTextInput(Window& TopLevel, const TRect& Caret, TImeMode Mode) = 0;
    virtual void StopTextInput() = 0;
    // Active, Caret and Mode as last asked (Caret in TopLevel's window coordinates), Window = TopLevel's handle.
    virtual TTextInput TextInputState() const = 0;
};

// The backend in use: headless with ORV_HEADLESS=1 or without DISPLAY / WAYLAND_DISPLAY, SDL2 otherwise. Made on
// first use. A display that is named but cannot be opened ends the program with a one-line error and exit code 1:
// falling back to headless would leave it waiting for a window nobody can see.
Backend& TheBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();
std::unique_ptr<Backend> MakeSdlBackend(std::string& Error); // nullptr, with SDL's reason, when it cannot

struct Timer {
    HWND Wnd = 0;
    uintptr_t Id = 0;
    UINT Interval = 0;
    DWORD Due = 0;
    bool Posted = false;
    std::function<void()> Callback; // internal timers (hint machinery, scroll repeat) call this instead
};

// A drag of a scroll bar's thumb or a held arrow / page area.
struct ScrollTrack {
    HWND Wnd = 0;
    int Bar = SB_VERT;
    int Part = 0; // 0 line up, 1 line down, 2 page up, 3 page down, 5 thumb
    int GrabOffset = 0;
    TPoint LastScreen;
    uintptr_t RepeatTimer = 0;
};

class WindowTree {
public:
    WindowTree();
    ~WindowTree();

    Window* Find(HWND H) const;
    HWND Create(TWinControl* Control, const TCreateParams& Params);
    void Destroy(HWND H);

    // --- Geometry -----------------------------------------------------------------------------------------------
    // Client rectangle in window coordinates (bounds origin).
    TRect ClientInWindow(const Window& W) const;
    // Screen point of the window's top-left and of its client area's top-left.
    TPoint WindowOrigin(const Window& W) const;
    TPoint ClientOrigin(const Window& W) const;
    Window* TopLevelOf(Window* W) const;
    // Client origin inside the top-level surface, and the visible part of the client (client coordinates).
    TPoint ClientInSurface(const Window& W) const;
    TRect VisibleClient(const Window& W) const;
    bool IsVisibleChain(const Window& W) const;
    bool IsEnabledChain(const Window& W) const;
    HWND WindowFromPoint(const TPoint& Screen) const;
    void SetBounds(Window& W, const TRect& R);
    // Re-computes the client area after a border or scroll bar change; sends WM_SIZE when the client size changed.
    void FrameChanged(Window& W);

    // --- Queue and timers ---------------------------------------------------------------------------------------
    // Each queued message carries the modifier and button state of its moment: GetKeyState answers with the state
    // of the message being handled, as the window system's synchronous key state does.
    struct QueuedMsg {
        TMsg Msg;
        uint16_t Keys = 0;
    };
    std::deque<QueuedMsg> Queue;
    uint16_t SyncKeys = 0;
    uint16_t AsyncKeyBits() const;
    std::vector<Timer> Timers;
    uintptr_t NextInternalTimer = 0x7F000000;
    void Post(HWND H, UINT Msg, WPARAM W, LPARAM L);
    uintptr_t StartInternalTimer(UINT Ms, std::function<void()> Callback);
    void StopInternalTimer(uintptr_t Id);
    // Posts WM_TIMER / calls internal timers that are due; true when any was.
    bool FireDueTimers();
    // Time of the next timer due, or false.
    bool NextDue(DWORD& Due) const;

    // --- Painting -----------------------------------------------------------------------------------------------
    void Invalidate(Window& W, const TRect* R, bool Erase);
    void InvalidateFrame(Window& W);
    // Paints every window with pending work (or the tree under H); true when anything was painted.
    bool PaintAll();
    bool PaintTree(HWND Top);
    bool HasPendingPaint() const;
    void Scroll(Window& W, int DX, int DY, const TRect* ScrollR, const TRect* ClipR, TRect* UpdateOut, bool Inval);

    // --- Scroll bars --------------------------------------------------------------------------------------------
    ScrollBarState& Bar(Window& W, int BarKind) { return BarKind == SB_HORZ ? W.H : W.V; }
    // Bar rectangles in window coordinates (empty when hidden).
    TRect BarRect(const Window& W, int BarKind) const;
    // Thumb rectangle inside a bar rectangle, and the parts of it (arrow size, track).
    TRect ThumbRect(const Window& W, int BarKind) const;
    int HitTestNonClient(const Window& W, const TPoint& InWindow) const;
    void PaintFrame(Window& W, TCanvas* C);
    std::unique_ptr<ScrollTrack> Track;
    void BeginScrollTrack(Window& W, int BarKind, const TPoint& Screen);
    void ScrollTrackMove(const TPoint& Screen);
    void EndScrollTrack();

    // --- Input state --------------------------------------------------------------------------------------------
    HWND Focus = 0;
    HWND Capture = 0;
    HWND Active = 0;
    TControl* CaptureControl = nullptr;  // graphic control under a window's capture, or the windowed one
    TControl* MouseControl = nullptr;    // control under the pointer (enter/leave)
    TPoint CursorPos;
    HCURSOR Cursor = IDC_ARROW;
    uint8_t KeyDown[256] = {};
    uint8_t KeyToggled[256] = {};
    // Double-click detection.
    HWND LastDownWnd = 0;
    TMouseButton LastDownButton = mbLeft;
    DWORD LastDownTime = 0;
    TPoint LastDownPos;
    bool LastWasDouble = false;
    UINT DoubleClickTime = 500;
    HKL KeyboardLayout = 1;
    TImeName ImeName;      // input method in use (SetImeName)
    HWND TextInputWnd = 0; // the focused window the backend takes text for
    HWND ComposingWnd = 0; // window a composition was started in
    std::string Clipboard;

    std::map<HWND, std::unique_ptr<Window>> Windows;
    HWND NextHandle = 0x100;

private:
    bool PaintWindow(Window& W, const TRect& ParentClipSurface);
};

WindowTree& Tree();
// The control the message goes to after the hit test, for a message posted to a window (nil when gone).
TWinControl* ControlOf(HWND H);
// Sends a message to the window's control now.
LRESULT Send(HWND H, UINT Msg, WPARAM W, LPARAM L);
// Tells the tree a control is going (capture, mouse-over and hint references are cleared).
void ControlGoing(TControl* Control);
// Focus bookkeeping for SetFocus: sends WM_KILLFOCUS / WM_SETFOCUS.
HWND SetFocusWindow(HWND H);
// Text input follows the focus: StartTextInput(H) when H got it (the composition window at H's client area, with
// H's input-method mode), StopTextInput(H) when H lost it (nothing when another window took text since), and
// FollowTextInput after windows moved or a mode changed.
void StartTextInput(HWND H);
void StopTextInput(HWND H);
void FollowTextInput();
// Lets go of the control canvases that attached themselves to window pixels outside a paint.
void ReleaseOutOfPaintCanvases();
// The paint in progress (for WM_PAINT handlers): target surface, client origin in it, base clip and region.
bool CurrentPaint(PSurface& S, TPoint& Origin, TRect& BaseClip, TRegion& Region);
// Draws a scroll-bar or non-client frame; used by PaintFrame.
void DrawScrollBar(TCanvas* C, const TRect& R, bool Vertical, const TRect& Thumb, bool Enabled);

} // namespace host::detail
