// List box and check list box: items with per-item state, current item, selection, scrolling, list messages.
#include <algorithm>

#include "host/StdCtrls.h"
#include "host/classes/ListErrors_p.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

// The items of a list box with each one's selected flag, check state and enabled flag. Every change tells the
// list box, which keeps its current item and scroll position in range.
class TListBoxStrings : public TStrings {
public:
    HOST_CLASS_NAME(TListBoxStrings)
    explicit TListBoxStrings(TCustomListBox* Owner) : FOwner(Owner) {}
    // Selected decides only in multi-select mode; with single selection the list box goes by
    // FItemIndex. Object is just stored: Delete and Clear drop the pointer without freeing what it
    // points to.
    struct Entry {
        std::string S;
        TObject* Object = nullptr;
        bool Selected = false;
        TCheckBoxState State = cbUnchecked;
        bool Enabled = true;
    };
    std::vector<Entry> Items;

    int Count() const override { return static_cast<int>(Items.size()); }
    std::string Get(int Index) const override {
        CheckIndex(Index, Count());
        return Items[static_cast<size_t>(Index)].S;
    }
    void Put(int Index, const std::string& S) override {
        CheckIndex(Index, Count());
        Items[static_cast<size_t>(Index)].S = S;
        Changed();
    }
    TObject* GetObject(int Index) const override {
        CheckIndex(Index, Count());
        return Items[static_cast<size_t>(Index)].Object;
    }
    // No Changed call: the object affects neither the text, the item count nor the painting done
    // here.
    void PutObject(int Index, TObject* AObject) override {
        CheckIndex(Index, Count());
        Items[static_cast<size_t>(Index)].Object = AObject;
    }
    void Insert(int Index, const std::string& S) override {
        // One more than the count is allowed, so that Index == Count() appends.
        CheckIndex(Index, Count() + 1);
        Entry e;
        e.S = S;
        Items.insert(Items.begin() + Index, e);
        // Keeps the same item current: with item 2 current, an insert at 1 or at 2 makes it item
        // 3. With no current item the index is -1, which is below every valid Index, so it stays
        // -1.
        if (FOwner->FItemIndex >= Index) ++FOwner->FItemIndex;
        Changed();
    }
    // In a sorted list this scans for the first item greater than S, so equal texts keep the order
    // in which they were added. The scan relies on the items being in order already. The returned
    // index is where the text really went, which need not be the end.
    int Add(const std::string& S) override {
        int at = Count();
        if (FOwner->FSorted) {
            at = 0;
            while (at < Count() && AnsiCompareText(Items[static_cast<size_t>(at)].S, S) <= 0) ++at;
        }
        Insert(at, S);
        return at;
    }
    void Delete(int Index) override {
        CheckIndex(Index, Count());
        Items.erase(Items.begin() + Index);
        // Deleting the current item leaves none current; deleting one above it shifts the index
        // down by one so that the same item stays current.
        if (FOwner->FItemIndex == Index) FOwner->FItemIndex = -1;
        else if (FOwner->FItemIndex > Index) --FOwner->FItemIndex;
        Changed();
    }
    void Clear() override {
        if (Items.empty()) return;
        Items.clear();
        FOwner->FItemIndex = -1;
        Changed();
    }
    // Moves an item with its state; the current item follows it.
    void Move(int CurIndex, int NewIndex) override {
        if (CurIndex == NewIndex) return;
        CheckIndex(CurIndex, Count());
        CheckIndex(NewIndex, Count());
        // The entry is copied out before the erase, and NewIndex is its position in the finished
        // list. Moving item 1 to 3 in a, b, c, d gives a, c, d, b.
        Entry e = Items[static_cast<size_t>(CurIndex)];
        Items.erase(Items.begin() + CurIndex);
        Items.insert(Items.begin() + NewIndex, e);
        // Items between the two positions shift by one, and the current index shifts with them. In
        // that example a current c at index 2 ends up at 1.
        int& ii = FOwner->FItemIndex;
        if (ii == CurIndex) ii = NewIndex;
        else if (CurIndex < ii && NewIndex >= ii) --ii;
        else if (CurIndex > ii && NewIndex <= ii) ++ii;
        Changed();
    }
    // Between BeginUpdate and EndUpdate the notice is held back. SetUpdateState then sends a
    // single one when the batch ends, so adding many items costs one scroll-bar update.
    void Changed() {
        if (UpdateCount() == 0) FOwner->ItemsChanged();
    }

protected:
    void SetUpdateState(bool Updating) override {
        if (!Updating) FOwner->ItemsChanged();
    }

private:
    // Not owned. The list box holds this object through FItems, so the pointer stays valid for as
    // long as the list exists.
    TCustomListBox* FOwner;
};

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
    FItems = std::make_unique<TListBoxStrings>(this);
    FWidth = 121;
    FHeight = 97;
    FTabStop = true;
    FBorderStyle = bsSingle;
    FParentColor = false;
    FColor = clWindow;
}

