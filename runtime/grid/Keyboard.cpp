// The grid's keyboard: the key table of KeyDown (records, columns, paging, first and last, Tab, Insert,
// Ctrl+Delete, Esc, F2, Shift+arrow selection), the check box toggle and the Enter post of KeyPress, the rule of
// WMChar that keeps typing from opening the editor in some columns, and MoveCol, through which keys and clicks
// change the current column.
//
// Call flow of a key:
//   WM_KEYDOWN -> KeyDown ─┬─ OnKeyDown (always first; Key 0 ends it)
//                          ├─ Ctrl table:  JumpToRecord (MoveBy / First / Last), JumpToColumn (MoveCol, ScrollByKey),
//                          │               DeleteRecords
//                          └─ plain table: TabCell, CancelEdit, paging, GoToEnd, GoSideways (MoveCol, ScrollByKey or
//                                          GoNext/PriorRow), Up/Down (GoPriorRow/GoNextRow -> StepRow), Insert, F2
//   WM_CHAR    -> WMChar ── DoKeyPress (OnKeyPress, KeyPress) | base WM_CHAR (may open the editor)
//
// Invariants:
//  1. The grid's own state changed on the way (BeginUpdate nesting, FRowCountHold, FColExiting) is restored when
//     the dataset raises; the dataset's exceptions pass on unchanged.
//  2. Nothing is inserted, appended or deleted unless the dataset CanModify, the grid is not ReadOnly and the
//     options allow it; a refused delete confirmation leaves every record as it was.
//  3. MoveCol never makes the indicator or a frozen column current.
#include "host/Dialogs.h"
#include "host/classes/ScopeGuard.h"
#include "host/win/User.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// ---------------------------------------------------------------------------------------------------------------
// Current column
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::ColEnter() {
    UpdateIme();
    if (OnColEnter) OnColEnter(this);
}

void TOrvCustomDBGrid::ColExit() {
    if (OnColExit) OnColExit(this);
}

void TOrvCustomDBGrid::MoveCol(int RawCol, int Direction) {
    const int First = FIndicatorOffset + FFixedCols;
    const int Last = GetColCount() - 1;
    if (Last < First) return; // no column can become current
    FDataLink->UpdateRecord();
    if (RawCol > Last) RawCol = Last;
    if (RawCol < First) RawCol = First;
    if (Direction != 0) {
        // A hidden column (width -1) cannot hold the cursor: look on towards Direction.
        const int Step = Direction < 0 ? -1 : 1;
        while (RawCol >= First && RawCol <= Last && GetColWidths(RawCol) <= 0)
            RawCol += Step;
        if (RawCol < First || RawCol > Last) return;
    }
    if (RawCol == GetCol()) return;
    if (!FColExiting) {
        const int Before = GetCol();
        {
            host::TValueHold<bool> Exiting(FColExiting, true);
            ColExit();
        }
        if (GetCol() != Before) return; // the OnColExit handler moved the cell itself
    }
    if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
    MoveColRow(RawCol, GetRow(), true, true);
    ColEnter();
}

// ---------------------------------------------------------------------------------------------------------------
// Record steps
// ---------------------------------------------------------------------------------------------------------------

namespace {

// The dataset holds a new record nothing was typed into yet (neither in its fields nor in the cell editor).
bool UntouchedInsert(TOrvGridDataLink* Link) {
    const host::TDataSet* DataSet = Link->GetDataSet();
    return DataSet->GetState() == host::dsInsert && !DataSet->GetModified() && !Link->IsModified();
}

// Insert and Down past the last record may start a new record (invariant 2).
bool MayInsertRecord(const TOrvCustomDBGrid& Grid) {
    const TOrvDBGridOptions Options = Grid.GetOptions();
    return !Options.Contains(dgAllowInsertOff) && Grid.DataLink()->GetDataSet()->GetCanModify() &&
           !Grid.GetReadOnly() && Options.Contains(dgEditing);
}

// Left and right exchange places in a right-to-left grid.
host::WORD MirroredKey(host::WORD Key) {
    if (Key == host::VK_LEFT) return host::VK_RIGHT;
    if (Key == host::VK_RIGHT) return host::VK_LEFT;
    return Key;
}

} // namespace

void TOrvCustomDBGrid::GoNextRow(bool Select, host::TShiftState Shift) {
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    if (UntouchedInsert(FDataLink.get())) {
        if (FDataLink->GetEOF()) return; // the new last record stays until something is typed or it is left upwards
        DataSet->Cancel();               // an untouched new record is dropped, not left behind
    } else {
        StepRow(Select, 1, Shift);
    }
    // Moving down past the last record starts a new one.
    if (FDataLink->GetEOF() && MayInsertRecord(*this)) DataSet->Append();
}

