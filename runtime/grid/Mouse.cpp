// Mouse releases and the clicks they make in each area (title, header band, filler, indicator, data cell), the
// cell click with its check box toggle, and the held press on the data rows that follows the pointer and scrolls
// when it is held beyond an edge, and the popup menus of the areas on a right-button release. Also the cell under
// the pointer as nested titles see it, the expand buttons, and the cursor and hit test at design time. The presses
// are in RowSelection.cpp (MouseDown) and TitleButtons.cpp (held titles); column moves in ColumnMoving.cpp.
#include "host/Messages.h"
#include "host/win/User.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/DBGridInplaceEdit.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {
// The base grid's timer while a press is held on the scrolling cells: its WMTimer calls TimedScroll for the
// edges the pointer is beyond. Id and period must be the base grid's own.
constexpr uintptr_t kBaseScrollTimer = 1;
constexpr host::UINT kBaseScrollTimerMs = 60;
} // namespace

host::TGridCoord TOrvCustomDBGrid::MouseCoord(int X, int Y) const {
    host::TGridCoord Cell = host::TCustomGrid::MouseCoord(X, Y);
    if (Cell.X < 0 || Cell.Y < 0 || !FColumns) return Cell;
    const int DataCol = RawToDataColumn(Cell.X);
    // A parent's title row belongs to the parent, whichever child column lies under the pointer.
    if (DataCol >= 0 && DataCol < FColumns->Count())
        if (const TOrvColumn* Owner = ColumnAtDepth(FColumns->GetColumn(DataCol), Cell.Y))
            Cell.X = DataToRawColumn(Owner->GetIndex());
    return Cell;
}

bool TOrvCustomDBGrid::PtInExpandButton(int X, int Y, TOrvColumn*& Column) {
    Column = nullptr;
    const host::TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.Y < 0 || Cell.Y >= FTitleOffset || !FDataLink->GetActive() || Cell.X < FIndicatorOffset) return false;
    const int DataCol = RawToDataColumn(Cell.X);
    if (DataCol >= FColumns->Count()) return false;
    const host::TRect R = CalcTitleRect(FColumns->GetColumn(DataCol), Cell.Y, Column);
    if (Column == nullptr) return false;
    host::TRect Button = R;
    const int W = host::GetSystemMetrics(host::SM_CXHSCROLL);
    if (IsRightToLeft())
        Button.Right = R.Left + W;
    else
        Button.Left = R.Right - W;
    return Column->GetExpandable() && host::PtInRect(Button, host::TPoint{X, Y}) && HeaderRow(Y, Column) < 0;
}