// Defined here because destroying FItems needs the complete TListBoxStrings, which exists only in
// this source file.
TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::GetItems() const { return FItems.get(); }
// Copies into the existing list instead of replacing it, so a pointer obtained from GetItems stays
// usable.
void TCustomListBox::SetItems(TStrings* Value) { FItems->Assign(Value); }
int TCustomListBox::Count() const { return FItems->Count(); }

// Any value out of range means no current item. Sets the index without calling Click, so a change
// made by code raises no click; MoveCurrent adds that for user input.
void TCustomListBox::SetItemIndex(int Value) {
    if (Value < 0 || Value >= Count()) Value = -1;
    if (Value == FItemIndex) return;
    FItemIndex = Value;
    // In multi-select mode the flags are left alone: the current item and the selected items are
    // independent there.
    if (!FMultiSelect)
        for (auto& e : FItems->Items) e.Selected = false;
    if (Value >= 0) {
        if (!FMultiSelect) FItems->Items[static_cast<size_t>(Value)].Selected = true;
        MakeVisible(Value);
    }
    Invalidate();
}

bool TCustomListBox::GetSelected(int Index) const {
    if (Index < 0 || Index >= Count()) detail::RaiseListIndexError(Index);
    // With single selection the current index is the answer, not the flag.
    return FMultiSelect ? FItems->Items[static_cast<size_t>(Index)].Selected : Index == FItemIndex;
}

// With single selection, selecting an item makes it current, and deselecting has an effect only on
// the item that is current.
void TCustomListBox::SetSelected(int Index, bool Value) {
    if (Index < 0 || Index >= Count()) detail::RaiseListIndexError(Index);
    if (FMultiSelect) FItems->Items[static_cast<size_t>(Index)].Selected = Value;
    else if (Value) SetItemIndex(Index);
    else if (Index == FItemIndex) SetItemIndex(-1);
    Invalidate();
}

int TCustomListBox::GetSelCount() const {
    // The count has a meaning only in multi-select mode; -1 says that it does not apply.
    if (!FMultiSelect) return -1;
    return static_cast<int>(std::count_if(FItems->Items.begin(), FItems->Items.end(), [](auto& e) { return e.Selected; }));
}

void TCustomListBox::SetMultiSelect(bool Value) {
    if (Value == FMultiSelect) return;
    FMultiSelect = Value;
    // In either direction the selection is reduced to the current item, so the flags and
    // FItemIndex agree when the mode changes.
    for (size_t i = 0; i < FItems->Items.size(); ++i) FItems->Items[i].Selected = static_cast<int>(i) == FItemIndex;
    Invalidate();
}

int TCustomListBox::GetItemHeight() const {
    // Without an explicit height the font decides. The result is at least 1, because
    // VisibleItemCount and ItemAtPos divide by it.
    return FItemHeight > 0 ? FItemHeight : std::max(1, GetFont()->Metrics().tmHeight);
}

