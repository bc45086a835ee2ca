// The window tree and the user-style functions over it: windows, queue, timers, focus, capture, cursors,
// invalidation and painting, scrolling, scroll bars, system metrics.
//
// Sections: backend choice; window records and geometry; queue and timers; focus and capture; painting;
// scrolling; scroll bars and the non-client frame; the free functions of host/win/User.h.
#include "host/controls/WindowTree_p.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/Forms.h"
#include "host/win/Gdi.h"

namespace host::detail {

// ---- Backend choice --------------------------------------------------------------------------------------------
Backend& TheBackend() {
    // Built once, on the first call, and kept for the life of the process. ORV_HEADLESS wins over
    // a display when it is set, not empty and not "0"; with neither DISPLAY nor WAYLAND_DISPLAY
    // filled in, the headless backend is taken without any message.
    static std::unique_ptr<Backend> B = [] {
        const char* h = std::getenv("ORV_HEADLESS");
        bool headless = h && *h && std::string(h) != "0";
        const char* d = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        if (!headless && ((d && *d) || (w && *w))) {
            std::string Error;
            if (auto s = MakeSdlBackend(Error)) return s;
            // Names the X display when both variables are set, since DISPLAY is looked at first.
            const std::string Name = d && *d ? std::string("the X display ") + d : std::string("the Wayland display ") + w;
            std::fprintf(stderr, "%s: cannot open %s (%s); set ORV_HEADLESS=1 to run without a window\n",
                         program_invocation_short_name, Name.c_str(), Error.c_str());
            // No exit handlers: static destructors could ask for the backend being made.
            std::fflush(nullptr);
            // _Exit need not write out buffered stdio, which is why the flush comes just before
            // it.
            std::_Exit(1);
        }
        return MakeHeadlessBackend();
    }();
    return *B;
}

WindowTree& Tree() {
    static WindowTree T;
    return T;
}

WindowTree::WindowTree() = default;
WindowTree::~WindowTree() = default;

// ---- Window records and geometry -----------------------------------------------------------------------------------
Window* WindowTree::Find(HWND H) const {
    // Handle 0 stands for "no window". The pointer returned is owned by the map: it stays good
    // while other windows come and go, but dies when this window is destroyed, so code that sends
    // messages in between must look the handle up again.
    if (!H) return nullptr;
    auto it = Windows.find(H);
    return it == Windows.end() ? nullptr : it->second.get();
}

TWinControl* ControlOf(HWND H) {
    Window* W = Tree().Find(H);
    return W ? W->Control : nullptr;
}

// Z-order of the parentless windows, with the topmost one at the back. Children lists use the same
// order, so push_back means "bring to the top" in both.
static std::vector<HWND>& TopLevels() {
    static std::vector<HWND> v;
    return v;
}

// Makes the record, links it under its parent or among the top-level windows, and leaves it wholly
// marked for painting. Only top-level windows own a surface and a native window; children draw
// into the surface of their top-level ancestor. No message is sent from here.
HWND WindowTree::Create(TWinControl* Control, const TCreateParams& P) {
    auto W = std::make_unique<Window>();
    W->Handle = NextHandle++;
    W->Control = Control;
    // A WndParent given without WS_CHILD is ignored, which makes the window a top-level one.
    W->Parent = (P.Style & WS_CHILD) ? P.WndParent : 0;
    W->Bounds = Bounds(P.X, P.Y, std::max(0, P.Width), std::max(0, P.Height));
    W->Style = P.Style;
    W->ExStyle = P.ExStyle;
    W->ClassStyle = P.WindowClassStyle;
    W->Visible = (P.Style & WS_VISIBLE) != 0;
    W->Enabled = (P.Style & WS_DISABLED) == 0;
    W->Border = Control ? Control->BorderSize() : 0;
    W->LeftScrollBar = (P.ExStyle & WS_EX_LEFTSCROLLBAR) != 0;
    W->H.Visible = (P.Style & WS_HSCROLL) != 0;
    W->V.Visible = (P.Style & WS_VSCROLL) != 0;
    HWND H = W->Handle;
    // The record lives on the heap, so this pointer remains valid after the unique_ptr moves into
    // the map.
    Window* raw = W.get();
    Windows[H] = std::move(W);
    if (raw->Parent) {
        // A parent handle that is not found turns the window into a top-level one, and the block
        // below then gives it a surface.
        if (Window* Par = Find(raw->Parent)) Par->Children.push_back(H);
        else raw->Parent = 0;
    }
    if (!raw->Parent) {
        // Bounds may be 0 wide or high, but the surface is kept at 1 by 1 or more.
        raw->Surface = TSurface::Create(std::max(1, raw->Bounds.Width()), std::max(1, raw->Bounds.Height()));
        TopLevels().push_back(H);
        TheBackend().CreateNative(*raw, P.Caption);
        if (raw->Visible) TheBackend().ShowNative(*raw, true);
    }
    // The whole client area, its background and the frame are pending from the start, so the first
    // paint covers everything.
    raw->Update = TRegion(Rect(0, 0, ClientInWindow(*raw).Width(), ClientInWindow(*raw).Height()));
    raw->Erase = true;
    raw->FrameDirty = true;
    return H;
}

// Takes down the children, then clears each piece of tree state that names the handle, then
// unlinks the window and frees the record. Focus, capture and activation are simply reset here,
// without the messages that SetFocusWindow or ReleaseCapture would send to the dying window.
void WindowTree::Destroy(HWND H) {
    Window* W = Find(H);
    if (!W) return;
    // Children normally went first (TWinControl::DestroyHandle); any left are taken down with their controls.
    while (!W->Children.empty()) {
        HWND C = W->Children.back();
        Window* CW = Find(C);
        if (CW && CW->Control) CW->Control->DestroyHandle();
        // Handles a child without a control, or one whose control left the window in place. The
        // erase after it shortens the list in either case, so the loop ends.
        if (Find(C)) Destroy(C);
        auto& ch = W->Children;
        ch.erase(std::remove(ch.begin(), ch.end(), C), ch.end());
    }
    if (Focus == H) Focus = 0;
    StopTextInput(H);
    if (Capture == H) {
        Capture = 0;
        CaptureControl = nullptr;
    }
    // The repeat timer belongs to no window, so the sweep of Timers below would not remove it; it
    // has to be stopped here.
    if (Track && Track->Wnd == H) {
        StopInternalTimer(Track->RepeatTimer);
        Track.reset();
    }
    if (Active == H) Active = 0;
    if (LastDownWnd == H) LastDownWnd = 0;
    // Matches on the window handle, so internal timers, which carry handle 0, are left alone.
    Timers.erase(std::remove_if(Timers.begin(), Timers.end(), [H](const Timer& t) { return t.Wnd == H; }),
                 Timers.end());
    if (W->Parent) {
        if (Window* Par = Find(W->Parent)) {
            auto& ch = Par->Children;
            ch.erase(std::remove(ch.begin(), ch.end(), H), ch.end());
            // The parent has to redraw the area the window covered. Bounds are already in the
            // parent's client coordinates, which is what Invalidate expects.
            if (W->Visible) Invalidate(*Par, &W->Bounds, true);
        }
    } else {
        TheBackend().DestroyNative(*W);
        auto& t = TopLevels();
        t.erase(std::remove(t.begin(), t.end(), H), t.end());
    }
    // Frees the record; W must not be used past this point.
    Windows.erase(H);
}

// Client area in window coordinates, where (0, 0) is the outer corner of the frame. A 100 by 80
// window with border 2 and only a right-hand vertical bar gives left 2, top 2, right 98 -
// ScrollBarSize, bottom 78. The geometry, painting and hit tests all build on this result.
TRect WindowTree::ClientInWindow(const Window& W) const {
    int b = W.Border;
    TRect r = Rect(b, b, W.Bounds.Width() - b, W.Bounds.Height() - b);
    if (W.V.Visible) {
        if (W.LeftScrollBar) r.Left += ScrollBarSize;
        else r.Right -= ScrollBarSize;
    }
    if (W.H.Visible) r.Bottom -= ScrollBarSize;
    // A window too small for its border and bars gets an empty client area instead of an inverted
    // rectangle.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

// Screen position of the window's outer corner. It recurses up through ClientOrigin, because a
// child's Bounds are relative to the parent's client area: a child at (10, 5) in a top-level
// window at (100, 50) with border 2 starts at (112, 57).
TPoint WindowTree::WindowOrigin(const Window& W) const {
    if (W.TopLevel()) return W.Bounds.TopLeft();
    Window* P = Find(W.Parent);
    TPoint o = P ? ClientOrigin(*P) : TPoint{};
    return {o.X + W.Bounds.Left, o.Y + W.Bounds.Top};
}

TPoint WindowTree::ClientOrigin(const Window& W) const {
    TPoint o = WindowOrigin(W);
    TRect c = ClientInWindow(W);
    return {o.X + c.Left, o.Y + c.Top};
}

// Yields null when a parent handle on the way up is not found.
Window* WindowTree::TopLevelOf(Window* W) const {
    while (W && W->Parent) W = Find(W->Parent);
    return W;
}

// Client origin in the pixels of the shared surface, whose (0, 0) is the outer corner of the
// top-level window. With the client at screen (112, 57) and the top-level window at (100, 50),
// that is (12, 7).
TPoint WindowTree::ClientInSurface(const Window& W) const {
    Window* T = TopLevelOf(const_cast<Window*>(&W));
    TPoint c = ClientOrigin(W);
    TPoint t = T ? WindowOrigin(*T) : TPoint{};
    return {c.X - t.X, c.Y - t.Y};
}

// The part of the client area, in its own client coordinates, that the ancestors' client areas
// leave uncovered by clipping. A child 50 wide at left 80 in a client area 100 wide sees the
// parent as -80 to 20, so 0 to 20 remains. Overlapping siblings and Visible flags are not
// considered.
TRect WindowTree::VisibleClient(const Window& W) const {
    TRect c = ClientInWindow(W);
    TRect r = Rect(0, 0, c.Width(), c.Height());
    TPoint me = ClientOrigin(W);
    for (Window* P = Find(W.Parent); P; P = Find(P->Parent)) {
        TPoint po = ClientOrigin(*P);
        TRect pc = ClientInWindow(*P);
        TRect pr = Bounds(po.X - me.X, po.Y - me.Y, pc.Width(), pc.Height());
        if (!IntersectRect(r, r, pr)) return TRect{};
    }
    return r;
}

// A window counts as shown only if it and each of its ancestors have the flag; hiding a parent
// leaves the children's own flags as they were.
bool WindowTree::IsVisibleChain(const Window& W) const {
    for (const Window* P = &W; P; P = Find(P->Parent))
        if (!P->Visible) return false;
    return true;
}

// Works as IsVisibleChain does: one disabled ancestor is enough to answer false.
bool WindowTree::IsEnabledChain(const Window& W) const {
    for (const Window* P = &W; P; P = Find(P->Parent))
        if (!P->Enabled) return false;
    return true;
}

// S is in screen coordinates. Finds the top-level window first, then walks down to the deepest
// visible child under the point. Disabled windows are returned like others, so callers have to
// test for that themselves.
HWND WindowTree::WindowFromPoint(const TPoint& S) const {
    auto& tl = TopLevels();
    // Topmost windows (hints, menus) first, then the others from the top of the z-order down.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = tl.rbegin(); it != tl.rend(); ++it) {
            Window* W = Find(*it);
            // Windows with WS_EX_TRANSPARENT let the point through to whatever lies below.
            if (!W || !W->Visible || (W->ExStyle & WS_EX_TRANSPARENT)) continue;
            bool topmost = (W->ExStyle & WS_EX_TOPMOST) != 0;
            if ((pass == 0) != topmost) continue;
            if (!PtInRect(W->Bounds, S)) continue;
            Window* cur = W;
            for (;;) {
                Window* hit = nullptr;
                TPoint co = ClientOrigin(*cur);
                TRect cr = ClientInWindow(*cur);
                // A point on the frame or a scroll bar of cur belongs to cur itself, since
                // children are confined to its client area.
                if (!PtInRect(Bounds(co.X, co.Y, cr.Width(), cr.Height()), S)) break;
                // Goes from the back because the last child lies on top, so the first hit is the
                // one the user sees.
                for (auto c = cur->Children.rbegin(); c != cur->Children.rend(); ++c) {
                    Window* CW = Find(*c);
                    if (!CW || !CW->Visible) continue;
                    TPoint o = WindowOrigin(*CW);
                    if (PtInRect(Bounds(o.X, o.Y, CW->Bounds.Width(), CW->Bounds.Height()), S)) {
                        hit = CW;
                        break;
                    }
                }
                if (!hit) break;
                cur = hit;
            }
            return cur->Handle;
        }
    }
    return 0;
}

