// TInplaceEditList: the cell editor with an edge button (ellipsis or drop-down) and its drop-down pick list:
// button painting and tracking, list filling, placing, key forwarding, choosing by mouse and keys.
//
// Lifecycle of the list: made on first use (GetPickList), hidden; DropDown fills, sizes, places and shows it
// without taking the focus (the editor keeps it); CloseUp hides it and, when accepting, writes the chosen item
// into the editor's text (which reports it to the grid). It closes on Enter, Esc, Alt+Up/Down, a click on the
// button, a release over the list, the editor losing the focus or a cancel-mode message from another control.
#ifndef ORV_HOST_V5

#include <algorithm>

#include "host/Grids.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

namespace detail {
// The drop-down list: a bordered top-level popup that never takes the focus.
class TGridPickList : public TCustomListBox {
public:
    HOST_CLASS_NAME(TGridPickList)
    explicit TGridPickList(TComponent* AOwner) : TCustomListBox(AOwner) { FPointerSelects = true; }

protected:
    // Adjusts what the base class set up, so the base must run first. Without a parent the window
    // is top-level: it can reach beyond the grid, and its bounds are screen coordinates, which is
    // what DropDown passes.
    void CreateParams(TCreateParams& Params) override {
        TCustomListBox::CreateParams(Params);
        Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_BORDER;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        Params.WindowClassStyle |= CS_SAVEBITS;
        Params.WndParent = 0;
    }
};
} // namespace detail

TInplaceEditList::TInplaceEditList(TComponent* AOwner) : TInplaceEdit(AOwner) {
    // The button starts as wide as a vertical scroll bar, 17 px with the host's fixed metrics.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
}

TInplaceEditList::~TInplaceEditList() = default;

// Negative widths become 0, which leaves ButtonRect empty, so nothing is painted and no click hits
// it.
void TInplaceEditList::SetButtonWidth(int Value) {
    if (Value < 0) Value = 0;
    if (Value == FButtonWidth) return;
    FButtonWidth = Value;
    Invalidate();
}

TCustomListBox* TInplaceEditList::GetPickList() {
    if (FPickList == nullptr) {
        auto* list = new detail::TGridPickList(this);
        list->SetVisible(false);
        list->SetTabStop(false);
        list->SetIntegralHeight(true);
        // The built-in list reports mouse releases here; a list set through SetActiveList is not
        // wired up this way.
        list->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
            ListMouseUp(Sender, Button, Shift, X, Y);
        };
        FPickList = list;
    }
    return FPickList;
}

void TInplaceEditList::SetActiveList(TWinControl* Value) {
    if (Value == FActiveList) return;
    // Must happen before the swap: CloseUp hides whatever FActiveList points to, so the old list
    // would otherwise stay on screen.
    if (FListVisible) CloseUp(false);
    FActiveList = Value;
}

// The button takes the trailing edge, or the left edge in right-to-left layout, and is never wider
// than the editor. An editor 100 wide and 20 high with a 17 px button gives (83, 0, 100, 20), or
// (0, 0, 17, 20) mirrored. Simple cells get an empty rectangle.
TRect TInplaceEditList::ButtonRect() const {
    if (FEditStyle == esSimple) return TRect{};
    int w = GetWidth(), h = GetHeight();
    if (UseRightToLeftAlignment()) return TRect{0, 0, std::min(FButtonWidth, w), h};
    return TRect{std::max(0, w - FButtonWidth), 0, w, h};
}

// Leaves the button's strip out of the text area: at width 100 and button width 17 the text spans
// x 2 to 83, against 2 to 98 with no button.
TRect TInplaceEditList::TextRect() const {
    TRect r{2, 2, GetWidth() - 2, GetHeight()};
    if (FEditStyle != esSimple) {
        if (UseRightToLeftAlignment())
            r.Left = FButtonWidth;
        else
            r.Right = std::max(r.Left, GetWidth() - FButtonWidth);
    }
    return r;
}

bool TInplaceEditList::OverButton(const TPoint& P) const {
    return PtInRect(ButtonRect(), P);
}

// Rereads the cell's edit style from the grid. The list is closed while FActiveList still names
// it, then the pointer is reset, so a list assigned through SetActiveList does not survive this
// call; pick-list cells get the built-in one again.
void TInplaceEditList::UpdateContents() {
    if (FListVisible) CloseUp(false);
    FActiveList = nullptr;
    if (FGrid != nullptr) FEditStyle = FGrid->GetEditStyle(FGrid->FInplaceCol, FGrid->FInplaceRow);
    TInplaceEdit::UpdateContents();
    if (FEditStyle == esPickList) FActiveList = GetPickList();
    // The style may have changed, and with it the room that TextRect leaves beside the button.
    BoundsChanged();
    Invalidate();
}

