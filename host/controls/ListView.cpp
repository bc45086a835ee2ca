// The report-style list view: rows with a caption and a data pointer, multi-select, keyboard and drag.
#include <algorithm>

#include "host/ComCtrls.h"

namespace host {

void TListItem::SetCaption(const std::string& Value) {
    // An equal caption returns before Changed, so rewriting the same text causes no repaint.
    if (FCaption == Value) return;
    FCaption = Value;
    FOwner->Changed();
}

void TListItem::SetSelected(bool Value) {
    if (FSelected == Value) return;
    FSelected = Value;
    FOwner->ItemSelected(this, Value);
}

// Focus is not stored in the item. The list holds one FFocused pointer, so at most one item can
// have it.
bool TListItem::GetFocused() const { return FOwner->GetItemFocused() == this; }
void TListItem::SetFocused(bool Value) {
    // Turning focus off touches the list only when this item holds the focus, so another item's
    // focus is not lost.
    if (Value) FOwner->SetItemFocused(this);
    else if (GetFocused()) FOwner->SetItemFocused(nullptr);
}

// The index is searched for on each call, not stored, so inserts and deletes need no renumbering.
// The cost is linear in the number of items.
int TListItem::GetIndex() const { return FOwner->GetItems()->IndexOf(this); }

TListItem* TListItems::Item(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)].get();
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int Index) {
    // Index may equal Count(), which appends: with 3 items, 0 to 3 are valid. The list owns the
    // new item, and the returned pointer is good until the item is deleted or cleared.
    if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    auto It = FItems.insert(FItems.begin() + Index, std::unique_ptr<TListItem>(new TListItem(FOwner)));
    FOwner->Changed();
    return It->get();
}

void TListItems::Delete(int Index) {
    TListItem* I = Item(Index);
    // Must run before the erase, because it reads the item and may pass it to OnSelectItem.
    FOwner->ItemRemoved(I);
    FItems.erase(FItems.begin() + Index);
    FOwner->Changed();
}

void TListItems::Clear() {
    if (FItems.empty()) return;
    // The focus pointer and the anchor both refer to rows that are about to go, so they are reset
    // first. Unlike Delete, this raises no OnSelectItem for selected items.
    FOwner->FFocused = nullptr;
    FOwner->FAnchor = -1;
    FItems.clear();
    FOwner->Changed();
}

void TListItems::BeginUpdate() { ++FUpdateCount; }
void TListItems::EndUpdate() {
    // Calls nest. The outermost EndUpdate calls Changed once, and a surplus call is ignored.
    // OnSelectItem events held back meanwhile are not raised later.
    if (FUpdateCount > 0 && --FUpdateCount == 0) FOwner->Changed();
}

int TListItems::IndexOf(const TListItem* Item) const {
    for (int I = 0; I < Count(); ++I)
        if (FItems[static_cast<size_t>(I)].get() == Item) return I;
    return -1;
}

TListView::TListView(TComponent* AOwner) : TCustomControl(AOwner), FItems(std::make_unique<TListItems>(this)) {
    SetBorderStyle(bsSingle);
    SetTabStop(true);
    SetColor(clWindow);
    SetWidth(120);
    SetHeight(90);
}

TListView::~TListView() {
    FItems->FUpdateCount = 1; // no notifications while the items go
    FItems->FItems.clear();
}

void TListView::SetHideSelection(bool Value) {
    if (FHideSelection == Value) return;
    FHideSelection = Value;
    Invalidate();
}

int TListView::GetColumnWidth() const {
    // A value of 0 or more is a fixed width. Otherwise the width is the widest caption plus 8:
    // captions of 30 and 52 pixels give 60, and an empty list gives 0.
    if (FColumnWidth >= 0) return FColumnWidth;
    int W = 0;
    TCanvas* C = GetCanvas();
    C->SetFont(GetFont());
    for (const auto& I : FItems->FItems) W = std::max(W, C->TextWidth(I->FCaption) + 8);
    return W;
}

void TListView::SetColumnWidth(int Value) {
    // Any negative value becomes -1, the automatic width.
    if (Value < -1) Value = -1;
    if (FColumnWidth == Value) return;
    FColumnWidth = Value;
    Invalidate();
}

int TListView::GetItemHeight() const {
    TCanvas* C = GetCanvas();
    C->SetFont(GetFont());
    // The 4 extra pixels leave 2 above the text, where Paint starts it, and 2 below. Rows share
    // one height, which lets GetItemAt find a row by division.
    return C->TextHeight("Wg") + 4;
}

int TListView::GetSelCount() const {
    return static_cast<int>(std::count_if(FItems->FItems.begin(), FItems->FItems.end(),
                                          [](const auto& I) { return I->FSelected; }));
}

TListItem* TListView::GetSelected() const {
    // With several items selected, the one with the lowest index is returned.
    for (const auto& I : FItems->FItems)
        if (I->FSelected) return I.get();
    return nullptr;
}

void TListView::SetItemFocused(TListItem* Value) {
    if (FFocused == Value) return;
    FFocused = Value;
    Invalidate();
}

TRect TListView::ItemRect(int Index) const {
    const int H = GetItemHeight();
    // Rows are stacked from the top of the client area with no scroll offset. At a height of 17,
    // row 2 covers 34 up to 51.
    return Rect(0, Index * H, GetClientWidth(), (Index + 1) * H);
}