// Stores the new bounds, marks what must be repainted and only then tells the control. Nothing is
// painted here, and unchanged bounds cause neither repaint nor message.
void WindowTree::SetBounds(Window& W, const TRect& R) {
    if (W.Bounds == R) return;
    TRect old = W.Bounds;
    TRect oldClient = ClientInWindow(W);
    W.Bounds = Rect(R.Left, R.Top, std::max(R.Left, R.Right), std::max(R.Top, R.Bottom));
    if (W.TopLevel()) {
        W.Surface->SetSize(std::max(1, W.Bounds.Width()), std::max(1, W.Bounds.Height()));
        TheBackend().MoveNative(W);
    } else if (Window* P = Find(W.Parent)) {
        if (W.Visible) {
            // Both places need repainting in the parent: the area left behind and the area now
            // covered.
            Invalidate(*P, &old, true);
            Invalidate(*P, &W.Bounds, true);
        }
    }
    W.FrameDirty = true;
    TRect nc = ClientInWindow(W);
    Invalidate(W, nullptr, true);
    for (HWND c : W.Children)
        if (Window* CW = Find(c)) {
            CW->FrameDirty = true;
            Invalidate(*CW, nullptr, true);
        }
    if (old.Left != W.Bounds.Left || old.Top != W.Bounds.Top) Send(W.Handle, WM_MOVE, 0, MakeLParam(nc.Left, nc.Top));
    // Compares client sizes, not window sizes, so a pure move sends no WM_SIZE. When both messages
    // are due, WM_MOVE goes first.
    if (nc.Width() != oldClient.Width() || nc.Height() != oldClient.Height())
        Send(W.Handle, WM_SIZE, SIZE_RESTORED, MakeLParam(nc.Width(), nc.Height()));
    // The composition window stays over the focused window when it or a parent moves.
    if (TextInputWnd) FollowTextInput();
}

void WindowTree::FrameChanged(Window& W) {
    (void)W;
}

// ---- Queue and timers ----------------------------------------------------------------------------------------------
static bool QuitPending = false;
// Meaningful only while QuitPending is set. The pair is kept outside the queue, and PeekMessage
// turns it into a WM_QUIT.
static int QuitCode = 0;

// Queues without calling the control. Time and pointer position are stamped now, so they describe
// the moment of posting and not that of handling.
void WindowTree::Post(HWND H, UINT Msg, WPARAM Wp, LPARAM Lp) {
    TMsg m;
    m.hwnd = H;
    m.message = Msg;
    m.wParam = Wp;
    m.lParam = Lp;
    m.time = TheBackend().Ticks();
    m.pt = CursorPos;
    // The modifier and button state travels with the message; PeekMessage copies it to SyncKeys on
    // removal, and GetKeyState then answers as of this moment.
    Queue.push_back({m, AsyncKeyBits()});
}