void TOrvCustomDBGrid::GoPriorRow(bool Select, host::TShiftState Shift) {
    if (UntouchedInsert(FDataLink.get()) && FDataLink->GetEOF())
        FDataLink->GetDataSet()->Cancel();
    else
        StepRow(Select, -1, Shift);
}

void TOrvCustomDBGrid::TabCell(bool Forward) {
    const int Start = GetCol();
    int C = Start;
    TUpdateBracket Update(this);
    // Bounded by the column count: each pass visits every column once at most.
    for (int Guard = GetColCount() + 1; Guard > 0; --Guard) {
        C += Forward ? 1 : -1;
        if (C >= GetColCount()) {
            GoNextRow(false, {});
            C = FIndicatorOffset;
        } else if (C < FIndicatorOffset + FFixedCols) {
            GoPriorRow(false, {});
            C = GetColCount() - 1;
        }
        if (C == Start) break; // no other column is a tab stop
        if (GetTabStops(C)) {
            MoveCol(C, 0);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Delete and horizontal scrolling
// ---------------------------------------------------------------------------------------------------------------

bool TOrvCustomDBGrid::ConfirmRecordDelete() {
    if (!FOptions.Contains(dgConfirmDelete)) return true;
    const char* Question =
        FBookmarks->GetCount() > 1 ? host::SDeleteMultipleRecordsQuestion : host::SDeleteRecordQuestion;
    return host::MessageDlg(Question, host::mtConfirmation, host::mbOKCancel, 0) != host::mrCancel;
}

void TOrvCustomDBGrid::ScrollByKey(int Code) {
    if (!HandleAllocated()) return;
    host::SendMessage(GetHandle(), host::WM_HSCROLL, static_cast<host::WPARAM>(Code), 0);
    host::SendMessage(GetHandle(), host::WM_HSCROLL, host::SB_ENDSCROLL, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::KeyDown(host::WORD& Key, host::TShiftState Shift) {
    using namespace host;
    FHintState = 0;                      // a key resets the pause of the next hint
    TCustomControl::KeyDown(Key, Shift); // OnKeyDown, before anything else; no row of the tables has key 0
    if (Key == 0 || !FDataLink->GetActive() || !CanGridAcceptKey(Key, Shift)) return;
    if (UseRightToLeftAlignment()) Key = MirroredKey(Key);
    TDataSet* DataSet = FDataLink->GetDataSet();
    const int Last = GetColCount() - 1;

    // One step per key family. They live here rather than in the anonymous namespace because they reach the
    // grid's protected selection, scrolling and row count hold.

    // Ctrl+Up/PgUp and Ctrl+Down/PgDn: the first / last row shown; Ctrl+Home/End: the first / last record.
    auto JumpToRecord = [&] {
        ResetSelection();
        switch (Key) {
        case VK_UP:
        case VK_PRIOR:
            FDataLink->MoveBy(-FDataLink->GetActiveRecord());
            break;
        case VK_DOWN:
        case VK_NEXT:
            FDataLink->MoveBy(FDataLink->GetBufferCount() - FDataLink->GetActiveRecord() - 1);
            break;
        default: {
            TCounterHold<int> Hold(FRowCountHold); // the row count waits until the jump has settled the buffer
            if (Key == VK_HOME)
                DataSet->First();
            else
                DataSet->Last();
            break;
        }
        }
    };
    // Ctrl+Left/Right: the first / last column, or a page of columns in row-scroll mode.
    auto JumpToColumn = [&] {
        if (RowScrollMode())
            ScrollByKey(Key == VK_LEFT ? SB_PAGELEFT : SB_PAGERIGHT);
        else if (Key == VK_LEFT)
            MoveCol(FIndicatorOffset, 1);
        else
            MoveCol(Last, -1);
    };
    // Ctrl+Delete: the selected records, else the current one, once confirmed (invariant 2).
    auto DeleteRecords = [&] {
        if (FOptions.Contains(dgAllowDeleteOff) || FReadOnly || DataSet->IsEmpty() || !DataSet->GetCanModify() ||
            !ConfirmRecordDelete())
            return;
        if (FBookmarks->GetCount() > 0)
            FBookmarks->Delete();
        else
            DataSet->Delete();
    };
    // Esc: a pending cell edit is thrown away, else the dataset's edit or insert is cancelled.
    auto CancelEdit = [&] {
        // Under a Korean locale the field reaches the editor only after Esc; the reset below is the first such.
        if (host::SysLocale.PriLangID == host::LANG_KOREAN) FKoreanEscape = true;
        FDataLink->Reset();
        ResetSelection();
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
    };
    // Home/End: the columns scroll to an end in row-scroll mode; with one data column or whole-row selection the
    // first / last record, else the first / last column.
    auto GoToEnd = [&] {
        const bool Home = Key == VK_HOME;
        if (RowScrollMode()) {
            ScrollByKey(Home ? SB_LEFT : SB_RIGHT);
        } else if (Last == FIndicatorOffset || FOptions.Contains(dgRowSelect)) {
            ResetSelection();
            if (Home)
                DataSet->First();
            else
                DataSet->Last();
        } else if (Home) {
            MoveCol(FIndicatorOffset, 1);
        } else {
            MoveCol(Last, -1);
        }
    };
    // Left/Right: one column sideways; one column of scroll in row-scroll mode; the prior / next record with
    // whole-row selection.
    auto GoSideways = [&] {
        const bool Left = Key == VK_LEFT;
        const int Step = Left ? -1 : 1;
        if (RowScrollMode())
            ScrollByKey(Left ? SB_LINELEFT : SB_LINERIGHT);
        else if (!FOptions.Contains(dgRowSelect))
            MoveCol(GetCol() + Step, Step);
        else if (Left)
            GoPriorRow(false, Shift);
        else
            GoNextRow(false, Shift);
    };

    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        case VK_UP:
        case VK_PRIOR:
        case VK_DOWN:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            JumpToRecord();
            break;
        case VK_LEFT:
        case VK_RIGHT:
            JumpToColumn();
            break;
        case VK_DELETE:
            DeleteRecords();
            break;
        default:
            break;
        }
        return;
    }
    switch (Key) {
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) TabCell(!Shift.Contains(ssShift));
        break;
    case VK_ESCAPE:
        CancelEdit();
        break;
    case VK_PRIOR:
    case VK_NEXT:
        ResetSelection();
        FDataLink->MoveBy(Key == VK_PRIOR ? -GetVisibleRowCount() : GetVisibleRowCount());
        break;
    case VK_HOME:
    case VK_END:
        GoToEnd();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        GoSideways();
        break;
    case VK_UP:
        GoPriorRow(true, Shift);
        break;
    case VK_DOWN:
        GoNextRow(true, Shift);
        break;
    case VK_INSERT:
        if (MayInsertRecord(*this)) {
            ResetSelection();
            DataSet->Insert();
        }
        break;
    case VK_F2:
        SetEditorMode(true);
        break;
    default:
        break; // Enter, Space and typed characters arrive as characters; plain Delete does nothing here
    }
}

void TOrvCustomDBGrid::KeyPress(host::TChar& Key) {
    FKoreanEscape = false;
    const int Index = GetSelectedIndex();
    TOrvColumn* Column = Index >= 0 && Index < FColumns->Count() ? FColumns->GetColumn(Index) : nullptr;
    if (Column != nullptr && Column->GetCheckBox() && Column->GetCheckBoxToggle() != ctCustomToggle &&
        (Key == '\r' || Key == ' ') && (Column->GetField() == nullptr || FOptions.Contains(dgEditing)) &&
        Column->GetShowEdit()) {
        Column->ToggleCheckBoxValue();
        Key = 0;
        return;
    }
    if (!FOptions.Contains(dgAlwaysShowEditor) && Key == '\r') FDataLink->UpdateRecord();
    TCustomGrid::KeyPress(Key); // OnKeyPress; Enter opens or closes the editor
}

void TOrvCustomDBGrid::WMChar(host::TMessage& Message) {
    const int Index = GetSelectedIndex();
    const TOrvColumn* Column = Index >= 0 && Index < FColumns->Count() ? FColumns->GetColumn(Index) : nullptr;
    const host::TChar Ch = static_cast<host::TChar>(Message.WParam);
    if (Column != nullptr && (!Column->GetShowEdit() || Column->GetCheckBox() || Column->GetAutoNumber()) &&
        FOptions.Contains(dgEditing) && (Ch == 8 || Ch >= 32)) {
        DoKeyPress(Message); // a key press only: such a column is never edited by typing
        return;
    }
    TCustomGrid::WMChar(Message);
}

} // namespace orv