void TCustomListBox::SetItemHeight(int Value) {
    if (Value <= 0 || Value == FItemHeight) return;
    FItemHeight = Value;
    UpdateScrollBar();
    Invalidate();
}

// Counts whole rows only, and at least one: a client height of 93 with rows of 13 gives 7. Paging
// and the scroll limits build on this number.
int TCustomListBox::VisibleItemCount() const { return std::max(1, GetClientHeight() / GetItemHeight()); }

void TCustomListBox::SetTopIndex(int Value) {
    // The last allowed top row still fills the box: 20 items with 7 visible give 13. Callers may
    // pass any value, negative or too large, and rely on the clamp.
    int maxTop = std::max(0, Count() - VisibleItemCount());
    Value = std::clamp(Value, 0, maxTop);
    if (Value == FTopIndex) return;
    FTopIndex = Value;
    UpdateScrollBar();
    Invalidate();
}

// Switching sorting on reorders the items with their flags and objects, keeping equal texts in
// their former order. Switching it off leaves the order as it is, and later Add calls append.
void TCustomListBox::SetSorted(bool Value) {
    if (Value == FSorted) return;
    FSorted = Value;
    if (Value) {
        std::stable_sort(FItems->Items.begin(), FItems->Items.end(),
                         [](auto& a, auto& b) { return AnsiCompareText(a.S, b.S) < 0; });
        ItemsChanged();
    }
}

// Outside the client area the answer is -1. Below the last item it is -1 when Existing is set,
// otherwise Count(), the position where an item would be appended.
int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
    TRect cr = GetClientRect();
    if (!PtInRect(cr, Pos)) return -1;
    int i = FTopIndex + Pos.Y / GetItemHeight();
    if (i < Count()) return i;
    return Existing ? -1 : Count();
}

// Relative to the top row, so an item scrolled off above gets negative coordinates. The index is
// not checked.
TRect TCustomListBox::ItemRect(int Index) const {
    int h = GetItemHeight();
    int y = (Index - FTopIndex) * h;
    return Rect(0, y, GetClientWidth(), y + h);
}

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::ClearSelection() {
    for (auto& e : FItems->Items) e.Selected = false;
    // In multi-select mode the current item, and with it the focus rectangle, stays where it was.
    if (!FMultiSelect) FItemIndex = -1;
    Invalidate();
}

void TCustomListBox::SelectAll() {
    if (!FMultiSelect) return;
    for (auto& e : FItems->Items) e.Selected = true;
    Invalidate();
}

