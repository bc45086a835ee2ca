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
    // Put and Insert call this before Changing, so a malformed bookmark raises while the list is
    // still untouched.
    int64_t Key = 0;
    if (!host::TDataSet::KeyOfBookmark(S, Key))
        throw host::EInvalidArgument("A selected row's bookmark must be a record bookmark of 8 bytes, not " +
                                     std::to_string(S.size()));
    return Key;
}

// FKeys is a gap buffer: entries fill the slots before FGapBegin and from FGapEnd on, and the
// slots between are spare. This moves the gap so that it starts at entry Index, shifting only the
// keys between the old and the new place.
void TBookmarkStrings::MoveGap(size_t Index) {
    const size_t Gap = FGapEnd - FGapBegin;
    // Without spare room no key has to move; only the place of the empty gap changes.
    if (Gap == 0) {
        FGapBegin = FGapEnd = Index;
        return;
    }
    if (Index < FGapBegin) {
        // The ranges can overlap, so the copy runs from the back. With gap [3, 7) and Index 1,
        // slots 1 and 2 go to 5 and 6, and the gap becomes [1, 5).
        std::move_backward(FKeys.begin() + static_cast<std::ptrdiff_t>(Index),
                           FKeys.begin() + static_cast<std::ptrdiff_t>(FGapBegin),
                           FKeys.begin() + static_cast<std::ptrdiff_t>(FGapEnd));
    } else if (Index > FGapBegin) {
        // Index counts entries, not slots, so the gap's width is added for the end of the source.
        // With gap [3, 7) and Index 5, slots 7 and 8 go to 3 and 4, and the gap becomes [5, 9).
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
    // Room up to twice the entries is kept (invariant 4): a list made with room for the most it could hold is
    // copied only when it came out much smaller.
    if (Keys.capacity() > 2 * Keys.size() + 16) Keys.shrink_to_fit();
    FKeys = std::move(Keys);
    FGapBegin = FGapEnd = FKeys.size();
}

// Rebuilds the vector with all spare room at the end. A request below the current count is raised
// to it, so no entry is lost.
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
    // Entries from FGapBegin on lie behind the gap. With gap [3, 7), entry 2 is in slot 2 but
    // entry 3 is in slot 7.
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
    // Doubling keeps a long series of inserts from copying the list each time. The minimum of 16
    // is needed because twice an empty list is still no room, and the write below needs a free
    // slot.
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
    // After MoveGap the doomed entry sits in slot FGapEnd, so widening the gap by one removes it.
    // For the shrink below: 128 slots with 31 entries left become 62, which leaves room to grow
    // again before the next copy.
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
    // Swapping with a temporary releases the memory, which clear() would not promise.
    std::vector<int64_t>().swap(FKeys);
    FGapBegin = FGapEnd = 0;
    Changed();
}

// A linear search by key that needs no dataset and no order. A string that is no record bookmark
// gives -1 here instead of raising.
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
    // The replaced entries join the gap and the new ones are written into it: a range next to the last change
    // moves nothing else.
    MoveGap(static_cast<size_t>(First));
    FGapEnd += static_cast<size_t>(Count);
    if (FGapEnd - FGapBegin < Keys.size()) {
        Reserve(std::max<size_t>(16, 2 * (static_cast<size_t>(this->Count()) + Keys.size())));
        MoveGap(static_cast<size_t>(First));
    }
    std::copy(Keys.begin(), Keys.end(), FKeys.begin() + static_cast<std::ptrdiff_t>(FGapBegin));
    FGapBegin += Keys.size();
    if (FKeys.size() > 64 && static_cast<size_t>(this->Count()) < FKeys.size() / 4)
        Reserve(2 * static_cast<size_t>(this->Count()));
    Changed();
}

void TBookmarkStrings::TakeKeys(std::vector<int64_t>&& Keys) {
    if (Count() == 0 && Keys.empty()) {
        std::vector<int64_t>().swap(FKeys);
        FGapBegin = FGapEnd = 0;
        return;
    }
    Changing();
    AssignKeys(std::move(Keys));
    Changed();
}

// ---------------------------------------------------------------------------------------------------------------
// The bookmark list
// ---------------------------------------------------------------------------------------------------------------