// The index of a key here is its bit number in AsyncKeyBits and in GetKeyState. Both loops run to
// 6, so an added key needs both changed.
static const WORD SyncVKs[] = {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

// Packs the present state of the six keys: Shift (bit 0) and the left button (bit 3) held together
// give 1 + 8 = 9.
uint16_t WindowTree::AsyncKeyBits() const {
    uint16_t b = 0;
    for (int i = 0; i < 6; ++i)
        if (KeyDown[SyncVKs[i]]) b |= static_cast<uint16_t>(1u << i);
    return b;
}

// A timer that runs a callback from FireDueTimers instead of posting WM_TIMER. It has no window;
// the non-empty Callback is what tells it apart from a SetTimer timer that also has window 0.
uintptr_t WindowTree::StartInternalTimer(UINT Ms, std::function<void()> Callback) {
    Timer t;
    t.Id = ++NextInternalTimer;
    t.Interval = std::max<UINT>(1, Ms);
    t.Due = TheBackend().Ticks() + t.Interval;
    t.Callback = std::move(Callback);
    Timers.push_back(std::move(t));
    // Reads the id from the stored element, since t has been moved from.
    return Timers.back().Id;
}

// An id of 0 means "no timer", so callers may pass a field that was never set. Timers made by
// SetTimer are not touched even if their id is the same.
void WindowTree::StopInternalTimer(uintptr_t Id) {
    if (!Id) return;
    Timers.erase(std::remove_if(Timers.begin(), Timers.end(),
                                [Id](const Timer& t) { return t.Wnd == 0 && t.Id == Id && t.Callback; }),
                 Timers.end());
}

// Internal timers run their callback at once; window timers get a WM_TIMER in the queue. The
// result says whether anything fired.
bool WindowTree::FireDueTimers() {
    DWORD now = TheBackend().Ticks();
    bool any = false;
    // Timers may start or stop timers; work on a snapshot of what is due.
    std::vector<std::pair<HWND, uintptr_t>> due;
    // The signed difference keeps the comparison right when the tick counter wraps: with now at 5
    // and Due 5 ticks before the wrap, the difference is 10 and the timer is due.
    for (auto& t : Timers)
        if (!t.Posted && static_cast<int32_t>(now - t.Due) >= 0) due.push_back({t.Wnd, t.Id});
    for (const auto& entry : due) {
        // Named copies, not structured bindings: lambdas cannot capture those before C++20 in every compiler.
        const HWND wnd = entry.first;
        const uintptr_t id = entry.second;
        // Each entry is looked up again by window and id, because an earlier callback may have
        // removed it or made the vector reallocate.
        auto it = std::find_if(Timers.begin(), Timers.end(), [&](const Timer& t) { return t.Wnd == wnd && t.Id == id; });
        if (it == Timers.end()) continue;
        any = true;
        if (it->Callback) {
            // Set before the call, so that a message loop run inside the callback does not find
            // this timer still due.
            it->Due = now + it->Interval;
            auto cb = it->Callback; // the callback may stop or re-time its own timer
            cb();
            auto again = std::find_if(Timers.begin(), Timers.end(),
                                      [&](const Timer& t) { return t.Wnd == wnd && t.Id == id; });
            // Interval is read afresh, which lets a callback change its own rate, as the scroll
            // bar repeat does. Counting starts from the time at entry, so a callback that takes
            // longer than its interval is due again on the next call.
            if (again != Timers.end()) again->Due = now + again->Interval;
        } else {
            // Holds the timer back until its message leaves the queue, so a slow loop has one
            // WM_TIMER waiting and not a pile of them. RearmTimer lifts the flag.
            it->Posted = true;
            Post(wnd, WM_TIMER, id, 0);
        }
    }
    return any;
}

// Tells when the next timer falls due. Timers already posted are passed over, as their message is
// in the queue. Due is left untouched when the result is false.
bool WindowTree::NextDue(DWORD& Due) const {
    bool found = false;
    DWORD now = TheBackend().Ticks();
    int32_t best = 0;
    for (auto& t : Timers) {
        if (t.Posted) continue;
        int32_t d = static_cast<int32_t>(t.Due - now);
        if (!found || d < best) {
            best = d;
            found = true;
        }
    }
    // An overdue timer is reported as due now and not as a time in the past.
    if (found) Due = now + static_cast<DWORD>(std::max<int32_t>(0, best));
    return found;
}

// Calls the control's WndProc directly and waits for it. A handle without a window or control
// yields 0, which also covers messages still queued for a destroyed window. The handler may
// destroy any window, so callers must look up their Window pointers again afterwards.
LRESULT Send(HWND H, UINT Msg, WPARAM Wp, LPARAM Lp) {
    TWinControl* C = ControlOf(H);
    if (!C) return 0;
    TMessage m;
    m.Msg = Msg;
    m.WParam = Wp;
    m.LParam = Lp;
    C->WndProc(m);
    return m.Result;
}

// ---- Focus and capture ------------------------------------------------------------------------------------------------
HWND SetFocusWindow(HWND H) {
    WindowTree& T = Tree();
    // Returns the earlier focus window, or H when it already has the focus. A refusal also gives
    // 0, the same value as "nothing had the focus".
    if (H == T.Focus) return H;
    if (H) {
        Window* W = T.Find(H);
        if (!W || !T.IsVisibleChain(*W) || !T.IsEnabledChain(*W)) return 0;
        Window* Top = T.TopLevelOf(W);
        // Focusing a window inside another top-level window activates that one first. Topmost
        // windows are left out, so focus can enter them while the present window stays active.
        if (Top && Top->Handle != T.Active && !(Top->ExStyle & WS_EX_TOPMOST)) {
            HWND oldActive = T.Active;
            T.Active = Top->Handle;
            if (oldActive) Send(oldActive, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(Top->Handle));
            Send(Top->Handle, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(oldActive));
            if (T.Focus == H) return H; // activation moved the focus there already
        }
    }
    HWND old = T.Focus;
    // Changed before any focus message goes out, so a WM_KILLFOCUS handler that asks for the focus
    // already sees the new window.
    T.Focus = H;
    if (old && T.Find(old)) Send(old, WM_KILLFOCUS, H, 0);
    // The WM_KILLFOCUS handler may have moved the focus on or destroyed H; in either case H must
    // not be told it has the focus.
    if (H && T.Focus == H && T.Find(H)) Send(H, WM_SETFOCUS, old, 0);
    return old;
}

// Drops the tree's raw pointers to a control that is about to disappear. The capture held by the
// window handle is not affected.
void ControlGoing(TControl* Control) {
    WindowTree& T = Tree();
    if (T.CaptureControl == Control) T.CaptureControl = nullptr;
    if (T.MouseControl == Control) T.MouseControl = nullptr;
}

// ---- Painting ----------------------------------------------------------------------------------------------------------
void WindowTree::Invalidate(Window& W, const TRect* R, bool Erase) {
    TRect c = ClientInWindow(W);
    TRect cr = Rect(0, 0, c.Width(), c.Height());
    TRect r = cr;
    if (R && !IntersectRect(r, *R, cr)) return;
    if (r.IsEmpty()) return;
    W.Update.Union(r);
    // The erase request is sticky: a later call with Erase false does not take back an earlier
    // true.
    if (Erase) W.Erase = true;
}

void WindowTree::InvalidateFrame(Window& W) { W.FrameDirty = true; }

// Uses the same frame test as PaintWindow: a dirty flag on a window with neither border nor bars
// is no work, and counting it would report paint that draws nothing.
bool WindowTree::HasPendingPaint() const {
    for (auto& [h, w] : Windows)
        if (IsVisibleChain(*w) && (!w->Update.IsEmpty() || (w->FrameDirty && (w->Border || w->H.Visible || w->V.Visible))))
            return true;
    return false;
}

bool WindowTree::PaintAll() {
    bool any = false;
    auto tl = TopLevels(); // painting may create or destroy windows
    for (HWND h : tl)
        if (Find(h)) any |= PaintTree(h);
    return any;
}

// The current paint's target, for TWinControl::PaintHandler (set while WM_PAINT / WM_ERASEBKGND is sent).
struct PaintTarget {
    PSurface Surface;
    TPoint Origin;   // client origin in the surface
    TRect BaseClip;  // client coordinates
    TRegion Region;  // client coordinates
};
// A stack, because a paint handler can call UpdateWindow and so start another paint inside its
// own. CurrentPaint reads the innermost one.
static std::vector<PaintTarget> PaintStack;

// Accepts any window, not just a top-level one: UpdateWindow passes children too. The clip handed
// on is in surface coordinates, either the whole surface or the child's outer rectangle cut to
// what is visible of its parent's client area.
bool WindowTree::PaintTree(HWND Top) {
    Window* W = Find(Top);
    if (!W || !W->Visible) return false;
    Window* T = TopLevelOf(W);
    if (!T || !T->Visible) return false;
    TRect clip;
    if (W == T) clip = Rect(0, 0, T->Surface->Width(), T->Surface->Height());
    else {
        TPoint o = ClientInSurface(*W);
        TRect v = VisibleClient(*W);
        TRect c = ClientInWindow(*W);
        // the window itself (frame included), clipped by the ancestors
        TRect win = Bounds(o.X - c.Left, o.Y - c.Top, W->Bounds.Width(), W->Bounds.Height());
        Window* P = Find(W->Parent);
        TPoint po = ClientInSurface(*P);
        TRect pv = VisibleClient(*P);
        OffsetRect(pv, po.X, po.Y);
        IntersectRect(clip, win, pv);
        (void)v;
    }
    bool any = PaintWindow(*W, clip);
    // Drawing goes to the surface first and reaches the screen here, once, after the whole subtree
    // is done.
    if (any) TheBackend().Present(*T, Rect(0, 0, T->Surface->Width(), T->Surface->Height()));
    return any;
}

// Paints the frame, then the client area, then the children, so that later steps lie over earlier
// ones. ParentClip is in surface coordinates. The result is true if this window or a descendant
// drew something.
bool WindowTree::PaintWindow(Window& W, const TRect& ParentClip) {
    if (!W.Visible) return false;
    Window* Top = TopLevelOf(&W);
    PSurface S = Top->Surface;
    TPoint co = ClientInSurface(W);
    TRect ciw = ClientInWindow(W);
    TPoint wo = {co.X - ciw.Left, co.Y - ciw.Top};
    TRect winS = Bounds(wo.X, wo.Y, W.Bounds.Width(), W.Bounds.Height());
    TRect clip;
    // A window clipped away completely keeps its pending region and flags for a later paint.
    if (!IntersectRect(clip, winS, ParentClip)) return false;
    bool painted = false;
    HWND self = W.Handle;

    if (W.FrameDirty) {
        // Cleared before drawing, so a request made during the drawing is kept for the next round.
        W.FrameDirty = false;
        if (W.Border > 0 || W.H.Visible || W.V.Visible) {
            TCanvas C;
            TRect base = clip;
            // The canvas takes its origin at the window's corner, so the clip is shifted from
            // surface into window coordinates.
            OffsetRect(base, -wo.X, -wo.Y);
            C.SetSurface(S, wo, base);
            PaintFrame(W, &C);
            painted = true;
        }
    }

    TRect clientS = Bounds(co.X, co.Y, ciw.Width(), ciw.Height());
    TRect cclip;
    bool clientVisible = IntersectRect(cclip, clientS, clip);
    if (clientVisible && !W.Update.IsEmpty()) {
        TRegion region = W.Update;
        TRect cc = cclip;
        OffsetRect(cc, -co.X, -co.Y);
        region.Intersect(cc);
        bool erase = W.Erase;
        // Emptied before the messages are sent: whatever the handlers invalidate collects in a
        // fresh region instead of being wiped out afterwards.
        W.Update = TRegion();
        W.Erase = false;
        if (!region.IsEmpty()) {
            // Windowed children lie on top of this window's pixels: what this paint covers, they paint again.
            for (HWND c : W.Children) {
                Window* CW = Find(c);
                if (!CW || !CW->Visible) continue;
                TRect cb = CW->Bounds;
                TRect cci = ClientInWindow(*CW);
                for (const TRect& r : region.Rects()) {
                    TRect x;
                    if (!IntersectRect(x, r, cb)) continue;
                    TRect inClient = x;
                    // Goes from the parent's client coordinates to the child's: for a child at
                    // left 20 with border 2, x = 30 becomes 30 - 20 - 2 = 8. The recursion at the
                    // end of this method picks the areas up in the same pass.
                    OffsetRect(inClient, -cb.Left - cci.Left, -cb.Top - cci.Top);
                    Invalidate(*CW, &inClient, true);
                    TRect cin = Bounds(cb.Left + cci.Left, cb.Top + cci.Top, cci.Width(), cci.Height());
                    TRect tmp;
                    // If the overlap is not entirely inside the child's client area, it touches
                    // the child's border or bars, and those need redrawing as well.
                    if (!(IntersectRect(tmp, x, cin) && tmp == x)) CW->FrameDirty = true;
                }
            }
            PaintTarget pt;
            pt.Surface = S;
            pt.Origin = co;
            pt.BaseClip = cc;
            pt.Region = region;
            PaintStack.push_back(pt);
            // Pops the entry on every way out of the block, an exception from a handler included;
            // otherwise CurrentPaint would go on reporting a finished paint.
            struct Pop {
                ~Pop() { PaintStack.pop_back(); }
            } pop;
            if (erase) {
                TCanvas DC;
                DC.SetSurface(S, co, cc);
                SelectClipRgn(&DC, &region);
                // The canvas is a local of this block, so the pointer in wParam is good only until
                // the handler returns.
                Send(self, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&DC), 0);
            }
            if (Find(self)) Send(self, WM_PAINT, 0, 0);
            painted = true;
        }
    }
    // The handlers may have destroyed the window, so W is not touched from here on and the record
    // is fetched again by handle.
    Window* Wp = Find(self);
    if (!Wp || !clientVisible) return painted;
    // A copy, since painting a child may add or remove children. They are drawn in list order,
    // which leaves the last one on top, in agreement with WindowFromPoint.
    auto children = Wp->Children;
    for (HWND c : children) {
        Window* CW = Find(c);
        if (CW) painted |= PaintWindow(*CW, cclip);
    }
    return painted;
}

