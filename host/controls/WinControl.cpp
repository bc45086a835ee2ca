// TWinControl (windows, children, alignment, focus, keys, painting), TCustomControl, TGraphicControl, THintWindow.
#include <algorithm>

#include "host/Controls.h"
#include "host/Forms.h"
#include "host/classes/ScopeGuard.h"
#include "host/controls/ControlErrors_p.h"
#include "host/controls/WindowTree_p.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

namespace detail {
// Gives controls their windows, child layout, focus, keyboard routing and painting. FHandle is 0
// until a window exists; handles are made parent first and destroyed children first, and geometry
// is computed from the fields in the meantime. WndProc filters focus and mouse messages, Dispatch
// picks a handler, and DefaultHandler passes context menu, wheel and cursor requests up to the
// parent. In painting, a control draws itself and then its graphic children, which have no window
// and borrow the parent's surface. The child list FControls serves layout, tab order, drawing and
// hit testing alike.
bool CurrentPaint(PSurface& S, TPoint& Origin, TRect& BaseClip, TRegion& Region);

// A control's canvas: inside a paint it is attached to the paint's target; outside it attaches itself to the
// window's pixels on first use and is let go before the next paint pass (geometry may change in between).
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* C) : FControl(C) {}
    // Leaves the list before the memory goes, so ReleaseOutOfPaintCanvases cannot reach a
    // destroyed canvas.
    ~TControlCanvas() override { Forget(); }
    void Forget() {
        auto& v = Attached();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    static std::vector<TControlCanvas*>& Attached() {
        static std::vector<TControlCanvas*> v;
        return v;
    }

protected:
    // Attaches the canvas to window pixels when drawing happens outside a paint. A windowed
    // control uses its own handle; a graphic one uses the parent's handle, shifted by its
    // position.
    void CreateHandle() override {
        HWND h = 0;
        TPoint off{};
        if (auto* w = dynamic_cast<TWinControl*>(FControl)) h = w->HandleAllocated() ? w->GetHandle() : 0;
        else if (FControl->GetParent() && FControl->GetParent()->HandleAllocated()) {
            h = FControl->GetParent()->GetHandle();
            off = {FControl->GetLeft(), FControl->GetTop()};
        }
        Window* W = Tree().Find(h);
        if (!W) return;
        Window* T = Tree().TopLevelOf(W);
        TPoint o = Tree().ClientInSurface(*W);
        TRect vis = Tree().VisibleClient(*W);
        // Moves the visible area into the control's own coordinates before it is cut to the
        // control's size. For a control at (10, 20), a visible area of (0, 0, 100, 80) becomes
        // (-10, -20, 90, 60), and a size of 50 by 50 leaves (0, 0, 50, 50).
        OffsetRect(vis, -off.X, -off.Y);
        TRect mine = Rect(0, 0, FControl->GetClientWidth(), FControl->GetClientHeight());
        TRect clip;
        if (!IntersectRect(clip, vis, mine)) clip = Rect(0, 0, 0, 0);
        if (clip.IsEmpty()) return; // nothing of it shows: drawing stays a no-op
        SetSurface(T->Surface, {o.X + off.X, o.Y + off.Y}, clip);
        // Remembered so that a geometry change can detach the canvas; the origin and clip set
        // above hold for the current layout.
        Attached().push_back(this);
        TheBackend().Present(*T, Rect(0, 0, T->Surface->Width(), T->Surface->Height()));
    }

private:
    TControl* FControl;
};

// Works on a copy and empties the list first, so that releasing a canvas cannot disturb the loop.
// SetBounds calls this because a move makes the stored origins stale.
void ReleaseOutOfPaintCanvases() {
    auto v = TControlCanvas::Attached();
    TControlCanvas::Attached().clear();
    for (auto* c : v) c->ReleaseSurface();
}

// Points a control's own canvas at the target of DC (surface, origin, clip region), Offset further in.
static void AttachLike(TCanvas* C, TCanvas* DC, TPoint Offset) {
    // The canvas now belongs to a paint pass, so it must not be released as one attached outside a
    // paint.
    if (auto* cc = dynamic_cast<TControlCanvas*>(C)) cc->Forget();
    if (!DC->Surface()) {
        C->ReleaseSurface();
        return;
    }
    // The clip moves opposite to the origin: for a child at (30, 10), a clip of (0, 0, 100, 100)
    // becomes (-30, -10, 70, 90) in its own coordinates, while the origin grows by (30, 10).
    TRect clip = DC->GetClipRect();
    OffsetRect(clip, -Offset.X, -Offset.Y);
    TPoint o = DC->SurfaceOrigin();
    C->SetSurface(DC->Surface(), {o.X + Offset.X, o.Y + Offset.Y}, clip.IsEmpty() ? Rect(0, 0, 0, 0) : clip);
    TRegion r;
    // A result of 1 means that a clip region is set; it is shifted like the rectangle and copied
    // over.
    if (GetClipRgn(DC, &r) == 1) {
        r.Offset(-Offset.X, -Offset.Y);
        SelectClipRgn(C, &r);
    }
}
} // namespace detail

using detail::Tree;

// ---- TWinControl -----------------------------------------------------------------------------------------------------------
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// The order matters: the form first lets go of the focus, then the window goes, then the children.
// RemoveControl takes a child off the list before the delete, which is what ends the loop.
TWinControl::~TWinControl() {
    Destroying();
    if (auto* F = GetParentForm(this); F && F != this) F->DefocusControl(this, true);
    DestroyHandle();
    // A windowed control frees its children, whoever owns them.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        RemoveControl(c);
        delete c;
    }
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw EListError("Control index out of bounds (" + std::to_string(Index) + ")");
    return FControls[static_cast<size_t>(Index)];
}

