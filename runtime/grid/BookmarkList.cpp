// TOrvBookmarkList: the selected records' bookmarks in dataset order, binary search with a one-entry cache, and
// the range operations that merge a run of records into the list in one pass.
#include <algorithm>

#include "runtime/data/OrvGridDataLink.h"
#include "runtime/grid/GridErrors.h"
#include "runtime/grid/OrvBookmarkList.h"
#include "runtime/grid/OrvDBGrid.h"

namespace orv {

// ---------------------------------------------------------------------------------------------------------------
// The key vector behind the string list
// ---------------------------------------------------------------------------------------------------------------

int64_t TBookmarkStrings::KeyOf(const std::string& S) {
    int64_t Key = 0;
    if (!host::TDataSet::KeyOfBookmark(S, Key))
        throw host::EInvalidArgument("A selected row's bookmark must be a record bookmark of 8 bytes, not " +
                                     std::to_string(S.size()));
    return Key;
}

void TBookmarkStrings::MoveGap(size_t Index) {
    const size_t Gap = FGapEnd - FGapBegin;
    if (Gap == 0) {
        FGapBegin = FGapEnd = Index;
        return;
    }
    if (Index < FGapBegin) {
        std::move_backward(FKeys.begin() + static_cast<std::ptrdiff_t>(Index),
                           FKeys.begin() + static_cast<std::ptrdiff_t>(FGapBegin),
                           FKeys.begin() + static_cast<std::ptrdiff_t>(FGapEnd));
    } else if (Index > FGapBegin) {
        std::move(FKeys.begin() + static_cast<std::ptrdiff_t>(FGapEnd),
                  FKeys.begin() + static_cast<std::ptrdiff_t>(Index + Gap),
                  FKeys.begin() + static_cast<std::ptrdiff_t>(FGapBegin));
    }
    FGapBegin = Index;
    FGapEnd = Index + Gap;
}

std::vector<int64_t> TBookmarkStrings::Contents() const {
    std::vector<int64_t> Out;
    Out.reserve(static_cast<size_t>(Count()));
    Out.insert(Out.end(), FKeys.begin(), FKeys.begin() + static_cast<std::ptrdiff_t>(FGapBegin));
    Out.insert(Out.end(), FKeys.begin() + static_cast<std::ptrdiff_t>(FGapEnd), FKeys.end());
    return Out;
}

void TBookmarkStrings::AssignKeys(std::vector<int64_t>&& Keys) {
    Keys.shrink_to_fit();
    FKeys = std::move(Keys);
    FGapBegin = FGapEnd = FKeys.size();
}

void TBookmarkStrings::Reserve(size_t Entries) {
    std::vector<int64_t> Next = Contents();
    const size_t N = Next.size();
    Next.resize(std::max(Entries, N));
    FKeys.swap(Next);
    FGapBegin = N;
    FGapEnd = FKeys.size();
}

std::string TBookmarkStrings::Get(int Index) const {
    CheckIndex(Index, Count());
    return host::TDataSet::BookmarkOfKey(KeyAt(Index));
}

void TBookmarkStrings::Put(int Index, const std::string& S) {
    CheckIndex(Index, Count());
    const int64_t Key = KeyOf(S);
    Changing();
    const size_t I = static_cast<size_t>(Index);
    FKeys[I < FGapBegin ? I : I + (FGapEnd - FGapBegin)] = Key;
    Changed();
}

host::TObject* TBookmarkStrings::GetObject(int Index) const {
    CheckIndex(Index, Count());
    return nullptr;
}

void TBookmarkStrings::PutObject(int Index, host::TObject* AObject) {
    CheckIndex(Index, Count());
    if (AObject != nullptr) throw host::EInvalidArgument("The selection's list holds no objects");
}

void TBookmarkStrings::Insert(int Index, const std::string& S) {
    CheckIndex(Index, Count() + 1);
    const int64_t Key = KeyOf(S);
    Changing();
    if (FGapBegin == FGapEnd) Reserve(std::max<size_t>(16, 2 * static_cast<size_t>(Count())));
    MoveGap(static_cast<size_t>(Index));
    FKeys[FGapBegin++] = Key;
    Changed();
}

int TBookmarkStrings::Add(const std::string& S) {
    Insert(Count(), S);
    return Count() - 1;
}

void TBookmarkStrings::Delete(int Index) {
    CheckIndex(Index, Count());
    Changing();
    MoveGap(static_cast<size_t>(Index));
    ++FGapEnd;
    // A list that shrank to a quarter of its room gives the rest back.
    if (FKeys.size() > 64 && static_cast<size_t>(Count()) < FKeys.size() / 4) Reserve(2 * static_cast<size_t>(Count()));
    Changed();
}

void TBookmarkStrings::Clear() {
    if (Count() == 0) {
        std::vector<int64_t>().swap(FKeys); // only spare room: nothing changes
        FGapBegin = FGapEnd = 0;
        return;
    }
    Changing();
    std::vector<int64_t>().swap(FKeys);
    FGapBegin = FGapEnd = 0;
    Changed();
}

int TBookmarkStrings::IndexOf(const std::string& S) const {
    int64_t Key = 0;
    if (!host::TDataSet::KeyOfBookmark(S, Key)) return -1;
    for (int I = 0; I < Count(); ++I)
        if (KeyAt(I) == Key) return I;
    return -1;
}

void TBookmarkStrings::ReplaceRange(int First, int Count, const std::vector<int64_t>& Keys) {
    CheckIndex(First, this->Count() + 1);
    if (Count < 0) CheckIndex(Count, 0);
    CheckIndex(First + Count, this->Count() + 1);
    if (Count == 0 && Keys.empty()) return;
    Changing();
    std::vector<int64_t> Next;
    Next.reserve(static_cast<size_t>(this->Count() - Count) + Keys.size());
    for (int I = 0; I < First; ++I)
        Next.push_back(KeyAt(I));
    Next.insert(Next.end(), Keys.begin(), Keys.end());
    for (int I = First + Count; I < this->Count(); ++I)
        Next.push_back(KeyAt(I));
    AssignKeys(std::move(Next));
    Changed();
}

// ---------------------------------------------------------------------------------------------------------------
// The bookmark list
// ---------------------------------------------------------------------------------------------------------------

TOrvBookmarkList::TOrvBookmarkList(TOrvCustomDBGrid* AGrid)
    : FList(std::make_unique<TBookmarkStrings>()), FGrid(AGrid) {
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
    const host::TBookmark Here = DS->GetBookmark();
    DS->DisableControls();
    try {
        for (int I = FList->Count() - 1; I >= 0; --I) {
            DS->SetBookmark(FList->Get(I));
            DS->Delete();
            FList->Delete(I);
        }
    } catch (...) {
        // A refused delete leaves the user on the record they were on, not on the one that could not go; the
        // delete's error is the one to report, so a failing way back is dropped.
        try {
            if (!Here.empty() && DS->BookmarkValid(Here)) DS->SetBookmark(Here);
        } catch (...) {
        }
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
        // One pass: the entries of records that went are dropped together.
        Result = FList->RemoveIf([this](int64_t Key) { return IndexOfKey(Key) < 0; }) > 0;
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

// ---------------------------------------------------------------------------------------------------------------
// Ranges: the run's keys come from the dataset's key index in one call, the list's entries of the run are found by
// binary search, and the new run is written back in one change: linear in the run and the list, either direction.
// ---------------------------------------------------------------------------------------------------------------

int TOrvBookmarkList::IndexOfKey(int64_t Key) const {
    host::TDataSet* DS = DataSet();
    return DS != nullptr ? DS->GetBookmarkIndex(host::TDataSet::BookmarkOfKey(Key)) : -1;
}

void TOrvBookmarkList::EntriesOfRange(int First, int Last, int& Begin, int& End) {
    // Entries of gone records compare after every record (as CompareBookmarks orders them), so a search for a
    // position treats them as past the end.
    auto Before = [this](int Position) {
        int Low = 0, High = FList->Count();
        while (Low < High) {
            const int Mid = Low + (High - Low) / 2;
            const int At = IndexOfKey(FList->KeyAt(Mid));
            if (At >= 0 && At < Position)
                Low = Mid + 1;
            else
                High = Mid;
        }
        return Low;
    };
    Begin = Before(First);
    End = std::max(Begin, Before(Last + 1));
}

namespace {

// Fires one event per record of the run in walk order; Actions[i] is the action of record First + i, or -1.
void ReportRun(TOrvCustomDBGrid* Grid, const std::vector<signed char>& Actions, bool Backwards) {
    const int N = static_cast<int>(Actions.size());
    for (int I = 0; I < N; ++I) {
        const signed char A = Actions[static_cast<size_t>(Backwards ? N - 1 - I : I)];
        if (A >= 0) Grid->SelectionChanged(static_cast<TSelectAction>(A));
    }
}

} // namespace

void TOrvBookmarkList::ApplyRange(int First, int Last, bool Backwards, bool SelectNew, bool KeepSelected) {
    host::TDataSet* DS = DataSet();
    if (DS == nullptr || First > Last) return;
    int Begin = 0, End = 0;
    EntriesOfRange(First, Last, Begin, End);
    // Which records of the run are selected now; entries between the bounds that are not of the run (none while
    // the list keeps its order) stay.
    const size_t Count = static_cast<size_t>(Last - First + 1);
    std::vector<bool> Was(Count, false);
    std::vector<int64_t> Others;
    // The run's keys in record order, when the new selection needs them or the entries are many: the entries keep
    // the records' order, so each is found by walking both together rather than by a search per entry (a full
    // selection inverted costs a walk of its keys, not a lookup of each).
    std::vector<int64_t> Run;
    const bool Merge = SelectNew || static_cast<size_t>(End - Begin) * 8 >= Count;
    if (Merge) DS->GetRecordKeys(First, Last - First + 1, Run);
    size_t After = 0; // the run's record after the last entry found in it
    for (int I = Begin; I < End; ++I) {
        const int64_t Key = FList->KeyAt(I);
        if (Merge) {
            const size_t Limit = std::min(Run.size(), After + 64);
            size_t Probe = After;
            while (Probe < Limit && Run[Probe] != Key)
                ++Probe;
            if (Probe < Limit) {
                Was[Probe] = true;
                After = Probe + 1;
                continue;
            }
        }
        // Far from the last one found (a sparse selection), or a record gone: its place from the dataset.
        const int At = IndexOfKey(Key);
        if (At >= First && At <= Last) {
            Was[static_cast<size_t>(At - First)] = true;
            After = std::max(After, static_cast<size_t>(At - First) + 1);
        } else {
            Others.push_back(Key);
        }
    }
    std::vector<int64_t> Next;
    std::vector<signed char> Actions(Was.size(), -1);
    for (size_t I = 0; I < Was.size(); ++I) {
        const bool Now = Was[I] ? KeepSelected : SelectNew;
        if (Now) Next.push_back(Run[I]);
        if (Now != Was[I]) Actions[I] = static_cast<signed char>(Now ? saSelect : saUnselect);
    }
    Next.insert(Next.end(), Others.begin(), Others.end());
    std::vector<int64_t>().swap(Run);
    if (End > Begin || !Next.empty()) FList->ReplaceRange(Begin, End - Begin, Next);
    ReportRun(FGrid, Actions, Backwards);
}

void TOrvBookmarkList::SelectRange(int First, int Last, bool Backwards) {
    ApplyRange(First, Last, Backwards, true, true);
}

void TOrvBookmarkList::UnselectRange(int First, int Last, bool Backwards) {
    ApplyRange(First, Last, Backwards, false, false);
}

void TOrvBookmarkList::InvertRange(int First, int Last, bool Backwards) {
    ApplyRange(First, Last, Backwards, true, false);
}

} // namespace orv
