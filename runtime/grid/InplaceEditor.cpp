// The grid's in-place editor: TDBGridInplaceEdit with its edge button, pick list and data list, the value
// shortcuts, and the grid's CreateEditor. On the version-5 host the button, its tracking, the text rectangle and
// the list handling are this file's own (the second half); on the full host they are the base editor's.
#include "runtime/grid/DBGridInplaceEdit.h"

#include <algorithm>

#include "host/DBCtrls.h"
#include "host/Forms.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"
#include "runtime/OrvDBGrids.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/OrvDBGrid.h"
#ifdef ORV_HOST_V5
#include "runtime/grid/PopupListbox.h"
#endif

namespace orv {

// The new editor gets the grid as its owner; the editor's own methods reach back through DBGrid(),
// which casts the grid the base class holds.
host::TInplaceEdit* TOrvCustomDBGrid::CreateEditor() {
    return new TDBGridInplaceEdit(this);
}

namespace {

// A column shows and lists its pick texts rather than its stored values.
bool UsesPickText(const TOrvColumn* C) {
    return C->GetPickOptions().Contains(poSelectPickText) && C->GetPickText() != nullptr &&
           C->GetPickText()->Count() > 0;
}

// What the pick list of a column lists.
host::TStrings* ListItems(const TOrvColumn* C) {
    return UsesPickText(C) ? C->GetPickText() : C->GetPickList();
}

// Shift by itself is let through; only Alt and Ctrl turn the plain-key shortcuts off.
bool NoAltNoCtrl(host::TShiftState Shift) {
    return !Shift.Contains(host::ssAlt) && !Shift.Contains(host::ssCtrl);
}

// Hides the list window without moving, sizing or restacking it, and without activating another
// window, so the focus stays where it is.
constexpr unsigned HideListFlags =
    host::SWP_NOSIZE | host::SWP_NOMOVE | host::SWP_NOZORDER | host::SWP_NOACTIVATE | host::SWP_HIDEWINDOW;

} // namespace

// The data source is owned by the editor, as are the lists created later on first use, so the
// owner frees them and the destructor has nothing to do. The data source has no dataset until
// PrepareDataList gives it one, and CloseCurrentList takes it away again.
TDBGridInplaceEdit::TDBGridInplaceEdit(host::TComponent* AOwner) : TDBGridInplaceEditBase(AOwner) {
    FListSource = new host::TDataSource(this);
#ifdef ORV_HOST_V5
    // The button is as wide as the system's vertical scroll bar, the usual width of a combo box
    // button. ButtonRect and BoundsChanged both depend on this value.
    FButtonSize = host::GetSystemMetrics(host::SM_CXVSCROLL);
#endif
}

TDBGridInplaceEdit::~TDBGridInplaceEdit() = default;

// Null when the editor sits in a grid of another class; callers test for that before using grid
// features.
TOrvCustomDBGrid* TDBGridInplaceEdit::DBGrid() const {
    return dynamic_cast<TOrvCustomDBGrid*>(FGrid);
}

// Looked up afresh from the grid's selected index on each call rather than kept, so the answer
// follows the selection. Null when there is no grid of this kind or the index is outside the
// columns.
TOrvColumn* TDBGridInplaceEdit::Column() const {
    TOrvCustomDBGrid* G = DBGrid();
    if (G == nullptr) return nullptr;
    const int Index = G->GetSelectedIndex();
    if (Index < 0 || Index >= G->GetColumns()->Count()) return nullptr;
    return G->GetColumns()->GetColumn(Index);
}

// A lookup field has no value of its own to store: a choice is written to the field named by its
// key fields, in the same dataset. Null without a column, a field or a dataset.
host::TField* TDBGridInplaceEdit::LookupKeyField() const {
    TOrvColumn* C = Column();
    host::TField* F = C != nullptr ? C->GetField() : nullptr;
    if (F == nullptr || F->GetDataSet() == nullptr) return nullptr;
    return F->GetDataSet()->FieldByName(F->GetKeyFields());
}

host::TWinControl* TDBGridInplaceEdit::GetCurrentList() const {
#ifndef ORV_HOST_V5
    return GetActiveList();
#else
    return FCurrentList;
#endif
}

// The null test matters: before the data list is first created both pointers can be null, and a
// bare comparison would then report an active data list for a plain text column.
bool TDBGridInplaceEdit::DataListActive() const {
    return FLookupList != nullptr && GetCurrentList() == FLookupList;
}

bool TDBGridInplaceEdit::IsListOpen() const {
#ifndef ORV_HOST_V5
    return GetListVisible();
#else
    return FListOpen;
#endif
}

// Asks whether a value may be chosen, which is wider than whether text may be typed.
// UpdateContents makes the editor read-only for drop-down-only columns too, so the read-only flag
// alone can't refuse a choice.
bool TDBGridInplaceEdit::MayModify() {
    // A drop-down-only column keeps the text from being typed, not the list from being chosen: then the grid
    // itself is asked (the base editor refuses everything while read-only).
    if (!GetReadOnly()) return EditCanModify();
    TOrvCustomDBGrid* G = DBGrid();
    return G != nullptr && G->CanEditModify();
}

// Created on first use and then kept for the editor's lifetime; cells with other lookup fields
// reuse it, with PrepareDataList setting it up again before it drops. It starts hidden, since it
// is a child window of the editor.
host::TPopupDataList* TDBGridInplaceEdit::LookupList() {
    if (FLookupList == nullptr) {
        auto* L = new host::TPopupDataList(this);
        L->SetVisible(false);
        L->SetParent(this);
        L->OnMouseUp = [this](host::TObject* Sender, host::TMouseButton Button, host::TShiftState Shift, int X,
                              int Y) { ListMouseUp(Sender, Button, Shift, X, Y); };
        FLookupList = L;
    }
    return FLookupList;
}

// Brings the editor in line with the current cell: first the button and list kind, then read-only
// state, font and input method from the column, then hints, and last the automatic drop. The list
// kind must come first because the hint and drop steps work on the current list.
void TDBGridInplaceEdit::UpdateContents() {
    TOrvCustomDBGrid* G = DBGrid();
#ifndef ORV_HOST_V5
    TInplaceEditList::UpdateContents();
    if (FLookupListWanted) SetActiveList(LookupList());
#else
    host::TInplaceEdit::UpdateContents();
    // Recomputed on each update, because the kind depends on the column, its field and whether the
    // data can be modified. SetButtonKind also closes a list still open from before.
    SetButtonKind(ComputeButtonKind());
#endif
    if (G == nullptr) return;
    TOrvColumn* C = Column();
    // Drop-down-only columns are read-only here just to block typing; WriteChoice, SelectNextValue
    // and ClearValue go through MayModify, which looks past this flag.
    SetReadOnly(C != nullptr && (C->GetReadOnly() || C->GetPickOptions().Contains(poDropDownList)));
    if (C != nullptr) {
        SetFont(C->GetFont());
        SetImeMode(C->GetImeMode());
        SetImeName(C->GetImeName());
    }
    const TOrvHintOptions Hints = G->GetHintOptions();
    // With the grid's hints on, the editor shows hints if editor hints are enabled, or if neither
    // editor option is set. With hoShowEditorHints alone they are off, as there is no editor hint
    // text to show.
    SetShowHint(G->GetShowHint() && (Hints.Contains(hoEditorHints) || !Hints.Contains(hoShowEditorHints)));
    host::TWinControl* List = GetCurrentList();
    if (List != nullptr) List->SetShowHint(false);
    // The last cell is remembered so that a list drops by itself once per arrival: a repeated
    // update on the same cell, for instance after a value was written, doesn't reopen a list the
    // user just closed. KeyPress resets the memory when the editor closes.
    if (G->GetCol() != FDropCol || G->GetRow() != FDropRow) {
        FDropCol = G->GetCol();
        FDropRow = G->GetRow();
        // Posted, so that the list drops once the editor stands on the new cell.
        if (List != nullptr && C != nullptr && C->GetListOptions().Contains(loAutoDropDown)) {
            // Posting needs a window handle, which may not exist yet at this point. The posted F2
            // takes the same route as a typed one and ends in DoDropDownKeys.
            HandleNeeded();
            host::PostMessage(GetHandle(), host::WM_KEYDOWN, host::VK_F2, 0);
        }
    }
}

// Points the data list at the lookup dataset and selects the row of the current key. The key value
// is set last, once source, key field and list field are in place to find it in. The row count is
// capped at the list's own maximum before the cast, so a huge column setting can't turn negative.
void TDBGridInplaceEdit::PrepareDataList() {
    TOrvColumn* C = Column();
    host::TField* F = C->GetField();
    host::TField* K = LookupKeyField();
    host::TPopupDataList* L = LookupList();
    L->SetColor(GetColor());
    L->SetFont(GetFont());
    L->SetRowCount(static_cast<int>(std::min<unsigned>(C->GetDropDownRows(), host::TPopupDataList::MaxRowCount)));
    FListSource->SetDataSet(F->GetLookupDataSet());
    L->SetKeyField(F->GetLookupKeyFields());
    L->SetListField(F->GetLookupResultField());
    L->SetListSource(FListSource);
    L->SetKeyValue(K->GetAsVariant());
}

// Stores what CloseCurrentList picked up from the list. A data list choice goes as a key into the
// key field, a pick list choice as text through ColSetText, which turns the shown text into the
// stored one. Nothing is written if the field can't be modified or the dataset refuses to enter
// edit mode.
void TDBGridInplaceEdit::WriteChoice(bool FromDataList, bool Chosen, const host::Variant& Key,
                                     const std::string& Text) {
    TOrvCustomDBGrid* G = DBGrid();
    TOrvColumn* C = Column();
    if (G == nullptr || C == nullptr) return;
    if (FromDataList) {
        host::TField* K = LookupKeyField();
        if (K != nullptr && K->GetCanModify() && G->DataLink()->Edit()) {
            K->SetAsVariant(Key);
            LookupKeyWritten();
        }
        return;
    }
    // Chosen is false when the pick list closed with no item selected; the field then keeps its
    // value instead of being emptied.
    if (!Chosen || C->GetField() == nullptr || !MayModify()) return;
    std::string Stored;
    G->ColSetText(C, Text, Stored);
    C->GetField()->SetEditText(Stored);
}

void TDBGridInplaceEdit::LookupKeyWritten() {
    // The dataset reports the change as one of the key field, which no column of a lookup shows: the lookup's cell
    // and this editor are told as if the lookup field itself had changed.
    TOrvCustomDBGrid* G = DBGrid();
    TOrvColumn* C = Column();
    if (G != nullptr && C != nullptr && C->GetField() != nullptr) G->RecordChanged(C->GetField());
}

// The common end of a drop-down on both hosts: read the choice, mark the list closed, release the
// capture, hide and detach the list, then write. Calling it with no list open does nothing, so the
// cancel and focus handlers can call it freely.
void TDBGridInplaceEdit::CloseCurrentList(bool Accept) {
    if (!IsListOpen()) return;
    host::TWinControl* List = GetCurrentList();
    const bool FromDataList = DataListActive();
    bool Chosen = false;
    host::Variant Key;
    std::string Text;
    // The choice is copied out while the list is still attached; WriteChoice later works from
    // these copies. A data list always counts as chosen, since its key value stands for the
    // choice.
    if (FromDataList) {
        Key = FLookupList->GetKeyValue();
        Chosen = true;
    } else if (auto* Pick = dynamic_cast<host::TCustomListBox*>(List); Pick && Pick->GetItemIndex() >= 0) {
        Text = Pick->GetItems()->Get(Pick->GetItemIndex());
        Chosen = true;
    }
    // Closed before the capture is cancelled: a list that holds the capture reports a release, which must not
    // close (and write) a second time.
#ifndef ORV_HOST_V5
    FListVisible = false;
#else
    FListOpen = false;
#endif
    if (host::HWND Capture = host::GetCapture()) host::SendMessage(Capture, host::WM_CANCELMODE, 0, 0);
    if (List != nullptr) {
        if (List->HandleAllocated()) host::SetWindowPos(List->GetHandle(), 0, 0, 0, 0, 0, HideListFlags);
        List->SetVisible(false);
    }
    if (FromDataList) {
        // The list lets go of the source before the source lets go of the dataset. While closed,
        // the data list therefore doesn't follow movements in the lookup dataset.
        FLookupList->SetListSource(nullptr);
        FListSource->SetDataSet(nullptr);
    }
    Invalidate();
    // Writing comes last because it can lead back into UpdateContents and from there to closing
    // the list; by now the list is marked closed, so that nested call returns at once.
    if (Accept) WriteChoice(FromDataList, Chosen, Key, Text);
}

// Steps the cell to the next or previous value of its list without dropping it, wrapping at both
// ends. True means the key or click is used up; false lets the caller pass it on to normal
// editing.
bool TDBGridInplaceEdit::SelectNextValue(bool Next) {
    TOrvCustomDBGrid* G = DBGrid();
    TOrvColumn* C = Column();
    if (G == nullptr || C == nullptr || !C->GetListOptions().Contains(loSelectNextValue)) return false;
    if (DataListActive()) {
        host::TField* F = C->GetField();
        host::TField* K = LookupKeyField();
        host::TDataSet* L = F->GetLookupDataSet();
        if (K == nullptr || L == nullptr || !L->GetActive() || !K->GetCanModify() || !G->DataLink()->Edit())
            return false;
        const std::string& LookupKeys = F->GetLookupKeyFields();
        // The lookup dataset itself is moved to find the neighbour: first to the current key, then
        // one row on. With keys 10, 20 and 30, Next from 30 finds no further row and goes to 10. A
        // current key that isn't in the lookup starts at the first row for Next and at the last
        // for Previous.
        if (L->Locate(LookupKeys, K->GetAsVariant(), {})) {
            if (Next) {
                if (!L->FindNext()) L->First();
            } else if (!L->FindPrior()) {
                L->Last();
            }
        } else if (Next) {
            L->First();
        } else {
            L->Last();
        }
        if (!L->IsEmpty()) K->SetAsVariant(L->FieldByName(LookupKeys)->GetAsVariant());
        LookupKeyWritten();
        SelectAll();
        return true;
    }
    if (C->GetField() == nullptr || !MayModify()) return false;
    host::TStrings* S = ListItems(C);
    if (S == nullptr || S->Count() == 0) return false;
    // A text that isn't in the list gives -1, which needs care in both directions. With three
    // items, Next from -1 gives 0 and from 2 wraps to 0; Previous from -1 gives 2 and from 0 also
    // wraps to 2.
    int I = S->IndexOf(GetText());
    if (Next) {
        I = I + 1 >= S->Count() ? 0 : I + 1;
    } else {
        I = I < 0 ? S->Count() - 1 : I - 1;
        if (I < 0) I = S->Count() - 1;
    }
    std::string Stored;
    G->ColSetText(C, S->Get(I), Stored);
    C->GetField()->SetEditText(Stored);
    SelectAll();
    return true;
}

// Empties the value when Delete is pressed with the whole text selected. A partial selection or an
// empty text returns false, so Delete keeps its ordinary meaning there.
bool TDBGridInplaceEdit::ClearValue() {
    TOrvCustomDBGrid* G = DBGrid();
    TOrvColumn* C = Column();
    const std::string Text = GetText();
    if (G == nullptr || C == nullptr || Text.empty() || GetSelText() != Text) return false;
    if (!C->GetListOptions().Contains(loAllowClearValue)) return false;
    // For a lookup the key field is emptied, not the lookup field, and LookupKeyWritten then
    // refreshes what the cell and editor show.
    if (DataListActive()) {
        host::TField* K = LookupKeyField();
        if (K == nullptr || !K->GetCanModify() || !G->DataLink()->Edit()) return false;
        K->SetEditText(std::string());
        LookupKeyWritten();
        SelectAll();
        return true;
    }
    // Outside lookups this applies just to drop-down-only columns, whose read-only editor would
    // ignore Delete. Where typing is allowed, the edit control deletes the selected text itself.
    if (!C->GetPickOptions().Contains(poDropDownList) || C->GetField() == nullptr || !MayModify()) return false;
    std::string Stored;
    G->ColSetText(C, std::string(), Stored);
    C->GetField()->SetEditText(Stored);
    SelectAll();
    return true;
}

// The shortcuts come before the base editor's handling. Each is tried and, if it reports that it
// did nothing, the key goes on unchanged; a key that was used is set to 0 so nobody handles it
// again.
void TDBGridInplaceEdit::KeyDown(host::WORD& Key, host::TShiftState Shift) {
    if ((Key == host::VK_ADD || Key == host::VK_SUBTRACT) && NoAltNoCtrl(Shift) &&
        SelectNextValue(Key == host::VK_ADD)) {
        // The + or - that the key typed waits in the queue: it must not reach the text.
        DropPendingMessage(GetHandle(), host::WM_CHAR);
        Key = 0;
        return;
    }
    if (Key == host::VK_DELETE && NoAltNoCtrl(Shift) && ClearValue()) {
        Key = 0;
        return;
    }
    // The comparison is exact: Ctrl+Enter presses the ellipsis button, while Ctrl+Shift+Enter goes
    // to the base editor. The character that Ctrl+Enter produces is removed from the queue as
    // well, so it doesn't reach the text.
    if (HasEllipsis() && Key == host::VK_RETURN && Shift == host::TShiftState{host::ssCtrl}) {
        if (TOrvCustomDBGrid* G = DBGrid()) G->EditButtonClick();
        DropPendingMessage(GetHandle(), host::WM_CHAR);
        Key = 0;
        return;
    }
    TDBGridInplaceEditBase::KeyDown(Key, Shift);
}

void TDBGridInplaceEdit::KeyPress(host::TChar& Key) {
    TDBGridInplaceEditBase::KeyPress(Key);
    // The key closed the editor: reopening it on the same cell drops the list again.
    if (FGrid != nullptr && !FGrid->GetEditorMode()) ResetDropCell();
}

void TDBGridInplaceEdit::CMHintShow(host::TMessage& Message) {
    TOrvCustomDBGrid* G = DBGrid();
    if (G == nullptr || Message.LParam == 0) {
        TDBGridInplaceEditBase::CMHintShow(Message);
        return;
    }
    host::THintInfo& Info = host::TCMHintShow(Message).HintInfo();
    // The grid chooses the text and records its hint state; its answer is 0 to show the hint and 1
    // to suppress it.
    Message.Result = G->EditorHintShow(this, Info.HintStr);
}

// A double click on the button is swallowed, so it neither steps the value nor selects text.
// Elsewhere it works like the + key, and selects text as usual when the column has no value to
// step to.
void TDBGridInplaceEdit::WMLButtonDblClk(host::TMessage& Message) {
    host::TWMMouse M(Message);
    if (HasButton() && OverButton(M.Pos())) return;
    if (SelectNextValue(true)) return;
    TDBGridInplaceEditBase::WMLButtonDblClk(Message);
}

#ifndef ORV_HOST_V5

// ---- full host: the base editor's button and pick list -------------------------------------------------------------

bool TDBGridInplaceEdit::HasButton() const {
    return GetEditStyle() != host::esSimple;
}

bool TDBGridInplaceEdit::HasEllipsis() const {
    return GetEditStyle() == host::esEllipsis;
}

// Fills in what the base editor needs before it drops: source and key for a data list, the row
// count for a pick list. The row count is capped at 65536 while still unsigned, so the cast to int
// can't overflow.
void TDBGridInplaceEdit::DropDown() {
    if (GetListVisible() || GetActiveList() == nullptr) return;
    TOrvColumn* C = Column();
    if (C == nullptr) return;
    if (DataListActive())
        PrepareDataList();
    else
        SetDropDownRows(static_cast<int>(std::min<unsigned>(C->GetDropDownRows(), 1u << 16)));
    TInplaceEditList::DropDown();
}

// Replaces the base editor's closing altogether, so that the write follows this editor's rules for
// lookup keys and pick texts.
void TDBGridInplaceEdit::CloseUp(bool Accept) {
    CloseCurrentList(Accept);
}

void TDBGridInplaceEdit::DoGetPickListItems() {
    host::TStrings* Items = GetPickList()->GetItems();
    // Cleared first, so a column without a list leaves the pick list empty rather than with the
    // items of the previous column.
    Items->Clear();
    if (TOrvColumn* C = Column())
        if (host::TStrings* S = ListItems(C)) Items->Assign(S);
}

void TDBGridInplaceEdit::DoDropDownKeys(host::WORD& Key, host::TShiftState Shift) {
    // F2 toggles the list and, when closing, accepts the choice. It is also the key UpdateContents
    // posts for the automatic drop. Other keys keep the base editor's meaning.
    if (Key == host::VK_F2 && NoAltNoCtrl(Shift)) {
        if (GetListVisible())
            CloseUp(true);
        else
            DropDown();
        Key = 0;
        return;
    }
    TInplaceEditList::DoDropDownKeys(Key, Shift);
}

void TDBGridInplaceEdit::DoEditButtonClick() {
    if (TOrvCustomDBGrid* G = DBGrid())
        G->EditButtonClick();
    else
        TInplaceEditList::DoEditButtonClick();
}

#else

// ---- version-5 host: the editor's own button, tracking and list ----------------------------------------------------

namespace {
// The edit control's formatting rectangle (the host's edit keeps its text inside its client area already).
constexpr host::UINT EM_SETRECTNP = 0x00B4;
} // namespace

bool TDBGridInplaceEdit::HasButton() const {
    return FButtonKind != bkSimple;
}

bool TDBGridInplaceEdit::HasEllipsis() const {
    return FButtonKind == bkEllipsis;
}

// Decides in order of precedence: a button style set on the column, then a lookup field, pick
// texts, a pick list, and finally the field types that are edited through a dialog. Without a
// grid, column or field there is no button.
TDBGridInplaceEdit::TButtonKind TDBGridInplaceEdit::ComputeButtonKind() {
    TOrvCustomDBGrid* G = DBGrid();
    TOrvColumn* C = Column();
    if (G == nullptr || C == nullptr) return bkSimple;
    switch (C->GetButtonStyle()) {
    case cbsEllipsis:
        return bkEllipsis;
    case cbsNone:
        return bkSimple;
    default:
        break;
    }
    host::TField* F = C->GetField();
    if (F == nullptr) return bkSimple;
    if (F->GetFieldKind() == host::fkLookup) {
        host::TField* K = F->GetDataSet() != nullptr ? F->GetDataSet()->FindField(F->GetKeyFields()) : nullptr;
        // Read-only counts against a lookup only when it was set on the column itself, not when it
        // is merely the column's default. What otherwise matters is whether the key field can be
        // written.
        const bool MadeReadOnly = C->GetAssignedValues().Contains(cvReadOnly) && C->GetReadOnly();
        if (K == nullptr || !K->GetCanModify() || MadeReadOnly || G->GetReadOnly() || !G->DataLink()->GetActive() ||
            G->DataLink()->GetReadOnly())
            return bkSimple;
        return bkDataList;
    }
    if (UsesPickText(C)) return bkPickList;
    if (C->GetPickList() != nullptr && C->GetPickList()->Count() > 0 && !C->GetReadOnly()) return bkPickList;
    if (F->GetDataType() == host::ftReference || F->GetDataType() == host::ftDataSet) return bkEllipsis;
    return bkSimple;
}

// An open list is closed without accepting before the kind changes, because closing acts on
// FCurrentList; once that pointed to another list, the old window would stay on the screen. The
// text rectangle is recomputed at the end since it depends on whether there is a button.
void TDBGridInplaceEdit::SetButtonKind(TButtonKind Value) {
    if (FListOpen) CloseList(false);
    FButtonKind = Value;
    FLookupListWanted = Value == bkDataList;
    switch (Value) {
    case bkPickList:
        FCurrentList = PopupList();
        break;
    case bkDataList:
        FCurrentList = LookupList();
        break;
    default:
        FCurrentList = nullptr;
        break;
    }
    BoundsChanged();
    Invalidate();
}

// Created on first use and kept, hidden, for later cells; DropDown refills it each time. Both a
// mouse release and the list's own close request end in CloseList.
TPopupListbox* TDBGridInplaceEdit::PopupList() {
    if (FPopupList == nullptr) {
        auto* L = new TPopupListbox(this);
        L->SetVisible(false);
        L->SetTabStop(false);
        L->SetIntegralHeight(true);
        L->SetItemHeight(11);
        L->OnMouseUp = [this](host::TObject* Sender, host::TMouseButton Button, host::TShiftState Shift, int X,
                              int Y) { ListMouseUp(Sender, Button, Shift, X, Y); };
        L->OnCloseUp = [this](bool Accept) { CloseList(Accept); };
        FPopupList = L;
    }
    return FPopupList;
}

// The button sits at the right edge, or at the left in right-to-left layout, and never reaches
// outside the editor: with a width of 10 and a button size of 17 it is 10 wide. Without a button
// the rectangle is empty, so hit tests fail.
host::TRect TDBGridInplaceEdit::ButtonRect() const {
    if (FButtonKind == bkSimple) return host::TRect{};
    const int W = GetWidth(), H = GetHeight();
    if (UseRightToLeftAlignment()) return host::TRect{0, 0, std::min(FButtonSize, W), H};
    return host::TRect{std::max(0, W - FButtonSize), 0, W, H};
}

bool TDBGridInplaceEdit::OverButton(const host::TPoint& P) const {
    return host::PtInRect(ButtonRect(), P);
}

void TDBGridInplaceEdit::BoundsChanged() {
    // Keeps the text clear of the button. An editor 100 wide with a 17-wide button gets a text
    // area from 2 to 81 in left-to-right layout. In a very narrow cell the right edge stops at the
    // left one, so the rectangle never turns inside out.
    host::TRect R{2, 2, GetWidth() - 2, GetHeight()};
    if (FButtonKind != bkSimple) {
        if (UseRightToLeftAlignment())
            R.Left = FButtonSize;
        else
            R.Right = std::max(R.Left, R.Right - FButtonSize);
    }
    if (HandleAllocated()) {
        host::SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<host::LPARAM>(&R));
        host::SendMessage(GetHandle(), host::EM_SCROLLCARET, 0, 0);
        // What the user composes shows where the text goes, not over the button.
        if (host::SysLocale.FarEast) host::SetImeCompositionRect(GetHandle(), R);
    }
    host::TInplaceEdit::BoundsChanged();
}