// Links C, passes down the settings that it takes from its parent, and gives it a window if this
// control has one. Null and a repeated insert are ignored. C is not taken off a former parent's
// list here.
void TWinControl::InsertControl(TControl* C) {
    if (!C || C->FParent == this) return;
    FControls.push_back(C);
    C->FParent = this;
    if (C->FParentFont) C->ApplyParentFont();
    if (C->FParentColor) C->ApplyParentColor();
    if (C->FParentShowHint) C->FShowHint = FShowHint;
    if (C->FParentBiDiMode) C->FBiDiMode = FBiDiMode;
    if (C->FParentCtl3D) C->FCtl3D = FCtl3D;
    // Records the distance to the right and bottom edges for AlignControls: in a client width of
    // 200, a control at 20 with width 50 stores 130.
    C->FAnchorRight = GetClientWidth() - (C->FLeft + C->FWidth);
    C->FAnchorBottom = GetClientHeight() - (C->FTop + C->FHeight);
    if (auto* w = dynamic_cast<TWinControl*>(C)) {
        if (FHandle) w->CreateHandle();
    }
    // An unaligned control does not move its siblings, so the layout pass is skipped.
    if (C->FAlign != alNone) Realign();
    C->Invalidate();
}

void TWinControl::RemoveControl(TControl* C) {
    auto it = std::find(FControls.begin(), FControls.end(), C);
    if (it == FControls.end()) return;
    if (auto* F = GetParentForm(this)) {
        if (auto* w = dynamic_cast<TWinControl*>(C)) F->DefocusControl(w, true);
    }
    // Must come while FParent is still set, since a graphic control's area belongs to the parent's
    // window.
    C->Invalidate();
    if (auto* w = dynamic_cast<TWinControl*>(C)) w->DestroyHandle();
    // Searched again because defocusing and destroying the window can run other code that changes
    // the list and makes the first iterator invalid.
    FControls.erase(std::find(FControls.begin(), FControls.end(), C));
    C->FParent = nullptr;
    if (C->FAlign != alNone) Realign();
}

// A control counts as containing itself; null gives false.
bool TWinControl::ContainsControl(TControl* Control) const {
    for (TControl* c = Control; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

// P is in client coordinates. The list is walked backwards because later children are drawn over
// earlier ones, so the topmost match is returned.
TControl* TWinControl::ControlAtPos(const TPoint& P, bool AllowDisabled, bool AllowWinControls) const {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        bool win = dynamic_cast<TWinControl*>(c) != nullptr;
        if (win && !AllowWinControls) continue;
        if (!c->FVisible || (!AllowDisabled && !c->FEnabled)) continue;
        if (PtInRect(c->GetBoundsRect(), P)) return c;
    }
    return nullptr;
}

// Offers the message to the children in order and stops at the first that sets a result. It walks
// a copy, as a handler may change the list, and skips children that have been removed meanwhile.
void TWinControl::Broadcast(TMessage& Message) {
    auto copy = FControls;
    for (TControl* c : copy) {
        if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
        c->WndProc(Message);
        if (Message.Result != 0) return;
    }
}

// Unlike Broadcast this does not stop at a result: it is cleared before each child, so one answer
// does not show up in the next.
void TWinControl::NotifyControls(UINT Msg) {
    TMessage m;
    m.Msg = Msg;
    auto copy = FControls;
    for (TControl* c : copy) {
        m.Result = 0;
        c->WndProc(m);
    }
}

// Starts a layout pass; AdjustClientRect can change the area before AlignControls hands it out.
void TWinControl::Realign() {
    TRect r = GetClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl* AControl, TRect& R) {
    (void)AControl;
    // SetBounds stores new edge distances measured against the present parent size. Putting the
    // old ones back keeps the intended distance through a series of resizes.
    auto place = [](TControl* c, int l, int t, int w, int h) {
        int ar = c->FAnchorRight, ab = c->FAnchorBottom;
        c->SetBounds(l, t, w, h);
        c->FAnchorRight = ar;
        c->FAnchorBottom = ab;
    };
    // The groups take their strips in this order. In a 200 by 100 area, a top control 20 high gets
    // the full width, a left one 50 wide then gets (0, 20) with height 80, and a client one gets
    // the remaining 150 by 80.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : FControls) {
            if (c->FAlign != a || !c->FVisible) continue;
            switch (a) {
            case alTop:
                place(c, R.Left, R.Top, R.Width(), c->FHeight);
                // The height is read after placing, because constraints in SetBounds may have
                // changed it.
                R.Top += c->FHeight;
                break;
            case alBottom:
                place(c, R.Left, R.Bottom - c->FHeight, R.Width(), c->FHeight);
                R.Bottom -= c->FHeight;
                break;
            case alLeft:
                place(c, R.Left, R.Top, c->FWidth, R.Height());
                R.Left += c->FWidth;
                break;
            case alRight:
                place(c, R.Right - c->FWidth, R.Top, c->FWidth, R.Height());
                R.Right -= c->FWidth;
                break;
            // The client case does not shrink R, so several such controls get the same area.
            default: place(c, R.Left, R.Top, R.Width(), R.Height()); break;
            }
        }
    }
    // Right and bottom anchors keep the distance to the parent's edges that the control had when last placed.
    int cw = GetClientWidth(), ch = GetClientHeight();
    for (TControl* c : FControls) {
        if (c->FAlign != alNone || c->FAnchorRight < -100000) continue;
        bool r = c->FAnchors.Contains(akRight), b = c->FAnchors.Contains(akBottom);
        if (!r && !b) continue;
        int l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
        if (r) {
            // With both sides anchored the control stretches. A stored distance of 130 at left 20
            // gives 260 - 130 - 20 = 110 in a client width of 260. At width 100 the result is
            // clamped to 0, and since the distance survives, width 200 brings back 50.
            if (c->FAnchors.Contains(akLeft)) w = std::max(0, cw - c->FAnchorRight - l);
            else l = cw - c->FAnchorRight - w;
        }
        if (b) {
            if (c->FAnchors.Contains(akTop)) h = std::max(0, ch - c->FAnchorBottom - t);
            else t = ch - c->FAnchorBottom - h;
        }
        place(c, l, t, w, h);
    }
}