void TInplaceEditList::BoundsChanged() {
    TInplaceEdit::BoundsChanged();
}

// Refills the built-in list from scratch. An assigned OnGetPickListItems replaces the grid's own
// items rather than adding to them; without a grid the list stays empty.
void TInplaceEditList::DoGetPickListItems() {
    TCustomListBox* list = GetPickList();
    list->GetItems()->Clear();
    if (FGrid == nullptr) return;
    if (OnGetPickListItems)
        OnGetPickListItems(FGrid->FInplaceCol, FGrid->FInplaceRow, list->GetItems());
    else
        FGrid->GetPickListItems(FGrid->FInplaceCol, FGrid->FInplaceRow, list->GetItems());
}

void TInplaceEditList::DropDown() {
    if (FListVisible) return;
    if (FActiveList == nullptr && FEditStyle == esPickList) FActiveList = GetPickList();
    // Reached with no list for simple and ellipsis cells unless one was assigned, so the call then
    // does nothing.
    if (FActiveList == nullptr) return;
    TWinControl* list = FActiveList;
    // An assigned list keeps its own height and takes the editor's width; only the built-in list
    // is filled and measured below.
    int width = GetWidth(), height = list->GetHeight();
    if (list == FPickList) {
        DoGetPickListItems();
        FPickList->SetColor(GetColor());
        FPickList->SetFont(GetFont());
        int count = FPickList->Count();
        // With FDropDownRows at 8, 20 items give 8 rows, 3 items give 3, and an empty list still
        // gives 1. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp requires.
        int rows = std::clamp(count, 1, std::max(1, FDropDownRows));
        height = rows * FPickList->GetItemHeight() + 4;
        // Wide enough for the widest item.
        TCanvas measure;
        // Text widths depend on the font, so the measuring canvas needs the one the list was just
        // given.
        measure.SetFont(FPickList->GetFont());
        int widest = 0;
        for (int i = 0; i < count; ++i)
            widest = std::max(widest, measure.TextWidth(FPickList->GetItems()->Get(i)));
        width = std::max(width, widest + 5 + 2);
        std::string text = GetText();
        // Preselects the current text. With an empty text nothing is selected, so accepting
        // without a choice leaves the editor unchanged.
        FPickList->SetItemIndex(text.empty() ? -1 : FPickList->GetItems()->IndexOf(text));
    }
    TPoint corner = ClientToScreen(TPoint{0, 0});
    int top = corner.Y + GetHeight();
    // Flips the list above the editor when it would pass the screen's bottom. On a 1024 px screen,
    // an editor at y 950, 20 high, with a 132 px list would end at 1102, so the list goes to 818.
    if (top + height > GetSystemMetrics(SM_CYSCREEN)) top = corner.Y - height;
    int left = corner.X;
    // Lines up the right edges, so a list wider than the editor grows to the left.
    if (UseRightToLeftAlignment()) left = corner.X + GetWidth() - width;
    list->SetBounds(left, top, width, height);
    list->HandleNeeded();
    // Shows the window at the top of the stacking order without activating it; SetBounds has
    // already given the size.
    SetWindowPos(list->GetHandle(), 0, left, top, width, height, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    list->SetVisible(true);
    FListVisible = true;
    Invalidate();
    // The editor must hold the focus while the list is down: its WndProc forwards the keys, and
    // losing the focus closes the list.
    if (HandleAllocated()) ::host::SetFocus(GetHandle());
}

// Does nothing when the list is already closed, so the focus and cancel handlers can call it
// unconditionally.
void TInplaceEditList::CloseUp(bool Accept) {
    if (!FListVisible) return;
    // Ends a mouse operation still in progress; if the editor itself holds the capture, its
    // WndProc answers with StopTracking.
    if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
    bool chosen = false;
    std::string value;
    // Only the built-in list yields a value. The null test matters because two null pointers would
    // also compare equal.
    if (FActiveList == FPickList && FPickList != nullptr && FPickList->GetItemIndex() >= 0) {
        chosen = true;
        value = FPickList->GetItems()->Get(FPickList->GetItemIndex());
    }
    if (FActiveList != nullptr && FActiveList->HandleAllocated())
        SetWindowPos(FActiveList->GetHandle(), 0, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    if (FActiveList != nullptr) FActiveList->SetVisible(false);
    // Cleared before the text is set, so a CloseUp call arising from that change returns at once.
    FListVisible = false;
    Invalidate();
    // EditCanModify is asked only when there is an item to write; if it refuses, the list still
    // closes and the text stays.
    if (Accept && chosen && EditCanModify()) {
        SetText(value);
        SelectAll();
    }
}

// X and Y are relative to the list. A left release inside its client area accepts the item, one
// outside closes without accepting, and other buttons leave it open.
void TInplaceEditList::ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || FActiveList == nullptr) return;
    TRect client = FActiveList->GetClientRect();
    CloseUp(PtInRect(client, TPoint{X, Y}));
}