// Brings the scroll position back into range after the items or the window size changed. The top
// row is clamped here and not through SetTopIndex, which returns early when the value stays the
// same, while the bar and the picture need an update anyway.
void TCustomListBox::ItemsChanged() {
    if (FItemIndex >= Count()) FItemIndex = Count() - 1;
    int maxTop = std::max(0, Count() - VisibleItemCount());
    if (FTopIndex > maxTop) FTopIndex = maxTop;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::UpdateScrollBar() {
    // Before the window exists there is no bar to set; CreateWnd calls this again once it does.
    if (!HandleAllocated()) return;
    TScrollInfo si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // With the range 0 to Count() - 1 and a page of the visible rows, the bar's last position
    // equals the limit in SetTopIndex: 20 items and 7 rows give 19 - 7 + 1 = 13.
    si.nMax = std::max(0, Count() - 1);
    si.nPage = static_cast<UINT>(VisibleItemCount());
    si.nPos = FTopIndex;
    SetScrollInfo(GetHandle(), SB_VERT, si, true);
}

void TCustomListBox::MakeVisible(int Index) {
    if (Index < 0) return;
    // Scrolls as little as needed. With top row 0 and 7 visible rows, item 10 makes 4 the top row,
    // so it appears as the last full one.
    if (Index < FTopIndex) SetTopIndex(Index);
    else if (Index >= FTopIndex + VisibleItemCount()) SetTopIndex(Index - VisibleItemCount() + 1);
}

// The path keyboard and pointer share for moving the current item. NewIndex may lie outside the
// list and is clamped, so callers can add or subtract freely. Click runs only when the current
// item really changed.
void TCustomListBox::MoveCurrent(int NewIndex, TShiftState Shift) {
    if (Count() == 0) return;
    NewIndex = std::clamp(NewIndex, 0, Count() - 1);
    // Shift selects the range from the anchor and leaves the anchor in place, so the range can
    // grow and shrink: with anchor 2, going to 5 selects 2 to 5, and then going to 1 selects 1 to
    // 2.
    if (FMultiSelect && FExtendedSelect && Shift.Contains(ssShift)) {
        if (FAnchor < 0) FAnchor = FItemIndex < 0 ? NewIndex : FItemIndex;
        for (int i = 0; i < Count(); ++i)
            FItems->Items[static_cast<size_t>(i)].Selected =
                i >= std::min(FAnchor, NewIndex) && i <= std::max(FAnchor, NewIndex);
    } else if (FMultiSelect && !Shift.Contains(ssCtrl)) {
        // A plain move selects just the new item and makes it the next anchor. With Ctrl held
        // neither branch runs, so the current item moves and the selection stays.
        for (int i = 0; i < Count(); ++i) FItems->Items[static_cast<size_t>(i)].Selected = i == NewIndex;
        FAnchor = NewIndex;
    }
    bool changed = NewIndex != FItemIndex;
    if (!FMultiSelect) SetItemIndex(NewIndex);
    else {
        FItemIndex = NewIndex;
        MakeVisible(NewIndex);
    }
    Invalidate();
    if (changed) Click();
}

void TCustomListBox::CreateParams(TCreateParams& P) {
    TWinControl::CreateParams(P);
    P.Style |= WS_VSCROLL;
}

void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    UpdateScrollBar();
}

// Starts after Start, wraps round and tries Start itself last: with 5 items and Start 2 the order
// is 3, 4, 0, 1, 2. A Start of -1 begins at item 0. An empty list never enters the loop, so there
// is no division by zero. Case is ignored by the comparison.
static int FindPrefix(const TStrings* S, int Start, const std::string& Prefix) {
    int n = S->Count();
    for (int k = 1; k <= n; ++k) {
        int i = (Start + k) % n;
        if (i < 0) i += n;
        std::string s = S->Get(i);
        if (s.size() >= Prefix.size() && AnsiCompareText(s.substr(0, Prefix.size()), Prefix) == 0) return i;
    }
    return -1;
}

void TCustomListBox::WndProc(TMessage& M) {
    switch (M.Msg) {
    case LB_GETCOUNT: M.Result = Count(); return;
    case LB_GETCURSEL: M.Result = FItemIndex < 0 ? static_cast<LRESULT>(LB_ERR) : FItemIndex; return;
    // The cast through intptr_t keeps the sign, so a WParam of -1 arrives as -1 and clears the
    // current item.
    case LB_SETCURSEL: SetItemIndex(static_cast<int>(static_cast<intptr_t>(M.WParam))); M.Result = FItemIndex; return;
    case LB_GETTOPINDEX: M.Result = FTopIndex; return;
    case LB_SETTOPINDEX: SetTopIndex(static_cast<int>(M.WParam)); return;
    case LB_GETITEMHEIGHT: M.Result = GetItemHeight(); return;
    case LB_ADDSTRING: M.Result = FItems->Add(reinterpret_cast<const char*>(M.LParam)); return;
    case LB_FINDSTRING: case LB_SELECTSTRING: {
        int i = FindPrefix(FItems.get(), static_cast<int>(static_cast<intptr_t>(M.WParam)),
                           reinterpret_cast<const char*>(M.LParam));
        if (i >= 0 && M.Msg == LB_SELECTSTRING) SetItemIndex(i);
        M.Result = i < 0 ? static_cast<LRESULT>(LB_ERR) : i;
        return;
    }
    case LB_ITEMFROMPOINT: {
        int i = ItemAtPos({GetXLParam(M.LParam), GetYLParam(M.LParam)}, false);
        // The low word is the index, the high word 1 when the point is on no item.
        M.Result = MakeLParam(std::max(0, i), i < 0 || i >= Count() ? 1 : 0);
        return;
    }
    default: TWinControl::WndProc(M); return;
    }
}

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (FStyle != lbStandard && OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas* C = nullptr;
    (void)C;
}