// Describes a child window from the current fields. Subclasses call this first and then replace
// what differs, as THintWindow does.
void TWinControl::CreateParams(TCreateParams& P) {
    P.Caption = FText;
    P.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (FVisible) P.Style |= WS_VISIBLE;
    if (!FEnabled) P.Style |= WS_DISABLED;
    if (FTabStop) P.Style |= WS_TABSTOP;
    if (FBorderStyle == bsSingle) {
        if (FCtl3D) P.ExStyle |= WS_EX_CLIENTEDGE;
        else P.Style |= WS_BORDER;
    }
    if (UseRightToLeftScrollBar()) P.ExStyle |= WS_EX_LEFTSCROLLBAR;
    if (UseRightToLeftReading()) P.ExStyle |= WS_EX_RTLREADING;
    P.X = FLeft;
    P.Y = FTop;
    P.Width = FWidth;
    P.Height = FHeight;
    P.WndParent = FParent ? FParent->FHandle : 0;
    // Without this class style a quick second press arrives as an ordinary press.
    if (FControlStyle.Contains(csDoubleClicks)) P.WindowClassStyle |= CS_DBLCLKS;
    P.WinClassName = ClassName();
}

void TWinControl::CreateWindowHandle(const TCreateParams& P) {
    FHandle = Tree().Create(this, P);
    detail::Window* W = Tree().Find(FHandle);
    TRect c = Tree().ClientInWindow(*W);
    // Sends the first size message so that WMSize aligns the children and runs Resize for the new
    // window.
    detail::Send(FHandle, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
}

void TWinControl::CreateWnd() {
    TCreateParams P;
    CreateParams(P);
    // A child window needs a parent handle; popup styles lack WS_CHILD and pass with none.
    if ((P.Style & WS_CHILD) && !P.WndParent)
        detail::RaiseNoParentWindow(GetName());
    CreateWindowHandle(P);
}

// Creates the window once, along with those of the windowed children. A missing parent window is
// made first.
void TWinControl::CreateHandle() {
    if (FHandle) return;
    if (FParent && !FParent->FHandle) {
        FParent->CreateHandle();
        // The parent's own loop over its children may have created this window; going on would
        // create a second one.
        if (FHandle) return; // the parent made ours with its children
    }
    {
        FControlState.Include(csCreating);
        // The guard clears the flag even when CreateWnd throws.
        TScopeGuard created([this] { FControlState.Exclude(csCreating); });
        CreateWnd();
    }
    // Creating a window runs handlers that may change the list, so the loop uses a copy.
    auto copy = FControls;
    for (TControl* c : copy)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandle();
}

void TWinControl::DestroyWindowHandle() {
    HWND h = FHandle;
    // Cleared before the window is destroyed, so code that runs during the destruction sees a
    // control without a handle.
    FHandle = 0;
    Tree().Destroy(h);
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

// Tears down windows and keeps the control objects, so GetHandle can build them again later. The
// children go first, while their parent window still exists.
void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    FControlState.Include(csDestroyingHandle);
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    DestroyWnd();
    FHandle = 0;
    FControlState.Exclude(csDestroyingHandle);
}

// Asking for the handle creates the window if needed; HandleAllocated is the test without that
// effect.
HWND TWinControl::GetHandle() {
    if (!FHandle) CreateHandle();
    return FHandle;
}

// Needed when something changed that CreateParams passes at creation. The focus is noted first,
// because destroying the window loses it, and given back if the control can still take it.
void TWinControl::RecreateWnd() {
    if (!FHandle) return;
    bool focused = Focused();
    DestroyHandle();
    CreateHandle();
    if (focused && CanFocus()) detail::SetFocusWindow(FHandle);
}

bool TWinControl::IsShowing() const { return FHandle && IsWindowVisible(FHandle); }

int TWinControl::BorderSize() const {
    if (FBorderStyle != bsSingle) return 0;
    return FCtl3D ? 2 : 1;
}

// Before a window exists the size is worked out from the fields: width 100 with a 2-pixel border
// gives 96, and the result is not below 0. Layout can therefore run without handles.
TRect TWinControl::GetClientRect() const {
    if (FHandle) {
        TRect r;
        host::GetClientRect(FHandle, r);
        return r;
    }
    int b = BorderSize();
    return Rect(0, 0, std::max(0, FWidth - 2 * b), std::max(0, FHeight - 2 * b));
}

// Without a handle the origin is summed up through the parents until one has a window or the chain
// ends.
TPoint TWinControl::GetClientOrigin() const {
    if (FHandle) {
        TPoint p{0, 0};
        host::ClientToScreen(FHandle, p);
        return p;
    }
    int b = BorderSize();
    if (!FParent) return {FLeft + b, FTop + b};
    TPoint o = FParent->GetClientOrigin();
    return {o.X + FLeft + b, o.Y + FTop + b};
}

// Brings the window's border and scroll bar side in line with the fields without recreating it. A
// size message follows if the client area changed, for instance from 100 by 50 to 96 by 46 with a
// 3D border, so the children get aligned again.
void TWinControl::UpdateFrame() {
    detail::Window* W = Tree().Find(FHandle);
    if (!W) return;
    TRect before = Tree().ClientInWindow(*W);
    W->Border = BorderSize();
    W->LeftScrollBar = UseRightToLeftScrollBar();
    W->FrameDirty = true;
    TRect after = Tree().ClientInWindow(*W);
    Tree().Invalidate(*W, nullptr, true);
    if (before.Width() != after.Width() || before.Height() != after.Height())
        detail::Send(FHandle, WM_SIZE, SIZE_RESTORED, MakeLParam(after.Width(), after.Height()));
}

void TWinControl::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    UpdateFrame();
}