void TInplaceEditList::DoEditButtonClick() {
    if (OnEditButtonClick)
        OnEditButtonClick(this);
    else if (FGrid != nullptr)
        FGrid->EditButtonClick();
}

// Sets Key to 0 when it has used the key, which WndProc takes as the sign to stop. Enter and Esc
// are used only while the list is down; otherwise they pass on to the inherited handling.
void TInplaceEditList::DoDropDownKeys(WORD& Key, TShiftState Shift) {
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
        if (Shift.Contains(ssAlt)) {
            if (FListVisible)
                CloseUp(true);
            else
                DropDown();
            Key = 0;
        }
        break;
    case VK_RETURN:
    case VK_ESCAPE:
        if (FListVisible && !Shift.Contains(ssAlt)) {
            // Enter accepts and Esc discards; Key has to be compared before it is zeroed.
            CloseUp(Key == VK_RETURN);
            Key = 0;
        }
        break;
    default:
        break;
    }
}

void TInplaceEditList::KeyDown(WORD& Key, TShiftState Shift) {
    // The shift state must be exactly Ctrl, so Ctrl+Shift+Enter does not press the button.
    if (FEditStyle == esEllipsis && Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
        DoEditButtonClick();
        TMsg m;
        // Removes the character message that the same key press may have queued, so it does not
        // reach the editor.
        if (HandleAllocated()) PeekMessage(m, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        Key = 0;
        return;
    }
    TInplaceEdit::KeyDown(Key, Shift);
}

// A case that returns has consumed the message; one that breaks goes on to the inherited handler.
void TInplaceEditList::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (FEditStyle == esPickList) {
            WORD key = static_cast<WORD>(Message.WParam);
            DoDropDownKeys(key, KeyDataToShiftState(Message.LParam));
            if (key == 0) {
                Message.Result = 0;
                return;
            }
            Message.WParam = key;
            // Keys left over, such as Down without Alt, move the selection in the open list
            // instead of acting on the editor or grid.
            if (FListVisible && FActiveList != nullptr && FActiveList->HandleAllocated()) {
                Message.Result = SendMessage(FActiveList->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
                return;
            }
        }
        break;
    case WM_CHAR:
        if (FListVisible && FActiveList != nullptr && FActiveList->HandleAllocated()) {
            Message.Result = SendMessage(FActiveList->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    case WM_MOUSEWHEEL:
        // The wheel comes to the focused editor; while its list is down it scrolls the list, not the grid.
        if (FListVisible && FActiveList != nullptr && FActiveList->HandleAllocated()) {
            Message.Result = SendMessage(FActiveList->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    case WM_KILLFOCUS:
        TInplaceEdit::WndProc(Message);
        CloseUp(false);
        return;
    case WM_CANCELMODE:
        StopTracking();
        break;
    case CM_CANCELMODE:
        // A press on the editor or on the list itself must not close it, or the list would be gone
        // before the release could choose an item.
        if (reinterpret_cast<TControl*>(Message.LParam) != this &&
            reinterpret_cast<TControl*>(Message.LParam) != FActiveList)
            CloseUp(false);
        break;
    case WM_SETCURSOR: {
        TPoint p;
        GetCursorPos(p);
        // The message carries no pointer position, so it is read from the system and converted.
        // Result 1 reports the cursor as set, which keeps the text cursor off the button.
        if (FEditStyle != esSimple && OverButton(ScreenToClient(p))) {
            ::host::SetCursor(LoadCursor(0, IDC_ARROW));
            Message.Result = 1;
            return;
        }
        break;
    }
    case WM_LBUTTONDBLCLK: {
        TWMMouse m(Message);
        if (FEditStyle != esSimple && OverButton(m.Pos())) return; // a double click on the button does nothing
        break;
    }
    default:
        break;
    }
    TInplaceEdit::WndProc(Message);
}

void TInplaceEditList::DblClick() {
    TInplaceEdit::DblClick();
}

// A press on the button never reaches the text handling. The drop-down opens on the press, while
// the ellipsis waits for the release in MouseUp.
void TInplaceEditList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FEditStyle != esSimple && OverButton(TPoint{X, Y})) {
        if (FListVisible) {
            CloseUp(false);
        } else {
            SetMouseCapture(true);
            // Must be set before TrackButton, which reports the button as pressed only while
            // tracking.
            FTracking = true;
            TrackButton(X, Y);
            if (FEditStyle == esPickList) DropDown();
        }
        return;
    }
    TInplaceEdit::MouseDown(Button, Shift, X, Y);
}

void TInplaceEditList::MouseMove(TShiftState Shift, int X, int Y) {
    if (FTracking) {
        TrackButton(X, Y);
        if (FListVisible && FActiveList != nullptr && FActiveList->HandleAllocated()) {
            // Dragging from the button into the list hands the press to the list.
            TPoint p = FActiveList->ScreenToClient(ClientToScreen(TPoint{X, Y}));
            if (PtInRect(FActiveList->GetClientRect(), p)) {
                // Gives up the capture before the list sees the press, so that a capture the list
                // takes for itself is not released afterwards.
                StopTracking();
                SendMessage(FActiveList->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(p));
                return;
            }
        }
        return;
    }
    TInplaceEdit::MouseMove(Shift, X, Y);
}

void TInplaceEditList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Both flags are saved first because StopTracking clears them. FPressed is true only if the
    // pointer was last tracked over the button, so dragging off before releasing cancels the
    // click.
    bool wasPressed = FPressed;
    bool wasTracking = FTracking;
    StopTracking();
    if (Button == mbLeft && FEditStyle == esEllipsis && wasPressed) DoEditButtonClick();
    // The matching press was kept from the base class, so the release is too.
    if (wasTracking) return;
    TInplaceEdit::MouseUp(Button, Shift, X, Y);
}

void TInplaceEditList::TrackButton(int X, int Y) {
    bool pressed = FTracking && OverButton(TPoint{X, Y});
    // Repaints only when the pointer crosses the button's edge, not on every move.
    if (pressed == FPressed) return;
    FPressed = pressed;
    if (HandleAllocated()) {
        TRect r = ButtonRect();
        ::host::InvalidateRect(GetHandle(), &r, false);
    }
}

void TInplaceEditList::StopTracking() {
    if (!FTracking) return;
    // The point (-1, -1) lies outside any button rectangle, so this releases the pressed look and
    // repaints it.
    TrackButton(-1, -1);
    FTracking = false;
    SetMouseCapture(false);
}

void TInplaceEditList::PaintWindow(TCanvas* Canvas) {
    TInplaceEdit::PaintWindow(Canvas);
    if (FEditStyle != esSimple) PaintButton(Canvas);
}

void TInplaceEditList::PaintButton(TCanvas* Canvas) {
    TRect r = ButtonRect();
    if (r.IsEmpty()) return;
    HDC dc = Canvas->GetHandle();
    if (FEditStyle == esEllipsis) {
        TRect e = r;
        DrawEdge(dc, e, EDGE_RAISED, BF_RECT | BF_MIDDLE | (FPressed ? BF_FLAT : 0u));
        // Three square dots around the button's middle, shifted 1 px right and down when pressed.
        // For a 17 px button from x 83 to 100, d is 2 and x is 90, so the dots start at 86, 90 and
        // 94.
        int d = std::max(1, FButtonWidth / 8);
        int x = r.Left + (r.Right - r.Left) / 2 - 1 + (FPressed ? 1 : 0);
        int y = r.Top + (r.Bottom - r.Top) / 2 - 1 + (FPressed ? 1 : 0);
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clBlack);
        for (int i = -1; i <= 1; ++i)
            Canvas->FillRect(TRect{x + i * 2 * d, y, x + i * 2 * d + d, y + d});
    } else {
        unsigned state = DFCS_SCROLLCOMBOBOX;
        // With no list attached the arrow is drawn inactive.
        if (FActiveList == nullptr) state |= DFCS_INACTIVE;
        if (FPressed) state |= DFCS_FLAT | DFCS_PUSHED;
        DrawFrameControl(dc, r, DFC_SCROLL, state);
    }
}

} // namespace host

#endif