TOrvBookmarkList::TOrvBookmarkList(TOrvCustomDBGrid* AGrid)
    : FList(std::make_unique<TBookmarkStrings>()), FGrid(AGrid) {
    // Every change of the strings, from whatever method, drops the Find cache through this
    // handler. Code that changes FList need not reset the cache itself.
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
    // A negative index marks the cache as empty; Find tests it before it compares the item.
    FCacheIndex = -1;
}

void TOrvBookmarkList::Clear() {
    if (FList->Count() == 0) return;
    FList->Clear();
    FGrid->SelectionChanged(saClear);
    FGrid->Invalidate();
}

// Needs a dataset. Find reaches this only when the list has entries, so searching an empty list
// works without one.
int TOrvBookmarkList::Compare(const host::TBookmark& Item1, const host::TBookmark& Item2) const {
    return DataSet()->CompareBookmarks(Item1, Item2);
}

// Raises while the link is inactive or has no dataset. The result can be empty, which
// SetCurrentRowSelected checks for.
host::TBookmark TOrvBookmarkList::CurrentRow() const {
    if (!FLinkActive || DataSet() == nullptr) RaiseGridOperationError(host::SDataSetClosed);
    return DataSet()->GetBookmark();
}

bool TOrvBookmarkList::Find(const host::TBookmark& Item, int& Index) {
    if (FCacheIndex >= 0 && Item == FCacheItem) {
        Index = FCacheIndex;
        return FCacheFind;
    }
    bool Found = false;
    if (!FindCurrent(Item, Index, Found)) {
        int Low = 0;
        int High = FList->Count() - 1;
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
    }
    FCacheItem = Item;
    FCacheIndex = Index;
    FCacheFind = Found;
    return Found;
}

int TOrvBookmarkList::EntryByNumber(int Record, int64_t Key) const {
    // The entries are a part of the records in their order, so a record's entry, when it has one, is no later than
    // the record's number and no earlier than that less the records not selected: both ends are tried (a full
    // selection, or one whose unselected records all lie on one side of it). An entry equal to the key there is
    // the record's, whatever else the list holds. The offsets of the last few found are tried too: the records
    // painted between two holes share one.
    const int Count = FList->Count();
    const int Unselected = std::max(0, DataSet()->GetRecordCount() - Count);
    auto Holds = [&](int At) { return At >= 0 && At < Count && FList->KeyAt(At) == Key; };
    for (const int At : {Record, Record - Unselected})
        if (Holds(At)) return At;
    for (const int Offset : FOffsetHints)
        if (Holds(Record - Offset)) return Record - Offset;
    return -1;
}

void TOrvBookmarkList::NoteOffset(int Offset) const {
    if (std::find(FOffsetHints.begin(), FOffsetHints.end(), Offset) != FOffsetHints.end()) return;
    std::move_backward(FOffsetHints.begin(), FOffsetHints.end() - 1, FOffsetHints.end());
    FOffsetHints[0] = Offset;
}