void TCustomListBox::PaintWindow(TCanvas* DC) {
    TRect cr = GetClientRect();
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(GetColor());
    DC->FillRect(cr);
    DC->GetFont()->Assign(GetFont());
    int h = GetItemHeight();
    bool focused = Focused();
    for (int i = FTopIndex; i < Count(); ++i) {
        TRect r = ItemRect(i);
        // Tests the row's top edge, so a last row that is only partly visible is still painted.
        if (r.Top >= cr.Bottom) break;
        TOwnerDrawState st;
        // The same rule as in GetSelected: flags with multi-select, the current index otherwise.
        bool sel = FMultiSelect ? FItems->Items[static_cast<size_t>(i)].Selected : i == FItemIndex;
        if (sel) st.Include(odSelected);
        if (focused && i == FItemIndex) st.Include(odFocused);
        if (!GetEnabled() || !FItems->Items[static_cast<size_t>(i)].Enabled) st.Include(odDisabled);
        if (FStyle != lbStandard && OnDrawItem) {
            OnDrawItem(this, i, r, st);
        } else {
            // The standard look; a check list box overrides DrawItem and draws its box first.
            DC->GetBrush()->SetStyle(bsSolid);
            DC->GetBrush()->SetColor(sel ? clHighlight : GetColor());
            TRect tr = r;
            // Leaves a 17 pixel column for the check box. TCheckListBox::MouseDown tests the same
            // width, so the two must change together.
            if (dynamic_cast<TCheckListBox*>(this)) tr.Left += 17;
            DC->FillRect(tr);
            DC->GetFont()->SetColor(st.Contains(odDisabled) ? clGrayText : sel ? clHighlightText : GetFont()->GetColor());
            DC->GetBrush()->SetStyle(bsClear);
            TRect t = tr;
            t.Left += 2;
            DrawText(DC, FItems->Items[static_cast<size_t>(i)].S, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (auto* cl = dynamic_cast<TCheckListBox*>(this)) {
                (void)cl;
                // A 13 pixel box centred in the row: a row height of 17 leaves 2 pixels above and
                // 2 below.
                TRect box = Rect(r.Left + 2, r.Top + (h - 13) / 2, r.Left + 15, r.Top + (h - 13) / 2 + 13);
                TCheckBoxState s = FItems->Items[static_cast<size_t>(i)].State;
                unsigned f = DFCS_BUTTONCHECK | DFCS_FLAT;
                if (s == cbChecked) f |= DFCS_CHECKED;
                // The grayed state shows as a check mark in an inactive box.
                if (s == cbGrayed) f |= DFCS_CHECKED | DFCS_INACTIVE;
                if (st.Contains(odDisabled)) f |= DFCS_INACTIVE;
                DC->GetBrush()->SetStyle(bsSolid);
                DC->GetBrush()->SetColor(GetColor());
                DC->FillRect(Rect(r.Left, r.Top, tr.Left, r.Bottom));
                DrawFrameControl(DC, box, DFC_BUTTON, f);
            }
            if (st.Contains(odFocused)) DrawFocusRect(DC, tr);
        }
    }
    // The rows leave the brush clear after drawing text, so it is made solid again for whatever
    // paints next.
    DC->GetBrush()->SetStyle(bsSolid);
}

void TCustomListBox::KeyDown(WORD& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    // The inherited call runs the key handler first, and a handler that used the key sets it to 0.
    if (Key == 0) return;
    int page = VisibleItemCount();
    int cur = FItemIndex < 0 ? 0 : FItemIndex;
    switch (Key) {
    // Without a current item both arrows go to the first item.
    case VK_UP: MoveCurrent(FItemIndex < 0 ? 0 : cur - 1, Shift); break;
    case VK_DOWN: MoveCurrent(FItemIndex < 0 ? 0 : cur + 1, Shift); break;
    // Paging moves by one row less than a page: with 7 visible rows, Page Down from item 0 goes to
    // 6, the last full row on screen.
    case VK_PRIOR: MoveCurrent(cur - page + 1, Shift); break;
    case VK_NEXT: MoveCurrent(cur + page - 1, Shift); break;
    case VK_HOME: MoveCurrent(0, Shift); break;
    case VK_END: MoveCurrent(Count() - 1, Shift); break;
    default: return;
    }
}

void TCustomListBox::KeyPress(TChar& Key) {
    TWinControl::KeyPress(Key);
    // Control characters and the space are not searched for. The search starts after the current
    // item, so typing the same letter again steps through the items that begin with it.
    if (Key <= ' ' || Count() == 0) return;
    int i = FindPrefix(FItems.get(), FItemIndex, CharToUtf8(Key));
    if (i >= 0) MoveCurrent(i, {});
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        int i = ItemAtPos({X, Y}, true);
        if (i >= 0) {
            // Ctrl+click flips one item and leaves the others alone. It sets the index directly,
            // because MoveCurrent would not change any flag with Ctrl held.
            if (FMultiSelect && Shift.Contains(ssCtrl)) {
                auto& e = FItems->Items[static_cast<size_t>(i)];
                e.Selected = !e.Selected;
                FItemIndex = i;
                FAnchor = i;
                Invalidate();
            } else MoveCurrent(i, Shift);
            // Dragging on with the button held moves the current item only with single selection.
            FTracking = !FMultiSelect;
        }
    }
    // The inherited call comes last, so a mouse handler already sees the new current item.
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
    if (FTracking && Shift.Contains(ssLeft) && GetDragMode() == dmManual) {
        // Y is clamped to the client area, so dragging above or below the box stays on its edge
        // rows. X is not, so a pointer beside the box changes nothing.
        int i = ItemAtPos({X, std::clamp(Y, 0, std::max(0, GetClientHeight() - 1))}, true);
        if (i >= 0 && i != FItemIndex) MoveCurrent(i, {});
    } else if (FPointerSelects && !Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle)) {
        int i = ItemAtPos({X, Y}, true);
        if (i >= 0 && i != FItemIndex) MoveCurrent(i, {});
    }
    TWinControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FTracking = false;
    TWinControl::MouseUp(Button, Shift, X, Y);
}

