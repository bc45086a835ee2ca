// TPopupDataList: the lookup list a cell editor drops down: its link to the list dataset, painting of the rows,
// choosing by keys, mouse and wheel.
#include <algorithm>

#include "host/DBCtrls.h"
#include "host/classes/ScopeGuard.h"
#include "host/win/Gdi.h"
#include "host/win/User.h"

namespace host {

namespace detail {
// The list's connection to its source: every change of the dataset repaints the list; opening it locates KeyValue.
class TPopupDataListLink : public TDataLink {
public:
    explicit TPopupDataListLink(TPopupDataList* List) : FList(List) { SetVisualControl(true); }

protected:
    // Of the link's events only this one goes on to look for the key value. The four below just
    // repaint, because a search made in answer to a scroll would move the dataset again and raise
    // further events.
    void ActiveChanged() override { FList->ListLinkActiveChanged(); }
    void DataSetChanged() override { FList->ListLinkDataChanged(); }
    void DataSetScrolled(int) override { FList->ListLinkDataChanged(); }
    void LayoutChanged() override { FList->ListLinkDataChanged(); }
    void RecordChanged(TField*) override { FList->ListLinkDataChanged(); }

private:
    TPopupDataList* FList;
};
} // namespace detail

TPopupDataList::TPopupDataList(TComponent* AOwner) : TCustomControl(AOwner) {
    FLink = std::make_unique<detail::TPopupDataListLink>(this);
    // The link buffers as many records as the list has rows, so a row number and a buffer index
    // are the same number throughout this class. SetRowCount keeps the two in step.
    FLink->SetBufferCount(FRowCount);
    FVisible = false;
    FTabStop = false;
    FParentColor = false;
    FColor = clWindow;
    // No double clicks: each press of a quick pair chooses a row as the first one did.
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csOpaque};
    // The height given here is dropped; SetBounds works it out from the row count and the font.
    SetBounds(0, 0, 121, 0);
}

TPopupDataList::~TPopupDataList() {
    // Marks the list as being destroyed first, so the link events raised by clearing the source on
    // the next line return early instead of searching and repainting.
    Destroying();
    FLink->SetDataSource(nullptr);
    if (FListSource) RemoveFreeNotification(FListSource);
    FListSource = nullptr;
}

// ---- Window and geometry ---------------------------------------------------------------------------------------

void TPopupDataList::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // A top-level popup over everything, whatever its parent: it must show outside the editor's cell.
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_BORDER;
    // The tool window style keeps the list off the taskbar and out of the Alt+Tab switcher.
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // Asks Windows to keep the pixels under the list, so the windows below need not repaint when
    // it closes.
    Params.WindowClassStyle |= CS_SAVEBITS;
    Params.WndParent = 0;
}

int TPopupDataList::GetRowHeight() const {
    // Never below 1, because RowAtPos divides by it.
    return std::max(1, GetFont()->Metrics().tmHeight);
}

void TPopupDataList::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    (void)AHeight; // invariant 1
    // The height always fits whole rows: 7 rows of 16 pixels with a border of 1 give 7 * 16 + 2 =
    // 114, whatever the caller asked for.
    TCustomControl::SetBounds(ALeft, ATop, AWidth, FRowCount * GetRowHeight() + 2 * BorderSize());
}

void TPopupDataList::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    // The row height comes from the font, so passing the old bounds again is enough to get the new
    // height.
    SetBounds(FLeft, FTop, FWidth, FHeight);
    Invalidate();
}

void TPopupDataList::SetRowCount(int Value) {
    Value = std::clamp(Value, 1, MaxRowCount);
    if (Value == FRowCount) return;
    FRowCount = Value;
    FLink->SetBufferCount(Value);
    SetBounds(FLeft, FTop, FWidth, FHeight);
    UpdateScrollBar();
    Invalidate();
}

// ---- Source, fields, key value ---------------------------------------------------------------------------------

TDataSet* TPopupDataList::ListDataSet() const {
    // A closed dataset counts as none, so callers that test this pointer for null have also tested
    // that the dataset is open.
    return FLink->GetActive() ? FLink->GetDataSet() : nullptr;
}

TField* TPopupDataList::KeyFieldObj() const {
    TDataSet* ds = ListDataSet();
    // Looked up by name on each call and not kept, so no field pointer can outlive a dataset that
    // closes and rebuilds its fields.
    return ds && !FKeyField.empty() ? ds->FindField(Trim(FKeyField)) : nullptr;
}

