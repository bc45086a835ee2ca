// Linked grids: grids tied by MasterGrid keep one column layout (widths, visibility, expansion, order), indicator
// width, frozen columns, reading direction and horizontal scroll. The group is a ring: every grid passes a change
// to its successor (the manage grid), and the synchronising flag of the grid where the change started stops it
// after one circuit. MasterGrid of every grid but the head is its predecessor, so MasterGrid never forms a cycle.
#include <algorithm>

#include "host/classes/ScopeGuard.h"
#include "runtime/grid/GridErrors.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

TOrvCustomDBGrid* TOrvCustomDBGrid::RingTail() {
    // The head is the one grid of a ring without a master, so the walk ends before it.
    TOrvCustomDBGrid* Tail = this;
    while (Tail->FManageGrid != nullptr && Tail->FManageGrid != this && Tail->FManageGrid->FMasterGrid != nullptr)
        Tail = Tail->FManageGrid;
    return Tail;
}

void TOrvCustomDBGrid::SetManageGrid(TOrvCustomDBGrid* Value) {
    if (Value == this) Value = nullptr;
    if (Value == FManageGrid) return;
    FManageGrid = Value;
    if (Value == nullptr) return;
    Value->FreeNotification(this);
    // What travels around a ring must be stored with each grid's form: default columns would be rebuilt.
    if (FColumns && FColumns->GetState() == csDefault) FColumns->SetState(csCustomized);
}

void TOrvCustomDBGrid::SetMasterGrid(TOrvCustomDBGrid* Value) {
    if (Value == FMasterGrid) {
        // A grid going away takes its followers out of the ring with it: none may keep pointing at it.
        if (Value == nullptr && IsDestroying() && FManageGrid != nullptr) {
            TOrvCustomDBGrid* Follower = FManageGrid;
            if (Follower->FMasterGrid == this) Follower->SetMasterGrid(nullptr);
            FManageGrid = nullptr;
        }
        return;
    }
    if (Value != nullptr) {
        // A refused link changes nothing, not even the stretch mode.
        for (TOrvCustomDBGrid* G = Value; G != nullptr; G = G->FMasterGrid)
            if (G == this) {
                // A form saved with such a link loads without it.
                if (IsLoading()) return;
                RaiseGridOperationError(host::SCircularDataLink);
            }
        // A follower takes its widths from the ring, so it cannot stretch on its own.
        SetStretchMode(false);
    }
    if (FMasterGrid != nullptr) {
        // Leave: the grids up to the master close their ring; this grid heads the ring of its followers.
        TOrvCustomDBGrid* Master = FMasterGrid;
        TOrvCustomDBGrid* Tail = RingTail();
        Master->SetManageGrid(Tail->FManageGrid);
        Tail->SetManageGrid(this);
        FMasterGrid = nullptr;
    }
    if (Value == nullptr) {
        if (IsDestroying()) SetMasterGrid(nullptr); // and release the followers
        return;
    }
    // Join: this grid's chain goes in right after Value, and Value's old successor follows the chain's tail.
    TOrvCustomDBGrid* Tail = RingTail();
    if (TOrvCustomDBGrid* Next = Value->FManageGrid) {
        Tail->SetManageGrid(Next);
        if (Next->FMasterGrid != nullptr) {
            Next->FMasterGrid = Tail;
            Tail->FreeNotification(Next);
        }
    } else {
        Tail->SetManageGrid(Value);
    }
    Value->SetManageGrid(this);
    FMasterGrid = Value;
    Value->FreeNotification(this);
    Value->Synchronize();
}

void TOrvCustomDBGrid::CopyColumnLayout(TOrvColumn* Source, TOrvColumn* Target) {
    if (Source->GetExpandable() && Target->GetExpandable()) Target->SetExpanded(Source->GetExpanded());
    // A column hidden only with its parent keeps its own setting: the parent travels at its own index.
    const TOrvColumn* Parent = Source->GetParentColumn();
    if (Parent == nullptr || Parent->GetVisible()) Target->SetVisible(Source->GetVisible());
    Target->SetWidth(Source->GetTrueWidth());
}

void TOrvCustomDBGrid::Synchronize() {
    TOrvCustomDBGrid* Next = FManageGrid;
    // A grid that is being copied into passes its layout on once it is complete, not from each setter.
    if (FSynchronizing || Next == nullptr || Next->FSynchronizing) return;
    if (IsDestroying() || Next->IsDestroying() || !FColumns || !Next->FColumns) return;
    // This grid's flag ends the circuit at the grid before it.
    host::TValueHold<bool> Started(FSynchronizing, true);
    {
        host::TValueHold<bool> Receiving(Next->FSynchronizing, true);
        const int Count = std::min(FColumns->Count(), Next->FColumns->Count());
        for (int I = 0; I < Count && I < Next->FColumns->Count(); ++I)
            CopyColumnLayout(FColumns->GetColumn(I), Next->FColumns->GetColumn(I));
        Next->SetIndicatorWidth(FIndicatorWidth);
        Next->SetFixedCols(FFixedCols);
        Next->SetBiDiMode(GetBiDiMode());
        Next->SetLeftCol(GetLeftCol());
    }
    Next->Synchronize();
}

void TOrvCustomDBGrid::SynchronizeColumn(TOrvColumn* Column) {
    TOrvCustomDBGrid* Next = FManageGrid;
    if (Next == nullptr || FSynchronizing || Column == nullptr || IsDestroying() || Next->IsDestroying()) return;
    if (!FColumns || !Next->FColumns || Column->Columns() != FColumns.get()) return;
    host::TValueHold<bool> Started(FSynchronizing, true);
    const int Index = Column->GetIndex();
    // The target's own setters pass the change on around the ring until it comes back here.
    if (Index >= 0 && Index < Next->FColumns->Count()) CopyColumnLayout(Column, Next->FColumns->GetColumn(Index));
}

} // namespace orv