// Claims the arrow keys and characters, which a form would otherwise use for moving the focus and
// for shortcuts.
void TCustomListBox::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomListBox::WMVScroll(TMessage& M) {
    TWMScroll s(M);
    int page = VisibleItemCount();
    int t = FTopIndex;
    switch (s.ScrollCode()) {
    case SB_LINEUP: --t; break;
    case SB_LINEDOWN: ++t; break;
    case SB_PAGEUP: t -= page; break;
    case SB_PAGEDOWN: t += page; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: {
        TScrollInfo si;
        // The position is read from the bar because the scroll message itself has room for only 16
        // bits of it.
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(GetHandle(), SB_VERT, si);
        t = si.nTrackPos;
        break;
    }
    case SB_TOP: t = 0; break;
    // Past the last allowed row on purpose: SetTopIndex clamps it, as it does a line or page step
    // beyond either end.
    case SB_BOTTOM: t = Count(); break;
    default: return;
    }
    SetTopIndex(t);
}

void TCustomListBox::WMSize(TMessage& M) {
    TWinControl::WMSize(M);
    // A new height changes the number of visible rows, so the top row and the bar's page have to
    // be worked out again.
    ItemsChanged();
}

bool TCustomListBox::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // The inherited method goes first; the list scrolls only when that did not handle the turn.
    // The current item does not move.
    if (TWinControl::DoMouseWheelDown(Shift, MousePos)) return true;
    SetTopIndex(FTopIndex + Mouse->GetWheelScrollLines());
    return true;
}

