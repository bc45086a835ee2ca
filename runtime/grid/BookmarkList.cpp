// TOrvBookmarkList: the selected records' bookmarks in dataset order, binary search with a one-entry cache.
#include "runtime/OrvDBGrids.h"

namespace orv {

TOrvBookmarkList::TOrvBookmarkList(TOrvCustomDBGrid* AGrid)
    : FList(std::make_unique<host::TStringList>()), FGrid(AGrid) {
    FList->OnChange = [this](host::TObject*) { StringsChanged(); };
}

TOrvBookmarkList::~TOrvBookmarkList() {
    // The grid is going: empty the list without telling it.
    FList->OnChange = nullptr;
    FList->Clear();
}

host::TDataSet* TOrvBookmarkList::DataSet() const {
    return FGrid->DataLink() != nullptr ? FGrid->DataLink()->GetDataSet() : nullptr;
}

void TOrvBookmarkList::StringsChanged() {
    FCacheItem.clear();
    FCacheIndex = -1;
}

void TOrvBookmarkList::Clear() {
    if (FList->Count() == 0) return;
    FList->Clear();
    FGrid->SelectionChanged(saClear);
    FGrid->Invalidate();
}

int TOrvBookmarkList::Compare(const host::TBookmark& Item1, const host::TBookmark& Item2) const {
    return DataSet()->CompareBookmarks(Item1, Item2);
}

host::TBookmark TOrvBookmarkList::CurrentRow() const {
    if (!FLinkActive || DataSet() == nullptr) RaiseGridOperationError(host::SDataSetClosed);
    return DataSet()->GetBookmark();
}

bool TOrvBookmarkList::Find(const host::TBookmark& Item, int& Index) {
    if (FCacheIndex >= 0 && Item == FCacheItem) {
        Index = FCacheIndex;
        return FCacheFind;
    }
    int Low = 0;
    int High = FList->Count() - 1;
    bool Found = false;
    while (Low <= High) {
        const int Mid = static_cast<int>((static_cast<unsigned>(Low) + static_cast<unsigned>(High)) / 2);
        const int C = Compare(FList->Get(Mid), Item);
        if (C < 0) {
            Low = Mid + 1;
        } else {
            High = Mid - 1;
            if (C == 0) {
                Found = true;
                Low = Mid;
            }
        }
    }
    Index = Low;
    FCacheItem = Item;
    FCacheIndex = Index;
    FCacheFind = Found;
    return Found;
}

int TOrvBookmarkList::IndexOf(const host::TBookmark& Item) {
    int Index = -1;
    return Find(Item, Index) ? Index : -1;
}

bool TOrvBookmarkList::GetCurrentRowSelected() {
    int Index = 0;
    return Find(CurrentRow(), Index);
}

void TOrvBookmarkList::SetCurrentRowSelected(bool Value) {
    const host::TBookmark Current = CurrentRow();
    if (Current.empty()) return;
    int Index = 0;
    if (Find(Current, Index) == Value) return;
    if (Value)
        FList->Insert(Index, Current);
    else
        FList->Delete(Index);
    FGrid->SelectionChanged(Value ? saSelect : saUnselect);
    FGrid->InvalidateRow(FGrid->GetRow());
}

void TOrvBookmarkList::LinkActive(bool Value) {
    Clear();
    FLinkActive = Value;
}

void TOrvBookmarkList::Delete() {
    host::TDataSet* DS = DataSet();
    if (DS == nullptr || FList->Count() == 0) return;
    DS->DisableControls();
    try {
        for (int I = FList->Count() - 1; I >= 0; --I) {
            DS->SetBookmark(FList->Get(I));
            DS->Delete();
            FList->Delete(I);
        }
    } catch (...) {
        DS->EnableControls();
        FGrid->SelectionChanged(saDelete);
        throw;
    }
    DS->EnableControls();
    FGrid->SelectionChanged(saDelete);
}

bool TOrvBookmarkList::Refresh() {
    host::TDataSet* DS = DataSet();
    if (DS == nullptr) return false;
    bool Result = false;
    try {
        DS->CheckBrowseMode();
        for (int I = FList->Count() - 1; I >= 0; --I) {
            if (!DS->BookmarkValid(FList->Get(I))) {
                FList->Delete(I);
                Result = true;
            }
        }
    } catch (...) {
        DS->UpdateCursorPos();
        if (Result) {
            FGrid->SelectionChanged(saRefresh);
            FGrid->Invalidate();
        }
        throw;
    }
    DS->UpdateCursorPos();
    if (Result) {
        FGrid->SelectionChanged(saRefresh);
        FGrid->Invalidate();
    }
    return Result;
}

} // namespace orv
