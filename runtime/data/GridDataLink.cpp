// TOrvGridDataLink: forwarding of the data source's events to the grid, and the field map.
#include <algorithm>

#include "host/classes/ScopeGuard.h"
#include "runtime/grid/GridErrors.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

TOrvGridDataLink::TOrvGridDataLink(TOrvCustomDBGrid* AGrid) : FGrid(AGrid) {
    SetVisualControl(true);
}

TOrvGridDataLink::~TOrvGridDataLink() {
    ClearMapping();
}

// ---- field map --------------------------------------------------------------------------------------------------

bool TOrvGridDataLink::AddMapping(const std::string& FieldName) {
    // The limit is tested before anything changes, so a refused entry leaves the map as it was. It
    // also keeps FFieldCount + 1 within MaxMapSize, which std::clamp below needs for its bounds to
    // be in order.
    if (FFieldCount >= MaxMapSize) RaiseGridOperationError(host::STooManyColumns);
    host::TDataSet* DataSet = GetDataSet();
    host::TField* Field = nullptr;
    // A missing name gives null under a sparse map and ends up as -1; otherwise FieldByName raises
    // here, before the count or the storage has moved. Without a dataset the entry is -1 in either
    // mode.
    if (DataSet) Field = FSparseMap ? DataSet->FindField(FieldName) : DataSet->FieldByName(FieldName);
    if (FFieldCount == static_cast<int>(FFieldMap.size())) {
        // Storage doubles from 8 to 16 to 32 and so on, so adding columns one by one seldom
        // reallocates.
        const int64_t Grown = FFieldMap.empty() ? 8 : 2 * static_cast<int64_t>(FFieldMap.size());
        FFieldMap.resize(static_cast<size_t>(std::clamp<int64_t>(Grown, FFieldCount + 1, MaxMapSize)));
    }
    int Position = -1;
    if (Field) {
        Position = DataSet->GetFieldList()->IndexOf(Field);
        // The grid unbinds its columns and re-lays out when the field goes.
        if (FGrid) FGrid->FreeNotification(Field);
    }
    FFieldMap[static_cast<size_t>(FFieldCount)] = Position;
    ++FFieldCount;
    return true;
}

void TOrvGridDataLink::ClearMapping() {
    FFieldCount = 0;
    // Swapping with an empty vector gives the storage back, which clear() need not do.
    std::vector<int>().swap(FFieldMap);
}

int TOrvGridDataLink::GetMappedIndex(int Index) const {
    // The bound is the count in use, not size(): spare slots hold 0 and would pass for the first
    // field.
    return Index >= 0 && Index < FFieldCount ? FFieldMap[static_cast<size_t>(Index)] : -1;
}

host::TField* TOrvGridDataLink::GetFields(int Index) const {
    const int Position = GetMappedIndex(Index);
    host::TDataSet* DataSet = GetDataSet();
    if (Position < 0 || !DataSet) return nullptr;
    const host::TFieldList* List = DataSet->GetFieldList();
    // A field list that shrank since the layout gives no field rather than a stale one.
    return Position < List->Count() ? List->Fields(Position) : nullptr;
}

bool TOrvGridDataLink::GetDefaultFields() const {
    host::TDataSet* DataSet = GetDataSet();
    bool Result = !DataSet || DataSet->GetDefaultFields();
    if (Result && FSparseMap)
        for (int I = 0; I < FFieldCount; ++I)
            if (FFieldMap[static_cast<size_t>(I)] < 0) return false;
    return Result;
}

bool TOrvGridDataLink::IsAggRow(int) const {
    return false;
}

bool TOrvGridDataLink::CheckConsistency() const {
    if (FFieldCount < 0 || FFieldCount > static_cast<int>(FFieldMap.size())) return false;
    host::TDataSet* DataSet = GetDataSet();
    // Without a dataset the limit is 0, so -1 is the one entry that passes; with 5 fields, -1 to 4
    // pass.
    const int Limit = DataSet ? DataSet->GetFieldList()->Count() : 0;
    for (int I = 0; I < FFieldCount; ++I) {
        const int E = FFieldMap[static_cast<size_t>(I)];
        if (E < -1 || E >= Limit) return false;
    }
    return true;
}

// ---- events -----------------------------------------------------------------------------------------------------

void TOrvGridDataLink::ActiveChanged() {
#if !defined(ORV_HOST_V5)
    // The version-5 host has no forward-only datasets to refuse.
    if (GetActive() && GetDataSource() && GetDataSource()->GetDataSet() &&
        GetDataSource()->GetDataSet()->IsUnidirectional())
        host::DatabaseError(host::SDataSetUnidirectional);
#endif
    FGrid->LinkActive(GetActive());
    FModified = false;
}

void TOrvGridDataLink::DataSetChanged() {
    FGrid->DataChanged();
    FModified = false;
}

void TOrvGridDataLink::DataSetScrolled(int Distance) {
    FGrid->Scroll(Distance);
}

void TOrvGridDataLink::FocusControl(host::TField*& Field) {
    if (!Field) return;
    FGrid->SetSelectedField(Field);
    // The selection is read back because the grid may not have taken the field. Clearing the
    // reference tells the caller that the request is met, and it happens before the editor is
    // shown.
    if (FGrid->GetSelectedField() == Field && FGrid->AcquireFocus()) {
        Field = nullptr;
        FGrid->ShowEditor();
    }
}

void TOrvGridDataLink::EditingChanged() {
    FGrid->EditingChanged();
}

void TOrvGridDataLink::LayoutChanged() {
    // No flag marks this layout as the dataset's: a default column follows its field's display width because the
    // layout sets the base grid's widths under the layout lock, where ColWidthsChanged takes nothing back, and a
    // column's own SetWidth writes the field's display width before this runs, so nothing here can pin a width.
    FGrid->LayoutChanged();
    host::TDataLink::LayoutChanged();
}

void TOrvGridDataLink::RecordChanged(host::TField* Field) {
    FGrid->RecordChanged(Field);
    FModified = false;
}

void TOrvGridDataLink::UpdateData() {
    // The guard resets FInUpdate even when the grid raises. FModified is then still true, as its
    // reset is skipped, so the edit stays pending for another attempt.
    host::TScopeGuard UpdateDone([this] { FInUpdate = false; });
    FInUpdate = true;
    if (FModified) FGrid->UpdateData();
    FModified = false;
}

void TOrvGridDataLink::Reset() {
    // Cancelling takes two steps: with pending grid changes, the first call refreshes the grid and
    // clears FModified but leaves the dataset's edit open; a second call finds nothing modified
    // and cancels that edit.
    if (FModified)
        RecordChanged(nullptr);
    else if (host::TDataSet* DataSet = GetDataSet())
        DataSet->Cancel();
}

} // namespace orv