void TWinControl::SetIme() {
    if (!HandleAllocated()) return;
    // The input method settings apply to Far East locales; text input itself is started in either
    // case.
    if (SysLocale.FarEast) {
        if (!FImeName.empty()) host::SetImeName(FImeName);
        host::SetImeMode(FHandle, FImeMode);
    }
    detail::StartTextInput(FHandle);
}

void TWinControl::ResetIme() {
    if (!HandleAllocated()) return;
    if (SysLocale.FarEast) {
        // A control that chose its own input method hands the screen's default back.
        if (!FImeName.empty()) host::SetImeName(Screen->GetDefaultIme());
        host::SetImeMode(FHandle, imDontCare);
    }
    detail::StopTextInput(FHandle);
}

// Requires a parent form, and visible and enabled state for this control and its parents up to
// that form. A window handle is not required.
bool TWinControl::CanFocus() const {
    TCustomForm* F = GetParentForm(const_cast<TWinControl*>(this));
    if (!F) return false;
    for (const TControl* c = this; c; c = c->FParent) {
        if (!c->FVisible || !c->FEnabled) return false;
        if (c == F) break;
    }
    return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
    TCustomForm* F = GetParentForm(this);
    // The form gets the request first so that it can keep track of its focused control; the direct
    // call serves a window without a form.
    if (F) F->FocusControl(this);
    else if (FHandle) host::SetFocus(FHandle);
    else ValidParentForm(this);
}

void TWinControl::SetTabStop(bool Value) {
    if (Value == FTabStop) return;
    FTabStop = Value;
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Counts windowed siblings, so labels and other graphic controls do not use up a position. Returns
// -1 without a parent.
int TWinControl::GetTabOrder() const {
    if (!FParent) return -1;
    int i = 0;
    for (TControl* c : FParent->FControls) {
        if (c == this) return i;
        if (dynamic_cast<TWinControl*>(c)) ++i;
    }
    return -1;
}

// Moves the control within the parent's child list, which also decides drawing order and hit
// testing. A value that matches no position, such as one past the end, puts it last.
void TWinControl::SetTabOrder(int Value) {
    if (!FParent) return;
    auto& v = FParent->FControls;
    // A control that is last already stays where it is: the common case of a form being read, whose controls
    // come in tab order, costs no walk over the ones before it.
    if (v.back() == this && Value >= static_cast<int>(v.size()) - 1) return;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    int i = 0;
    auto it = v.begin();
    // Finds the place in front of the windowed sibling that now has position Value. With [label,
    // edit, button] left and Value 1, the edit is 0 and the button 1, so the control goes between
    // them.
    for (; it != v.end(); ++it) {
        if (!dynamic_cast<TWinControl*>(*it)) continue;
        if (i == Value) break;
        ++i;
    }
    v.insert(it, this);
}

// Lists a control ahead of its own children, depth first, so tabbing enters a container before it
// moves on to the next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            List.push_back(w);
            w->GetTabOrderList(List);
        }
}

// Walks the flattened tab list from Cur, wrapping at the ends, and returns the first control that
// passes the checks. Null means that none does.
TWinControl* TWinControl::FindNextControl(TWinControl* Cur, bool GoForward, bool CheckTabStop, bool CheckParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == Cur) start = i;
    // If Cur is not in the list, the start is chosen so that the first step lands on the first
    // control going forward or the last going back.
    if (start < 0) start = GoForward ? n - 1 : 0;
    int i = start;
    for (int k = 0; k < n; ++k) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        // Cur itself can be returned in the last round, when no other control fits. With three
        // controls and a start at 1, forward order is 2, 0, 1.
        if (c == Cur && k < n - 1) continue;
        if ((!CheckTabStop || c->FTabStop) && (!CheckParent || c->FParent == this) && c->CanFocus()) return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* Cur, bool GoForward, bool CheckTabStop) {
    // With tab stops checked the search covers nested controls; without them it is limited to
    // direct children.
    TWinControl* c = FindNextControl(Cur, GoForward, CheckTabStop, !CheckTabStop);
    if (c) c->SetFocus();
}

void TWinControl::Invalidate() {
    // An opaque control paints its whole area, so no background erase is requested for it.
    if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// Clamps the size, stores it, and passes it on to the window or, without one, straight to the
// layout.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    auto* C = FConstraints.get();
    // A constraint of 0 means no limit. The maximum is applied after the minimum, so it wins if
    // the two conflict.
    if (C->GetMinWidth() && AWidth < C->GetMinWidth()) AWidth = C->GetMinWidth();
    if (C->GetMaxWidth() && AWidth > C->GetMaxWidth()) AWidth = C->GetMaxWidth();
    if (C->GetMinHeight() && AHeight < C->GetMinHeight()) AHeight = C->GetMinHeight();
    if (C->GetMaxHeight() && AHeight > C->GetMaxHeight()) AHeight = C->GetMaxHeight();
    // Unchanged bounds end here, which keeps repeated layout passes from triggering one another.
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    bool sized = AWidth != FWidth || AHeight != FHeight;
    // A refused size drops the move as well, since nothing has been stored yet.
    if (sized && !CanResize(AWidth, AHeight)) return;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (FParent) {
        FAnchorRight = FParent->GetClientWidth() - (FLeft + FWidth);
        FAnchorBottom = FParent->GetClientHeight() - (FTop + FHeight);
    }
    // Canvases attached outside a paint hold the old origin and clip and must attach anew.
    detail::ReleaseOutOfPaintCanvases();
    if (detail::Window* W = Tree().Find(FHandle)) {
        Tree().SetBounds(*W, Bounds(FLeft, FTop, FWidth, FHeight)); // WM_SIZE realigns and resizes
    } else if (sized) {
        Realign();
        Resize();
    }
}

