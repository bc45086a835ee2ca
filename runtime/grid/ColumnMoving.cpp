// Column moving by the title: the base grid drags a title and drops it on another raw column; the move reaches the
// column collection (so the width, title and field travel with the column), the ring of linked grids follows, and
// OnColumnMoving may refuse it. With nested columns of object fields a drag takes the column's whole subtree and
// stays among its siblings, and a parent's title row has no sizing border.
#include <algorithm>

#include "host/classes/ScopeGuard.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

bool ObjectView(const TOrvGridDataLink* Link) {
    const host::TDataSet* DataSet = Link ? Link->GetDataSet() : nullptr;
    return DataSet != nullptr && DataSet->GetObjectView();
}

} // namespace

void TOrvCustomDBGrid::ColumnMoving(int FromIndex, int ToIndex, bool& Accept) {
    if (!Accept || !OnColumnMoving) return;
    try {
        OnColumnMoving(this, RawToDataColumn(FromIndex), RawToDataColumn(ToIndex), Accept);
    } catch (...) {
        // A handler that fails cannot have agreed to the move.
        Accept = false;
    }
}

void TOrvCustomDBGrid::ColumnMoved(int FromIndex, int ToIndex) {
    if (FColumnMoveGuard) return;
    ApplyColumnMove(FromIndex, ToIndex, true);
}

void TOrvCustomDBGrid::ApplyColumnMove(int FromIndex, int ToIndex, bool BaseMoved) {
    bool Accept = true;
    ColumnMoving(FromIndex, ToIndex, Accept);
    if (!Accept) {
        // The base grid has already moved its width and tab stop: put them back where the column still is.
        if (BaseMoved) {
            host::TValueHold<bool> Guard(FColumnMoveGuard, true);
            MoveColumn(ToIndex, FromIndex);
        }
        return;
    }
    const int From = RawToDataColumn(FromIndex), To = RawToDataColumn(ToIndex);
    const int Count = FColumns->Count();
    if (From < 0 || To < 0 || From >= Count || To >= Count) return;
    TOrvColumn* Moving = FColumns->GetColumn(From);
    {
        host::TCounterHold<int> Hold(FRowCountHold);
        Moving->SetIndex(To);
    }
    if (From < FColumns->Count() && FColumns->GetColumn(From) == Moving) {
        // The collection refused (a column cannot go into its own subtree): the base grid goes back as well.
        if (BaseMoved) {
            host::TValueHold<bool> Guard(FColumnMoveGuard, true);
            MoveColumn(ToIndex, FromIndex);
        }
        return;
    }
    {
        // The ring's echo comes back here once; the guard ends it.
        host::TValueHold<bool> Guard(FColumnMoveGuard, true);
        TOrvCustomDBGrid* Next = FManageGrid;
        if (Next != nullptr && !Next->FColumnMoveGuard && std::max(From, To) < Next->FColumns->Count())
            Next->ApplyColumnMove(Next->DataToRawColumn(From), Next->DataToRawColumn(To), false);
    }
    if (OnColumnMoved) OnColumnMoved(this, From, To);
}

void TOrvCustomDBGrid::CalcSizingState(int X, int Y, host::TGridState& State, int& Index, int& SizingPos,
                                       int& SizingOfs, host::TGridDrawInfo& FixedInfo) {
    host::TCustomGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
    if (State != host::gsColSizing || !ObjectView(FDataLink.get())) return;
    host::TGridCoord Cell = host::TCustomGrid::MouseCoord(X, Y);
    if (Cell.X < FIndicatorOffset) Cell.X = Index;
    const int DataCol = RawToDataColumn(Cell.X);
    // A parent's title spans its children: a line inside it is no column border.
    if (Cell.Y >= 0 && DataCol >= 0 && DataCol < FColumns->Count() && Cell.Y < FColumns->GetColumn(DataCol)->Depth())
        State = host::gsNormal;
}

bool TOrvCustomDBGrid::BeginColumnDrag(int& Origin, int& Destination, const host::TPoint& MousePt) {
    const bool Result = host::TCustomGrid::BeginColumnDrag(Origin, Destination, MousePt);
    if (!Result || !ObjectView(FDataLink.get())) return Result;
    const int DataCol = RawToDataColumn(Origin);
    if (DataCol < 0 || DataCol >= FColumns->Count()) return Result;
    // A press in a parent's title row drags the parent with everything under it.
    const int Row = host::TCustomGrid::MouseCoord(MousePt.X, MousePt.Y).Y;
    FMovingColumn = ColumnAtDepth(FColumns->GetColumn(DataCol), std::max(Row, 0));
    if (FMovingColumn != nullptr) Origin = Destination = DataToRawColumn(FMovingColumn->GetIndex());
    return Result;
}

bool TOrvCustomDBGrid::CheckColumnDrag(int& Origin, int& Destination, const host::TPoint& MousePt) {
    const bool Result = host::TCustomGrid::CheckColumnDrag(Origin, Destination, MousePt);
    if (!Result || FMovingColumn == nullptr || Destination == Origin) return Result;
    const int DestCol = RawToDataColumn(Destination);
    if (DestCol < 0 || DestCol >= FColumns->Count()) return Result;
    const int Depth = FMovingColumn->Depth();
    TOrvColumn* Parent = FMovingColumn->GetParentColumn();
    TOrvColumn* Target = ColumnAtDepth(FColumns->GetColumn(DestCol), Depth);
    const bool Left = Destination < Origin;
    if (Target->GetParentColumn() != Parent) {
        // Out of its group: the column stops at the group's first or nearest member on that side.
        if (Left) {
            Target = FColumns->GetColumn(Parent != nullptr ? Parent->GetIndex() + 1 : 0);
        } else {
            int I = Target->GetIndex();
            while (I > 0 && FColumns->GetColumn(I)->GetParentColumn() != Parent)
                --I;
            Target = FColumns->GetColumn(I);
        }
    }
    if (FMovingColumn->GetIndex() < Target->GetIndex()) {
        // Moving right lands behind the whole group of the target.
        int Last = Target->GetIndex();
        while (Last + 1 < FColumns->Count() && ColumnAtDepth(FColumns->GetColumn(Last + 1), Depth) == Target)
            ++Last;
        Target = FColumns->GetColumn(Last);
    }
    Destination = DataToRawColumn(Target->GetIndex());
    return Result;
}

bool TOrvCustomDBGrid::EndColumnDrag(int& Origin, int& Destination, const host::TPoint& MousePt) {
    const bool Result = host::TCustomGrid::EndColumnDrag(Origin, Destination, MousePt);
    FMovingColumn = nullptr;
    return Result;
}

void TOrvCustomDBGrid::ColumnGoing(const TOrvColumn* Column) {
    if (Column == nullptr) return;
    if (FHeldColumn == Column) {
        // Nil would name the filler: the press and the hot state end with the column, and its release clicks
        // nothing.
        FHeldColumn = nullptr;
        FHeldCol = -1;
        FHeldDown = false;
        FHotButton = false;
    }
    if (FMovingColumn == Column) FMovingColumn = nullptr;
}

} // namespace orv
