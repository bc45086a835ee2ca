// TControl: geometry, inherited looks, visibility, the mouse side of message dispatch, drag and drop, capture.
#include <algorithm>
#include <cstdlib>

#include "host/Controls.h"
#include "host/Forms.h"
#include "host/Menus.h"
#include "host/classes/ScopeGuard.h"
#include "host/controls/ControlErrors_p.h"
#include "host/controls/WindowTree_p.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

using detail::Tree;

// ---- Size constraints --------------------------------------------------------------------------------------------
void TSizeConstraints::Assign(TPersistent* Source) {
    // The limits are copied into the fields directly, so the setters' checks and their separate
    // Change calls are skipped and the control is resized once, with the four new values in place.
    // A source of another type, or null, goes to TPersistent::Assign.
    if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
        FMinWidth = S->FMinWidth;
        FMinHeight = S->FMinHeight;
        FMaxWidth = S->FMaxWidth;
        FMaxHeight = S->FMaxHeight;
        Change();
        return;
    }
    TPersistent::Assign(Source);
}

// Zero passes, because SetBounds reads a zero limit as no limit.
static void CheckConstraint(int Value) {
    if (Value < 0) throw EInvalidOperation("Size constraints cannot be negative");
}
// The check comes before the comparison and the store, so a negative value throws and leaves the
// old limit in force. A new limit acts at once through Change: with a minimum of 100, a control 80
// wide is widened to 100. The other three setters work the same way.
void TSizeConstraints::SetMinWidth(int V) {
    CheckConstraint(V);
    if (V == FMinWidth) return;
    FMinWidth = V;
    Change();
}
void TSizeConstraints::SetMinHeight(int V) {
    CheckConstraint(V);
    if (V == FMinHeight) return;
    FMinHeight = V;
    Change();
}
void TSizeConstraints::SetMaxWidth(int V) {
    CheckConstraint(V);
    if (V == FMaxWidth) return;
    FMaxWidth = V;
    Change();
}
void TSizeConstraints::SetMaxHeight(int V) {
    CheckConstraint(V);
    if (V == FMaxHeight) return;
    FMaxHeight = V;
    Change();
}
void TSizeConstraints::Change() {
    // Setting the present bounds again looks like a no-op, but it sends them through the clamping
    // in SetBounds. If they already fit, SetBounds returns early and just OnChange fires.
    if (FControl) FControl->SetBounds(FControl->GetLeft(), FControl->GetTop(), FControl->GetWidth(),
                                      FControl->GetHeight());
    if (OnChange) OnChange(this);
}

// ---- Drag state (one drag at a time) ---------------------------------------------------------------------------------
namespace {
// A non-null Source means a drag is pending or running; Active turns true once the pointer has
// passed the threshold. The pointers own nothing, and the TControl destructor clears those that
// refer to the dying control.
struct DragState {
    TControl* Source = nullptr;
    TControl* Target = nullptr;
    // Screen coordinates, like the points passed to DragMove and DragFinish.
    TPoint Start;
    int Threshold = 0;
    bool Active = false;
    // The answer to the latest move. DragFinish relies on it and does not ask the target again.
    bool Accepted = false;
    TWinControl* DockSite = nullptr; // of a dock drag: the site under the pointer that accepts the control
};
DragState Drag;

// The dock site under a screen point for Source: the nearest DockSite up the parents of the window there that is
// neither Source nor inside it.
TWinControl* DockSiteAt(const TPoint& ScreenPt, TControl* Source) {
    TControl* Hit = FindDragTarget(ScreenPt, false);
    // The hit may be a control without a window of its own, which cannot be a dock site, so the
    // search then starts at its parent.
    TWinControl* W = Hit ? (dynamic_cast<TWinControl*>(Hit) ? static_cast<TWinControl*>(Hit) : Hit->GetParent())
                         : nullptr;
    for (; W != nullptr; W = W->GetParent()) {
        bool Inside = false;
        // Walks from the candidate up to the root looking for Source. Docking a control into
        // itself or one of its descendants would close a parent loop, which SetParent refuses with
        // an exception.
        for (TControl* C = W; C != nullptr; C = C->GetParent())
            if (C == Source) Inside = true;
        if (!Inside && W->GetDockSite()) return W;
    }
    return nullptr;
}

// One pointer move of a dock drag: the site under the pointer is asked first, then the site being
// left is told, and last the shared state is updated for DragFinish.
void DockMove(const TPoint& ScreenPt) {
    TWinControl* Site = DockSiteAt(ScreenPt, Drag.Source);
    bool Accept = false;
    if (Site != nullptr) {
        const TPoint P = Site->ScreenToClient(ScreenPt);
        // Accept starts out true and TWinControl::DockOver changes it just through its event, so a
        // site without an OnDockOver handler takes the control.
        Accept = true;
        Site->DockOver(Drag.Source, P.X, P.Y, Site == Drag.DockSite ? dsDragMove : dsDragEnter, Accept);
    }
    if (Drag.DockSite != nullptr && Drag.DockSite != Site) {
        const TPoint P = Drag.DockSite->ScreenToClient(ScreenPt);
        bool Ignored = false;
        Drag.DockSite->DockOver(Drag.Source, P.X, P.Y, dsDragLeave, Ignored);
    }
    // A site that refuses is not remembered, so it gets dsDragEnter, not dsDragMove, if the
    // pointer moves over it again.
    Drag.DockSite = Accept ? Site : nullptr;
    Drag.Target = Drag.DockSite;
    Drag.Accepted = Accept;
    host::SetCursor(Screen->Cursors(crDefault));
}

// Declared ahead because EndDrag calls it before its definition. Both unnamed namespace blocks in
// this source are the same namespace, so this names the function defined further down.
void DragFinish(bool Drop, const TPoint& ScreenPt);

// Takes a screen point, from BeginDrag or from WndProc while the source has the mouse. It first
// decides whether the drag has really begun, then finds the target and asks whether it would
// accept.
void DragMove(const TPoint& ScreenPt) {
    if (!Drag.Source) return;
    if (!Drag.Active) {
        // The drag waits while both distances are below the threshold. With a threshold of 5, a
        // move by (4, 4) still waits and a move by (5, 0) starts it. With 0 the test cannot hold,
        // so the drag starts even without movement.
        if (std::abs(ScreenPt.X - Drag.Start.X) < Drag.Threshold && std::abs(ScreenPt.Y - Drag.Start.Y) < Drag.Threshold)
            return;
        // Set before the event, so Dragging() already answers true inside an OnStartDrag handler.
        Drag.Active = true;
        if (Drag.Source->OnStartDrag) Drag.Source->OnStartDrag(Drag.Source);
    }
    if (Drag.Source->GetDragKind() == dkDock) {
        DockMove(ScreenPt);
        return;
    }
    TControl* T = FindDragTarget(ScreenPt, false);
    bool accept = false;
    if (T != Drag.Target) {
        // The old target hears dsDragLeave, in its own client coordinates, before the new one is
        // asked anything.
        if (Drag.Target) {
            TPoint p = Drag.Target->ScreenToClient(ScreenPt);
            Drag.Target->Perform(CM_DRAG, dsDragLeave, MakeLParam(p.X, p.Y));
        }
        Drag.Target = T;
    }
    if (T) {
        TPoint p = T->ScreenToClient(ScreenPt);
        // DragOver is protected; reach it through the message the host uses for drag queries.
        TMessage m;
        // Dispatch turns this message into a DragOver call with Drag.Source and puts the answer
        // into Result as 1 or 0.
        m.Msg = CM_DRAG;
        m.WParam = dsDragMove;
        m.LParam = MakeLParam(p.X, p.Y);
        T->WndProc(m);
        accept = m.Result != 0;
    }
    Drag.Accepted = accept;
    host::SetCursor(Screen->Cursors(accept ? Drag.Source->GetDragCursor() : crNoDrop));
}
} // namespace