TField* TPopupDataList::ListFieldObj() const {
    TDataSet* ds = ListDataSet();
    if (!ds) return nullptr;
    // With no list field named, the rows show the key values themselves.
    return FListField.empty() ? KeyFieldObj() : ds->FindField(Trim(FListField));
}

void TPopupDataList::CheckFieldName(TDataSet* DataSet, const std::string& Name, bool IsKey) const {
    // A key value is one Variant here; several key fields would need one value per field.
    if (IsKey && Name.find(';') != std::string::npos)
        DatabaseError(Format("Lookup list '%s' takes one key field, not '%s'", GetName().c_str(), Name.c_str()));
    // FieldByName raises for an unknown name. Without an open dataset a name cannot be looked up
    // and is taken as it stands.
    if (DataSet && !Name.empty()) DataSet->FieldByName(Trim(Name));
}

void TPopupDataList::SetKeyField(const std::string& Value) {
    if (Value == FKeyField) return;
    CheckFieldName(ListDataSet(), Value, true);
    const std::string old = FKeyField;
    // The search below can raise; the guard then puts the old name back, so a failed assignment
    // leaves the property as it was.
    TFailureGuard restore([&] { FKeyField = old; });
    FKeyField = Value;
    LocateKeyValue();
    Invalidate();
}

void TPopupDataList::SetListField(const std::string& Value) {
    if (Value == FListField) return;
    CheckFieldName(ListDataSet(), Value, false);
    FListField = Value;
    Invalidate();
}

void TPopupDataList::SetListSource(TDataSource* Value) {
    if (Value == FListSource) return;
    if (Value) {
        TDataSet* ds = Value->GetDataSet();
        if (ds && !ds->GetActive()) ds = nullptr;
        // Both names are checked before anything changes, so a dataset lacking one of the fields
        // is refused with the old source still connected.
        CheckFieldName(ds, FKeyField, true);
        CheckFieldName(ds, FListField, false);
    }
    if (FListSource) RemoveFreeNotification(FListSource);
    FListSource = Value;
    if (Value) FreeNotification(Value);
    FLink->SetDataSource(Value);
    Invalidate();
}

void TPopupDataList::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FListSource) {
        // The source is being freed by someone else, so both references to it must go now; the
        // destructor and SetListSource would otherwise use a dead pointer.
        FLink->SetDataSource(nullptr);
        FListSource = nullptr;
        Invalidate();
    }
}

void TPopupDataList::SetKeyValue(const Variant& Value) {
    // An equal value is skipped only while the dataset stands on its record. If the dataset has
    // been scrolled elsewhere, setting the same key again brings it back.
    if (Value == FKeyValue && (Value.IsNull() || CurrentSelected())) return;
    const Variant old = FKeyValue;
    TFailureGuard restore([&] { FKeyValue = old; });
    FKeyValue = Value;
    LocateKeyValue();
    Invalidate();
}

void TPopupDataList::LocateKeyValue() {
    TDataSet* ds = ListDataSet();
    if (!ds || FKeyValue.IsNull() || !KeyFieldObj()) return;
    if (CurrentSelected()) return; // already there: no search, no move
    // The result is ignored on purpose of the caller's value: a key without a record stays in
    // FKeyValue, and no row is then highlighted.
    ds->Locate(Trim(FKeyField), FKeyValue);
}

bool TPopupDataList::CurrentSelected() const {
    TField* key = KeyFieldObj();
    // Null equals Null as a Variant, so without the IsNull test a list with no key value would
    // count as standing on a record whose key is Null.
    return key && !FKeyValue.IsNull() && !ListDataSet()->IsEmpty() && key->GetAsVariant() == FKeyValue;
}

void TPopupDataList::ListLinkActiveChanged() {
    if (ComponentState().Contains(csDestroying)) return;
    LocateKeyValue();
    UpdateScrollBar();
    Invalidate();
}

void TPopupDataList::ListLinkDataChanged() {
    if (ComponentState().Contains(csDestroying)) return;
    UpdateScrollBar();
    Invalidate();
}

void TPopupDataList::CreateWnd() {
    TCustomControl::CreateWnd();
    UpdateScrollBar();
}

void TPopupDataList::UpdateScrollBar() {
    if (!HandleAllocated()) return;
    TDataSet* ds = ListDataSet();
    const int count = ds ? ds->GetRecordCount() : 0;
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (count > FRowCount) {
        si.nMax = count - 1;
        si.nPage = static_cast<UINT>(FRowCount);
        const int recNo = ds->GetRecNo();
        si.nPos = recNo > 0 ? recNo - 1 - FLink->GetActiveRecord() : 0;
    }
    SetScrollInfo(GetHandle(), SB_VERT, si, true);
}