// Fills and sizes the list, places it at the editor and shows it without activating it. The focus
// stays with the editor, and WndProc passes the keys on to the list.
void TDBGridInplaceEdit::DropDown() {
    if (FListOpen || FCurrentList == nullptr) return;
    TOrvColumn* C = Column();
    if (C == nullptr) return;
    host::TWinControl* List = FCurrentList;
    int Width = GetWidth();
    int Height = List->GetHeight();
    if (List == FLookupList) {
        PrepareDataList();
        // The height given is 0 and then read back: the data list works out its own height from
        // the row count set in PrepareDataList.
        FLookupList->SetBounds(FLookupList->GetLeft(), FLookupList->GetTop(), Width, 0);
        Height = FLookupList->GetHeight();
    } else {
        FPopupList->SetColor(GetColor());
        FPopupList->SetFont(GetFont());
        host::TStrings* Items = FPopupList->GetItems();
        Items->Clear();
        if (host::TStrings* S = ListItems(C)) Items->Assign(S);
        // Short lists shrink to their item count. With 3 items, 8 allowed rows and an item height
        // of 11, the height is 3 * 11 + 4 = 37.
        const int Rows = static_cast<int>(std::min<unsigned>(static_cast<unsigned>(Items->Count()),
                                                             C->GetDropDownRows()));
        Height = Rows * FPopupList->GetItemHeight() + 4;
        const std::string Text = GetText();
        // The item matching the current text starts out selected; with no match the index is -1,
        // and accepting the list then writes nothing.
        FPopupList->SetItemIndex(Text.empty() ? -1 : Items->IndexOf(Text));
        host::TCanvas Measure;
        Measure.SetFont(FPopupList->GetFont());
        int Widest = 0;
        for (int I = 0; I < Items->Count(); ++I) Widest = std::max(Widest, Measure.TextWidth(Items->Get(I)));
        const int Frame = FPopupList->GetWidth() - FPopupList->GetClientWidth();
        // At least as wide as the editor, wider if an item needs it. With an editor of 100, a
        // frame of 4 and a widest text of 120, the result is max(96, 125) + 4 = 129.
        Width = std::max(Width - Frame, Widest + 5) + Frame;
    }
    const host::TPoint Corner = ClientToScreen(host::TPoint{0, 0});
    int Top = Corner.Y + GetHeight();
    // Flips above the cell when there is no room below. With the editor at 700, 20 high, a list of
    // 100 on a screen of 768 would end at 820, so it goes to 600 instead.
    if (Top + Height > host::GetSystemMetrics(host::SM_CYSCREEN)) Top = Corner.Y - Height;
    List->SetBounds(Corner.X, Top, Width, Height);
    List->HandleNeeded();
    host::SetWindowPos(List->GetHandle(), 0, Corner.X, Top, 0, 0,
                       host::SWP_NOSIZE | host::SWP_NOACTIVATE | host::SWP_SHOWWINDOW);
    List->SetVisible(true);
    FListOpen = true;
    Invalidate();
    if (HandleAllocated()) host::SetFocus(GetHandle());
}