bool TOrvCustomDBGrid::DoMouseWheel(host::TShiftState Shift, int WheelDelta, host::TPoint MousePos) {
    FHintState = 0;
    return host::TCustomGrid::DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TOrvCustomDBGrid::DesignDefaultColumns() const {
    if (!IsDesigning()) return false;
    if (GetDataSource() == nullptr) return true;
    return FColumns->GetState() == csDefault && (FDataLink->GetDefaultFields() || !FDataLink->GetActive());
}

void TOrvCustomDBGrid::WMSetCursor(host::TMessage& Message) {
    if (DesignDefaultColumns()) {
        host::SetCursor(host::LoadCursor(0, host::IDC_ARROW));
        Message.Result = 1;
        return;
    }
    host::TCustomGrid::WMSetCursor(Message);
}

void TOrvCustomDBGrid::CMDesignHitTest(host::TMessage& Message) {
    host::TCustomGrid::CMDesignHitTest(Message);
    const host::TWMMouse Mouse(Message);
    if (Message.Result == 1 && DesignDefaultColumns()) {
        Message.Result = 0;
    } else if (Message.Result == 0 && FDataLink->GetActive() && FColumns->GetState() == csCustomized) {
        // The programmer expands nested columns at design time as a user does.
        TOrvColumn* Column = nullptr;
        if (PtInExpandButton(Mouse.XPos(), Mouse.YPos(), Column)) Message.Result = 1;
    }
}

bool TOrvCustomDBGrid::CheckBoxClickable(const TOrvColumn* Column) const {
    return Column->GetCheckBox() && (Column->GetField() == nullptr || FOptions.Contains(dgEditing)) &&
           Column->GetShowEdit();
}

void TOrvCustomDBGrid::CellClick(TOrvColumn* Column) {
    if (Column != nullptr && CheckBoxClickable(Column) && Column->GetCheckBoxToggle() == ctOnCellClick)
        Column->ToggleCheckBoxValue();
    if (OnCellClick) OnCellClick(Column);
}

void TOrvCustomDBGrid::PressStarts() {
    FHintState = 0;
    if (TDBGridInplaceEdit* Editor = GridEditor()) Editor->ResetDropCell();
    FDataLink->UpdateRecord();
}

void TOrvCustomDBGrid::BeginTimedScroll(int X, int Y) {
    FGridState = host::gsSelecting;
    FLastMouse = host::TPoint{X, Y};
    if (HandleAllocated()) {
        host::SetTimer(GetHandle(), kBaseScrollTimer, kBaseScrollTimerMs);
        FTimerRunning = true;
    }
}

void TOrvCustomDBGrid::MouseMove(host::TShiftState Shift, int X, int Y) {
    if (FGridState != host::gsSelecting || !FDataLink->GetActive()) {
        TCustomGrid::MouseMove(Shift, X, Y);
        return;
    }
    // The base grid would move its current cell without the dataset: the record and the column follow here.
    FLastMouse = host::TPoint{X, Y};
    const host::TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.X >= 0 && Cell.Y >= FTitleOffset) {
        if (Cell.Y != GetRow()) FDataLink->MoveBy(Cell.Y - GetRow());
        if (!RowScrollMode() && Cell.X >= FIndicatorOffset + FFixedCols && Cell.X != GetCol()) MoveCol(Cell.X, 0);
    }
    host::TControl::MouseMove(Shift, X, Y); // OnMouseMove
}

void TOrvCustomDBGrid::WMLButtonUp(host::TMessage& Message) {
    const host::TWMMouse Mouse(Message);
    const int X = Mouse.XPos(), Y = Mouse.YPos();
    const bool WasTracking = FTitleHeld;
    TOrvColumn* Held = FHeldColumn;
    const int HeldCol = FHeldCol;
    StopTracking();
    UpdateHotButtons(-1, -1);
    const host::TGridState State = GetGridState();
    host::TCustomGrid::WMLButtonUp(Message); // MouseUp and OnMouseUp
    if (State == host::gsColSizing || State == host::gsRowSizing || X < 0 || Y < 0) return;
    // The release of the press that opened the editor, or one over the editor: no cell was clicked.
    if (const host::TInplaceEdit* Editor = InplaceEditor();
        Editor != nullptr && Editor->GetVisible() && host::PtInRect(Editor->GetBoundsRect(), host::TPoint{X, Y}))
        return;
    const host::TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.X < 0 || Cell.Y < 0) return;
    const bool TitleButtons = FOptions.Contains(dgTitleButtons);
    const bool ValidColumn = Cell.X >= FIndicatorOffset && RawToDataColumn(Cell.X) < FColumns->Count();
    TOrvColumn* Column = ValidColumn ? FColumns->GetColumn(RawToDataColumn(Cell.X)) : nullptr;

    if (Cell.Y >= FTitleOffset) {
        // A held title, or a title press that became a column move, released over the data rows clicks nothing.
        if ((TitleButtons && WasTracking) || State == host::gsColMoving) return;
        if (Cell.X < FIndicatorOffset) {
            IndicatorClick();
            return;
        }
        if (!RowScrollMode() && Cell.X >= FIndicatorOffset + FFixedCols) {
            const int Index = GetSelectedIndex();
            Column = Index >= 0 && Index < FColumns->Count() ? FColumns->GetColumn(Index) : nullptr;
        }
        if (Column != nullptr) CellClick(Column);
        return;
    }

    if (TitleButtons) {
        if (Cell.X != HeldCol) return;
        Column = Held;
    } else if (Cell.X >= FIndicatorOffset && !Column) {
        return; // a title cell beyond the columns
    }
    if (Cell.X < FIndicatorOffset) {
        // With title buttons the filler clicks only after a held press (FillerButton).
        if (!TitleButtons || WasTracking) FillerClick();
        return;
    }
    if (!Column || !HasColumn(Column)) return;
    const int Header = HeaderRow(Y, Column);
    if (Header >= 0) {
        // A header band is never held: its click is a press and release on it.
        if (!WasTracking) HeaderClick(Column, Header);
        return;
    }
    if (TitleButtons && !WasTracking) return;
    if (FOptions.Contains(dgMarkerAutoToggle) && Column->GetTitle()->GetAutoToggle()) {
        // An OnOrderChanged handler typically reopens the dataset, which replaces default columns: the click then
        // belongs to the new column of the same field.
        const std::string FieldName = Column->GetFieldName();
        Column->GetTitle()->ToggleMarker(!host::KeysToShiftState(Message.WParam).Contains(host::ssCtrl));
        if (!HasColumn(Column)) Column = FindColumn(FieldName);
        if (!Column) return;
    }
    TitleClick(Column);
}