bool TCustomListBox::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TWinControl::DoMouseWheelUp(Shift, MousePos)) return true;
    SetTopIndex(FTopIndex - Mouse->GetWheelScrollLines());
    return true;
}

// ---- Check list box ----------------------------------------------------------------------------------------------
TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

// Raises the list index error, so the per-item accessors below never touch the vector with a bad
// index. ToggleItem has its own check and returns quietly, since user input can reach it without a
// current item.
static void CheckItem(const TCustomListBox* L, int Index) {
    if (Index < 0 || Index >= L->Count()) detail::RaiseListIndexError(Index);
}

bool TCheckListBox::GetChecked(int Index) const { return GetState(Index) == cbChecked; }
void TCheckListBox::SetChecked(int Index, bool Value) { SetState(Index, Value ? cbChecked : cbUnchecked); }

TCheckBoxState TCheckListBox::GetState(int Index) const {
    CheckItem(this, Index);
    return FItems->Items[static_cast<size_t>(Index)].State;
}

void TCheckListBox::SetState(int Index, TCheckBoxState Value) {
    CheckItem(this, Index);
    auto& s = FItems->Items[static_cast<size_t>(Index)].State;
    // An unchanged state causes no repaint. OnClickCheck is not raised from here, only from
    // ToggleItem.
    if (s == Value) return;
    s = Value;
    Invalidate();
}

bool TCheckListBox::GetItemEnabled(int Index) const {
    CheckItem(this, Index);
    return FItems->Items[static_cast<size_t>(Index)].Enabled;
}

void TCheckListBox::SetItemEnabled(int Index, bool Value) {
    CheckItem(this, Index);
    FItems->Items[static_cast<size_t>(Index)].Enabled = Value;
    Invalidate();
}

void TCheckListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TCustomListBox::DrawItem(Index, Rect, State);
}

void TCheckListBox::ClickCheck() {
    if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::ToggleItem(int Index) {
    if (Index < 0 || Index >= Count() || !GetItemEnabled(Index)) return;
    TCheckBoxState s = GetState(Index);
    // With FAllowGrayed the cycle is unchecked, checked, grayed, unchecked; without it a checked
    // item goes straight back to unchecked. A grayed item becomes unchecked in both cases.
    TCheckBoxState n = s == cbUnchecked ? cbChecked : (s == cbChecked && FAllowGrayed) ? cbGrayed : cbUnchecked;
    SetState(Index, n);
    // Called after the state is stored, so the handler reads the new one.
    ClickCheck();
}

void TCheckListBox::KeyPress(TChar& Key) {
    if (Key == ' ') {
        // Space skips the list box's own KeyPress but still runs the inherited handler, which can
        // stop the toggle by setting Key to 0.
        TWinControl::KeyPress(Key);
        if (Key) ToggleItem(FItemIndex);
        return;
    }
    TCustomListBox::KeyPress(Key);
}

void TCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomListBox::MouseDown(Button, Shift, X, Y);
    // Only the box column toggles, so a click on the text just selects. A press marked as a double
    // click does not toggle again.
    if (Button == mbLeft && X < 17 && !Shift.Contains(ssDouble)) {
        int i = ItemAtPos({X, Y}, true);
        if (i >= 0) ToggleItem(i);
    }
}

} // namespace host
