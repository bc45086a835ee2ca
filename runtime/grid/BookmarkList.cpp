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
    if (Value) {
        FList->Insert(Index, Current);
#ifndef NDEBUG
        CheckConsistency();
#endif
    } else {
        FList->Delete(Index);
    }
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

void TOrvBookmarkList::CheckConsistency() const {
    const int Count = FList->Count();
    if (Count > 0 && DataSet() == nullptr)
        RaiseBrokenInvariant("TOrvBookmarkList", "invariant 1 (bookmarks belong to the linked dataset)",
                             std::to_string(Count) + " bookmarks without a dataset");
    for (int I = 1; I < Count; ++I)
        if (Compare(FList->Get(I - 1), FList->Get(I)) >= 0)
            RaiseBrokenInvariant("TOrvBookmarkList", "invariant 1 (ascending in dataset order, no duplicates)",
                                 "entries " + std::to_string(I - 1) + " and " + std::to_string(I));
    // A cached answer must still be true of the list as it is.
    if (FCacheIndex >= 0) {
        const bool Holds =
            FCacheIndex <= Count && FCacheFind == (FCacheIndex < Count && FList->Get(FCacheIndex) == FCacheItem);
        if (!Holds)
            RaiseBrokenInvariant("TOrvBookmarkList", "invariant 2 (the Find cache is emptied by every change)",
                                 "cached index " + std::to_string(FCacheIndex));
    }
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