// ---- TControl ----------------------------------------------------------------------------------------------------------
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    FFont = std::make_unique<TFont>();
    // Hooking the font object itself means that a change made to it in place, and not just one
    // through SetFont, reaches FontChanged.
    FFont->OnChange = [this](TObject* S) { FontChanged(S); };
    FConstraints = std::make_unique<TSizeConstraints>(this);
}

TControl::~TControl() {
    // When the source dies the whole drag is dropped without an end event. When just the target or
    // the dock site dies, the drag goes on and the next move looks for a new one.
    if (Drag.Source == this) Drag = DragState{};
    if (Drag.Target == this) Drag.Target = nullptr;
    if (Drag.DockSite == this) Drag.DockSite = nullptr;
    // The capture has to go while the control still exists, or GetCaptureControl would be left
    // with a pointer to a destroyed object.
    if (Tree().CaptureControl == this) ReleaseCapture();
    detail::ControlGoing(this);
    // Called directly, whether or not Application asked for free notification, so that it lets go
    // of this control as hint control, hint window or main form and stops a pending hint timer.
    if (Application) Application->Notification(this, opRemove);
    if (FParent) FParent->RemoveControl(this);
    // The font's callback holds a raw this pointer, so it is unhooked before the members are
    // destroyed.
    FFont->OnChange = nullptr;
}

TComponent* TControl::GetParentComponent() const {
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value) {
    // A component that is not a TWinControl, null included, is ignored and the present parent
    // stays. Use SetParent(nullptr) to detach a control.
    if (auto* Parent = dynamic_cast<TWinControl*>(Value)) SetParent(Parent);
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (AParent == static_cast<TControl*>(this)) throw EInvalidOperation("A control cannot have itself as its parent");
    // Climbs from the new parent to the root. Finding this control there would mean a loop, in
    // which walks such as GetClientOrigin would not end. Both checks run before the old parent is
    // left, so a refused call changes nothing.
    for (TWinControl* p = AParent; p; p = p->GetParent())
        if (p == static_cast<TControl*>(this)) throw EInvalidOperation("A control cannot be its own parent's parent");
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

// Position and size change together here: negative sizes become 0, the constraints are applied,
// CanResize may adjust or veto, and after that the fields are stored, the old and new areas
// repainted and the anchor distances renewed.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    // A limit of 0 is skipped. The maximum is applied after the minimum and so wins a conflict:
    // with a minimum of 100 and a maximum of 50, a width of 80 goes to 100 and then to 50.
    if (FConstraints->GetMinWidth() && AWidth < FConstraints->GetMinWidth()) AWidth = FConstraints->GetMinWidth();
    if (FConstraints->GetMaxWidth() && AWidth > FConstraints->GetMaxWidth()) AWidth = FConstraints->GetMaxWidth();
    if (FConstraints->GetMinHeight() && AHeight < FConstraints->GetMinHeight()) AHeight = FConstraints->GetMinHeight();
    if (FConstraints->GetMaxHeight() && AHeight > FConstraints->GetMaxHeight()) AHeight = FConstraints->GetMaxHeight();
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // CanResize takes both sizes by reference and may change them. It is asked when the size
    // differs, not for a pure move, and a refusal drops the new position too.
    if ((AWidth != FWidth || AHeight != FHeight) && !CanResize(AWidth, AHeight)) return;
    // Computed after CanResize, which may have put the old size back; Resize is then not called.
    bool sized = AWidth != FWidth || AHeight != FHeight;
    // Invalidate works from the current bounds, so this call marks the old area and the one after
    // the assignments marks the new area. Without the first, the old image would stay on the
    // parent.
    if (FVisible && FParent) Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (FVisible && FParent) Invalidate();
    if (FParent) {
        // Distances from the parent's right and bottom client edges, kept up to date for
        // anchoring. In a parent 300 wide, a control at left 200 with width 80 stores 20.
        FAnchorRight = FParent->GetClientWidth() - (FLeft + FWidth);
        FAnchorBottom = FParent->GetClientHeight() - (FTop + FHeight);
    }
    if (sized) Resize();
}