TListItem* TListView::GetItemAt(int X, int Y) const {
    // Negative Y has to be rejected before the division, since -5 / 17 truncates to 0 and would
    // hit the first row.
    if (X < 0 || X >= GetClientWidth() || Y < 0) return nullptr;
    const int Index = Y / GetItemHeight();
    return Index < FItems->Count() ? FItems->Item(Index) : nullptr;
}

void TListView::SelectAll() {
    // Going through SetSelected raises OnSelectItem just for the items whose state changes.
    for (int I = 0; I < FItems->Count(); ++I) FItems->Item(I)->SetSelected(true);
}

void TListView::ClearSelection() {
    for (int I = 0; I < FItems->Count(); ++I) FItems->Item(I)->SetSelected(false);
}

void TListView::ItemSelected(TListItem* Item, bool Selected) {
    Invalidate();
    // The repaint request above is made even inside BeginUpdate; just the event is held back.
    if (FItems->FUpdateCount == 0 && OnSelectItem) OnSelectItem(this, Item, Selected);
}

void TListView::ItemRemoved(TListItem* Item) {
    if (FFocused == Item) FFocused = nullptr;
    if (Item->FSelected) {
        // The flag is cleared directly, not through SetSelected, so the handler sees the item as
        // unselected. The repaint comes from Changed in TListItems::Delete.
        Item->FSelected = false;
        if (FItems->FUpdateCount == 0 && OnSelectItem) OnSelectItem(this, Item, false);
    }
}

void TListView::Changed() {
    if (FItems->FUpdateCount == 0) Invalidate();
}

void TListView::Paint() {
    TCanvas* C = GetCanvas();
    C->SetFont(GetFont());
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(GetClientRect());
    // Without focus, the selection is drawn only if FHideSelection is off, and then in clBtnFace
    // instead of the highlight colour.
    const bool ShowSel = Focused() || !FHideSelection;
    for (int I = 0; I < FItems->Count(); ++I) {
        TListItem* Item = FItems->Item(I);
        TRect R = ItemRect(I);
        // Rows run downwards, so the first one below the client area ends the loop.
        if (R.Top >= GetClientHeight()) break;
        const bool Sel = Item->FSelected && ShowSel;
        C->GetBrush()->SetColor(Sel ? (Focused() ? clHighlight : clBtnFace) : GetColor());
        C->GetFont()->SetColor(Sel && Focused() ? clHighlightText : clWindowText);
        C->FillRect(R);
        C->TextRect(R, R.Left + 2, R.Top + 2, Item->FCaption);
        if (Item == FFocused && Focused()) C->DrawFocusRect(R);
    }
}

void TListView::MoveFocus(int Index, TShiftState Shift) {
    if (FItems->Count() == 0) return;
    // Clamping lets KeyDown pass an index one step outside the list. The empty test above must
    // come first, as there would be no valid range to clamp to.
    Index = std::clamp(Index, 0, FItems->Count() - 1);
    TListItem* Item = FItems->Item(Index);
    if (FMultiSelect && Shift.Contains(ssShift) && FAnchor >= 0) {
        // The selection becomes exactly the rows between anchor and target, and the anchor stays.
        // With the anchor at 2, moving to 5 selects 2 to 5, and then moving to 1 selects 1 to 2.
        const int Lo = std::min(FAnchor, Index), Hi = std::max(FAnchor, Index);
        for (int I = 0; I < FItems->Count(); ++I) FItems->Item(I)->SetSelected(I >= Lo && I <= Hi);
    } else if (FMultiSelect && Shift.Contains(ssCtrl)) {
        Item->SetSelected(!Item->FSelected);
        FAnchor = Index;
    } else {
        // The other rows are deselected first, so their events arrive before the one for the newly
        // selected row.
        for (int I = 0; I < FItems->Count(); ++I)
            if (I != Index) FItems->Item(I)->SetSelected(false);
        Item->SetSelected(true);
        FAnchor = Index;
    }
    SetItemFocused(Item);
}

void TListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused()) SetFocus();
    TListItem* Item = GetItemAt(X, Y);
    // Pressing on a selected row of a multi-selection keeps the selection, so the whole block can be dragged.
    if (Button == mbLeft && Item != nullptr && Item->FSelected && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        SetItemFocused(Item);
    } else if (Button == mbLeft && Item != nullptr) {
        MoveFocus(Item->GetIndex(), Shift);
    } else if (Button == mbLeft && !Shift.Contains(ssCtrl)) {
        // A left press below the last row clears the selection, but Ctrl keeps it.
        ClearSelection();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TListView::KeyDown(WORD& Key, TShiftState Shift) {
    // The inherited handler goes first and gets Key by reference, so a key it sets to 0 matches no
    // case below.
    TCustomControl::KeyDown(Key, Shift);
    // With no focused item, Cur is -1: Up asks for -2 and Down for 0, and MoveFocus turns both
    // into row 0.
    const int Cur = FFocused != nullptr ? FFocused->GetIndex() : -1;
    switch (Key) {
    case VK_UP: MoveFocus(Cur - 1, Shift); break;
    case VK_DOWN: MoveFocus(Cur + 1, Shift); break;
    case VK_HOME: MoveFocus(0, Shift); break;
    case VK_END: MoveFocus(FItems->Count() - 1, Shift); break;
    case 'A':
        if (FMultiSelect && Shift.Contains(ssCtrl)) SelectAll();
        else return;
        break;
    default: return;
    }
    // Zero marks the key as used. Keys not handled here return earlier and keep their value.
    Key = 0;
}

// Asks for the arrow keys, which dialog handling would otherwise use to move between controls.
void TListView::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

} // namespace host