void TDBGridInplaceEdit::CloseList(bool Accept) {
    CloseCurrentList(Accept);
}

void TDBGridInplaceEdit::ListMouseUp(host::TObject*, host::TMouseButton Button, host::TShiftState, int X, int Y) {
    if (Button != host::mbLeft || FCurrentList == nullptr) return;
    // A release inside the list accepts the choice; one outside, after dragging off it, closes the
    // list and leaves the value alone.
    CloseList(host::PtInRect(FCurrentList->GetClientRect(), host::TPoint{X, Y}));
}

// A key set to 0 tells WndProc that it was handled. F2 and Alt with an arrow open the list or
// accept it; Enter accepts and Escape discards, but just while the list is open, so otherwise both
// still reach the editor and grid.
void TDBGridInplaceEdit::DoDropDownKeys(host::WORD& Key, host::TShiftState Shift) {
    auto Toggle = [&] {
        if (FListOpen)
            CloseList(true);
        else
            DropDown();
        Key = 0;
    };
    switch (Key) {
    case host::VK_F2:
        if (NoAltNoCtrl(Shift)) Toggle();
        break;
    case host::VK_UP:
    case host::VK_DOWN:
        if (Shift.Contains(host::ssAlt)) Toggle();
        break;
    case host::VK_RETURN:
    case host::VK_ESCAPE:
        if (FListOpen && !Shift.Contains(host::ssAlt)) {
            CloseList(Key == host::VK_RETURN);
            Key = 0;
        }
        break;
    default:
        break;
    }
}