// Draws the control onto another canvas by sending itself an erase and a paint message that carry
// a canvas. PaintControls passes over windowed children, so their content is not part of the
// result.
void TWinControl::PaintTo(TCanvas* Canvas, int X, int Y) {
    if (!Canvas) return;
    int saved = SaveDC(Canvas);
    TPoint org;
    GetWindowOrgEx(Canvas, org);
    SetWindowOrgEx(Canvas, org.X - X, org.Y - Y);
    TCanvas* C = Canvas;
    // Paint with a canvas pointed at Canvas's target: shift the origin by (X, Y).
    TCanvas DC;
    if (C->Surface()) {
        TPoint o = C->SurfaceOrigin();
        // The origin moves by (X, Y) and the clip is the client size, so the control paints in its
        // usual coordinates.
        DC.SetSurface(C->Surface(), {o.X + X, o.Y + Y}, Rect(0, 0, GetClientWidth(), GetClientHeight()));
    }
    RestoreDC(Canvas, saved);
    TMessage m;
    m.Msg = WM_ERASEBKGND;
    m.WParam = reinterpret_cast<WPARAM>(&DC);
    WndProc(m);
    m = TMessage{};
    m.Msg = WM_PAINT;
    m.WParam = reinterpret_cast<WPARAM>(&DC);
    WndProc(m);
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(TChar& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

// Returns true when the key has been used up. A form with key preview sees it first; the F != this
// test keeps the form from calling itself.
bool TWinControl::DoKeyDown(TMessage& M) {
    TWMKey k(M);
    TShiftState shift = KeyDataToShiftState(k.KeyData());
    TCustomForm* F = GetParentForm(this);
    if (F && F != this && F->GetKeyPreview() && F->DoKeyDown(M)) return true;
    WORD key = k.CharCode();
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyDown(key, shift);
        // Writes back a key that the handler replaced, so later handling sees the new one. Zero
        // means that the handler consumed it.
        k.SetCharCode(key);
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& M) {
    TWMKey k(M);
    TShiftState shift = KeyDataToShiftState(k.KeyData());
    TCustomForm* F = GetParentForm(this);
    if (F && F != this && F->GetKeyPreview() && F->DoKeyUp(M)) return true;
    WORD key = k.CharCode();
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyUp(key, shift);
        k.SetCharCode(key);
        if (key == 0) return true;
    }
    return false;
}

// Works like DoKeyDown, but with the character in WParam: a handler may replace it, or set it to 0
// to swallow it.
bool TWinControl::DoKeyPress(TMessage& M) {
    TCustomForm* F = GetParentForm(this);
    if (F && F != this && F->GetKeyPreview() && F->DoKeyPress(M)) return true;
    TChar ch = static_cast<TChar>(M.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyPress(ch);
        M.WParam = static_cast<WPARAM>(ch);
        if (ch == 0) return true;
    }
    return false;
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::PaintWindow(TCanvas* DC) { (void)DC; }

// Draws the visible graphic children in list order, so later ones lie on top. With First set,
// those before it are skipped; null starts at the beginning.
void TWinControl::PaintControls(TCanvas* DC, TControl* First) {
    bool started = First == nullptr;
    TRect clip = DC->GetClipRect();
    for (TControl* c : FControls) {
        if (!started) {
            started = c == First;
            if (!started) continue;
        }
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->FVisible) continue;
        TRect r = g->GetBoundsRect(), x;
        // A child outside the clip is skipped without touching its canvas.
        if (!IntersectRect(x, r, clip)) continue;
        detail::AttachLike(g->FCanvas.get(), DC, {r.Left, r.Top});
        // Detaches the child's canvas even if Paint throws; otherwise it would keep a target that
        // is no longer being painted.
        TScopeGuard release([g] { g->FCanvas->ReleaseSurface(); });
        g->Paint();
    }
}

void TWinControl::PaintHandler(TMessage& M) {
    TCanvas* given = reinterpret_cast<TCanvas*>(M.WParam);
    // A canvas in WParam comes from PaintTo and is used as it is.
    if (given) {
        PaintWindow(given);
        PaintControls(given, nullptr);
        return;
    }
    PSurface S;
    TPoint o;
    TRect clip;
    TRegion rgn;
    // Without a paint in progress there is no target, so nothing is drawn.
    if (!detail::CurrentPaint(S, o, clip, rgn)) return;
    TCanvas DC;
    DC.SetSurface(S, o, clip);
    SelectClipRgn(&DC, &rgn);
    // The control's own surface comes first, so the graphic children appear on top of it.
    PaintWindow(&DC);
    PaintControls(&DC, nullptr);
}

// Graphic children have no window, so the parent passes mouse messages on to them. A child holding
// the capture gets them wherever the pointer is; if another control holds it, none is forwarded.
bool TWinControl::IsControlMouseMsg(TMessage& M) {
    TControl* target = nullptr;
    TControl* cap = GetCaptureControl();
    TPoint p{GetXLParam(M.LParam), GetYLParam(M.LParam)};
    if (cap && cap->FParent == this && !dynamic_cast<TWinControl*>(cap)) target = cap;
    else if (!cap || cap == this) {
        TControl* c = ControlAtPos(p, false);
        if (c && !dynamic_cast<TWinControl*>(c)) target = c;
    }
    if (!target) return false;
    TMessage m = M;
    // Converted to the child's coordinates: a pointer at (35, 12) over a child at (30, 10) arrives
    // as (5, 2). The change is made in a copy, so the caller's message keeps its position.
    m.LParam = MakeLParam(p.X - target->FLeft, p.Y - target->FTop);
    target->WndProc(m);
    M.Result = m.Result;
    return true;
}

void TWinControl::WndProc(TMessage& M) {
    switch (M.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* F = GetParentForm(this);
        // The form can refuse the focus change; the message then goes no further and the input
        // method is not started.
        if (F && !F->SetFocusedControl(this)) return;
        break;
    }
    case WM_KILLFOCUS:
        // A focus loss during the form's own focus change is swallowed, so WMKillFocus does not
        // reset the input method.
        if (FControlState.Contains(csFocusing)) return;
        break;
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
        if (IsControlMouseMsg(M)) return;
        break;
    default: break;
    }
    TControl::WndProc(M);
}

void TWinControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_PAINT: WMPaint(M); return;
    case WM_ERASEBKGND: WMEraseBkgnd(M); return;
    case WM_NCPAINT: WMNCPaint(M); return;
    case WM_NCHITTEST: WMNCHitTest(M); return;
    case WM_SIZE: WMSize(M); return;
    case WM_MOVE: WMMove(M); return;
    case WM_SETFOCUS: WMSetFocus(M); return;
    case WM_KILLFOCUS: WMKillFocus(M); return;
    case WM_KEYDOWN: WMKeyDown(M); return;
    case WM_SYSKEYDOWN: WMSysKeyDown(M); return;
    case WM_KEYUP: WMKeyUp(M); return;
    case WM_SYSKEYUP: WMSysKeyUp(M); return;
    case WM_CHAR: WMChar(M); return;
    case WM_SYSCHAR: WMSysChar(M); return;
    case WM_SETCURSOR: WMSetCursor(M); return;
    case WM_GETDLGCODE: WMGetDlgCode(M); return;
    case WM_HSCROLL: WMHScroll(M); return;
    case WM_VSCROLL: WMVScroll(M); return;
    case WM_TIMER: WMTimer(M); return;
    case WM_IME_STARTCOMPOSITION: WMIMEStartComposition(M); return;
    case WM_IME_COMPOSITION: WMIMEComposition(M); return;
    case WM_IME_ENDCOMPOSITION: WMIMEEndComposition(M); return;
    case CM_ENTER: CMEnter(M); return;
    case CM_EXIT: CMExit(M); return;
    case CM_DIALOGKEY: CMDialogKey(M); return;
    case CM_DIALOGCHAR: CMDialogChar(M); return;
    case CM_CANCELMODE: CMCancelMode(M); return;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(M); return;
    case CN_KEYDOWN: case CN_BASE + WM_SYSKEYDOWN: CNKeyDown(M); return;
    case CN_CHAR: CNChar(M); return;
    default: TControl::Dispatch(M); return;
    }
}

// Last stop for messages that no handler finished. Requests that a parent may answer are passed
// upwards from here.
void TWinControl::DefaultHandler(TMessage& M) {
    auto& T = Tree();
    detail::Window* W = T.Find(FHandle);
    switch (M.Msg) {
    case WM_RBUTTONUP: {
        // Context menu positions are in screen coordinates, while the button message carries
        // client ones.
        TPoint s = ClientToScreen({GetXLParam(M.LParam), GetYLParam(M.LParam)});
        Perform(WM_CONTEXTMENU, FHandle, PointToLParam(s));
        return;
    }
    case WM_CONTEXTMENU:
        // WParam keeps the window that was clicked while the request climbs, so the control that
        // answers can tell where it began.
        if (FParent) M.Result = FParent->Perform(WM_CONTEXTMENU, M.WParam, M.LParam);
        return;
    case WM_NCHITTEST: {
        if (!W) {
            M.Result = HTNOWHERE;
            return;
        }
        // The hit test wants coordinates relative to the window, so the screen position is reduced
        // by the window's origin.
        TPoint o = T.WindowOrigin(*W);
        M.Result = T.HitTestNonClient(*W, {GetXLParam(M.LParam) - o.X, GetYLParam(M.LParam) - o.Y});
        return;
    }
    case WM_NCLBUTTONDOWN:
        if (W && (M.WParam == static_cast<WPARAM>(HTVSCROLL) || M.WParam == static_cast<WPARAM>(HTHSCROLL)))
            T.BeginScrollTrack(*W, M.WParam == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ,
                               {GetXLParam(M.LParam), GetYLParam(M.LParam)});
        return;
    case WM_SETCURSOR: {
        if (FParent && FParent->FHandle) {
            // Parents are asked first; if one sets a cursor the search ends with 1.
            if (detail::Send(FParent->FHandle, WM_SETCURSOR, M.WParam, M.LParam)) {
                M.Result = 1;
                return;
            }
            M.Result = 0;
            if (static_cast<HWND>(M.WParam) != FHandle) return; // only the window under the cursor falls back
        }
        if (static_cast<HWND>(M.WParam) == FHandle) host::SetCursor(LoadCursor(0, IDC_ARROW));
        M.Result = static_cast<HWND>(M.WParam) == FHandle ? 1 : 0;
        return;
    }
    case WM_MOUSEWHEEL:
        // An unhandled wheel message climbs from parent to parent, so a scrolling container can
        // use it.
        if (FParent && FParent->FHandle) M.Result = detail::Send(FParent->FHandle, M.Msg, M.WParam, M.LParam);
        return;
    case WM_KEYUP: case WM_SYSKEYDOWN:
        // The menu key and Shift+F10 ask for the context menu at the keyboard position (-1, -1).
        if ((M.Msg == WM_KEYUP && M.WParam == VK_APPS) ||
            (M.Msg == WM_SYSKEYDOWN && M.WParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))
            Perform(WM_CONTEXTMENU, FHandle, MakeLParam(-1, -1));
        return;
    default: TControl::DefaultHandler(M); return;
    }
}