bool TOrvBookmarkList::FindCurrent(const host::TBookmark& Item, int& Index, bool& Found) const {
    host::TDataSet* DS = DataSet();
    int64_t Key = 0;
    const int Count = FList->Count();
    if (Count == 0 || DS == nullptr || !FLinkActive || !host::TDataSet::KeyOfBookmark(Item, Key)) return false;
    const int RecNo = DS->GetRecNo();
    if (RecNo < 1 || Item != DS->GetBookmark()) return false;
    const int Record = RecNo - 1;
    if (const int At = EntryByNumber(Record, Key); At >= 0) {
        Index = At;
        Found = true;
        NoteOffset(Record - At);
        return true;
    }
    // Not where its number puts it: the records around it are matched with the entries from the nearest record
    // before it that is (or from the list's start, near the first record). Each answer rests on entries equal to
    // the records' keys: Found when one is Item's; not found when the entries reached go from a record before it
    // straight to one after it. Otherwise (a selection too sparse here, or entries of records gone) no answer.
    // Keys are read only once the count is known (reading any completes the listing, which a paint must not wait
    // for), and not while a new record is being inserted (the numbers after it are off by one then).
    if (DS->GetState() == host::dsInsert || !DS->GetRecordCountKnown()) return false;
    constexpr int Reach = 32;
    const int From = std::max(0, Record - Reach);
    std::vector<int64_t> Keys;
    DS->GetRecordKeys(From, std::min(DS->GetRecordCount(), Record + Reach + 1) - From, Keys);
    const int Until = From + static_cast<int>(Keys.size()); // records From..Until-1 are in Keys
    // With no answer from the window: Item is not selected when it comes before the record of the first entry or
    // after that of the last, where their numbers put them (at either end of the dataset, or as far in as the
    // records not selected allow).
    auto OutsideEntries = [&] {
        const int Records = DS->GetRecordCount();
        const int Unselected = std::max(0, Records - Count);
        auto IsRecord = [DS](int R, int64_t EntryKey) {
            std::vector<int64_t> One;
            DS->GetRecordKeys(R, 1, One);
            return One[0] == EntryKey;
        };
        for (const int R : {0, Unselected})
            if (Record < R && IsRecord(R, FList->KeyAt(0))) {
                Index = 0;
                Found = false;
                return true;
            }
        for (const int R : {Records - 1, Count - 1})
            if (R >= 0 && Record > R && R < Records && IsRecord(R, FList->KeyAt(Count - 1))) {
                Index = Count;
                Found = false;
                return true;
            }
        return false;
    };
    int Start = -1; // the record matched first (-1: from the list's start), and the entry after its
    int At = 0;
    if (From > 0) {
        for (int R = Record - 1; R >= From && Start < 0; --R)
            if (const int E = EntryByNumber(R, Keys[static_cast<size_t>(R - From)]); E >= 0) {
                Start = R;
                At = E + 1;
            }
        if (Start < 0) return OutsideEntries();
    }
    for (int R = Start + 1; R < Until; ++R) {
        if (At == Count) {
            if (R > Record) break;
            continue; // no entries after: every record from here on is unselected
        }
        if (FList->KeyAt(At) != Keys[static_cast<size_t>(R - From)]) continue;
        if (R == Record) {
            Index = At;
            Found = true;
            NoteOffset(Record - At);
            return true;
        }
        if (R > Record) {
            Index = At; // the entry of a record after Item's, with none of Item's before it
            Found = false;
            return true;
        }
        ++At;
    }
    if (At == Count) {
        Index = At;
        Found = false;
        return true;
    }
    return OutsideEntries();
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
    // A row already in the wanted state changes nothing and fires no event. Otherwise Index is
    // what the change below needs: the sorted insert position, or the entry to delete.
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

// The selection is dropped when the link opens as well as when it closes, so bookmarks never carry
// over from one activation to the next.
void TOrvBookmarkList::LinkActive(bool Value) {
    Clear();
    FLinkActive = Value;
}

// Deletes the selected records from the dataset, not just the selection.
void TOrvBookmarkList::Delete() {
    host::TDataSet* DS = DataSet();
    if (DS == nullptr || FList->Count() == 0) return;
    const host::TBookmark Here = DS->GetBookmark();
    DS->DisableControls();
    try {
        // Going from last to first leaves the indexes still to be visited unchanged.
        for (int I = FList->Count() - 1; I >= 0; --I) {
            DS->SetBookmark(FList->Get(I));
            DS->Delete();
            // The entry goes only after its record was deleted. If the dataset refuses one, that
            // record and those before it in the list stay selected.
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
    // Comparing neighbours proves the whole order, and >= catches duplicates too.
    for (int I = 1; I < Count; ++I)
        if (Compare(FList->Get(I - 1), FList->Get(I)) >= 0)
            RaiseBrokenInvariant("TOrvBookmarkList", "invariant 1 (ascending in dataset order, no duplicates)",
                                 "entries " + std::to_string(I - 1) + " and " + std::to_string(I));
    // A cached answer must still be true of the list as it is.
    if (FCacheIndex >= 0) {
        // A cached index equal to Count is legal: it is the answer for an item that sorts after
        // the last entry, and then FCacheFind must be false.
        const bool Holds =
            FCacheIndex <= Count && FCacheFind == (FCacheIndex < Count && FList->Get(FCacheIndex) == FCacheItem);
        if (!Holds)
            RaiseBrokenInvariant("TOrvBookmarkList", "invariant 2 (the Find cache is emptied by every change)",
                                 "cached index " + std::to_string(FCacheIndex));
    }
}

// Drops the entries whose record the dataset no longer finds and tells whether any went. The grid
// is notified once, and not at all when the list stayed the same.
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
    // The record's position in the dataset, negative when the record is gone or no dataset is
    // linked.
    host::TDataSet* DS = DataSet();
    return DS != nullptr ? DS->GetBookmarkIndex(host::TDataSet::BookmarkOfKey(Key)) : -1;
}

void TOrvBookmarkList::EntriesOfRange(int First, int Last, const std::vector<int64_t>* Keys, int& Begin, int& End) {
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
    // A run from the first record, or to the last one, needs no search for that end, nor does an end whose record
    // is selected and found where its number puts it: a range over the whole dataset, or one in a selection with
    // few holes, then asks the dataset for no record's place (which a sorted result may have to build an index
    // for).
    host::TDataSet* DS = DataSet();
    // (The dataset's keys are read only once the count is known: reading any completes the listing.)
    auto ByNumber = [this, DS, Keys, First](int Record) {
        if (Keys != nullptr) return EntryByNumber(Record, (*Keys)[static_cast<size_t>(Record - First)]);
        if (!DS->GetRecordCountKnown()) return -1;
        std::vector<int64_t> Key;
        DS->GetRecordKeys(Record, 1, Key);
        return EntryByNumber(Record, Key[0]);
    };
    const int FirstAt = First == 0 ? 0 : ByNumber(First);
    Begin = FirstAt >= 0 ? FirstAt : Before(First);
    if (DS->GetRecordCountKnown() && Last + 1 >= DS->GetRecordCount()) {
        End = FList->Count();
        return;
    }
    const int LastAt = ByNumber(Last);
    End = LastAt >= 0 ? LastAt + 1 : std::max(Begin, Before(Last + 1));
}

namespace {

// The keys of a run of records read from the dataset's key index a block at a time, for a walk that never looks
// further ahead of the first key it still needs than a probe (ProbeReach) goes: the run's keys are never all held
// at once.
class TRunKeys {
public:
    static constexpr int BlockKeys = 8192;
    static constexpr int ProbeReach = 64;
    // Given (Given: the run's keys, held by the caller), they are read from there.
    TRunKeys(host::TDataSet* DataSet, int First, int Count, const std::vector<int64_t>* Given)
        : FDataSet(DataSet), FFirst(First), FCount(Count), FGiven(Given) {}
    // Key of run record J (0-based); the keys from Keep on (Keep <= J < Keep + ProbeReach) stay readable.
    int64_t Key(int J, int Keep) {
        if (FGiven != nullptr) return (*FGiven)[static_cast<size_t>(J)];
        if (J < FStart || J >= FStart + static_cast<int>(FKeys.size())) {
            FStart = Keep;
            FDataSet->GetRecordKeys(FFirst + Keep, std::min(BlockKeys, FCount - Keep), FKeys);
        }
        return FKeys[static_cast<size_t>(J - FStart)];
    }
    // Keys J.. held together (at least one, J < the run's count): the first one's address, and in Length their
    // number.
    const int64_t* Stretch(int J, int& Length) {
        if (FGiven != nullptr) {
            Length = FCount - J;
            return FGiven->data() + J;
        }
        Key(J, J);
        Length = FStart + static_cast<int>(FKeys.size()) - J;
        return FKeys.data() + (J - FStart);
    }

private:
    host::TDataSet* FDataSet;
    int FFirst, FCount;
    const std::vector<int64_t>* FGiven;
    int FStart = 0;
    std::vector<int64_t> FKeys;
};

// Where one kind of change was made in a run: its first and last run record, First -1 when nowhere.
struct TChangeSpan {
    int First = -1, Last = -1;
    void Note(int From, int To) { // run records From..To-1
        if (From >= To) return;
        if (First < 0) First = From;
        Last = To - 1;
    }
};

// One report per kind of change, the kind the walk (Backwards: from the run's end) meets first first.
void ReportRun(TOrvCustomDBGrid* Grid, const TChangeSpan& Selected, const TChangeSpan& Unselected, bool Backwards) {
    const bool S = Selected.First >= 0, U = Unselected.First >= 0;
    const bool SelectFirst =
        S && (!U || (Backwards ? Selected.Last > Unselected.Last : Selected.First < Unselected.First));
    if (SelectFirst) Grid->SelectionChanged(saSelect);
    if (U) Grid->SelectionChanged(saUnselect);
    if (S && !SelectFirst) Grid->SelectionChanged(saSelect);
}

} // namespace

void TOrvBookmarkList::ApplyRange(int First, int Last, bool Backwards, bool SelectNew, bool KeepSelected,
                                  const std::vector<int64_t>* Keys) {
    host::TDataSet* DS = DataSet();
    if (DS == nullptr || First > Last) return;
    if (Keys != nullptr && Keys->size() != static_cast<size_t>(Last - First + 1))
        throw host::EInvalidArgument("A range's keys must be one for each of its " + std::to_string(Last - First + 1) +
                                     " records, not " + std::to_string(Keys->size()));
    int Begin = 0, End = 0;
    EntriesOfRange(First, Last, Keys, Begin, End);
    const int Count = Last - First + 1;
    const int Entries = End - Begin;
    // The entries keep the records' order, so each is found by walking the run's keys and the entries together: a
    // full selection inverted costs a walk of its keys, not a search for each. Entries few beside the run, when no
    // record of the run becomes selected, are looked up one by one instead of reading every key of the run.
    const bool Probe = SelectNew || static_cast<int64_t>(Entries) * 8 >= Count;
    TRunKeys Run(DS, First, Count, Keys);
    std::vector<int64_t> Next; // the span's new entries: the run's selected keys in order, then the others
    Next.reserve(static_cast<size_t>(SelectNew || KeepSelected ? Count : 0) + static_cast<size_t>(Entries));
    std::vector<int64_t> Others; // entries of no record of the run (their records gone): they stay
    TChangeSpan Selected, Unselected;
    int J = 0; // the first run record not yet decided
    // Run records J..To-1 are not selected.
    auto NotSelected = [&](int To) {
        if (SelectNew) {
            Selected.Note(J, To);
            for (; J < To; ++J)
                Next.push_back(Run.Key(J, J));
        }
        J = To;
    };
    for (int I = Begin; I < End; ++I) {
        // A stretch where the entries are the run's next keys (a full selection is one): compared side by side.
        while (Probe && I < End && J < Count) {
            int InList = 0, InRun = 0;
            const int64_t* L = FList->Stretch(I, InList);
            const int64_t* R = Run.Stretch(J, InRun);
            const int Length = std::min({InList, InRun, End - I});
            const int Same = static_cast<int>(std::mismatch(L, L + Length, R).first - L);
            if (KeepSelected)
                Next.insert(Next.end(), R, R + Same);
            else
                Unselected.Note(J, J + Same);
            I += Same;
            J += Same;
            if (Same < Length) break;
        }
        if (I == End) break;
        const int64_t Key = FList->KeyAt(I);
        int At = -1;
        if (Probe)
            for (int P = J, Reach = std::min(Count, J + TRunKeys::ProbeReach); P < Reach; ++P)
                if (Run.Key(P, J) == Key) {
                    At = P;
                    break;
                }
        if (At < 0) {
            // Far from the last one found (a sparse selection), or a record gone: its place from the dataset.
            const int Index = IndexOfKey(Key);
            if (Index >= First + J && Index <= Last) At = Index - First;
        }
        if (At < 0) {
            Others.push_back(Key);
            continue;
        }
        NotSelected(At);
        if (KeepSelected)
            Next.push_back(Key);
        else
            Unselected.Note(At, At + 1);
        J = At + 1;
    }
    NotSelected(Count);
    if (Selected.First < 0 && Unselected.First < 0) return; // nothing changed: the list stays as it is
    Next.insert(Next.end(), Others.begin(), Others.end());
    if (Begin == 0 && End == FList->Count())
        FList->TakeKeys(std::move(Next));
    else
        FList->ReplaceRange(Begin, Entries, Next);
    ReportRun(FGrid, Selected, Unselected, Backwards);
}

void TOrvBookmarkList::SelectRange(int First, int Last, bool Backwards, const std::vector<int64_t>* Keys) {
    ApplyRange(First, Last, Backwards, true, true, Keys);
}

void TOrvBookmarkList::UnselectRange(int First, int Last, bool Backwards, const std::vector<int64_t>* Keys) {
    ApplyRange(First, Last, Backwards, false, false, Keys);
}

void TOrvBookmarkList::InvertRange(int First, int Last, bool Backwards, const std::vector<int64_t>* Keys) {
    ApplyRange(First, Last, Backwards, true, false, Keys);
}

} // namespace orv