// For TWinControl::PaintHandler: the paint in progress for a window, or false.
bool CurrentPaint(PSurface& S, TPoint& Origin, TRect& BaseClip, TRegion& Region) {
    // False leaves the outputs untouched; it means no WM_PAINT or WM_ERASEBKGND is being sent from
    // PaintWindow at the moment.
    if (PaintStack.empty()) return false;
    const PaintTarget& t = PaintStack.back();
    S = t.Surface;
    Origin = t.Origin;
    BaseClip = t.BaseClip;
    Region = t.Region;
    return true;
}

// Moves pixels in the shared surface and works out what must be redrawn. For a 100 by 80 client
// area and DY = -10, rows 10 to 80 land on 0 to 70, so 70 to 80 is exposed. DX and DY are positive
// to the right and downwards; ScrollR and ClipR are client coordinates, null meaning the whole
// client area.
void WindowTree::Scroll(Window& W, int DX, int DY, const TRect* ScrollR, const TRect* ClipR, TRect* UpdateOut,
                        bool Inval) {
    TRect ciw = ClientInWindow(W);
    TRect cr = Rect(0, 0, ciw.Width(), ciw.Height());
    TRect R = cr, C = cr;
    // A rectangle outside the client area becomes empty, and then no pixels move and nothing is
    // exposed.
    if (ScrollR && !IntersectRect(R, *ScrollR, cr)) R = TRect{};
    if (ClipR && !IntersectRect(C, *ClipR, cr)) C = TRect{};
    TRegion exposed;
    TRect rc;
    if (IntersectRect(rc, R, C)) {
        exposed = TRegion(rc);
        TRect moved = R;
        OffsetRect(moved, DX, DY);
        TRect mc;
        if (IntersectRect(mc, moved, C)) exposed.Subtract(mc);
        // Pixels that come from outside the visible part of the window are not real: repaint them too.
        TRect vis = VisibleClient(W);
        if (IntersectRect(mc, moved, C)) {
            // The target area is shifted back to where its pixels come from, the visible part is
            // removed, and the rest is shifted forward again. In the example above with only rows
            // 0 to 60 visible, source rows 60 to 80 were never drawn, so target rows 50 to 70 are
            // added to the exposed area.
            TRegion src(mc);
            src.Offset(-DX, -DY);
            src.Subtract(vis);
            src.Offset(DX, DY);
            for (const TRect& r : src.Rects()) exposed.Union(r);
        }
        Window* Top = TopLevelOf(&W);
        TPoint co = ClientInSurface(W);
        TRect Rs = R, Cs;
        // Limits the copy to the visible part, because the surface is shared and pixels beyond it
        // belong to other windows.
        IntersectRect(Cs, C, vis);
        OffsetRect(Rs, co.X, co.Y);
        OffsetRect(Cs, co.X, co.Y);
        if (!Cs.IsEmpty()) Top->Surface->Scroll(Rs, DX, DY, Cs);
        // Pending invalid areas travel with the pixels.
        if (!W.Update.IsEmpty()) {
            // Invalid areas outside the scrolled rectangle stay put; those inside shift along and
            // are cut to the clip. With DY = -10 a pending strip at rows 20 to 30 becomes 10 to
            // 20.
            TRegion keep = W.Update;
            keep.Subtract(R);
            TRegion mv = W.Update;
            mv.Intersect(R);
            mv.Offset(DX, DY);
            mv.Intersect(C);
            for (const TRect& r : mv.Rects()) keep.Union(r);
            W.Update = keep;
        }
        // Windowed children are not moved; whatever was scrolled under them they paint again.
        for (HWND c : W.Children)
            if (Window* CW = Find(c))
                if (CW->Visible) {
                    TRect x;
                    if (IntersectRect(x, CW->Bounds, rc)) {
                        CW->FrameDirty = true;
                        Invalidate(*CW, nullptr, true);
                    }
                }
    }
    if (Inval)
        for (const TRect& r : exposed.Rects()) Invalidate(W, &r, true);
    // This is the bounding box, which can be larger than the exposed region when that consists of
    // several rectangles.
    if (UpdateOut) *UpdateOut = exposed.Bounds();
    // Shows the moved pixels immediately; the exposed part is filled in by a later paint.
    if (Window* Top = TopLevelOf(&W)) TheBackend().Present(*Top, Rect(0, 0, Top->Surface->Width(), Top->Surface->Height()));
}

// ---- Scroll bars and the non-client frame ----------------------------------------------------------------------------
TRect WindowTree::BarRect(const Window& W, int Kind) const {
    // Place of a bar in window coordinates, empty when it is hidden. When both bars are shown each
    // stops short of the other, which leaves a corner square that PaintFrame fills.
    int b = W.Border, w = W.Bounds.Width(), h = W.Bounds.Height();
    if (Kind == SB_VERT) {
        if (!W.V.Visible) return {};
        int x = W.LeftScrollBar ? b : w - b - ScrollBarSize;
        return Rect(x, b, x + ScrollBarSize, h - b - (W.H.Visible ? ScrollBarSize : 0));
    }
    if (!W.H.Visible) return {};
    int l = b + ((W.V.Visible && W.LeftScrollBar) ? ScrollBarSize : 0);
    int r = w - b - ((W.V.Visible && !W.LeftScrollBar) ? ScrollBarSize : 0);
    return Rect(l, h - b - ScrollBarSize, r, h - b);
}

// Thumb geometry along a bar: start and length in pixels from the bar's start.
static void ThumbGeometry(const ScrollBarState& S, int BarLen, int& Start, int& Len, bool Tracking) {
    // The track is what lies between the two arrow buttons. For a track of 200, positions 0 to 99
    // and a page of 10, the thumb is 200 * 10 / 100 = 20 long and 90 steps are left; position 45
    // puts it 180 * 45 / 90 = 90 pixels past the first arrow.
    int track = BarLen - 2 * ScrollBarSize;
    int range = S.Max - S.Min + 1;
    // A length of 0 tells callers there is no thumb: the bar is disabled, has no range, or its
    // track is too short.
    if (track <= 8 || range <= 0 || !S.Enabled) {
        Start = Len = 0;
        return;
    }
    // At least 8 pixels, so a huge range still leaves something to grab; without a page the thumb
    // is as long as an arrow button. The 64-bit product avoids overflow for large pages.
    Len = S.Page > 0 ? std::max(8, static_cast<int>(static_cast<int64_t>(track) * S.Page / range)) : ScrollBarSize;
    Len = std::min(Len, track);
    // The last reachable position is a page short of the end, the same limit that ClampPos
    // applies.
    int span = range - std::max(S.Page, 1);
    int pos = (Tracking ? S.TrackPos : S.Pos) - S.Min;
    int64_t off = span > 0 ? static_cast<int64_t>(track - Len) * std::clamp(pos, 0, span) / span : 0;
    Start = ScrollBarSize + static_cast<int>(off);
}

TRect WindowTree::ThumbRect(const Window& W, int Kind) const {
    TRect r = BarRect(W, Kind);
    if (r.IsEmpty()) return {};
    const ScrollBarState& S = Kind == SB_VERT ? W.V : W.H;
    // Part 5 is what BeginScrollTrack stores for a press on the thumb. During such a drag the
    // thumb follows TrackPos, while Pos keeps the value last set by the program.
    bool tracking = Track && Track->Wnd == W.Handle && Track->Bar == Kind && Track->Part == 5;
    int start, len;
    ThumbGeometry(S, Kind == SB_VERT ? r.Height() : r.Width(), start, len, tracking);
    if (len == 0) return {};
    if (Kind == SB_VERT) return Rect(r.Left, r.Top + start, r.Right, r.Top + start + len);
    return Rect(r.Left + start, r.Top, r.Left + start + len, r.Bottom);
}

