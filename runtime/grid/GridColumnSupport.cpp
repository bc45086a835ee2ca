// The grid's side of the data link: the field map, the binding step of the layout (default columns mirroring the
// dataset's visible fields, customised columns bound by name), frozen columns, title rows, LinkActive, and the
// grid's small field-access operations.
//
// Binding invariants (hold after BindColumns):
//  1. Columns are either all default or all customised (the pass-through clean-up removes default columns as soon
//     as a customised one exists).
//  2. Default columns: column I shows map field I, for every I below the map count; there is always at least one
//     column.
//  3. The base grid has Columns.Count + IndicatorOffset columns, and IndicatorOffset + FixedCols fixed ones, where
//     FixedCols never freezes every top-level column and never cuts an expanded object column's subtree.
#include <algorithm>
#include <unordered_set>

#include "host/classes/ScopeGuard.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"
#include "runtime/grid/PopupEditor_p.h"

namespace orv {

// ---- data source and field map ------------------------------------------------------------------------------------

host::TDataSource* TOrvCustomDBGrid::GetDataSource() const {
    return FDataLink->GetDataSource();
}

void TOrvCustomDBGrid::SetDataSource(host::TDataSource* Value) {
    if (Value == FDataLink->GetDataSource()) return;
#if !defined(ORV_HOST_V5)
    if (Value && Value->GetDataSet() && Value->GetDataSet()->IsUnidirectional())
        host::DatabaseError(host::SDataSetUnidirectional);
#endif
    if (FBookmarks) FBookmarks->Clear();
    FDataLink->SetDataSource(Value);
    if (Value) FreeNotification(Value);
}

void TOrvCustomDBGrid::DefineFieldMap() {
    TOrvDBGridColumns* Cols = FColumns.get();
    if (Cols->GetState() == csCustomized) {
        // A customised set may name fields that are missing: they get an entry without field.
        FDataLink->SetSparseMap(true);
        for (int I = 0; I < Cols->Count(); ++I)
            FDataLink->AddMapping(Cols->GetColumn(I)->GetFieldName());
        return;
    }
    FDataLink->SetSparseMap(false);
    host::TDataSet* DataSet = FDataLink->GetDataSet();
    for (host::TField* Field : *DataSet->GetFieldList())
        if (Field->GetVisible()) FDataLink->AddMapping(Field->GetFullName());
}

int TOrvCustomDBGrid::GetFieldCount() const {
    return FDataLink->MapCount();
}

host::TField* TOrvCustomDBGrid::GetFields(int Index) const {
    return FDataLink->GetFields(Index);
}

bool TOrvCustomDBGrid::ValidFieldIndex(int Index) const {
    return FDataLink->GetMappedIndex(Index) >= 0;
}

// ---- binding step of the layout -------------------------------------------------------------------------------------

void TOrvCustomDBGrid::BindColumns() {
    TOrvDBGridColumns* Cols = FColumns.get();

    // 1. Adding a customised column to default ones leaves only the customised ones.
    bool SeenDefault = false;
    for (int I = 0; I < Cols->Count(); ++I) {
        if (!Cols->GetColumn(I)->GetStored()) {
            SeenDefault = true;
        } else if (SeenDefault) {
            for (int J = Cols->Count() - 1; J >= 0; --J)
                if (!Cols->GetColumn(J)->GetStored()) Cols->Delete(J);
            break;
        }
    }

    // 2, 3.
    FIndicatorOffset = FOptions.Contains(dgIndicator) ? 1 : 0;
    FDataLink->ClearMapping();
    // Persistent fields exist while their dataset is closed: default columns keep showing them (with their titles),
    // rather than a blank grid until the dataset opens.
    host::TDataSet* MapDataSet = FDataLink->GetDataSet();
    if (FDataLink->GetActive() ||
        (Cols->GetState() == csDefault && MapDataSet && !MapDataSet->GetDefaultFields()))
        DefineFieldMap();

    // 4. Re-binding.
    if (Cols->GetState() == csCustomized) {
        // Customised columns bind again by name on their next Field read.
        for (int I = 0; I < Cols->Count(); ++I)
            Cols->GetColumn(I)->SetField(nullptr);
    } else {
        if (FDataLink->GetActive() || !FDataLink->GetDefaultFields()) {
            std::unordered_set<host::TField*> Mapped;
            for (int I = 0; I < FDataLink->MapCount(); ++I)
                if (host::TField* F = FDataLink->GetFields(I)) Mapped.insert(F);
            for (int J = Cols->Count() - 1; J >= 0; --J) {
                host::TField* F = Cols->GetColumn(J)->GetField();
                if (!F || !Mapped.count(F)) Cols->Delete(J);
            }
        } else {
            Cols->Clear();
        }
        int N = FDataLink->MapCount();
        if (N == 0 && Cols->Count() == 0) N = 1;
        for (int I = 0; I < N; ++I) {
            host::TField* Field = FDataLink->GetFields(I);
            TOrvColumn* Column = nullptr;
            if (Field) {
                for (int K = I; K < Cols->Count() && !Column; ++K)
                    if (Cols->GetColumn(K)->GetField() == Field) Column = Cols->GetColumn(K);
                if (!Column) {
                    Column = Cols->InternalAdd();
                    Column->SetField(Field);
                }
            } else {
                Column = Cols->InternalAdd();
            }
            // The plain move: default columns follow the map, not the field order they would push otherwise.
            Column->host::TCollectionItem::SetIndex(I);
        }
    }

    // 5. Showing columns, in collection order.
    FShowingColumns.clear();
    for (int I = 0; I < Cols->Count(); ++I)
        if (Cols->GetColumn(I)->GetShowing()) FShowingColumns.push_back(Cols->GetColumn(I));

    // 6.
    SetColCount(Cols->Count() + FIndicatorOffset);

    // 7. Frozen columns.
    if (FDataLink->GetActive() || Cols->GetState() == csCustomized) {
        int Frozen = std::max(0, std::min(FFixedCols, Cols->Count() - 1));
        if (Frozen > 0) {
            // Never cut an object column's subtree; keep at least one top-level column scrollable.
            TOrvColumn* Top = ColumnAtDepth(Cols->GetColumn(Frozen - 1), 0);
            Frozen = Top->GetExpandIndex() + 1;
            if (Frozen >= Cols->Count()) Frozen = Top->GetIndex();
        }
        FFixedCols = Frozen;
        host::TCustomGrid::SetFixedCols(FIndicatorOffset + FFixedCols);
    } else {
        host::TCustomGrid::SetFixedCols(FIndicatorOffset);
    }

    // 8. Title rows.
    if (!FOptions.Contains(dgTitles)) {
        FTitleOffset = 0;
    } else {
        int Rows = 1;
        host::TDataSet* DataSet = FDataLink->GetDataSet();
        if (DataSet && DataSet->GetObjectView())
            for (TOrvColumn* Column : FShowingColumns)
                Rows = std::max(Rows, 1 + Column->Depth());
        FTitleOffset = Rows;
    }
}

// ---- link activity
// ----------------------------------------------------------------------------------------------------

void TOrvCustomDBGrid::LinkActive(bool Value) {
    if (!Value) HideEditor();
    if (FBookmarks) FBookmarks->LinkActive(Value);
    FSelectionAnchor.clear();
    auto After = [&]() {
        // Popup grids show a nested dataset of the records shown until now; they go with them.
        DestroyPopupEditors(*this);
        UpdateSequence();
        UpdateScrollBar();
        SetStretchActive();
    };
    {
        // A failed layout still gets the steps after it; the first error is the one reported.
        host::TFailureGuard AfterOnFailure([&] {
            try {
                After();
            } catch (...) {
            }
        });
        LayoutChanged();
    }
    After();
    if (Value) {
        if (FColumns->GetState() == csDefault) SetupOrderFields(FOrderText);
        if (FMasterGrid) FMasterGrid->Synchronize();
        if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
    }
}

void TOrvCustomDBGrid::DataChanged() {
    if (!HandleAllocated()) return;
    UpdateRowCount();
    UpdateScrollBar();
    UpdateActive();
    InvalidateEditor();
    InvalidateGrid();
}

// ---- field access ---------------------------------------------------------------------------------------------------

host::TField* TOrvCustomDBGrid::GetColField(int DataCol) const {
    if (DataCol < 0 || DataCol >= FColumns->Count() || !FDataLink->GetActive()) return nullptr;
    return FColumns->GetColumn(DataCol)->GetField();
}

std::string TOrvCustomDBGrid::GetFieldValue(int DataCol) {
    host::TField* Field = GetColField(DataCol);
    if (!Field) return {};
    std::string Text = Field->GetDisplayText();
    ColGetText(FColumns->GetColumn(DataCol), Text, Text, tkDisplay);
    return Text;
}

int TOrvCustomDBGrid::GetSelectedIndex() const {
    return RawToDataColumn(GetCol());
}

void TOrvCustomDBGrid::SetSelectedIndex(int Value) {
    MoveCol(DataToRawColumn(Value), 0);
}

host::TField* TOrvCustomDBGrid::GetSelectedField() const {
    const int Index = GetSelectedIndex();
    if (Index < 0 || Index >= FColumns->Count()) return nullptr;
    return FColumns->GetColumn(Index)->GetField();
}

void TOrvCustomDBGrid::SetSelectedField(host::TField* Value) {
    if (!Value) return;
    // Every matching column in turn; the last match stays current.
    for (int I = 0; I < FColumns->Count(); ++I)
        if (FColumns->GetColumn(I)->GetField() == Value) MoveCol(DataToRawColumn(I), 0);
}

bool TOrvCustomDBGrid::UseRightToLeftAlignmentForField(host::TField* Field, host::TAlignment Alignment) const {
    if (!UseRightToLeftAlignment()) return false;
    return host::OkToChangeFieldAlignment(Field, Alignment);
}

} // namespace orv
