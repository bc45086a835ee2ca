// Row selection of the grid: whole records selected, unselected and inverted one by one, from the anchor to the
// current record and over the whole dataset, kept in the bookmark list; the anchor; the position bracket the bulk
// operations run in; the fixed-area click events; and the press handlers and the row step that lead to the
// selection (the keys that drive the step are the keyboard topic's).
//
// Invariants:
//  1. The bookmark list stays ascending in the dataset's order: single-row operations insert at the position Find
//     gives; ranges and SelectAll write the run's keys in the dataset's own order.
//  2. The anchor is empty while the link is inactive. Otherwise it may name no record (one that went away, or
//     never was): the range operations then take the current record as the anchor.
//  3. Range and whole-dataset operations run inside DisablePosition/EnablePosition(false): the dataset's controls
//     are disabled while they walk, and the current record and its screen row are what they were before, also
//     when the walk raises.
//  4. CheckBrowseMode runs before the position is saved, so an error of a pending edit selects nothing and
//     moves nothing.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/db/DataSet.h"
#include "runtime/grid/GridErrors.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

int Sign(int Value) {
    return (Value > 0) - (Value < 0);
}

// Records a walk of a selection goes between two reports to the dataset's OnProgress.
constexpr int WalkProgressStep = 256;

// Ranges up to this many records long are read by moving over them while the count is still being listed: a few
// milliseconds, where completing the listing of a large result takes a second.
constexpr int ShortRunRecords = 10000;