void TPopupDataList::WMVScroll(TMessage& Message) {
    TDataSet* ds = ListDataSet();
    if (!ds || ds->IsEmpty()) return;
    // The cursor goes just past the first or last row shown, and the link's window follows it there.
    const int active = FLink->GetActiveRecord(), shown = GetShownCount();
    const int page = std::max(1, FRowCount - 1);
    switch (TWMScroll(Message).ScrollCode()) {
    case SB_LINEUP: ds->MoveBy(-active - 1); break;
    case SB_LINEDOWN: ds->MoveBy(shown - active); break;
    case SB_PAGEUP: ds->MoveBy(-active - page); break;
    case SB_PAGEDOWN: ds->MoveBy(shown - 1 - active + page); break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    case SB_THUMBPOSITION: {
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(GetHandle(), SB_VERT, si);
        ds->SetRecNo(si.nTrackPos + 1);
        break;
    }
    default: return;
    }
    UpdateScrollBar();
    Invalidate();
}

// ---- Rows -----------------------------------------------------------------------------------------------------

template <typename F> void TPopupDataList::WithRow(int Row, F Read) const {
    // Reads a buffered record by pointing the link at it for a moment; the dataset's own cursor
    // does not move. The guard restores the index even when Read raises, which SelectRow depends
    // on when it measures distances from the active record. Row must lie between 0 and
    // GetShownCount() - 1.
    const int saved = FLink->GetActiveRecord();
    TScopeGuard back([&] { FLink->SetActiveRecord(saved); });
    FLink->SetActiveRecord(Row);
    Read();
}

int TPopupDataList::GetShownCount() const {
    return FLink->GetRecordCount();
}

std::string TPopupDataList::GetRowText(int Row) const {
    TField* text = ListFieldObj();
    if (!text || Row < 0 || Row >= GetShownCount()) return "";
    std::string s;
    WithRow(Row, [&] { s = text->GetDisplayText(); });
    return s;
}

int TPopupDataList::GetSelectedRow() const {
    TField* key = KeyFieldObj();
    if (!key || FKeyValue.IsNull()) return -1;
    const int n = GetShownCount();
    // Looks through the buffered rows only, so the result is -1 for a key whose record is scrolled
    // out of view. With duplicate keys the topmost row wins.
    for (int i = 0; i < n; ++i) {
        bool match = false;
        WithRow(i, [&] { match = key->GetAsVariant() == FKeyValue; });
        if (match) return i;
    }
    return -1;
}

int TPopupDataList::RowAtPos(int Y) const {
    // Tested before the division, which rounds towards zero: with rows of 16 pixels, -5 / 16 is 0
    // and would pass for the first row.
    if (Y < 0) return -1;
    const int row = Y / GetRowHeight();
    return row < GetShownCount() ? row : -1;
}

TRect TPopupDataList::RowRect(int Row) const {
    const int h = GetRowHeight();
    return Rect(0, Row * h, GetClientWidth(), (Row + 1) * h);
}