// P is in window coordinates. The corner between two visible bars belongs to neither of them and
// comes out as HTBORDER.
int WindowTree::HitTestNonClient(const Window& W, const TPoint& P) const {
    if (PtInRect(ClientInWindow(W), P)) return HTCLIENT;
    if (PtInRect(BarRect(W, SB_VERT), P)) return HTVSCROLL;
    if (PtInRect(BarRect(W, SB_HORZ), P)) return HTHSCROLL;
    if (PtInRect(Rect(0, 0, W.Bounds.Width(), W.Bounds.Height()), P)) return HTBORDER;
    return HTNOWHERE;
}

// Fills the whole bar first, since the arrows and the thumb are drawn over that ground. An empty
// Thumb leaves just the track and the arrows.
void DrawScrollBar(TCanvas* C, const TRect& R, bool Vertical, const TRect& Thumb, bool Enabled) {
    C->GetBrush()->SetColor(clScrollBar);
    C->FillRect(R);
    unsigned inactive = Enabled ? 0 : DFCS_INACTIVE;
    if (Vertical) {
        DrawFrameControl(C, Rect(R.Left, R.Top, R.Right, R.Top + ScrollBarSize), DFC_SCROLL, DFCS_SCROLLUP | inactive);
        DrawFrameControl(C, Rect(R.Left, R.Bottom - ScrollBarSize, R.Right, R.Bottom), DFC_SCROLL,
                         DFCS_SCROLLDOWN | inactive);
    } else {
        DrawFrameControl(C, Rect(R.Left, R.Top, R.Left + ScrollBarSize, R.Bottom), DFC_SCROLL,
                         DFCS_SCROLLLEFT | inactive);
        DrawFrameControl(C, Rect(R.Right - ScrollBarSize, R.Top, R.Right, R.Bottom), DFC_SCROLL,
                         DFCS_SCROLLRIGHT | inactive);
    }
    if (!Thumb.IsEmpty()) {
        C->GetBrush()->SetColor(clBtnFace);
        C->FillRect(Thumb);
        DrawEdge(C, Thumb, EDGE_RAISED, BF_RECT);
    }
}

void WindowTree::PaintFrame(Window& W, TCanvas* C) {
    TRect all = Rect(0, 0, W.Bounds.Width(), W.Bounds.Height());
    if (W.Border >= 2) DrawEdge(C, all, EDGE_SUNKEN, BF_RECT);
    else if (W.Border == 1) {
        C->GetBrush()->SetColor(clWindowFrame);
        C->FrameRect(all);
    }
    TRect v = BarRect(W, SB_VERT), h = BarRect(W, SB_HORZ);
    if (!v.IsEmpty()) DrawScrollBar(C, v, true, ThumbRect(W, SB_VERT), W.V.Enabled);
    if (!h.IsEmpty()) DrawScrollBar(C, h, false, ThumbRect(W, SB_HORZ), W.H.Enabled);
    if (!v.IsEmpty() && !h.IsEmpty()) {
        C->GetBrush()->SetColor(clBtnFace);
        C->FillRect(Rect(v.Left, h.Top, v.Right, h.Bottom));
    }
}

static int BarCoord(const TRect& BarR, int Kind, const TPoint& InWindow) {
    return Kind == SB_VERT ? InWindow.Y - BarR.Top : InWindow.X - BarR.Left;
}

// Starts a press on a bar: finds the part that was hit, takes the capture and sends the first
// scroll message. ScrollTrackMove and EndScrollTrack carry on from the Track record left here. A
// hidden or disabled bar ignores the press.
void WindowTree::BeginScrollTrack(Window& W, int Kind, const TPoint& Screen) {
    TRect br = BarRect(W, Kind);
    ScrollBarState& S = Bar(W, Kind);
    if (br.IsEmpty() || !S.Enabled) return;
    TPoint wo = WindowOrigin(W);
    TPoint p = {Screen.X - wo.X, Screen.Y - wo.Y};
    int t = BarCoord(br, Kind, p);
    int len = Kind == SB_VERT ? br.Height() : br.Width();
    int ts, tl;
    ThumbGeometry(S, len, ts, tl, false);
    auto tr = std::make_unique<ScrollTrack>();
    tr->Wnd = W.Handle;
    tr->Bar = Kind;
    tr->LastScreen = Screen;
    // Arrows are tested first, then the thumb, then the areas on either side. A bar too short for
    // a thumb has tl 0, and a press between its arrows counts as a page down.
    if (t < ScrollBarSize) tr->Part = SB_LINEUP;
    else if (t >= len - ScrollBarSize) tr->Part = SB_LINEDOWN;
    else if (tl > 0 && t >= ts && t < ts + tl) {
        tr->Part = 5;
        // Remembers where on the thumb the pointer took hold, so the thumb does not jump under the
        // pointer on the first move.
        tr->GrabOffset = t - ts;
        S.TrackPos = S.Pos;
    } else if (tl > 0 && t < ts) tr->Part = SB_PAGEUP;
    else tr->Part = SB_PAGEDOWN;
    UINT msg = Kind == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // Copied into locals because tr is moved away and the handlers called below may destroy the
    // window.
    HWND h = W.Handle;
    int part = tr->Part;
    Track = std::move(tr);
    SetCapture(h);
    W.FrameDirty = true;
    // A quick click (a tap, or press and release read in one batch) is over by the time its press is handled, and
    // its release found no tracking to end: one step, or for the thumb the drag to where the pointer is now, then
    // the tracking ends here.
    const bool Released = !KeyDown[VK_LBUTTON];
    if (part != 5) {
        Send(h, msg, MakeWParam(part, 0), 0);
        if (Released) {
            EndScrollTrack();
            return;
        }
        // Held arrows and page areas repeat: first after 400 ms, then every 50 ms.
        if (Track && Track->Wnd == h) {
            Track->RepeatTimer = StartInternalTimer(400, [this, h, msg, part] {
                if (!Track || Track->Wnd != h) return;
                // Shortens the interval after the first repeat. FireDueTimers reads Interval again
                // when the callback returns, so the new value counts from the very next round.
                for (auto& t : Timers)
                    if (t.Id == Track->RepeatTimer) t.Interval = 50;
                Send(h, msg, MakeWParam(part, 0), 0);
            });
        }
    } else if (Released) {
        ScrollTrackMove(CursorPos);
        EndScrollTrack();
    }
}

// Reverses ThumbGeometry for a thumb drag, turning the pointer into a position and reporting it
// with SB_THUMBTRACK. Pos is not changed here; that is up to the window's handler.
void WindowTree::ScrollTrackMove(const TPoint& Screen) {
    if (!Track || Track->Part != 5) return;
    Window* W = Find(Track->Wnd);
    if (!W) return;
    int Kind = Track->Bar;
    TRect br = BarRect(*W, Kind);
    ScrollBarState& S = Bar(*W, Kind);
    TPoint wo = WindowOrigin(*W);
    TPoint p = {Screen.X - wo.X, Screen.Y - wo.Y};
    int len = Kind == SB_VERT ? br.Height() : br.Width();
    int ts, tl;
    ThumbGeometry(S, len, ts, tl, false);
    // Free travel of the thumb, in pixels: the space between the arrows less the thumb's own
    // length.
    int track = len - 2 * ScrollBarSize - tl;
    int span = S.Max - S.Min + 1 - std::max(S.Page, 1);
    int t = BarCoord(br, Kind, p) - Track->GrabOffset - ScrollBarSize;
    // The position whose thumb, as ThumbGeometry draws it, starts nearest to where the thumb was dragged: a thumb
    // grabbed and let go where it is keeps its position, however few pixels a position takes.
    int pos = S.Min;
    if (track > 0 && span > 0) {
        const int64_t at = std::clamp(t, 0, track);
        // Rounding down twice loses a step, hence the comparison of two candidates. With 10 pixels
        // of travel and 3 steps the thumb starts at 0, 3, 6 or 10; for at = 6, lower is 6 * 3 / 10
        // = 1, which starts at 3, while upper 2 starts exactly at 6 and wins.
        const int64_t lower = at * span / track;
        const int64_t upper = std::min<int64_t>(lower + 1, span);
        const int64_t lowerStart = lower * track / span, upperStart = upper * track / span;
        pos += static_cast<int>(upperStart - at < at - lowerStart ? upper : lower);
    }
    // Pointer moves that stay within one position send nothing. TrackPos begins as Pos, so a press
    // without movement is silent too.
    if (pos == S.TrackPos) return;
    S.TrackPos = pos;
    W->FrameDirty = true;
    Send(W->Handle, Kind == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeWParam(SB_THUMBTRACK, pos), 0);
}

