// TOrvDBGridColumns: the grid's column collection: state, rebuilding from fields, change routing to the grid.
#include <vector>

#include "runtime/columns/ColumnSupport_p.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvDBGrid.h"

#include "host/db/DataSet.h"
#include "host/db/Fields.h"

namespace orv {

// Receives the free notifications of the fields the collection's columns show.
class TFieldGuard : public host::TComponent {
public:
    explicit TFieldGuard(TOrvDBGridColumns* Columns) : host::TComponent(nullptr), FColumns(Columns) {}
    void Notification(host::TComponent* AComponent, host::TOperation Operation) override {
        host::TComponent::Notification(AComponent, Operation);
        if (Operation == host::opRemove && AComponent) FColumns->FieldDestroyed(AComponent);
    }

private:
    TOrvDBGridColumns* FColumns;
};

TOrvDBGridColumns::TOrvDBGridColumns(TOrvCustomDBGrid* Grid, host::TCollectionItemClass ColumnClass)
    : host::TCollection(ColumnClass), FGrid(Grid), FOrderList(std::make_unique<host::TList>()),
      FFieldGuard(std::make_unique<TFieldGuard>(this)) {
    SetPropName("Columns");
}

void TOrvDBGridColumns::WatchField(host::TField* Field) {
    FFieldGuard->FreeNotification(Field);
}

void TOrvDBGridColumns::UnwatchField(host::TField* Field) {
    FFieldGuard->RemoveFreeNotification(Field);
}

void TOrvDBGridColumns::FieldDestroyed(host::TComponent* Field) {
    std::vector<TOrvColumn*> Bound;
    for (int I = 0; I < Count(); ++I)
        if (static_cast<host::TComponent*>(GetColumn(I)->FField) == Field) Bound.push_back(GetColumn(I));
    if (Bound.empty()) return;
    const bool Shown = FGrid && FGrid->GetColumns() == this && !FGrid->ComponentState().Contains(host::csDestroying);
    if (!Shown) {
        for (TOrvColumn* Column : Bound)
            Column->FieldDestroyed();
        return;
    }
    // This runs inside the field's destructor: nothing may escape from here.
    try {
        FGrid->BeginLayout();
        {
            auto CancelOnFailure = host::CloseOnFailure([this] { FGrid->CancelLayout(); });
            for (TOrvColumn* Column : Bound)
                Column->FieldDestroyed();
        }
        // EndLayout or DeferLayout closes the level.
        host::TDataSet* DataSet = FGrid->DataLink() ? FGrid->DataLink()->GetDataSet() : nullptr;
        if (DataSet && !DataSet->ComponentState().Contains(host::csDestroying) && !DataSet->ControlsDisabled())
            FGrid->EndLayout();
        else
            FGrid->DeferLayout();
    } catch (...) {
        // A layout that fails here leaves the locks released; the next change lays out again.
    }
}

void TOrvDBGridColumns::ColumnGoing(TOrvColumn* Column) {
    if (!FGrid || FGrid->GetColumns() != this) return;
    std::erase(FGrid->FShowingColumns, Column);
}

TOrvDBGridColumns::~TOrvDBGridColumns() {
    // Items find no order list and skip their removal from it.
    FOrderList.reset();
    Clear();
}

TOrvColumn* TOrvDBGridColumns::Add() {
    // The host announces the item after its constructor closed its own bracket; one bracket around both keeps
    // it to one layout per column (none inside a caller's bracket).
    TLayoutBracket Layout(FGrid);
    auto* Column = static_cast<TOrvColumn*>(host::TCollection::Add());
    Layout.Commit();
    return Column;
}

TOrvColumn* TOrvDBGridColumns::InternalAdd() {
    TOrvColumn* Column = Add();
    Column->FStored = false;
    return Column;
}

TOrvColumn* TOrvDBGridColumns::GetColumn(int Index) const {
    return static_cast<TOrvColumn*>(GetItem(Index));
}

void TOrvDBGridColumns::SetColumn(int Index, TOrvColumn* Value) {
    SetItem(Index, Value);
}

host::TPersistent* TOrvDBGridColumns::GetOwner() const {
    return FGrid;
}

TDBGridColumnsState TOrvDBGridColumns::GetState() const {
    return Count() > 0 && GetColumn(0)->GetStored() ? csCustomized : csDefault;
}

void TOrvDBGridColumns::SetState(TDBGridColumnsState Value) {
    if (Value == GetState()) return;
    if (Value == csCustomized)
        RebuildColumns();
    else
        Clear(); // the next layout builds default columns
}

void TOrvDBGridColumns::AddFieldColumns(host::TFields* Fields) {
    for (int I = 0; I < Fields->Count(); ++I) {
        host::TField* Field = Fields->Fields(I);
        Add()->SetFieldName(Field->GetFullName());
        if (Field->GetDataType() == host::ftADT || Field->GetDataType() == host::ftArray)
            if (auto* Object = dynamic_cast<host::TObjectField*>(Field)) AddFieldColumns(Object->GetFields());
    }
}

void TOrvDBGridColumns::RebuildColumns() {
    host::TDataSet* DataSet = nullptr;
    if (FGrid && FGrid->GetDataSource()) DataSet = FGrid->GetDataSource()->GetDataSet();
    if (!DataSet) {
        Clear();
        return;
    }
    TLayoutBracket Layout(FGrid);
    Clear();
    AddFieldColumns(DataSet->GetFields());
    Layout.Commit();
}

void TOrvDBGridColumns::RestoreDefaults() {
    detail::WithCollectionUpdate(this, [this] {
        for (int I = 0; I < Count(); ++I)
            GetColumn(I)->RestoreDefaults();
    });
}

void TOrvDBGridColumns::Update(host::TCollectionItem* Item) {
    // A collection the grid only made (a column stream being read) is not what the grid shows.
    if (!FGrid || FGrid->ComponentState().Contains(host::csLoading) || FGrid->GetColumns() != this) return;
    if (!Item) {
        FGrid->LayoutChanged();
        return;
    }
    auto* Column = static_cast<TOrvColumn*>(Item);
    const int Raw = FGrid->DataToRawColumn(Column->GetIndex());
    // A column added since the last layout has no grid column yet; the layout that follows sizes it.
    if (Raw < 0 || Raw >= FGrid->GetColCount()) return;
    FGrid->InvalidateCol(Raw);
    FGrid->SetColWidths(Raw, Column->GetWidth());
}

// ---- markers (the titles' setters keep the order list; these run them over all columns) ----

void TOrvDBGridColumns::RemoveMarkers() {
    if (!FGrid || !FOrderList) return;
    WithOrderUpdate(FGrid, [&] {
        for (int I = 0; I < Count(); ++I)
            GetColumn(I)->GetTitle()->SetMarker(tmNone);
    });
}

void TOrvDBGridColumns::UpdateMarkers() {
    if (!FGrid || !FOrderList) return;
    WithOrderUpdate(FGrid, [&] {
        const TOrvDBGridOptions Options = FGrid->GetOptions();
        const bool KeepDescending = !Options.Contains(dgMarkerAscendOnly);
        // The grid's current order list: the one the titles' setters keep.
        host::TList* Order = FGrid->GetColumns()->OrderList();
        auto OrderColumn = [&](int I) { return static_cast<TOrvColumn*>(Order->Get(I)); };
        if (Options.Contains(dgMarkerAutoSwitch) && Order->Count() > 0) {
            TOrvColumn* Primary = OrderColumn(0);
            const bool Descending = Primary->GetTitle()->GetMarker() == tmDescend;
            RemoveMarkers();
            Primary->GetTitle()->SetMarkerIndex(Descending && KeepDescending ? 1 : 0);
        } else if (Options.Contains(dgMarkerAutoToggle)) {
            const int N = Order->Count();
            for (int P = 0; P < N && P < Order->Count(); ++P) {
                TOrvColumnTitle* Title = OrderColumn(P)->GetTitle();
                Title->SetMarkerIndex(2 * P + 2 + (Title->GetMarker() == tmDescend && KeepDescending ? 1 : 0));
            }
        } else if (Options.Contains(dgMarkerAscendOnly)) {
            const std::vector<void*> Marked = Order->Items();
            for (void* Column : Marked)
                static_cast<TOrvColumn*>(Column)->GetTitle()->SetMarker(tmAscend);
        }
    });
}

} // namespace orv