void TPopupDataList::Paint() {
    TCanvas* C = GetCanvas();
    const TRect client = GetClientRect();
    C->GetFont()->Assign(GetFont());
    // Kept from the control's font, since the canvas font changes colour for the highlighted row
    // and has to be set back for the next one.
    const TColor textColor = GetFont()->GetColor();
    TField* key = KeyFieldObj();
    TField* text = ListFieldObj();
    const int n = GetShownCount();
    // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX shows an ampersand in the
    // data as it is.
    const unsigned align = (UseRightToLeftAlignment() ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE |
                           DT_NOPREFIX | static_cast<unsigned>(DrawTextBiDiModeFlagsReadingOnly());
    for (int i = 0; i < n; ++i) {
        bool selected = false;
        std::string s;
        // Everything needed from the record is copied out here, because the fields read the former
        // record again once WithRow returns.
        WithRow(i, [&] {
            selected = key && !FKeyValue.IsNull() && key->GetAsVariant() == FKeyValue;
            if (text) s = text->GetDisplayText();
        });
        const TRect r = RowRect(i);
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(selected ? clHighlight : GetColor());
        C->FillRect(r);
        C->GetFont()->SetColor(selected ? clHighlightText : textColor);
        // A clear brush lets the text go over the row's fill without a background box of its own.
        C->GetBrush()->SetStyle(bsClear);
        TRect t = r;
        t.Left += 2;
        t.Right -= 2;
        DrawText(C, s, t, align);
    }
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(GetColor());
    // The control is declared opaque, so it has to cover the part below the last record too: 3
    // rows of 16 pixels leave a strip from 48 down to the client bottom.
    const int bottom = n * GetRowHeight();
    if (bottom < client.Bottom) C->FillRect(Rect(0, bottom, client.Right, client.Bottom));
}

// ---- Choosing --------------------------------------------------------------------------------------------------

void TPopupDataList::SelectCurrent() {
    TField* key = KeyFieldObj();
    if (!key || ListDataSet()->IsEmpty()) return;
    // Keys, mouse and wheel all end here: they move the dataset first, then the key value is taken
    // from its current record.
    FKeyValue = key->GetAsVariant();
    Invalidate();
}

void TPopupDataList::MoveSelection(int Delta) {
    TDataSet* ds = ListDataSet();
    if (!ds || !KeyFieldObj() || ds->IsEmpty()) return;
    // After the bar scrolled the cursor away, the move starts from the chosen record.
    if (Delta != 0 && !CurrentSelected()) LocateKeyValue();
    if (Delta != 0 && CurrentSelected()) ds->MoveBy(Delta);
    SelectCurrent();
}

void TPopupDataList::SelectRow(int Row) {
    TDataSet* ds = ListDataSet();
    const int n = GetShownCount();
    if (!ds || !KeyFieldObj() || n == 0) return;
    Row = std::clamp(Row, 0, n - 1);
    // The distance in records from the current one: if that sits in row 4, a press on row 1 moves
    // by -3.
    const int delta = Row - FLink->GetActiveRecord();
    if (delta != 0) ds->MoveBy(delta);
    SelectCurrent();
}

void TPopupDataList::KeyDown(WORD& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    TDataSet* ds = ListDataSet();
    // The inherited handler has run first and may have set Key to 0 to claim the key; the list
    // then leaves it alone.
    if (Key == 0 || !ds || !KeyFieldObj()) return;
    // A page keeps the row it leaves in view, as the list box's page keys do.
    const int page = std::max(1, FRowCount - 1);
    switch (Key) {
    case VK_UP: MoveSelection(-1); break;
    case VK_DOWN: MoveSelection(1); break;
    case VK_PRIOR: MoveSelection(-page); break;
    case VK_NEXT: MoveSelection(page); break;
    case VK_HOME:
        ds->First();
        SelectCurrent();
        break;
    case VK_END:
        ds->Last();
        SelectCurrent();
        break;
    // Leaves Key untouched, so keys the list has no use for, such as Enter and Escape, remain for
    // others to handle.
    default: return;
    }
    Key = 0;
}

void TPopupDataList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // No SetFocus: the editor keeps the focus (invariant 5).
    if (Button == mbLeft) {
        // Set even when the press hits no row, so a drag begun in the blank area below the records
        // can still choose one.
        FTracking = true;
        FTrackPos = TPoint{X, Y};
        if (RowAtPos(Y) >= 0) SelectRow(RowAtPos(Y));
    }
    // Called after the choice, so code reached through the inherited handler already sees the new
    // key value.
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPopupDataList::MouseMove(TShiftState Shift, int X, int Y) {
    // A report of the pointer where it already was (the host sends one before each release) is no move.
    const bool moved = TPoint{X, Y} != FTrackPos;
    FTrackPos = TPoint{X, Y};
    if (FTracking && moved && Shift.Contains(ssLeft)) {
        // Dragged past an edge the list moves on by a record per move, so a drag reaches records not shown.
        if (Y < 0)
            MoveSelection(-1);
        else if (Y >= GetClientHeight())
            MoveSelection(1);
        else if (RowAtPos(Y) >= 0)
            SelectRow(RowAtPos(Y));
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TPopupDataList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) FTracking = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TPopupDataList::WMCancelMode(TMessage& Message) {
    // The drag can be cancelled without a button release; without this reset, later moves with the
    // left button down would still choose rows.
    FTracking = false;
    TCustomControl::WMCancelMode(Message);
}

bool TPopupDataList::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
    MoveSelection(1);
    // True even at the last record, so a wheel turn over the list is not passed on as unhandled.
    return true;
}

bool TPopupDataList::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
    MoveSelection(-1);
    return true;
}

void TPopupDataList::WMGetDlgCode(TMessage& Message) {
    // Without this, dialog keyboard handling would use the arrow keys to move the focus and
    // KeyDown would not get them.
    Message.Result = DLGC_WANTARROWS;
}

} // namespace host