void TOrvCustomDBGrid::PopUpAreaMenu(host::TPopupMenu* Menu, int X, int Y, bool HideEdit) {
    SendCancelMode(nullptr);
    if (HideEdit) {
        HideEditor();
        InvalidateCell(GetCol(), GetRow());
    }
    Menu->SetPopupComponent(this);
    const host::TPoint Screen = ClientToScreen(host::TPoint{X, Y});
    Menu->Popup(Screen.X, Screen.Y);
    if (HideEdit && FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
}

void TOrvCustomDBGrid::DefaultHandler(host::TMessage& Message) {
    if (Message.Msg != host::WM_RBUTTONUP) {
        host::TCustomGrid::DefaultHandler(Message);
        return;
    }
    // The release that drops a column moved with the right button (dgRightMoving) is no menu click.
    if (GetGridState() == host::gsColMoving) return;
    const host::TWMMouse Mouse(Message);
    const int X = Mouse.XPos(), Y = Mouse.YPos();
    const host::TGridCoord Cell = MouseCoord(X, Y);
    const bool Outside = Cell.X < 0 || Cell.Y < 0;
    const bool TitleRows = !Outside && Cell.Y < FTitleOffset;
    const bool Indicator = !Outside && Cell.X < FIndicatorOffset;
    TOrvColumn* Column = !Outside && !Indicator && RawToDataColumn(Cell.X) < FColumns->Count()
                             ? FColumns->GetColumn(RawToDataColumn(Cell.X))
                             : nullptr;
    host::TPopupMenu* Menu = nullptr;
    if (Outside) {
        Menu = GetPopupMenu();
    } else if (Indicator) {
        Menu = TitleRows ? FFillerPopupMenu : FIndicatorPopupMenu;
    } else if (TitleRows && Column != nullptr) {
        // No title menu where the right button moves the columns, nor in a header band.
        const bool RightMoves = Cell.X >= FIndicatorOffset + FFixedCols && FOptions.Contains(dgColumnResize) &&
                                FOptions.Contains(dgRightMoving);
        if (!RightMoves && HeaderRow(Y, Column) < 0) Menu = Column->GetTitle()->GetPopupMenu();
    }
    const bool Shown = Menu != nullptr && Menu->GetAutoPopup();
    if (Shown) {
        PopUpAreaMenu(Menu, X, Y, true);
        Message.Result = 1;
    }
    if (Outside || TitleRows) return;
    if (Indicator) {
        // The grid's own menu only where the indicator has none: a second menu would close the first.
        if (!Shown) host::TCustomGrid::DefaultHandler(Message);
        return;
    }
    // A data cell: its column's menu in place of the grid's own.
    host::TPopupMenu* ColumnMenu = Column != nullptr ? Column->GetPopupMenu() : nullptr;
    if (ColumnMenu != nullptr && ColumnMenu->GetAutoPopup()) {
        PopUpAreaMenu(ColumnMenu, X, Y, false);
        Message.Result = 1;
        return;
    }
    host::TCustomGrid::DefaultHandler(Message); // the grid's PopupMenu, OnContextPopup
}

} // namespace orv