// Tells the dataset's watcher how far a walk has got, every WalkProgressStep records; True when it asked to stop.
bool WalkProgress(host::TDataSet* DataSet, host::TProgressKind Kind, int Done, int Total) {
    return Done % WalkProgressStep == 0 && DataSet->DoProgress(Kind, Done, Total);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Anchor and comparison
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::SetSelectionAnchor(const host::TBookmark& Value) {
    if (Value == FSelectionAnchor) return;
    // Stored as given, also while the link is inactive (the dataset opening or closing empties it again, in
    // LinkActive). Whether it names a record is not checked: records go away after the anchor is set all the same,
    // and the range operations treat such an anchor as none.
    FSelectionAnchor = Value;
    // The indicator column marks the anchor row.
    if (FOptions.Contains(dgIndicator) && HandleAllocated()) InvalidateCol(0);
}

int TOrvCustomDBGrid::CompareRows() {
    // A closed dataset compares too (no current record, no anchor); without a dataset there is no order at all.
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    if (DataSet == nullptr) RaiseGridOperationError("CompareRows needs a dataset: the grid's data source has none");
    return DataSet->CompareBookmarks(DataSet->GetBookmark(), FSelectionAnchor);
}

// ---------------------------------------------------------------------------------------------------------------
// Single rows: straight on the string list, one event per change, no repaint of their own
// ---------------------------------------------------------------------------------------------------------------

namespace {

// The current record's bookmark, empty without an active link or for a record that has none yet.
host::TBookmark CurrentBookmark(TOrvGridDataLink* Link) {
    if (Link == nullptr || !Link->GetActive()) return {};
    return Link->GetDataSet()->GetBookmark();
}

} // namespace

void TOrvCustomDBGrid::SelectRow() {
    const host::TBookmark B = CurrentBookmark(FDataLink.get());
    int Index = 0;
    if (B.empty() || FBookmarks->Find(B, Index)) return;
    FBookmarks->List()->Insert(Index, B);
    SelectionChanged(saSelect);
}

void TOrvCustomDBGrid::UnselectRow() {
    const host::TBookmark B = CurrentBookmark(FDataLink.get());
    int Index = 0;
    if (B.empty() || !FBookmarks->Find(B, Index)) return;
    FBookmarks->List()->Delete(Index);
    SelectionChanged(saUnselect);
}

void TOrvCustomDBGrid::InvertRow() {
    const host::TBookmark B = CurrentBookmark(FDataLink.get());
    if (B.empty()) return;
    int Index = 0;
    if (FBookmarks->Find(B, Index)) {
        FBookmarks->List()->Delete(Index);
        SelectionChanged(saUnselect);
    } else {
        FBookmarks->List()->Insert(Index, B);
        SelectionChanged(saSelect);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Ranges: from the current record towards the anchor, each record once.
//
// While someone listens to OnRowSelect the walk moves the dataset to each record, so that a handler sees the
// record it is told about; the list's gap buffer keeps the neighbouring inserts and deletes of a walk linear in
// either direction. Without a listener nothing needs the records: the run is taken from the dataset's key index and
// merged into the list in one pass (TOrvBookmarkList's range operations), reading and moving to no record; each
// kind of change is told once, as nobody hears each record.
// ---------------------------------------------------------------------------------------------------------------

bool TOrvCustomDBGrid::SelectionListened() const {
    return static_cast<bool>(OnRowSelect);
}

void TOrvCustomDBGrid::WalkToAnchor(void (TOrvCustomDBGrid::*Step)(),
                                    void (TOrvBookmarkList::*Run)(int First, int Last, bool Backwards,
                                                                  const std::vector<int64_t>* Keys)) {
    if (!FDataLink->GetActive()) return;
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    DataSet->CheckBrowseMode();
    TPositionBracket Position(this);
    // Without a usable anchor the range is the current record alone. The indicator is repainted by
    // EnablePosition with the rest.
    if (FSelectionAnchor.empty() || !DataSet->BookmarkValid(FSelectionAnchor))
        FSelectionAnchor = DataSet->GetBookmark();
    if (!SelectionListened()) {
        const int Current = DataSet->GetBookmarkIndex(DataSet->GetBookmark());
        const int Anchor = DataSet->GetBookmarkIndex(FSelectionAnchor);
        if (Current >= 0 && Anchor >= 0) {
            const int First = std::min(Current, Anchor), Last = std::max(Current, Anchor);
            if (DataSet->GetRecordCountKnown() || Last - First >= ShortRunRecords) {
                (FBookmarks.get()->*Run)(First, Last, Current > Anchor, nullptr);
            } else {
                // While the keys are still being listed, reading any from the dataset's key index completes the
                // listing first: a short run's keys are read by moving over its records instead (they are all
                // listed, as both ends are).
                std::vector<int64_t> Keys;
                Keys.reserve(static_cast<size_t>(Last - First + 1));
                DataSet->SetRecNo(First + 1);
                for (int I = First; !DataSet->GetEOF(); DataSet->Next()) {
                    int64_t Key = 0;
                    if (!host::TDataSet::KeyOfBookmark(DataSet->GetBookmark(), Key)) break;
                    Keys.push_back(Key);
                    if (++I > Last) break; // no step past the run's end
                }
                if (Keys.size() == static_cast<size_t>(Last - First + 1))
                    (FBookmarks.get()->*Run)(First, Last, Current > Anchor, &Keys);
                else // bookmarks of another kind of dataset: the key index it is
                    (FBookmarks.get()->*Run)(First, Last, Current > Anchor, nullptr);
            }
        }
        Position.Commit();
        return;
    }
    // A walk the watcher stops keeps what it did so far: each row was told to OnRowSelect as it went.
    const int Total = std::abs(DataSet->GetBookmarkIndex(DataSet->GetBookmark()) -
                               DataSet->GetBookmarkIndex(FSelectionAnchor)) + 1;
    int Done = 0;
    bool Cancelled = false;
    const int Start = CompareRows();
    if (Start > 0) {
        do {
            (this->*Step)();
            DataSet->Prior();
            Cancelled = WalkProgress(DataSet, host::pkSelectRange, ++Done, Total);
        } while (!Cancelled && !DataSet->GetBOF() && CompareRows() > 0);
    } else if (Start < 0) {
        do {
            (this->*Step)();
            DataSet->Next();
            Cancelled = WalkProgress(DataSet, host::pkSelectRange, ++Done, Total);
        } while (!Cancelled && !DataSet->GetEOF() && CompareRows() < 0);
    }
    if (!Cancelled && CompareRows() == 0) (this->*Step)();
    Position.Commit();
}

void TOrvCustomDBGrid::SelectRows() {
    WalkToAnchor(&TOrvCustomDBGrid::SelectRow, &TOrvBookmarkList::SelectRange);
}

void TOrvCustomDBGrid::UnselectRows() {
    WalkToAnchor(&TOrvCustomDBGrid::UnselectRow, &TOrvBookmarkList::UnselectRange);
}

void TOrvCustomDBGrid::InvertRows() {
    WalkToAnchor(&TOrvCustomDBGrid::InvertRow, &TOrvBookmarkList::InvertRange);
}

// ---------------------------------------------------------------------------------------------------------------
// The whole dataset, in its order: walked record by record for a listener, else straight from its key index
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::SelectAll() {
    if (!FDataLink->GetActive()) return;
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    DataSet->CheckBrowseMode();
    TPositionBracket Position(this);
    if (SelectionListened()) {
        FBookmarks->List()->Clear();
        SelectionChanged(saClear);
        // The walk follows the dataset's order, so appending keeps the list sorted. Stopped by the watcher, it
        // keeps the records it selected.
        const int Total = DataSet->GetRecordCount();
        int Done = 0;
        for (DataSet->First(); !DataSet->GetEOF(); DataSet->Next()) {
            FBookmarks->List()->Add(DataSet->GetBookmark());
            SelectionChanged(saSelect);
            if (WalkProgress(DataSet, host::pkSelectAll, ++Done, Total)) break;
        }
    } else {
        // Every record: the count may still be an estimate, the keys are read to the last one. They are read
        // before the old selection goes, so that a listing the watcher cancels leaves the selection as it was; the
        // list takes them over as read. Nobody hears each record: each kind of change is told once.
        std::vector<int64_t> Keys;
        DataSet->GetRecordKeys(0, -1, Keys);
        const bool Any = !Keys.empty();
        FBookmarks->List()->TakeKeys(std::move(Keys));
        SelectionChanged(saClear);
        if (Any) SelectionChanged(saSelect);
    }
    Position.Commit();
    SetSelectionAnchor(DataSet->GetBookmark());
}

void TOrvCustomDBGrid::InvertAll() {
    if (!FDataLink->GetActive()) return;
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    DataSet->CheckBrowseMode();
    TPositionBracket Position(this);
    if (SelectionListened()) {
        const int Total = DataSet->GetRecordCount();
        int Done = 0;
        for (DataSet->First(); !DataSet->GetEOF(); DataSet->Next()) {
            InvertRow();
            if (WalkProgress(DataSet, host::pkInvertAll, ++Done, Total)) break;
        }
    } else {
        if (!DataSet->IsEmpty()) {
            // The number of records, exact: while the count is still an estimate, going to the last record
            // completes the listing (with the watcher's progress and cancel); should that leave it an estimate,
            // reading every key does, and the keys read serve the inversion.
            if (!DataSet->GetRecordCountKnown()) DataSet->Last();
            if (DataSet->GetRecordCountKnown()) {
                FBookmarks->InvertRange(0, DataSet->GetRecordCount() - 1, false);
            } else {
                std::vector<int64_t> Keys;
                DataSet->GetRecordKeys(0, -1, Keys);
                if (!Keys.empty()) FBookmarks->InvertRange(0, static_cast<int>(Keys.size()) - 1, false, &Keys);
            }
        }
    }
    Position.Commit();
}

void TOrvCustomDBGrid::UnselectAll() {
    FBookmarks->Clear();
    SetSelectionAnchor(host::TBookmark());
}

// ---------------------------------------------------------------------------------------------------------------
// Fixed-area click events
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::FillerClick() {
    if (OnFillerClick) OnFillerClick(this);
}

void TOrvCustomDBGrid::HeaderClick(TOrvColumn* Column, int Index) {
    if (OnHeaderClick) OnHeaderClick(Column, Index);
}

void TOrvCustomDBGrid::IndicatorClick() {
    if (OnIndicatorClick) OnIndicatorClick(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Gestures
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::ClickSelection(host::TShiftState Shift) {
    if (!FOptions.Contains(dgMultiSelect) || !FDataLink->GetActive()) return;
    FShiftSelecting = false;
    const bool Ext = FOptions.Contains(dgExtendedSelect);
    const bool KeepOff = FOptions.Contains(dgAutoUnselectOff);
    const bool S = Shift.Contains(host::ssShift), A = Shift.Contains(host::ssAlt), C = Shift.Contains(host::ssCtrl);
    // The first row that matches applies; a row names the keys that must be held, others may be held too.
    if (S && A && Ext) {
        SelectAll();
    } else if (A && C && Ext) {
        InvertAll();
    } else if (A && (Ext || KeepOff)) {
        UnselectAll();
    } else if (S && C && Ext) {
        InvertRows();
    } else if (S && Ext) {
        SelectRows();
    } else if (C) {
        FBookmarks->SetCurrentRowSelected(!FBookmarks->GetCurrentRowSelected());
        SetSelectionAnchor(FBookmarks->CurrentRow());
    } else if (!KeepOff) {
        FBookmarks->Clear();
        FBookmarks->SetCurrentRowSelected(true);
        SetSelectionAnchor(FBookmarks->CurrentRow());
    }
}

void TOrvCustomDBGrid::ResetSelection() {
    if (!FOptions.Contains(dgMultiSelect)) return;
    if (!FOptions.Contains(dgAutoUnselectOff)) FBookmarks->Clear();
    FShiftSelecting = false;
}

void TOrvCustomDBGrid::StepRow(bool Select, int Direction, host::TShiftState Shift) {
    TUpdateBracket Updating(this);
    bool AddAfter = false;
    if (FOptions.Contains(dgMultiSelect) && FDataLink->GetActive()) {
        if (Select && Shift.Contains(host::ssShift)) {
            // A run whose anchor went away (cleared by code, or the dataset reopened) starts afresh.
            if (!FShiftSelecting || FSelectionAnchor.empty()) {
                SetSelectionAnchor(FBookmarks->CurrentRow());
                FBookmarks->SetCurrentRowSelected(true);
                FShiftSelecting = true;
                AddAfter = true;
            } else {
                // Moving back towards the anchor unselects the row left behind.
                AddAfter = Sign(FBookmarks->Compare(FBookmarks->CurrentRow(), FSelectionAnchor)) != -Direction;
                if (!AddAfter) FBookmarks->SetCurrentRowSelected(false);
            }
        } else {
            ResetSelection();
        }
    }
    FDataLink->MoveBy(Direction);
    if (AddAfter) FBookmarks->SetCurrentRowSelected(true);
}

void TOrvCustomDBGrid::MouseDown(host::TMouseButton Button, host::TShiftState Shift, int X, int Y) {
    if (!AcquireFocus()) return;
    const host::TGridCoord Cell = MouseCoord(X, Y);
    if (Shift.Contains(host::ssDouble) || Cell.X < 0 || Cell.Y < 0) {
        // The base grid fires OnDblClick for a double click; a press on no cell is all the base grid's. A press on
        // the outer border of the last column or row (past the last cell) starts sizing too, which reloads the
        // editor: the pending edit is posted first, as on every other border.
        if (!Shift.Contains(host::ssDouble) && Sizing(X, Y)) PressStarts();
        FHintState = 0;
        TCustomGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    PressStarts(); // the pending cell edit is posted before any sizing, move or click
    if (Sizing(X, Y)) {
        TCustomGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    const bool TitleRows = Cell.Y < FTitleOffset;
    if (TitleRows && Cell.X < FIndicatorOffset && GetDragKind() == host::dkDock && !IsDesigning()) {
        BeginDrag(false, -1); // the grid is docked by dragging its corner
        return;
    }
    TOrvColumn* Expand = nullptr;
    if (PtInExpandButton(X, Y, Expand)) {
        Expand->SetExpanded(!Expand->GetExpanded());
        SetMouseCapture(false);
        UpdateDesigner();
        return;
    }
    // A title press that is no held button: with dgRightMoving only the right button moves the columns.
    if (TitleRows && FOptions.Contains(dgTitleButtons) && Button == host::mbLeft && !IsDesigning() &&
        FOptions.Contains(dgRightMoving))
        return;
    if (TitleRows && (IsDesigning() || FOptions.Contains(dgColumnResize))) {
        if (FOptions.Contains(dgRightMoving)) {
            if (Button != host::mbRight) return;
            Button = host::mbLeft;
        }
        TCustomGrid::MouseDown(Button, Shift, X, Y); // column moving after the drag threshold
        return;
    }
    if (IsDesigning()) {
        TCustomGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    const bool DataCell = !TitleRows && Cell.X >= FIndicatorOffset + FFixedCols;
    if (FDataLink->GetActive()) {
        TUpdateBracket Updating(this);
        FDataLink->UpdateRecord();
        HideEditor();
        int OldCol = GetCol();
        const int OldRow = GetRow();
        if (!TitleRows && Cell.Y != GetRow()) FDataLink->MoveBy(Cell.Y - GetRow());
        if (!RowScrollMode() && Cell.X >= FIndicatorOffset + FFixedCols) MoveCol(Cell.X, 0);
        if (Button == host::mbLeft && FOptions.Contains(dgMultiSelect) && FDataLink->GetActive()) {
            ClickSelection(Shift);
            // A selecting click with a modifier never opens the editor.
            if ((FOptions.Contains(dgAutoUnselectOff) || FOptions.Contains(dgExtendedSelect)) &&
                (Shift.Contains(host::ssShift) || Shift.Contains(host::ssAlt) || Shift.Contains(host::ssCtrl)))
                OldCol = -1;
        }
        const int Index = GetSelectedIndex();
        TOrvColumn* Column = Index >= 0 && Index < FColumns->Count() ? FColumns->GetColumn(Index) : nullptr;
        const bool SameCell = OldCol == Cell.X && OldRow == Cell.Y;
        if (Button == host::mbLeft && SameCell && Column != nullptr && CheckBoxClickable(Column)) {
            // A second press on a check box cell toggles it (ctSelectClick); the editor stays hidden.
            if (Column->GetCheckBoxToggle() == ctSelectClick) Column->ToggleCheckBoxValue();
            InvalidateEditor();
        } else if (Button == host::mbLeft &&
                   ((SameCell && Column != nullptr && !Column->GetCheckBox() && Column->GetShowEdit()) ||
                    FOptions.Contains(dgAlwaysShowEditor))) {
            ShowEditor();
            if (CanEditShow()) return; // the press opened the editor: it is no mouse-down of the grid's
        } else
            InvalidateEditor();
    }
    if (FDragRows && GetDragKind() == host::dkDrag && Button == host::mbLeft && DataCell) {
        SetDragCursor(FBookmarks->GetCount() > 1 ? host::crMultiDrag : host::crDrag);
        BeginDrag(false, -1);
        return;
    }
    if (Button == host::mbLeft && DataCell && FDataLink->GetActive() && !GetEditorMode()) BeginTimedScroll(X, Y);
    host::TControl::MouseDown(Button, Shift, X, Y); // OnMouseDown
}

} // namespace orv