// Ends a press of any kind; calling it with no tracking does nothing.
void WindowTree::EndScrollTrack() {
    if (!Track) return;
    StopInternalTimer(Track->RepeatTimer);
    Track->RepeatTimer = 0;
    HWND h = Track->Wnd;
    int bar = Track->Bar;
    UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The final position goes out while tracking still holds, so GetScrollInfo's track position is the thumb's.
    if (Track->Part == 5)
        if (Window* W = Find(h)) Send(h, msg, MakeWParam(SB_THUMBPOSITION, Bar(*W, bar).TrackPos), 0);
    // Track is emptied before the capture is released, so a handler of WM_CAPTURECHANGED that ends
    // the tracking again returns at once instead of sending the messages twice.
    std::unique_ptr<ScrollTrack> t = std::move(Track);
    if (Capture == t->Wnd) ReleaseCapture();
    if (Find(t->Wnd)) Send(t->Wnd, msg, MakeWParam(SB_ENDSCROLL, 0), 0);
    // Without tracking the thumb is drawn from Pos again, which may differ from where it was
    // dropped.
    if (Window* W2 = Find(t->Wnd)) W2->FrameDirty = true;
}

} // namespace host::detail

// ---- The free functions of host/win/User.h -------------------------------------------------------------------------
namespace host {

using namespace detail;

// Handle 0 is accepted and queues a message without a window; DispatchMessage passes over such
// messages, so the loop itself has to handle them. An unknown handle is refused.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    if (Wnd && !Tree().Find(Wnd)) return false;
    Tree().Post(Wnd, Msg, W, L);
    return true;
}

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) { return Send(Wnd, Msg, W, L); }

// Starts the next interval when the message is taken out and not when it was posted, so the time
// it spent waiting in the queue does not shorten the gap.
static void RearmTimer(HWND Wnd, uintptr_t Id) {
    for (auto& t : Tree().Timers)
        if (t.Wnd == Wnd && t.Id == Id && !t.Callback && t.Posted) {
            t.Posted = false;
            t.Due = TheBackend().Ticks() + t.Interval;
        }
}

// Takes the oldest message that passes the window and range filter and never waits. Min and Max
// both 0 mean no range filter.
bool PeekMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max, UINT Remove) {
    auto& Q = Tree().Queue;
    bool any = Min == 0 && Max == 0;
    for (auto it = Q.begin(); it != Q.end(); ++it) {
        if (Wnd && it->Msg.hwnd != Wnd) continue;
        if (!any && (it->Msg.message < Min || it->Msg.message > Max)) continue;
        Msg = it->Msg;
        if (Remove & PM_REMOVE) {
            // Done only on removal, so merely looking at a message does not change what
            // GetKeyState reports.
            Tree().SyncKeys = it->Keys;
            // Invalidates the iterator; the code after it works from the copy in Msg.
            Q.erase(it);
            // A timer's message taken out of the queue, dispatched or not, lets the timer run on.
            if (Msg.message == WM_TIMER) RearmTimer(Msg.hwnd, Msg.wParam);
        }
        return true;
    }
    // The quit request is seen after every posted message, whatever the filter, as the window system does.
    if (QuitPending) {
        Msg = TMsg{};
        Msg.message = WM_QUIT;
        Msg.wParam = static_cast<WPARAM>(QuitCode);
        // Without PM_REMOVE the request stays pending and is reported again on the next call.
        if (Remove & PM_REMOVE) QuitPending = false;
        return true;
    }
    return false;
}

// Puts nothing in the queue. A second call before the first is read just replaces the exit code.
void PostQuitMessage(int ExitCode) {
    QuitPending = true;
    QuitCode = ExitCode;
}

LRESULT DispatchMessage(const TMsg& Msg) {
    if (!Msg.hwnd) return 0;
    return Send(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
}

int QueuedMessageCount() { return static_cast<int>(Tree().Queue.size()) + (QuitPending ? 1 : 0); }

bool IsWindow(HWND Wnd) { return Tree().Find(Wnd) != nullptr; }
bool IsWindowVisible(HWND Wnd) {
    Window* W = Tree().Find(Wnd);
    return W && Tree().IsVisibleChain(*W);
}
// Looks at the window's own flag alone, unlike SetFocusWindow, which also wants the ancestors
// enabled.
bool IsWindowEnabled(HWND Wnd) {
    Window* W = Tree().Find(Wnd);
    return W && W->Enabled;
}
TWinControl* FindControl(HWND Wnd) { return ControlOf(Wnd); }
HWND GetParent(HWND Wnd) {
    Window* W = Tree().Find(Wnd);
    return W ? W->Parent : 0;
}

// Moves a window between parents, or to and from the top level, keeping its place on the screen.
// The result is the old parent; 0 can mean that the window was top-level or that a handle was not
// found.
HWND SetParent(HWND Wnd, HWND NewParent) {
    WindowTree& T = Tree();
    Window* W = T.Find(Wnd);
    if (!W) return 0;
    HWND old = W->Parent;
    if (old == NewParent) return old;
    Window* NP = NewParent ? T.Find(NewParent) : nullptr;
    if (NewParent && !NP) return 0;
    // Must be taken before relinking, because WindowOrigin follows Parent.
    TPoint screen = T.WindowOrigin(*W);
    if (Window* OP = T.Find(old)) {
        auto& ch = OP->Children;
        ch.erase(std::remove(ch.begin(), ch.end(), Wnd), ch.end());
        if (W->Visible) T.Invalidate(*OP, &W->Bounds, true);
    } else {
        TheBackend().DestroyNative(*W);
        auto& tl = TopLevels();
        tl.erase(std::remove(tl.begin(), tl.end(), Wnd), tl.end());
        // As a child it will draw into the surface of its new top-level ancestor.
        W->Surface.reset();
    }
    W->Parent = NewParent;
    if (NP) {
        NP->Children.push_back(Wnd);
        W->Style = (W->Style & ~WS_POPUP) | WS_CHILD;
        TPoint po = T.ClientOrigin(*NP);
        // Converts the kept screen position: a window at (300, 200) under a parent whose client
        // area starts at (100, 50) gets bounds at (200, 150).
        W->Bounds = Bounds(screen.X - po.X, screen.Y - po.Y, W->Bounds.Width(), W->Bounds.Height());
    } else {
        W->Style = (W->Style & ~WS_CHILD) | WS_POPUP;
        W->Bounds = Bounds(screen.X, screen.Y, W->Bounds.Width(), W->Bounds.Height());
        // A window that becomes top-level needs its own surface before the backend is asked for a
        // native window.
        W->Surface = TSurface::Create(std::max(1, W->Bounds.Width()), std::max(1, W->Bounds.Height()));
        TopLevels().push_back(Wnd);
        TheBackend().CreateNative(*W, "");
        if (W->Visible) TheBackend().ShowNative(*W, true);
    }
    W->FrameDirty = true;
    T.Invalidate(*W, nullptr, true);
    return old;
}

bool GetWindowRect(HWND Wnd, TRect& R) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    TPoint o = Tree().WindowOrigin(*W);
    R = Bounds(o.X, o.Y, W->Bounds.Width(), W->Bounds.Height());
    return true;
}

bool GetClientRect(HWND Wnd, TRect& R) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    TRect c = Tree().ClientInWindow(*W);
    R = Rect(0, 0, c.Width(), c.Height());
    return true;
}

bool ClientToScreen(HWND Wnd, TPoint& P) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    TPoint o = Tree().ClientOrigin(*W);
    P.X += o.X;
    P.Y += o.Y;
    return true;
}

bool ScreenToClient(HWND Wnd, TPoint& P) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    TPoint o = Tree().ClientOrigin(*W);
    P.X -= o.X;
    P.Y -= o.Y;
    return true;
}

HWND WindowFromPoint(const TPoint& P) { return Tree().WindowFromPoint(P); }