void TDBGridInplaceEdit::WndProc(host::TMessage& Message) {
    // Keys are intercepted only for kinds with a list; the ellipsis and plain kinds leave them to
    // the base editor.
    const bool DropStyle = FButtonKind == bkPickList || FButtonKind == bkDataList;
    switch (Message.Msg) {
    case host::WM_KEYDOWN:
    case host::WM_SYSKEYDOWN:
    case host::WM_CHAR:
        if (!DropStyle) break;
        if (Message.Msg != host::WM_CHAR) {
            // DoDropDownKeys sees the key before the list does, otherwise an open list would take
            // F2, Enter or Escape and never close. Alt with an arrow arrives as a system key,
            // which is why that message is handled too.
            host::WORD Key = static_cast<host::WORD>(Message.WParam);
            DoDropDownKeys(Key, host::KeyDataToShiftState(Message.LParam));
            if (Key == 0) {
                Message.Result = 0;
                return;
            }
            Message.WParam = Key;
        }
        // While the list is open it gets the remaining keys, so arrows move its selection instead
        // of the caret or the grid row.
        if (FListOpen && FCurrentList != nullptr && FCurrentList->HandleAllocated()) {
            Message.Result =
                host::SendMessage(FCurrentList->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    case host::WM_MOUSEWHEEL:
        // The wheel comes to the focused editor; while its list is down it scrolls the list, not the grid.
        if (FListOpen && FCurrentList != nullptr && FCurrentList->HandleAllocated()) {
            Message.Result =
                host::SendMessage(FCurrentList->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    default:
        break;
    }
    host::TInplaceEdit::WndProc(Message);
}

void TDBGridInplaceEdit::PaintWindow(host::TCanvas* Canvas) {
    if (FButtonKind != bkSimple) {
        PaintButton(Canvas);
        const host::TRect R = ButtonRect();
        // The button's area is cut out of the clipping region after it is drawn, so the text
        // painting that follows can't cover it.
        host::ExcludeClipRect(Canvas->GetHandle(), R.Left, R.Top, R.Right, R.Bottom);
    }
    host::TInplaceEdit::PaintWindow(Canvas);
}

void TDBGridInplaceEdit::PaintButton(host::TCanvas* Canvas) {
    const host::TRect R = ButtonRect();
    if (R.IsEmpty()) return;
    host::HDC DC = Canvas->GetHandle();
    if (FButtonKind == bkEllipsis) {
        host::DrawEdge(DC, R, host::EDGE_RAISED,
                       host::BF_RECT | host::BF_MIDDLE | (FButtonDown ? host::BF_FLAT : 0u));
        // Dot size for the ellipsis, at least 1 because the division would give 0 for small
        // buttons. A button 17 wide gets dots of 2, placed 4 apart around the middle; a pressed
        // button shifts them by one pixel right and down.
        const int D = FButtonSize <= 7 ? 1 : FButtonSize / 8;
        const int X = R.Left + (R.Right - R.Left) / 2 - 1 + (FButtonDown ? 1 : 0);
        const int Y = R.Top + (R.Bottom - R.Top) / 2 - 1 + (FButtonDown ? 1 : 0);
        Canvas->GetBrush()->SetStyle(host::bsSolid);
        Canvas->GetBrush()->SetColor(host::clBlack);
        for (int I = -1; I <= 1; ++I) Canvas->FillRect(host::TRect{X + I * 2 * D, Y, X + I * 2 * D + D, Y + D});
        return;
    }
    unsigned State = host::DFCS_SCROLLCOMBOBOX;
    if (FCurrentList == nullptr) State |= host::DFCS_INACTIVE;
    if (FButtonDown) State |= host::DFCS_FLAT | host::DFCS_PUSHED;
    host::DrawFrameControl(DC, R, host::DFC_SCROLL, State);
}

void TDBGridInplaceEdit::MouseDown(host::TMouseButton Button, host::TShiftState Shift, int X, int Y) {
    if (Button == host::mbLeft && FButtonKind != bkSimple && OverButton(host::TPoint{X, Y})) {
        if (FListOpen) {
            CloseList(false);
        } else {
            // Capture keeps the moves and the release coming here even when the pointer leaves the
            // editor. FButtonHeld must be set before TrackButton, which shows the button as
            // pressed only while it is held.
            SetMouseCapture(true);
            FButtonHeld = true;
            TrackButton(X, Y);
            // A list drops on the press, whereas the ellipsis button waits for the release in
            // MouseUp, so the user can still drag off it to cancel.
            if (FButtonKind != bkEllipsis) DropDown();
        }
    }
    host::TInplaceEdit::MouseDown(Button, Shift, X, Y);
}

void TDBGridInplaceEdit::MouseMove(host::TShiftState Shift, int X, int Y) {
    if (FButtonHeld) {
        TrackButton(X, Y);
        if (FListOpen && FCurrentList != nullptr && FCurrentList->HandleAllocated()) {
            // Dragged from the button into the list: the list takes the press, so that the release picks.
            const host::TPoint P = FCurrentList->ScreenToClient(ClientToScreen(host::TPoint{X, Y}));
            if (host::PtInRect(FCurrentList->GetClientRect(), P)) {
                // Tracking ends first, which gives up the editor's capture; the list can then take
                // the mouse with the press it is sent.
                StopTracking();
                host::SendMessage(FCurrentList->GetHandle(), host::WM_LBUTTONDOWN, host::MK_LBUTTON,
                                  host::PointToLParam(P));
            }
        }
        return;
    }
    host::TInplaceEdit::MouseMove(Shift, X, Y);
}

void TDBGridInplaceEdit::MouseUp(host::TMouseButton Button, host::TShiftState Shift, int X, int Y) {
    // Read before StopTracking, which resets it. The click counts only if the pointer was still
    // over the button at release.
    const bool WasDown = FButtonDown;
    StopTracking();
    if (Button == host::mbLeft && FButtonKind == bkEllipsis && WasDown)
        if (TOrvCustomDBGrid* G = DBGrid()) G->EditButtonClick();
    host::TInplaceEdit::MouseUp(Button, Shift, X, Y);
}

void TDBGridInplaceEdit::TrackButton(int X, int Y) {
    const bool Down = FButtonHeld && OverButton(host::TPoint{X, Y});
    // Repaints just on a change between pressed and released, and just the button's area, so
    // dragging doesn't flicker the text.
    if (Down == FButtonDown) return;
    FButtonDown = Down;
    if (HandleAllocated()) {
        const host::TRect R = ButtonRect();
        host::InvalidateRect(GetHandle(), &R, false);
    }
}

void TDBGridInplaceEdit::StopTracking() {
    if (!FButtonHeld) return;
    // The point (-1, -1) lies outside the button, so this draws it released. The held flag is
    // cleared before the capture is given up, so a cancel message caused by that finds nothing
    // left to stop.
    TrackButton(-1, -1);
    FButtonHeld = false;
    SetMouseCapture(false);
}

void TDBGridInplaceEdit::WMSetCursor(host::TMessage& Message) {
    host::TPoint P;
    host::GetCursorPos(P);
    // The edit control would show a text cursor over the whole of its area; the result 1 says the
    // cursor has been set and ends the handling.
    if (FButtonKind != bkSimple && OverButton(ScreenToClient(P))) {
        host::SetCursor(host::LoadCursor(0, host::IDC_ARROW));
        Message.Result = 1;
        return;
    }
    host::TInplaceEdit::WMSetCursor(Message);
}

void TDBGridInplaceEdit::WMCancelMode(host::TMessage& Message) {
    StopTracking();
    host::TInplaceEdit::WMCancelMode(Message);
}

void TDBGridInplaceEdit::CMCancelMode(host::TMessage& Message) {
    auto* From = reinterpret_cast<host::TControl*>(Message.LParam);
    // A click elsewhere drops the choice. One in the editor or its list must not, or the list
    // would vanish before the click could pick an item.
    if (From != this && From != FCurrentList) CloseList(false);
    host::TInplaceEdit::CMCancelMode(Message);
}

void TDBGridInplaceEdit::WMKillFocus(host::TMessage& Message) {
    if (host::SysLocale.FarEast) {
        // The column's input method stays with the column: the next control starts from the screen's default, and
        // so does the keyboard layout, unless the focus only goes back to the grid (which sets the column's again).
        SetImeName(host::Screen->GetDefaultIme());
        SetImeMode(host::imDontCare);
    }
    host::TInplaceEdit::WMKillFocus(Message);
    if (host::SysLocale.FarEast) {
        const host::HWND To = host::TWMKillFocus(Message).FocusedWnd();
        if (!(FGrid && FGrid->HandleAllocated() && To == FGrid->GetHandle()))
            host::ActivateKeyboardLayout(host::Screen->GetDefaultKbLayout(), host::KLF_ACTIVATE);
    }
    // Leaving the editor by whatever route discards an open list. It can't keep working without
    // the focus, since its keys arrive through the editor.
    CloseList(false);
}

#endif

} // namespace orv
