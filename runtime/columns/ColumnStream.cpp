// The column stream: saving and loading a column set with the grid's sort order through TColumnsWrapper.
#include <memory>
#include <vector>

#include "runtime/columns/OrvColumns.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

namespace {

// Sets a component state flag for a scope and puts back what was there before.
class StateFlagScope {
public:
    StateFlagScope(host::TComponent* Component, host::TComponentStateFlag Flag)
        : FComponent(Component), FFlag(Flag), FWasSet(Component && Component->ComponentState().Contains(Flag)) {
        if (FComponent && !FWasSet) FComponent->SetComponentStateFlag(FFlag, true);
    }
    ~StateFlagScope() {
        if (FComponent && !FWasSet) FComponent->SetComponentStateFlag(FFlag, false);
    }
    StateFlagScope(const StateFlagScope&) = delete;
    StateFlagScope& operator=(const StateFlagScope&) = delete;

private:
    host::TComponent* FComponent;
    host::TComponentStateFlag FFlag;
    bool FWasSet;
};

} // namespace

void TOrvDBGridColumns::SaveToStream(host::TStream* Stream) {
    if (!Stream) throw host::EInvalidArgument("Columns cannot be saved to a nil stream");
    TColumnsWrapper Wrapper(nullptr);
    Wrapper.SetColumns(this);
    if (FGrid) Wrapper.SetOrderFields(FGrid->GetOrderFields());
    // Hidden columns report their width only while their grid is written; without this a hidden column would be
    // saved with width -1 and come back without its width.
    StateFlagScope Writing(FGrid, host::csWriting);
    Stream->WriteComponent(&Wrapper);
}

void TOrvDBGridColumns::LoadFromStream(host::TStream* Stream) {
    if (!Stream) throw host::EInvalidArgument("Columns cannot be loaded from a nil stream");
    // The items are read into a fresh collection of the grid's own column class, and replace these columns only
    // once the whole stream was read.
    std::unique_ptr<TOrvDBGridColumns> Loaded =
        FGrid ? FGrid->CreateColumns() : std::make_unique<TOrvDBGridColumns>(nullptr, ItemClass());
    TColumnsWrapper Wrapper(nullptr);
    Wrapper.SetColumns(Loaded.get());
    // Reading the titles' markers puts the temporary columns into the order list; what was there before comes
    // back when the stream turns out to be bad.
    const std::vector<void*> SavedOrder = FOrderList->Items();
    bool Replaced = false;
    if (FGrid) {
        FGrid->BeginOrderUpdate();
        FGrid->BeginLayout();
    }
    try {
        FOrderList->Clear();
        Stream->ReadComponent(&Wrapper);
        FOrderList->Clear();
        Replaced = true;
        Assign(Loaded.get());
        if (FGrid) FGrid->SetOrderFields(Wrapper.GetOrderFields());
    } catch (...) {
        FOrderList->Clear();
        if (!Replaced)
            for (void* Column : SavedOrder)
                FOrderList->Add(Column);
        Loaded.reset();
        if (FGrid) {
            // Columns that were replaced still need their layout; the first error is the one reported.
            if (Replaced) {
                try {
                    FGrid->EndLayout();
                } catch (...) {
                }
            } else {
                FGrid->CancelLayout();
            }
            FGrid->EndOrderUpdate();
        }
        throw;
    }
    Loaded.reset();
    if (FGrid) {
        try {
            FGrid->EndLayout();
        } catch (...) {
            FGrid->EndOrderUpdate();
            throw;
        }
        FGrid->EndOrderUpdate();
    }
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