void TWinControl::WMPaint(TMessage& M) { PaintHandler(M); }

void TWinControl::WMEraseBkgnd(TMessage& M) {
    TCanvas* DC = reinterpret_cast<TCanvas*>(M.WParam);
    if (DC) {
        DC->GetBrush()->SetColor(FColor);
        DC->GetBrush()->SetStyle(bsSolid);
        DC->FillRect(GetClientRect());
    }
    // Reports the background as done even when no canvas came with the message.
    M.Result = 1;
}

void TWinControl::WMNCPaint(TMessage& M) { (void)M; }
void TWinControl::WMNCHitTest(TMessage& M) { DefaultHandler(M); }

void TWinControl::WMSize(TMessage& M) {
    (void)M;
    Realign();
    // While the control is being loaded the children are aligned but Resize is held back.
    if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& M) { (void)M; }

void TWinControl::WMSetFocus(TMessage& M) {
    (void)M;
    SetIme();
}

void TWinControl::WMKillFocus(TMessage& M) {
    (void)M;
    ResetIme();
}

void TWinControl::WMKeyDown(TMessage& M) {
    if (!DoKeyDown(M)) DefaultHandler(M);
}
void TWinControl::WMSysKeyDown(TMessage& M) {
    if (!DoKeyDown(M)) DefaultHandler(M);
}
void TWinControl::WMKeyUp(TMessage& M) {
    if (!DoKeyUp(M)) DefaultHandler(M);
}
void TWinControl::WMSysKeyUp(TMessage& M) {
    if (!DoKeyUp(M)) DefaultHandler(M);
}
void TWinControl::WMChar(TMessage& M) {
    if (!DoKeyPress(M)) DefaultHandler(M);
}
void TWinControl::WMSysChar(TMessage& M) { DefaultHandler(M); }

void TWinControl::WMSetCursor(TMessage& M) {
    TWMSetCursor s(M);
    if (s.CursorWnd() == FHandle && s.HitTest() == HTCLIENT) {
        // The first cursor that is not crDefault wins: the screen's, then that of the child under
        // the pointer, then this control's own. If none is set, DefaultHandler asks the parent and
        // falls back to the arrow.
        TCursor c = Screen->GetCursor();
        if (c == crDefault) {
            TPoint p;
            GetCursorPos(p);
            TControl* child = ControlAtPos(ScreenToClient(p), false);
            if (child) c = child->GetCursor();
            if (c == crDefault) c = FCursor;
        }
        if (c != crDefault) {
            host::SetCursor(Screen->Cursors(c));
            M.Result = 1;
            return;
        }
    }
    DefaultHandler(M);
}

