// The column stream: saving and loading a column set with the grid's sort order through TColumnsWrapper.
#include <memory>
#include <string>
#include <vector>

#include "host/classes/Lists.h"
#include "host/classes/ScopeGuard.h"
#include "host/classes/Streams.h"
#include "runtime/columns/ColumnSupport_p.h"
#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/GridBrackets_p.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// A column set read from a stream: nobody's columns yet, and the order text that came with it.
struct TStreamedColumns {
    std::unique_ptr<TOrvDBGridColumns> Columns;
    std::string OrderFields;
};

// Reads Stream into Read's collection. Reading the titles' markers puts the temporary columns into Target's order
// list; a bad stream gives the list back what it had, and the temporary columns go before the caller's brackets
// close.
void ReadColumns(TOrvDBGridColumns& Target, host::TStream& Stream, TStreamedColumns& Read) {
    host::TList* Order = Target.OrderList();
    const std::vector<void*> SavedOrder = Order->Items();
    host::TFailureGuard RestoreOrder([&] {
        Order->Clear();
        for (void* Column : SavedOrder)
            Order->Add(Column);
        Read.Columns.reset();
    });
    TColumnsWrapper Wrapper(nullptr);
    Wrapper.SetColumns(Read.Columns.get());
    Order->Clear();
    Stream.ReadComponent(&Wrapper);
    Order->Clear();
    Read.OrderFields = Wrapper.GetOrderFields();
}

// Default columns on a closed dataset store the text as it is, and it goes to the application's SQL as it is: from
// a file it is taken as names only, so a column file never puts SQL into a query.
void ApplyOrder(TOrvDBGridColumns& Target, const std::string& OrderFields) {
    TOrvCustomDBGrid* Grid = Target.Grid();
    if (!Grid) return;
    Grid->SetOrderFields(Target.GetState() == csDefault ? TOrvCustomDBGrid::OrderTextOfNames(OrderFields)
                                                        : OrderFields);
}

// Replaces Target's columns by the read ones and applies their order. Once the copy has begun a failure no longer
// leaves the columns as they were: the order list is dropped and the grid still lays out what was copied.
void CopyIn(TOrvDBGridColumns& Target, TStreamedColumns& Read, TLayoutBracket& Layout) {
    auto LayOutOnFailure = host::CloseOnFailure([&Layout] { Layout.Commit(); });
    host::TFailureGuard DropCopy([&] {
        Target.OrderList()->Clear();
        Read.Columns.reset();
    });
    Target.Assign(Read.Columns.get());
    ApplyOrder(Target, Read.OrderFields);
}

} // namespace

void TOrvDBGridColumns::SaveToStream(host::TStream* Stream) {
    if (!Stream) throw host::EInvalidArgument("Columns cannot be saved to a nil stream");
    TColumnsWrapper Wrapper(nullptr);
    Wrapper.SetColumns(this);
    if (FGrid) Wrapper.SetOrderFields(FGrid->GetOrderFields());
    // Hidden columns report their width only while their grid is written; without this a hidden column would be
    // saved with width -1 and come back without its width.
    const bool MarkWriting = FGrid && !FGrid->ComponentState().Contains(host::csWriting);
    if (MarkWriting) FGrid->SetComponentStateFlag(host::csWriting, true);
    host::TScopeGuard EndWriting([&] {
        if (MarkWriting) FGrid->SetComponentStateFlag(host::csWriting, false);
    });
    Stream->WriteComponent(&Wrapper);
}

// The columns are replaced only once the whole stream was read; one order update and one layout cover the load.
void TOrvDBGridColumns::LoadFromStream(host::TStream* Stream) {
    if (!Stream) throw host::EInvalidArgument("Columns cannot be loaded from a nil stream");
    // The items are read into a fresh collection of the grid's own column class.
    TStreamedColumns Read{FGrid ? FGrid->CreateColumns() : std::make_unique<TOrvDBGridColumns>(nullptr, ItemClass()),
                          {}};
    TOrderUpdateBracket Order(FGrid);
    // Until the copy begins a failure has changed nothing, and needs no layout.
    TLayoutBracket Layout(FGrid, TLayoutBracket::lfCancel);
    ReadColumns(*this, *Stream, Read);
    CopyIn(*this, Read, Layout);
    Read.Columns.reset();
    Layout.Commit();
    Order.Commit();
}

void TOrvDBGridColumns::SaveToFile(const std::string& FileName) {
    host::TFileStream Stream(FileName, host::fmCreate);
    SaveToStream(&Stream);
}

void TOrvDBGridColumns::LoadFromFile(const std::string& FileName) {
    host::TFileStream Stream(FileName, host::fmOpenRead);
    LoadFromStream(&Stream);
}

} // namespace orv