TRect TControl::GetClientRect() const { return Rect(0, 0, FWidth, FHeight); }

// Adds the border share, which is the outer size less the client size. A control 120 wide with a
// client width of 100 that is asked for 150 becomes 170 wide.
void TControl::SetClientWidth(int Value) { SetWidth(Value + (FWidth - GetClientWidth())); }
void TControl::SetClientHeight(int Value) { SetHeight(Value + (FHeight - GetClientHeight())); }

// Sums the positions up the parent chain: with the parent's client origin at (100, 50), a control
// at (10, 5) gets (110, 55). Without a parent its own position is taken as a screen position.
TPoint TControl::GetClientOrigin() const {
    if (!FParent) return {FLeft, FTop};
    TPoint o = FParent->GetClientOrigin();
    return {o.X + FLeft, o.Y + FTop};
}

TPoint TControl::ClientToScreen(const TPoint& P) const {
    TPoint o = GetClientOrigin();
    return {P.X + o.X, P.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& P) const {
    TPoint o = GetClientOrigin();
    return {P.X - o.X, P.Y - o.Y};
}

TPoint TControl::ClientToParent(const TPoint& P, TWinControl* AParent) const {
    // Null stands for the direct parent. The conversion goes through screen coordinates, so
    // AParent need not be an ancestor of this control.
    if (!AParent) AParent = FParent;
    if (!AParent) detail::RaiseNoParentWindow(GetName());
    TPoint s = ClientToScreen(P);
    return AParent->ScreenToClient(s);
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    FAlign = Value;
    if (FParent) FParent->Realign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (Value == FAnchors) return;
    FAnchors = Value;
    // Measured again from where the control stands now, so new anchors hold the present distances
    // and not those from an earlier layout.
    if (FParent) {
        FAnchorRight = FParent->GetClientWidth() - (FLeft + FWidth);
        FAnchorBottom = FParent->GetClientHeight() - (FTop + FHeight);
    }
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) return;
    VisibleChanging();
    // When hiding, the area is marked before the flag changes. CMVisibleChanged marks it again
    // afterwards, which is what brings a newly shown control onto the screen.
    if (!Value && FParent) Invalidate();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    // An aligned control takes or gives up space when it appears or disappears, so its siblings
    // have to be laid out again.
    if (FParent && FAlign != alNone) FParent->Realign();
}

bool TControl::IsShowing() const {
    if (!FVisible) return false;
    // Visible is not the same as showing: each parent has to be showing as well, and a control
    // without a parent is reported as not showing.
    return FParent ? FParent->IsShowing() : false;
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Disabling a parent leaves the children's own flags alone, so a control's real state has to be
// worked out by climbing the chain; one disabled ancestor is enough for false.
bool TControl::IsEnabledInTree() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FEnabled) return false;
    return true;
}

void TControl::SetFont(TFont* Value) { FFont->Assign(Value); }