void TWinControl::WMGetDlgCode(TMessage& M) { M.Result = 0; }
void TWinControl::WMHScroll(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMVScroll(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMTimer(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMIMEStartComposition(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMIMEComposition(TMessage& M) { DefaultHandler(M); }
void TWinControl::WMIMEEndComposition(TMessage& M) { DefaultHandler(M); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::CMDialogKey(TMessage& M) { Broadcast(M); }
void TWinControl::CMDialogChar(TMessage& M) { Broadcast(M); }
void TWinControl::CMCancelMode(TMessage& M) { (void)M; }
void TWinControl::CMWantSpecialKey(TMessage& M) { M.Result = 0; }

// Decides whether a key belongs to the dialog or to the control. A result of 1 means that the form
// used it; 0 lets normal key handling go on.
void TWinControl::CNKeyDown(TMessage& M) {
    M.Result = 1;
    if (!ComponentState().Contains(csDesigning)) {
        WORD key = static_cast<WORD>(M.WParam);
        LRESULT mask = 0;
        // Keys outside this list have no mask and skip the form's dialog handling.
        switch (key) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
        }
        // The control can claim the key in two ways, by answering CM_WANTSPECIALKEY or through its
        // dialog code. A control that reports DLGC_WANTTAB, for example, receives Tab itself and
        // the focus does not move.
        if (mask && Perform(CM_WANTSPECIALKEY, key, M.LParam) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
            TCustomForm* F = GetParentForm(this);
            if (F && F->Perform(CM_DIALOGKEY, key, M.LParam) != 0) return;
        }
    }
    M.Result = 0;
}

void TWinControl::CNChar(TMessage& M) { M.Result = 0; }

void TWinControl::CMFontChanged(TMessage& M) {
    TControl::CMFontChanged(M);
    // Runs after the control's own change, so children that follow the parent's font read the new
    // one.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& M) {
    TControl::CMColorChanged(M);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMBiDiModeChanged(TMessage& M) {
    TControl::CMBiDiModeChanged(M);
    // The reading direction decides the side of the scroll bar, so the frame is updated before the
    // children are told.
    UpdateFrame();
    NotifyControls(CM_PARENTBIDIMODECHANGED);
}

void TWinControl::CMShowHintChanged(TMessage& M) {
    TControl::CMShowHintChanged(M);
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMEnabledChanged(TMessage& M) {
    if (FHandle) EnableWindow(FHandle, FEnabled);
    TControl::CMEnabledChanged(M);
}

void TWinControl::CMVisibleChanged(TMessage& M) {
    (void)M;
    // Shows the window without activating it. A control that becomes visible without a window gets
    // one now, provided that the parent has one.
    if (FHandle) ShowWindow(FHandle, FVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    else if (FVisible && FParent && FParent->FHandle) CreateHandle();
}

void TWinControl::CMCtl3DChanged(TMessage& M) {
    TControl::CMCtl3DChanged(M);
    // The 3D setting changes the border width from 1 to 2 pixels for a single border, which
    // changes the client area.
    UpdateFrame();
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

// ---- TCustomControl and TGraphicControl ------------------------------------------------------------------------------
TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    FCanvas = std::make_unique<detail::TControlCanvas>(this);
}
TCustomControl::~TCustomControl() {
    // The canvas must not outlive what it reads; let it go before the window goes.
    FCanvas->ReleaseSurface();
}

// Points the control's canvas at the paint target for the length of Paint. Font and brush colour
// are set anew each time, so changes left by the previous Paint do not carry over.
void TCustomControl::PaintWindow(TCanvas* DC) {
    detail::AttachLike(FCanvas.get(), DC, {0, 0});
    FCanvas->GetFont()->Assign(GetFont());
    FCanvas->GetBrush()->SetColor(GetColor());
    // Releases the target also when Paint throws.
    TScopeGuard release([this] { FCanvas->ReleaseSurface(); });
    Paint();
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    FCanvas = std::make_unique<detail::TControlCanvas>(this);
}
TGraphicControl::~TGraphicControl() { FCanvas->ReleaseSurface(); }

// Paints onto the canvas passed in WParam; without one it does nothing, because the control has no
// window to paint to.
void TGraphicControl::WMPaint(TMessage& M) {
    TCanvas* DC = reinterpret_cast<TCanvas*>(M.WParam);
    if (!DC) return;
    detail::AttachLike(FCanvas.get(), DC, {0, 0});
    Paint();
    FCanvas->ReleaseSurface();
}

void TGraphicControl::Dispatch(TMessage& M) {
    if (M.Msg == WM_PAINT) WMPaint(M);
    else TControl::Dispatch(M);
}

// ---- THintWindow -------------------------------------------------------------------------------------------------------
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    // Colour and font come from the hint settings below, so they must not be taken over from a
    // parent.
    FParentColor = false;
    FParentFont = false;
    FColor = clInfoBk;
    FFont->Assign(Screen->GetHintFont());
    // Without csDoubleClicks or other flags; csOpaque makes Invalidate request no erase.
    FControlStyle = TControlStyle{csOpaque};
}

void THintWindow::CreateParams(TCreateParams& P) {
    TCustomControl::CreateParams(P);
    P.Style = WS_POPUP | WS_BORDER;
    // A hint laid over the text it completes must not catch the pointer that is still on that text.
    P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_TRANSPARENT;
    // With WS_CHILD replaced above, the hint is a top-level window and needs no parent.
    P.WndParent = 0;
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) { ActivateHintData(Rect, AHint, nullptr); }

void THintWindow::ActivateHintData(const TRect& R, const std::string& AHint, void* AData) {
    (void)AData;
    FActive = true;
    SetCaption(AHint);
    TRect r = R;
    int sw = Screen->GetWidth(), sh = Screen->GetHeight();
    // Shifts the hint into the screen: on a width of 800, a hint from 750 to 850 moves to 700 to
    // 800. The left and top tests follow the right and bottom ones, so a hint larger than the
    // screen keeps its beginning visible.
    if (r.Right > sw) OffsetRect(r, sw - r.Right, 0);
    if (r.Left < 0) OffsetRect(r, -r.Left, 0);
    if (r.Bottom > sh) OffsetRect(r, 0, sh - r.Bottom);
    if (r.Top < 0) OffsetRect(r, 0, -r.Top);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    HandleNeeded();
    FVisible = true;
    // Shows the hint on top without activating it, so the focus stays where the user is working.
    SetWindowPos(FHandle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

// Measures the wrapped text for the width limit. The drawing flags have to agree with those in
// Paint, or the text would wrap differently from what was measured.
TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) {
    (void)AData;
    TRect r = Rect(0, 0, MaxWidth, 0);
    GetCanvas()->GetFont()->Assign(GetFont());
    DrawText(GetCanvas(), AHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX |
                                        static_cast<unsigned>(DrawTextBiDiModeFlagsReadingOnly()));
    // Adds room for the inset, as Paint starts the text 2 pixels from the left and top.
    r.Right += 6;
    r.Bottom += 2;
    return r;
}

// Tells which input ends a hint: keys, button presses, the wheel and activation. Mouse moves are
// not among them.
bool THintWindow::IsHintMsg(const TMsg& Msg) const {
    switch (Msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MOUSEWHEEL: case WM_NCLBUTTONDOWN: case WM_ACTIVATE:
        return true;
    default: return false;
    }
}

// Drops the window but keeps the object; ActivateHintData creates the handle again when needed.
void THintWindow::ReleaseHandle() {
    FActive = false;
    FVisible = false;
    DestroyHandle();
}

void THintWindow::Paint() {
    TRect r = GetClientRect();
    r.Left += 2;
    r.Top += 2;
    TCanvas* C = GetCanvas();
    C->GetFont()->SetColor(Screen->GetHintFont()->GetColor());
    // A clear brush leaves the background visible behind the text.
    C->GetBrush()->SetStyle(bsClear);
    DrawText(C, GetCaption(), r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK |
                                     static_cast<unsigned>(DrawTextBiDiModeFlagsReadingOnly()));
}

void THintWindow::CMTextChanged(TMessage& M) {
    (void)M;
    // A new text repaints the hint but does not resize it; the caller supplies the size to
    // ActivateHint.
    Invalidate();
}

} // namespace host

namespace host {
void TWinControl::SetParent(TWinControl* AParent) { TControl::SetParent(AParent); }
} // namespace host