// Every command except SW_HIDE simply shows the window. The result is the earlier visibility, and
// a call that changes nothing sends no message.
bool ShowWindow(HWND Wnd, int CmdShow) {
    WindowTree& T = Tree();
    Window* W = T.Find(Wnd);
    if (!W) return false;
    bool was = W->Visible;
    bool show = CmdShow != SW_HIDE;
    if (was == show) return was;
    W->Visible = show;
    if (W->TopLevel()) TheBackend().ShowNative(*W, show);
    else if (Window* P = T.Find(W->Parent)) T.Invalidate(*P, &W->Bounds, true);
    if (show) {
        W->FrameDirty = true;
        T.Invalidate(*W, nullptr, true);
        // Goes through all windows and climbs from each one, so descendants at any depth are
        // reached and not just direct children.
        for (auto& [h, cw] : T.Windows) // children keep their own pending regions; mark them for a full repaint
            for (Window* a = T.Find(cw->Parent); a; a = T.Find(a->Parent))
                if (a == W) {
                    cw->FrameDirty = true;
                    T.Invalidate(*cw, nullptr, true);
                    break;
                }
    } else {
        // Hiding the window that holds the focus takes the focus away.
        for (Window* f = T.Find(T.Focus); f; f = T.Find(f->Parent))
            if (f == W) {
                SetFocusWindow(0);
                break;
            }
        // The capture goes as well if a window inside the hidden one holds it; otherwise mouse
        // input would keep going to something not on screen.
        if (T.Capture) {
            for (Window* c = T.Find(T.Capture); c; c = T.Find(c->Parent))
                if (c == W) {
                    ReleaseCapture();
                    break;
                }
        }
    }
    Send(Wnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
    return was;
}

// The result tells whether the window was disabled before the call, not whether the call worked;
// an unknown handle gives false too.
bool EnableWindow(HWND Wnd, bool Enable) {
    WindowTree& T = Tree();
    Window* W = T.Find(Wnd);
    if (!W) return false;
    bool wasDisabled = !W->Enabled;
    if (W->Enabled == Enable) return wasDisabled;
    W->Enabled = Enable;
    if (!Enable) {
        // Climbs from the focused window, so disabling a parent also takes the focus from a child
        // inside it.
        for (Window* f = T.Find(T.Focus); f; f = T.Find(f->Parent))
            if (f == W) {
                SetFocusWindow(0);
                break;
            }
    }
    Send(Wnd, WM_ENABLE, Enable ? 1 : 0, 0);
    return wasDisabled;
}

bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags) {
    WindowTree& T = Tree();
    Window* W = T.Find(Wnd);
    if (!W) return false;
    TRect r = W->Bounds;
    // Position and size are merged into one rectangle first, so that a call changing both leads to
    // a single bounds change.
    if (!(Flags & SWP_NOMOVE)) r = Bounds(X, Y, r.Width(), r.Height());
    if (!(Flags & SWP_NOSIZE)) r = Bounds(r.Left, r.Top, std::max(0, CX), std::max(0, CY));
    if (!(Flags & SWP_NOZORDER)) {
        auto& list = W->Parent ? T.Find(W->Parent)->Children : TopLevels();
        list.erase(std::remove(list.begin(), list.end(), Wnd), list.end());
        if (InsertAfter == HWND_TOP || InsertAfter == HWND_TOPMOST) list.push_back(Wnd);
        else {
            // Inserting in front of InsertAfter puts the window directly below it, as the back of
            // the list is the top: D placed after B in A, B, C gives A, D, B, C. A handle not
            // found in the list sends the window to the bottom.
            auto it = std::find(list.begin(), list.end(), InsertAfter);
            list.insert(it == list.end() ? list.begin() : it, Wnd);
        }
        if (InsertAfter == HWND_TOPMOST) W->ExStyle |= WS_EX_TOPMOST;
        if (W->Visible) T.Invalidate(*W, nullptr, false);
    }
    if (!(r == W->Bounds)) {
        // The control goes first so that its own idea of its bounds is kept in step. Its code may
        // destroy the window, hence the new lookup, and the tree sets the bounds itself if they
        // still differ.
        if (TWinControl* C = W->Control) C->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        if ((W = T.Find(Wnd)) && !(r == W->Bounds)) T.SetBounds(*W, r);
    }
    if (Flags & SWP_SHOWWINDOW) ShowWindow(Wnd, SW_SHOWNOACTIVATE);
    if (Flags & SWP_HIDEWINDOW) ShowWindow(Wnd, SW_HIDE);
    return true;
}

DWORD GetWindowStyle(HWND Wnd) {
    Window* W = Tree().Find(Wnd);
    if (!W) return 0;
    // These four bits change after creation and are kept in separate fields, so the stored style
    // is stripped of them and they are filled in from the current state.
    DWORD s = W->Style & ~(WS_VISIBLE | WS_DISABLED | WS_HSCROLL | WS_VSCROLL);
    if (W->Visible) s |= WS_VISIBLE;
    if (!W->Enabled) s |= WS_DISABLED;
    if (W->H.Visible) s |= WS_HSCROLL;
    if (W->V.Visible) s |= WS_VSCROLL;
    return s;
}

DWORD GetWindowExStyle(HWND Wnd) {
    Window* W = Tree().Find(Wnd);
    return W ? W->ExStyle : 0;
}

HWND GetFocus() { return Tree().Focus; }
HWND SetFocus(HWND Wnd) { return SetFocusWindow(Wnd); }
HWND GetCapture() { return Tree().Capture; }

HWND SetCapture(HWND Wnd) {
    WindowTree& T = Tree();
    HWND old = T.Capture;
    if (Wnd && !T.Find(Wnd)) return old;
    T.Capture = Wnd;
    // The captured control is kept only while it belongs to the window that now has the capture.
    if (!Wnd || (T.CaptureControl && T.CaptureControl->GetDeviceWindow() != Wnd)) T.CaptureControl = nullptr;
    // Sent once the state is already changed, so the losing window sees the new owner if it asks.
    // Setting the capture again to the same window sends nothing.
    if (old && old != Wnd) Send(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(Wnd));
    return old;
}

bool ReleaseCapture() {
    WindowTree& T = Tree();
    HWND old = T.Capture;
    // Cleared before the message goes out, which lets a handler call ReleaseCapture again without
    // a second message.
    T.Capture = 0;
    T.CaptureControl = nullptr;
    if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetActiveWindow() { return Tree().Active; }
// The foreground window and the active window are one and the same in this tree.
HWND GetForegroundWindow() { return Tree().Active; }

int16_t GetKeyState(int VirtKey) {
    if (VirtKey < 0 || VirtKey > 255) return 0;
    WindowTree& T = Tree();
    bool down = T.KeyDown[VirtKey] != 0;
    // Modifiers and buttons as of the message being handled.
    int v = VirtKey == VK_LSHIFT || VirtKey == VK_RSHIFT ? VK_SHIFT
            : VirtKey == VK_LCONTROL || VirtKey == VK_RCONTROL ? VK_CONTROL
            : VirtKey == VK_LMENU || VirtKey == VK_RMENU ? VK_MENU
                                                          : VirtKey;
    // For the six keys of SyncVKs the state comes from the snapshot of the last message removed;
    // other keys use the live table. The snapshot does not tell left from right, so asking for
    // either side answers for the common key.
    for (int i = 0; i < 6; ++i)
        if (SyncVKs[i] == v) down = (T.SyncKeys >> i) & 1;
    // Bit 15 makes the result negative while the key is down, so callers can test for less than 0;
    // bit 0 is the toggle state.
    return static_cast<int16_t>((down ? 0x8000 : 0) | (T.KeyToggled[VirtKey] ? 1 : 0));
}
// Reads the live table, so it can differ from GetKeyState while older input is still waiting in
// the queue.
int16_t GetAsyncKeyState(int VirtKey) {
    if (VirtKey < 0 || VirtKey > 255) return 0;
    return static_cast<int16_t>(Tree().KeyDown[VirtKey] ? 0x8000 : 0);
}

// A cursor handle is just the name of a standard cursor; other names give 0, and no resource is
// loaded or has to be freed.
HCURSOR LoadCursor(uintptr_t Instance, intptr_t CursorName) {
    (void)Instance;
    switch (CursorName) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW: case IDC_SIZENWSE:
    case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_SIZEALL: case IDC_NO: case IDC_HAND:
    case IDC_APPSTARTING: case IDC_HELP:
        return CursorName;
    default:
        return 0;
    }
}

HCURSOR SetCursor(HCURSOR Cursor) {
    WindowTree& T = Tree();
    HCURSOR old = T.Cursor;
    // The backend is called only on a real change, which keeps repeated calls during mouse moves
    // cheap.
    if (old != Cursor) {
        T.Cursor = Cursor;
        TheBackend().SetCursorShape(Cursor);
    }
    return old;
}
HCURSOR GetCursor() { return Tree().Cursor; }
bool GetCursorPos(TPoint& P) {
    P = Tree().CursorPos;
    return true;
}
bool SetCursorPos(int X, int Y) {
    Tree().CursorPos = {X, Y};
    return true;
}

uintptr_t SetTimer(HWND Wnd, uintptr_t IDEvent, UINT Elapse) {
    WindowTree& T = Tree();
    if (Wnd && !T.Find(Wnd)) return 0;
    // A timer without a window or an id gets a fresh id from the counter that internal timers use,
    // so the two kinds do not collide.
    if (!Wnd && !IDEvent) IDEvent = ++T.NextInternalTimer;
    // Intervals under 10 ms are raised to 10, so a request for 0 does not flood the queue.
    UINT iv = std::max<UINT>(10, Elapse);
    for (auto& t : T.Timers)
        if (t.Wnd == Wnd && t.Id == IDEvent && !t.Callback) {
            // Setting an existing pair of window and id changes its interval and restarts it
            // instead of adding a second timer.
            t.Interval = iv;
            t.Due = TheBackend().Ticks() + iv;
            return IDEvent;
        }
    Timer t;
    t.Wnd = Wnd;
    t.Id = IDEvent;
    t.Interval = iv;
    t.Due = TheBackend().Ticks() + iv;
    T.Timers.push_back(t);
    return IDEvent;
}

// Leaves internal timers alone. The result is true only if a timer was removed, even when just a
// queued message was dropped.
bool KillTimer(HWND Wnd, uintptr_t IDEvent) {
    auto& v = Tree().Timers;
    auto n = v.size();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const Timer& t) { return t.Wnd == Wnd && t.Id == IDEvent && !t.Callback; }),
            v.end());
    // A WM_TIMER already queued for it is dropped too, as the window system does.
    auto& Q = Tree().Queue;
    Q.erase(std::remove_if(Q.begin(), Q.end(),
                           [&](const WindowTree::QueuedMsg& q) {
                               return q.Msg.hwnd == Wnd && q.Msg.message == WM_TIMER && q.Msg.wParam == IDEvent;
                           }),
            Q.end());
    return v.size() != n;
}

DWORD GetTickCount() { return TheBackend().Ticks(); }
UINT GetDoubleClickTime() { return Tree().DoubleClickTime; }
// A value of 0 restores the 500 ms setting.
void SetDoubleClickTime(UINT Ms) { Tree().DoubleClickTime = Ms ? Ms : 500; }

bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    Tree().Invalidate(*W, R, Erase);
    return true;
}