void TControl::FontChanged(TObject* Sender) {
    (void)Sender;
    // A change from outside gives the control a font of its own and cuts the link to the parent's.
    // Copies made by ApplyParentFont and CMParentFontChanged set FSettingParentFont first, so they
    // do not cut it.
    if (!FSettingParentFont) FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (Value == FParentFont) return;
    FParentFont = Value;
    // While the component is being read from a stream just the flag is stored, and the font is not
    // fetched. Turning the flag off keeps the font as it is.
    if (FParent && Value && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::ApplyParentFont() {
    if (!FParent || !FParentFont) return;
    {
        // The guard clears the flag however the block is left. If Assign threw and the flag stayed
        // set, later changes to the font would no longer cut the link to the parent.
        TScopeGuard settled([this] { FSettingParentFont = false; });
        FSettingParentFont = true;
        FFont->Assign(FParent->GetFont());
    }
    FParentFont = true;
}

void TControl::SetColor(TColor Value) {
    // Setting the colour it already has still makes it the control's own: the link to the parent
    // is cut, though no repaint is needed.
    if (Value == FColor) {
        FParentColor = false;
        return;
    }
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (Value == FParentColor) return;
    // Turning this on fetches the parent's colour through CM_PARENTCOLORCHANGED; turning it off
    // keeps the last colour. Without a parent just the flag is stored.
    FParentColor = Value;
    if (FParent && Value) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::ApplyParentColor() {
    if (!FParent || !FParentColor) return;
    if (FColor != FParent->GetColor()) {
        // Written to the field, because SetColor would clear FParentColor and so cut the link
        // being followed here.
        FColor = FParent->GetColor();
        Perform(CM_COLORCHANGED, 0, 0);
    }
    FParentColor = true;
}

void TControl::SetCtl3D(bool Value) {
    // Cleared before the comparison, so even assigning the current value stops the control from
    // following its parent. SetBiDiMode and SetShowHint do the same.
    FParentCtl3D = false;
    if (Value == FCtl3D) return;
    FCtl3D = Value;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TControl::SetParentCtl3D(bool Value) {
    if (Value == FParentCtl3D) return;
    FParentCtl3D = Value;
    if (FParent && Value) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    FParentBiDiMode = false;
    if (Value == FBiDiMode) return;
    FBiDiMode = Value;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
    if (Value == FParentBiDiMode) return;
    FParentBiDiMode = Value;
    if (FParent && Value) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

bool TControl::UseRightToLeftScrollBar() const {
    return FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign;
}

// Mirrors the alignment for right-to-left text: DT_RIGHT is removed, which leaves left alignment
// as DT_LEFT is 0, and flags with neither right nor centre gain DT_RIGHT. Centred text stays
// centred. The reading order flag is added separately.
int TControl::DrawTextBiDiModeFlags(int Flags) const {
    if (UseRightToLeftAlignment()) {
        if ((Flags & DT_RIGHT) == DT_RIGHT) Flags &= ~static_cast<int>(DT_RIGHT);
        else if (!(Flags & DT_CENTER)) Flags |= DT_RIGHT;
    }
    return Flags | DrawTextBiDiModeFlagsReadingOnly();
}

int TControl::DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? DT_RTLREADING : 0; }

void TControl::SetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
    if (Value == FCursor) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

// Sends no message. The application reads the text when it next shows the hint, so one already on
// the screen keeps its old words.
void TControl::SetHint(const std::string& Value) { FHint = Value; }

void TControl::SetShowHint(bool Value) {
    FParentShowHint = false;
    if (Value == FShowHint) return;
    FShowHint = Value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    if (Value == FParentShowHint) return;
    FParentShowHint = Value;
    if (FParent && Value) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (Value == FPopupMenu) return;
    // The menu is not owned. Free notification moves from the old menu to the new one, and
    // Notification clears the pointer if the menu is destroyed first.
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value) Value->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
    // One drag at a time: a second call, even from the same control, is ignored until DragFinish
    // has reset the state.
    if (Drag.Source) return;
    Drag = DragState{};
    Drag.Source = this;
    GetCursorPos(Drag.Start);
    // A negative threshold asks for the one set on Mouse.
    Drag.Threshold = Threshold < 0 ? Mouse->GetDragThreshold() : Threshold;
    // With the capture, moves and the release reach this control's WndProc even when the pointer
    // is over other windows.
    SetMouseCapture(true);
    if (Immediate) {
        // A threshold of 0 lets the DragMove below start the drag on the spot, without waiting for
        // the pointer to move.
        Drag.Threshold = 0;
        DragMove(Drag.Start);
    }
}

bool TControl::Dragging() const { return Drag.Source == this && Drag.Active; }

// Moves the control into the given site, or for null into a floating form of its own. The size is
// kept in both cases and the control ends up at (0, 0) in its new parent.
void TControl::ManualDock(TWinControl* NewDockSite) {
    const TRect Bounds = GetBoundsRect();
    const int W = Bounds.Right - Bounds.Left, H = Bounds.Bottom - Bounds.Top;
    // The old host window goes only after the control has left it.
    std::unique_ptr<TCustomForm> OldHost = std::move(FFloatHost);
    if (NewDockSite != nullptr) {
        SetParent(NewDockSite);
        SetBounds(0, 0, W, H);
    } else {
        TPoint Origin{Bounds.Left, Bounds.Top};
        // The bounds are relative to the parent while the form needs a screen position, so this
        // has to happen before SetParent changes the parent.
        if (FParent != nullptr) Origin = FParent->ClientToScreen(Origin);
        // Created without an owner, because FFloatHost holds the form and alone decides when it is
        // destroyed.
        auto Host = std::make_unique<TForm>(nullptr);
        Host->SetBounds(Origin.X, Origin.Y, W, H);
        // SetBounds gave the outer size. Setting the client size afterwards makes the inside of
        // the form, not its frame, match the control.
        Host->SetClientWidth(W);
        Host->SetClientHeight(H);
        Host->SetCaption(GetName());
        // Taken before the move below, which leaves Host empty.
        TCustomForm* Window = Host.get();
        FFloatHost = std::move(Host);
        SetParent(Window);
        SetBounds(0, 0, W, H);
        Window->Show();
    }
}

void TControl::EndDrag(bool Drop) {
    // A call from a control that is not the source does nothing, so it cannot end another
    // control's drag.
    if (Drag.Source != this) return;
    TPoint p;
    GetCursorPos(p);
    DragFinish(Drop, p);
}

namespace {
void DragFinish(bool Drop, const TPoint& ScreenPt) {
    // The shared state is copied and reset before anything is called. Releasing the capture or
    // running a handler may then come back here and find no drag, or begin a new one, without the
    // end being reported twice.
    DragState d = Drag;
    Drag = DragState{};
    if (!d.Source) return;
    if (d.Source->GetMouseCapture()) d.Source->SetMouseCapture(false);
    // The threshold was not passed, so this was an ordinary click: nothing is dropped and no end
    // event is sent.
    if (!d.Active) return;
    if (d.Source->GetDragKind() == dkDock) {
        // Dropped on a site that accepts it the control docks there; dropped anywhere else it floats.
        TWinControl* Site = Drop && d.Accepted ? d.DockSite : nullptr;
        if (Drop) {
            if (Site != nullptr) {
                d.Source->ManualDock(Site);
                // Converted after docking, for the site's own coordinates. The end message below
                // uses them too, or the source's coordinates if there was no site.
                const TPoint P = Site->ScreenToClient(ScreenPt);
                Site->DockDrop(d.Source, P.X, P.Y);
            } else {
                d.Source->ManualDock(nullptr);
            }
        }
        const TPoint P = Site != nullptr ? Site->ScreenToClient(ScreenPt) : d.Source->ScreenToClient(ScreenPt);
        TMessage e;
        e.Msg = CM_DRAG;
        e.WParam = 101; // end
        e.LParam = MakeLParam(P.X, P.Y);
        // Result is used as an input here: Dispatch reads the other control back from it. It reads
        // a TControl pointer, hence the cast to that type before the address is turned into a
        // number.
        e.Result = reinterpret_cast<LRESULT>(static_cast<TControl*>(Site));
        d.Source->WndProc(e);
        host::SetCursor(Screen->Cursors(crDefault));
        return;
    }
    // Null for a cancelled or refused drag. The source still gets its end message, and the null
    // tells it that nothing took the drop.
    TControl* target = (Drop && d.Accepted) ? d.Target : nullptr;
    TPoint tp = target ? target->ScreenToClient(ScreenPt) : TPoint{};
    if (target) {
        TMessage m;
        m.Msg = CM_DRAG;
        m.WParam = 100; // drop
        m.LParam = MakeLParam(tp.X, tp.Y);
        m.Result = reinterpret_cast<LRESULT>(d.Source);
        target->WndProc(m);
    }
    TPoint sp = d.Source->ScreenToClient(ScreenPt);
    TMessage e;
    e.Msg = CM_DRAG;
    e.WParam = 101; // end
    // The end point is in the target's client coordinates after a drop, otherwise in the source's.
    e.LParam = MakeLParam(target ? tp.X : sp.X, target ? tp.Y : sp.Y);
    e.Result = reinterpret_cast<LRESULT>(target);
    d.Source->WndProc(e);
    host::SetCursor(Screen->Cursors(crDefault));
}
} // namespace

void TControl::Invalidate() {
    HWND h = GetDeviceWindow();
    if (!h || !FParent) return;
    TRect r = GetBoundsRect();
    // Marks the control's rectangle on the window that carries it. The background is erased too,
    // unless the control declares itself opaque and so covers its whole area.
    InvalidateRect(h, &r, !FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::BringToFront() {
    if (!FParent) return;
    // The order of FControls is the stacking order, with the last one in front. A control with a
    // window must also have that window raised, or the two orders would disagree.
    auto& v = FParent->FControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.push_back(this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowPos(w->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent) return;
    auto& v = FParent->FControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    v.insert(v.begin(), this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated()) {
        auto* W = Tree().Find(w->FHandle);
        if (W && W->Parent)
            if (auto* P = Tree().Find(W->Parent)) {
                auto& ch = P->Children;
                // The window tree keeps its own child list, also back to front. It is edited in
                // place so that the handle comes first, matching the control's new place in
                // FControls.
                ch.erase(std::remove(ch.begin(), ch.end(), w->FHandle), ch.end());
                ch.insert(ch.begin(), w->FHandle);
            }
    }
    Invalidate();
}

// Calls WndProc directly and returns its result, so the message skips the queue and has been
// handled when this returns.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    // A designed control hears only what its form's designer leaves it (a sizing border, an expand button).
    if (ComponentState().Contains(csDesigning))
        if (TCustomForm* Form = GetParentForm(this); Form != nullptr && Form->GetDesigner() != nullptr)
            if (Form->GetDesigner()->IsDesignMsg(this, Message)) return;
    // A control without double clicks takes the second press of a quick pair as a plain press (its parent window
    // may well want double clicks for itself).
    if (!FControlStyle.Contains(csDoubleClicks)) {
        if (Message.Msg == WM_LBUTTONDBLCLK) Message.Msg = WM_LBUTTONDOWN;
        else if (Message.Msg == WM_RBUTTONDBLCLK) Message.Msg = WM_RBUTTONDOWN;
        else if (Message.Msg == WM_MBUTTONDBLCLK) Message.Msg = WM_MBUTTONDOWN;
    }
    // While this control drags, the mouse drives the drag; a release below the threshold is an ordinary click.
    if (Drag.Source == this) {
        if (Message.Msg == WM_MOUSEMOVE) {
            TPoint s = ClientToScreen({GetXLParam(Message.LParam), GetYLParam(Message.LParam)});
            // This call may be the one that starts the drag. Below the threshold the move carries
            // on to Dispatch, so the control still sees ordinary mouse moves.
            DragMove(s);
            if (Drag.Active) return;
        } else if (Message.Msg == WM_LBUTTONUP || Message.Msg == WM_RBUTTONUP) {
            // Read before DragFinish, which resets the shared state.
            bool active = Drag.Active;
            TPoint s = ClientToScreen({GetXLParam(Message.LParam), GetYLParam(Message.LParam)});
            DragFinish(true, s);
            if (active) {
                // The release ended a drag and is not dispatched, so WMLButtonUp will not clear
                // these flags. Left set, they would make the control believe the button is still
                // down.
                FControlState.Exclude(csClicked);
                FControlState.Exclude(csLButtonDown);
                return;
            }
        } else if (Message.Msg == WM_CANCELMODE || (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE)) {
            // These messages carry no mouse position, so it is asked for. Afterwards the message
            // still goes on to Dispatch.
            TPoint s;
            GetCursorPos(s);
            DragFinish(false, s);
        }
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(M); break;
    case WM_LBUTTONUP: WMLButtonUp(M); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); break;
    case WM_RBUTTONDOWN: WMRButtonDown(M); break;
    case WM_RBUTTONUP: WMRButtonUp(M); break;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(M); break;
    case WM_MBUTTONDOWN: WMMButtonDown(M); break;
    case WM_MBUTTONUP: WMMButtonUp(M); break;
    case WM_MOUSEMOVE: WMMouseMove(M); break;
    case WM_MOUSEWHEEL: WMMouseWheel(M); break;
    case WM_CANCELMODE: WMCancelMode(M); break;
    case WM_CONTEXTMENU: WMContextMenu(M); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(M); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); break;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(M); break;
    case CM_CTL3DCHANGED: CMCtl3DChanged(M); break;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(M); break;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(M); break;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(M); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(M); break;
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_CURSORCHANGED: CMCursorChanged(M); break;
    case CM_MOUSEENTER: CMMouseEnter(M); break;
    case CM_MOUSELEAVE: CMMouseLeave(M); break;
    case CM_HINTSHOW: CMHintShow(M); break;
    case CM_HINTSHOWPAUSE: CMHintShowPause(M); break;
    case CM_DESIGNHITTEST: CMDesignHitTest(M); break;
    case CM_MOUSEWHEEL: CMMouseWheel(M); break;
    case CM_HITTEST: CMHitTest(M); break;
    case CM_DRAG: {
        TPoint p{GetXLParam(M.LParam), GetYLParam(M.LParam)};
        // WParam 100 is a drop and 101 the end of a drag, both sent by DragFinish with the other
        // control in Result. Other values are TDragState queries, for which Result carries the
        // answer back.
        if (M.WParam == 100) DragDrop(reinterpret_cast<TControl*>(M.Result), p.X, p.Y);
        else if (M.WParam == 101) DoEndDrag(reinterpret_cast<TControl*>(M.Result), p.X, p.Y);
        else {
            bool accept = false;
            DragOver(Drag.Source, p.X, p.Y, static_cast<TDragState>(M.WParam), accept);
            M.Result = accept ? 1 : 0;
        }
        break;
    }
    default: DefaultHandler(M); break;
    }
}

void TControl::DefaultHandler(TMessage& M) {
    // A right button release becomes a context menu request with the point in screen coordinates.
    // A request that nobody here answers climbs to the parent, so the nearest ancestor with a menu
    // can supply it.
    if (M.Msg == WM_RBUTTONUP) {
        TPoint s = ClientToScreen({GetXLParam(M.LParam), GetYLParam(M.LParam)});
        Perform(WM_CONTEXTMENU, 0, PointToLParam(s));
    } else if (M.Msg == WM_CONTEXTMENU && FParent) {
        M.Result = FParent->Perform(WM_CONTEXTMENU, M.WParam, M.LParam);
    }
}

static TShiftState MouseShift(const TMessage& M) { return KeysToShiftState(M.WParam); }

void TControl::WMLButtonDown(TMessage& M) {
    // Ends whatever other control still holds the mouse before this one takes it.
    SendCancelMode(this);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
    FControlState.Include(csLButtonDown);
    // Begun before MouseDown, so a handler that calls BeginDrag itself finds a drag pending and
    // its call is ignored. Until the threshold is passed the press can still become a click.
    if (FDragMode == dmAutomatic && FDragKind == dkDrag) BeginDrag(false, Mouse->GetDragThreshold());
    TWMMouse m(M);
    MouseDown(mbLeft, MouseShift(M), m.XPos(), m.YPos());
}

void TControl::WMLButtonUp(TMessage& M) {
    TWMMouse m(M);
    // Released before Click, so that a handler which opens a dialog or runs long does not do so
    // with the mouse still captured.
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    FControlState.Exclude(csLButtonDown);
    if (FControlState.Contains(csClicked)) {
        // Cleared before the handler runs, so a message handled inside Click cannot count the same
        // press again. A release outside the control clears it without a click.
        FControlState.Exclude(csClicked);
        if (PtInRect(GetClientRect(), m.Pos())) Click();
    }
    MouseUp(mbLeft, MouseShift(M), m.XPos(), m.YPos());
}

void TControl::WMLButtonDblClk(TMessage& M) {
    SendCancelMode(this);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    // csClicked is not set here, so the release after a double click brings MouseUp but no further
    // Click.
    FControlState.Include(csLButtonDown);
    if (FControlStyle.Contains(csClickEvents)) DblClick();
    TWMMouse m(M);
    MouseDown(mbLeft, MouseShift(M) + ssDouble, m.XPos(), m.YPos());
}

void TControl::WMRButtonDown(TMessage& M) {
    SendCancelMode(this);
    TWMMouse m(M);
    MouseDown(mbRight, MouseShift(M), m.XPos(), m.YPos());
}

void TControl::WMRButtonUp(TMessage& M) {
    // Raises the context menu request first; the MouseUp event follows once that returns.
    DefaultHandler(M);
    TWMMouse m(M);
    MouseUp(mbRight, MouseShift(M), m.XPos(), m.YPos());
}

void TControl::WMRButtonDblClk(TMessage& M) {
    TWMMouse m(M);
    MouseDown(mbRight, MouseShift(M) + ssDouble, m.XPos(), m.YPos());
}

void TControl::WMMButtonDown(TMessage& M) {
    TWMMouse m(M);
    MouseDown(mbMiddle, MouseShift(M), m.XPos(), m.YPos());
}

void TControl::WMMButtonUp(TMessage& M) {
    TWMMouse m(M);
    MouseUp(mbMiddle, MouseShift(M), m.XPos(), m.YPos());
}

void TControl::WMMouseMove(TMessage& M) {
    TWMMouse m(M);
    MouseMove(MouseShift(M), m.XPos(), m.YPos());
}

void TControl::WMMouseWheel(TMessage& M) {
    TWMMouseWheel w(M);
    TShiftState s = KeysToShiftState(w.Keys());
    // Repacks the message with the shift state in the low word and the wheel movement in the high
    // word, the form CMMouseWheel reads. A result of 0 means neither this control nor a parent
    // used it.
    M.Result = Perform(CM_MOUSEWHEEL, MakeWParam(static_cast<int>(s.Raw()), w.WheelDelta()), M.LParam);
    if (M.Result == 0) DefaultHandler(M);
}

void TControl::CMMouseWheel(TMessage& M) {
    TCMMouseWheel w(M);
    if (DoMouseWheel(w.ShiftState(), w.WheelDelta(), w.Pos())) M.Result = 1;
    else if (FParent) M.Result = FParent->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
    else M.Result = 0;
}

void TControl::WMCancelMode(TMessage& M) {
    (void)M;
    if (GetMouseCapture()) {
        SetMouseCapture(false);
        // The point (-1, -1) lies outside the client rectangle, so WMLButtonUp clears the pressed
        // state and calls MouseUp but not Click.
        if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, MakeLParam(-1, -1));
    }
    FControlState.Exclude(csLButtonDown);
}

void TControl::WMContextMenu(TMessage& M) {
    if (M.Result != 0) return;
    TWMContextMenu c(M);
    TPoint pt = c.Pos();
    // The point (-1, -1) marks a request from the keyboard. The handler receives it unchanged,
    // while a menu is opened at the control's top left corner instead.
    bool keyboard = pt.X == -1 && pt.Y == -1;
    TPoint clientPt = keyboard ? TPoint{-1, -1} : ScreenToClient(pt);
    bool handled = false;
    DoContextPopup(clientPt, handled);
    if (handled) {
        M.Result = 1;
        return;
    }
    TPopupMenu* PM = GetPopupMenuForContext();
    if (PM && PM->GetAutoPopup()) {
        // Makes a control that holds the mouse let go before the menu opens.
        SendCancelMode(nullptr);
        PM->SetPopupComponent(this);
        if (keyboard) pt = ClientToScreen({0, 0});
        PM->Popup(pt.X, pt.Y);
        M.Result = 1;
        return;
    }
    DefaultHandler(M);
}

void TControl::WMWindowPosChanged(TMessage& M) { DefaultHandler(M); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMParentFontChanged(TMessage& M) {
    if (!FParentFont) return;
    // The sender may pass the font in LParam, with WParam non-zero; it is then used instead of the
    // parent's. The guard and flag serve the same purpose as in ApplyParentFont.
    if (M.WParam != 0 && M.LParam) {
        {
            TScopeGuard settled([this] { FSettingParentFont = false; });
            FSettingParentFont = true;
            FFont->Assign(reinterpret_cast<TFont*>(M.LParam));
        }
        FParentFont = true;
    } else ApplyParentFont();
}
void TControl::CMParentColorChanged(TMessage&) { ApplyParentColor(); }
void TControl::CMParentCtl3DChanged(TMessage&) {
    if (FParentCtl3D && FParent && FCtl3D != FParent->GetCtl3D()) {
        // Stored in the field because the setter would clear FParentCtl3D. The reading direction
        // and ShowHint follow the parent in the same way below.
        FCtl3D = FParent->GetCtl3D();
        Perform(CM_CTL3DCHANGED, 0, 0);
    }
}
void TControl::CMCtl3DChanged(TMessage&) { Invalidate(); }
void TControl::CMBiDiModeChanged(TMessage&) { Invalidate(); }
void TControl::CMParentBiDiModeChanged(TMessage&) {
    if (FParentBiDiMode && FParent && FBiDiMode != FParent->GetBiDiMode()) {
        FBiDiMode = FParent->GetBiDiMode();
        Perform(CM_BIDIMODECHANGED, 0, 0);
    }
}
void TControl::CMShowHintChanged(TMessage&) {}
void TControl::CMParentShowHintChanged(TMessage&) {
    if (FParentShowHint && FParent && FShowHint != FParent->GetShowHint()) {
        FShowHint = FParent->GetShowHint();
        Perform(CM_SHOWHINTCHANGED, 0, 0);
    }
}
void TControl::CMTextChanged(TMessage&) { Invalidate(); }
void TControl::CMCursorChanged(TMessage&) {
    // If the pointer is over this control the new shape is shown at once, without waiting for the
    // next mouse move to request it.
    if (Tree().MouseControl == this) {
        HWND h = GetDeviceWindow();
        if (h) detail::Send(h, WM_SETCURSOR, h, MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    }
}
void TControl::CMMouseEnter(TMessage& M) {
    if (M.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}
void TControl::CMMouseLeave(TMessage& M) {
    if (M.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}
// Zero lets the hint appear; ShowHintNow takes another result as a wish to suppress it.
void TControl::CMHintShow(TMessage& M) { M.Result = 0; }
// LParam points to the pause in milliseconds. Leaving it alone accepts the application's choice.
void TControl::CMHintShowPause(TMessage& M) { (void)M; }
void TControl::CMDesignHitTest(TMessage& M) { M.Result = 0; }
void TControl::CMHitTest(TMessage& M) { M.Result = HTCLIENT; }

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled) return true;
    // Small movements add up until they make a full step of WHEEL_DELTA, which is 120. A movement
    // of 300 gives two steps up and leaves 60 for the next message; two movements of 60 make one
    // step.
    FWheelAccumulator += WheelDelta;
    while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        bool down = FWheelAccumulator < 0;
        FWheelAccumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
        // The step call stands before the old value of handled, so it runs for each step even
        // after an earlier one was handled.
        handled = (down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos)) || handled;
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
    bool ok = true;
    if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, ok);
    if (OnConstrainedResize) {
        // A limit left at 0 by the handler does not apply. The clamping comes after OnCanResize,
        // so these limits also hold for sizes that event has changed.
        int mnw = 0, mnh = 0, mxw = 0, mxh = 0;
        ConstrainedResize(mnw, mnh, mxw, mxh);
        if (mnw && NewWidth < mnw) NewWidth = mnw;
        if (mxw && NewWidth > mxw) NewWidth = mxw;
        if (mnh && NewHeight < mnh) NewHeight = mnh;
        if (mxh && NewHeight > mxh) NewHeight = mxh;
    }
    return ok;
}

void TControl::ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
    if (OnConstrainedResize) OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (OnDragOver) {
        // Without a handler the control refuses drops. With one it accepts unless the handler says
        // otherwise.
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TWinControl::DockOver(TControl* Source, int X, int Y, TDragState State, bool& Accept) {
    if (OnDockOver) OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TControl* Source, int X, int Y) {
    if (OnDockDrop) OnDockDrop(this, Source, X, Y);
}

void TControl::DoStartDrag() {
    if (OnStartDrag) OnStartDrag(this);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

HWND TControl::GetDeviceWindow() const { return FParent ? FParent->FHandle : 0; }

TRect TControl::DeviceRect() const { return GetBoundsRect(); }

void TControl::SendToParents(UINT Msg) {
    for (TWinControl* p = FParent; p; p = p->FParent) p->Perform(Msg, 0, reinterpret_cast<LPARAM>(this));
}

bool TControl::GetMouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
    // Also protects others: a control that does not hold the mouse and passes false returns here
    // instead of releasing another control's capture.
    if (Value == GetMouseCapture()) return;
    SetCaptureControl(Value ? this : nullptr);
}

void TControl::SendCancelMode(TControl* Sender) {
    for (TControl* c = this; c; c = c->FParent) {
        if (auto* F = dynamic_cast<TCustomForm*>(c)) {
            // The active control of an active form around this one is told as well, with Sender,
            // so it can see where the press happened.
            if (F->Active() && F->GetActiveControl())
                F->GetActiveControl()->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
        }
    }
    TControl* cap = GetCaptureControl();
    // The capture holder is spared if it is this control or Sender, so a press does not cancel its
    // own control.
    if (cap && cap != this && cap != Sender) cap->Perform(WM_CANCELMODE, 0, 0);
}

// ---- Free functions --------------------------------------------------------------------------------------------------
TControl* GetCaptureControl() {
    auto& T = Tree();
    if (!T.Capture) return nullptr;
    // Controls without a window share their parent's, so the captured window alone does not say
    // which one holds the mouse. The remembered control counts while its window is still the
    // captured one; otherwise the window's own control is the answer.
    if (T.CaptureControl && T.CaptureControl->GetDeviceWindow() == T.Capture) return T.CaptureControl;
    return detail::ControlOf(T.Capture);
}

void SetCaptureControl(TControl* Control) {
    auto& T = Tree();
    if (!Control) {
        ReleaseCapture();
        return;
    }
    HWND h = 0;
    if (auto* w = dynamic_cast<TWinControl*>(Control)) h = w->GetHandle();
    else h = Control->GetParent() ? Control->GetParent()->GetHandle() : 0;
    // Without a window there is nothing to capture with, and the present capture stays as it is.
    if (!h) return;
    SetCapture(h);
    T.CaptureControl = Control;
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
    TWinControl* W = detail::ControlOf(WindowFromPoint(Pos));
    if (!W) return nullptr;
    TControl* c = W->ControlAtPos(W->ScreenToClient(Pos), AllowDisabled);
    // The child at the point is preferred, with the window's own control as the fallback. Null
    // means no control's window lies under the point.
    return c ? c : W;
}

void ChangeBiDiModeAlignment(TAlignment& Alignment) {
    if (Alignment == taLeftJustify) Alignment = taRightJustify;
    else if (Alignment == taRightJustify) Alignment = taLeftJustify;
}

// A hint may hold two texts divided by a bar: "Open|Opens a file" gives "Open" here and "Opens a
// file" from GetLongHint. Without a bar both return the whole text.
std::string GetShortHint(const std::string& Hint) {
    auto p = Hint.find('|');
    return p == std::string::npos ? Hint : Hint.substr(0, p);
}

std::string GetLongHint(const std::string& Hint) {
    auto p = Hint.find('|');
    return p == std::string::npos ? Hint : Hint.substr(p + 1);
}

TShiftState GetKeyboardShiftState() {
    TShiftState s;
    // GetKeyState sets the high bit while a key is down, which makes the value negative.
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState s;
    if (Keys & MK_SHIFT) s.Include(ssShift);
    if (Keys & MK_CONTROL) s.Include(ssCtrl);
    if (Keys & MK_LBUTTON) s.Include(ssLeft);
    if (Keys & MK_RBUTTON) s.Include(ssRight);
    if (Keys & MK_MBUTTON) s.Include(ssMiddle);
    // The mouse key flags have no bit for Alt, so it is read from the keyboard state.
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (KeyData & KF_ALTDOWN_LPARAM) s.Include(ssAlt);
    return s;
}

std::string CharToUtf8(TChar C) {
    std::string s;
    // Zero and values above the Unicode range give an empty string.
    if (C != 0 && C <= 0x10FFFF) AppendUtf8(s, C); // a lone surrogate comes out as U+FFFD
    return s;
}

std::vector<TChar> Utf8ToChars(const std::string& S) {
    std::vector<TChar> out;
    // A character takes at least one byte, so the byte count is enough room and the vector does
    // not grow in the loop.
    out.reserve(S.size());
    for (size_t i = 0; i < S.size();) {
        const auto b = static_cast<unsigned char>(S[i]);
        if (b < 0x80) { // the common case, without a call
            out.push_back(b);
            ++i;
        } else {
            // DecodeUtf8Char moves i past the bytes it has read; the loop depends on that to reach
            // the end.
            out.push_back(DecodeUtf8Char(S, i));
        }
    }
    return out;
}

// ---- The mouse -------------------------------------------------------------------------------------------------------
TPoint TMouse::GetCursorPos() const { return Tree().CursorPos; }
// Changes the stored position without posting a mouse move, so enter and leave events wait for the
// next real one.
void TMouse::SetCursorPos(const TPoint& P) { Tree().CursorPos = P; }
TControl* TMouse::GetCapture() const { return GetCaptureControl(); }
void TMouse::SetCapture(TControl* Value) { SetCaptureControl(Value); }

TMouse* Mouse = new TMouse;

} // namespace host