bool ValidateRect(HWND Wnd, const TRect* R) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    if (!R) {
        // Without a rectangle the erase request is dropped too; validating just a part leaves it
        // standing for the rest.
        W->Update = TRegion();
        W->Erase = false;
    } else {
        W->Update.Subtract(*R);
    }
    return true;
}

bool GetUpdateRect(HWND Wnd, TRect& R) {
    Window* W = Tree().Find(Wnd);
    if (!W || W->Update.IsEmpty()) {
        R = TRect{};
        return false;
    }
    // Gives the bounding box, so areas inside it may already be valid.
    R = W->Update.Bounds();
    return true;
}

// Paints the window and its children now, before returning, instead of waiting for PaintAll.
bool UpdateWindow(HWND Wnd) {
    if (!Tree().Find(Wnd)) return false;
    Tree().PaintTree(Wnd);
    return true;
}

bool RedrawFrame(HWND Wnd) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    W->FrameDirty = true;
    return true;
}

int ScrollWindowEx(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip, void* UpdateRgn, TRect* Update,
                   UINT Flags) {
    (void)UpdateRgn;
    Window* W = Tree().Find(Wnd);
    if (!W) return 0;
    TRect u;
    Tree().Scroll(*W, DX, DY, Scroll, Clip, &u, (Flags & SW_INVALIDATE) != 0);
    if (Update) *Update = u;
    // Judged by the bounding box, so an exposed area of several rectangles is also reported as
    // SIMPLEREGION.
    return u.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip) {
    // Only an unknown window gives 0, because NULLREGION is itself not zero; the result therefore
    // says that the window exists.
    return ScrollWindowEx(Wnd, DX, DY, Scroll, Clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE) != 0;
}

// Scroll bar changes that show or hide a bar change the client area: the window hears WM_SIZE.
static void BarVisibility(Window& W, ScrollBarState& S, bool WantVisible) {
    WindowTree& T = Tree();
    // This early return also stops recursion: a WM_SIZE handler that sets the same scroll range
    // again finds the visibility already as wanted.
    if (S.Visible == WantVisible) {
        W.FrameDirty = true;
        return;
    }
    TRect before = T.ClientInWindow(W);
    S.Visible = WantVisible;
    TRect after = T.ClientInWindow(W);
    W.FrameDirty = true;
    T.Invalidate(W, nullptr, true);
    if (before.Width() != after.Width() || before.Height() != after.Height())
        Send(W.Handle, WM_SIZE, SIZE_RESTORED, MakeLParam(after.Width(), after.Height()));
}

static bool NeedsBar(const ScrollBarState& S) {
    // A bar is needed when a page does not hold the whole range. Positions 0 to 99 with a page of
    // 100 need none; a page of 99 does need one.
    return S.Max > S.Min && (S.Page == 0 || static_cast<int>(S.Page) <= S.Max - S.Min);
}

static void ClampPos(ScrollBarState& S) {
    // The last position still shows a full page: for 0 to 99 and a page of 10 it is 99 - 9 = 90. A
    // page of 0 or 1 allows Max itself.
    int hi = S.Max - std::max(S.Page - 1, 0);
    if (hi < S.Min) hi = S.Min;
    S.Pos = std::clamp(S.Pos, S.Min, hi);
}

// Applies range, page and position in that order, because the page limit depends on the range and
// the final clamp on both. The result is the position after clamping, which may differ from the
// one asked for.
int SetScrollInfo(HWND Wnd, int BarKind, const TScrollInfo& Info, bool Redraw) {
    Window* W = Tree().Find(Wnd);
    if (!W || (BarKind != SB_HORZ && BarKind != SB_VERT)) return 0;
    ScrollBarState& S = Tree().Bar(*W, BarKind);
    bool rangeChange = false;
    if (Info.fMask & SIF_RANGE) {
        S.Min = Info.nMin;
        S.Max = std::max(Info.nMin, Info.nMax);
        rangeChange = true;
    }
    if (Info.fMask & SIF_PAGE) {
        // A page cannot exceed the number of positions: 500 for a range of 0 to 99 is stored as
        // 100.
        S.Page = static_cast<int>(std::min<UINT>(Info.nPage, static_cast<UINT>(S.Max - S.Min + 1)));
        rangeChange = true;
    }
    if (Info.fMask & SIF_POS) S.Pos = Info.nPos;
    S.DisableNoScroll = (Info.fMask & SIF_DISABLENOSCROLL) != 0;
    ClampPos(S);
    if (rangeChange) {
        bool need = NeedsBar(S);
        // Only a new range or page decides again whether the bar is shown. With
        // SIF_DISABLENOSCROLL an unneeded bar stays visible but disabled, so the client area keeps
        // its size.
        S.Enabled = need;
        BarVisibility(*W, S, need || S.DisableNoScroll);
    } else if (Redraw) W->FrameDirty = true;
    if (Redraw) W->FrameDirty = true;
    return S.Pos;
}

// Writes just the fields named in fMask, so the caller must fill that in first; the others keep
// their values.
bool GetScrollInfo(HWND Wnd, int BarKind, TScrollInfo& Info) {
    Window* W = Tree().Find(Wnd);
    if (!W || (BarKind != SB_HORZ && BarKind != SB_VERT)) return false;
    ScrollBarState& S = Tree().Bar(*W, BarKind);
    if (Info.fMask & SIF_RANGE) {
        Info.nMin = S.Min;
        Info.nMax = S.Max;
    }
    if (Info.fMask & SIF_PAGE) Info.nPage = static_cast<UINT>(S.Page);
    if (Info.fMask & SIF_POS) Info.nPos = S.Pos;
    if (Info.fMask & SIF_TRACKPOS) {
        bool tracking = Tree().Track && Tree().Track->Wnd == Wnd && Tree().Track->Bar == BarKind;
        Info.nTrackPos = tracking ? S.TrackPos : S.Pos;
    }
    return true;
}

// Unlike SetScrollInfo this returns the position before the call. It sends no scroll message, so a
// handler can call it without being called back.
int SetScrollPos(HWND Wnd, int BarKind, int Pos, bool Redraw) {
    Window* W = Tree().Find(Wnd);
    if (!W || (BarKind != SB_HORZ && BarKind != SB_VERT)) return 0;
    ScrollBarState& S = Tree().Bar(*W, BarKind);
    int old = S.Pos;
    S.Pos = Pos;
    ClampPos(S);
    if (Redraw && S.Pos != old) W->FrameDirty = true;
    return old;
}

int GetScrollPos(HWND Wnd, int BarKind) {
    Window* W = Tree().Find(Wnd);
    if (!W || (BarKind != SB_HORZ && BarKind != SB_VERT)) return 0;
    return Tree().Bar(*W, BarKind).Pos;
}

bool SetScrollRange(HWND Wnd, int BarKind, int MinPos, int MaxPos, bool Redraw) {
    TScrollInfo si;
    si.fMask = SIF_RANGE;
    si.nMin = MinPos;
    si.nMax = MaxPos;
    if (!Tree().Find(Wnd)) return false;
    // Only the range is in the mask, so the page stays, while the position is clamped and the bar
    // may appear or vanish.
    SetScrollInfo(Wnd, BarKind, si, Redraw);
    return true;
}

bool GetScrollRange(HWND Wnd, int BarKind, int& MinPos, int& MaxPos) {
    Window* W = Tree().Find(Wnd);
    if (!W || (BarKind != SB_HORZ && BarKind != SB_VERT)) return false;
    ScrollBarState& S = Tree().Bar(*W, BarKind);
    MinPos = S.Min;
    MaxPos = S.Max;
    return true;
}

// Changes visibility by hand; the next SetScrollInfo that carries a range or page decides it anew.
bool ShowScrollBar(HWND Wnd, int BarKind, bool Show) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    if (BarKind == SB_HORZ || BarKind == SB_BOTH) BarVisibility(*W, W->H, Show);
    if (BarKind == SB_VERT || BarKind == SB_BOTH) BarVisibility(*W, W->V, Show);
    return true;
}

bool IsScrollBarVisible(HWND Wnd, int BarKind) {
    Window* W = Tree().Find(Wnd);
    if (!W) return false;
    return BarKind == SB_HORZ ? W->H.Visible : W->V.Visible;
}

int GetSystemMetrics(int Index) {
    switch (Index) {
    case SM_CXSCREEN: return TheBackend().ScreenSize().cx;
    case SM_CYSCREEN: return TheBackend().ScreenSize().cy;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB:
        // The same constant that BarRect uses, so layouts computed from the metrics match the bars
        // as drawn.
        return ScrollBarSize;
    case SM_CYCAPTION: return 19;
    case SM_CYMENU: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_MOUSEWHEELPRESENT: return 1;
    // Unknown metrics read as 0.
    default: return 0;
    }
}

std::string GetClipboardText() { return TheBackend().GetClipboard(); }
void SetClipboardText(const std::string& Text) { TheBackend().SetClipboard(Text); }
void SetClipboardTextAndHtml(const std::string& Text, const std::string& Html) {
    TheBackend().SetClipboardWithHtml(Text, Html);
}
std::string GetClipboardHtml() { return TheBackend().GetClipboardHtml(); }

namespace {
int BeepsSoFar = 0;
} // namespace

void MessageBeep(UINT Type) {
    (void)Type;
    // Counted before the backend is called, so MessageBeepCount does not depend on whether a sound
    // comes out.
    ++BeepsSoFar;
    TheBackend().Beep();
}

int MessageBeepCount() { return BeepsSoFar; }

} // namespace host
