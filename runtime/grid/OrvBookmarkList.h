// TOrvBookmarkList: the grid's multi-row selection, the bookmarks of the selected records in dataset order.
//
// Invariants:
//  1. The list is ascending by the dataset's CompareBookmarks and holds no duplicates: entries are inserted only at
//     the position Find returns.
//  2. Every change of the string list empties the Find cache, so a cached answer is reused only while the list is
//     unchanged.
//  3. Reading or writing the current row's selection needs an active link (EInvalidGridOperation SDataSetClosed);
//     Count and Items work in every state.
//  4. Entries are the records' 8-byte keys, held as integers in a gap buffer (8 bytes each, at most twice that with
//     the spare room); a list that shrinks to a quarter of its room, or is emptied, gives the memory back.
//  5. Bulk changes nobody listens to record by record (the grid's SelectionListened false) are reported once per
//     kind of change (saSelect, saUnselect) in the order the walk would first make it, not once per record.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/db/DataSet.h"
#include "host/db/Fields.h"
#include "host/classes/Lists.h"

namespace orv {

class TOrvCustomDBGrid;

// The string list of the selection: a string list to its users, a gap buffer of keys inside, so that a run of
// inserts or deletes at neighbouring places (a walk in either direction) moves each entry at most once. Only
// bookmarks of this layer's datasets (8 bytes) go in; anything else is refused with EInvalidArgument.
class TBookmarkStrings : public host::TStringList {
public:
    HOST_CLASS_NAME(TBookmarkStrings)
    int Count() const override { return static_cast<int>(FKeys.size() - (FGapEnd - FGapBegin)); }
    std::string Get(int Index) const override;
    void Put(int Index, const std::string& S) override;
    host::TObject* GetObject(int Index) const override;
    void PutObject(int Index, host::TObject* AObject) override;
    void Insert(int Index, const std::string& S) override;
    void Delete(int Index) override;
    void Clear() override;
    int Add(const std::string& S) override;
    int IndexOf(const std::string& S) const override;

    int64_t KeyAt(int Index) const {
        const size_t I = static_cast<size_t>(Index);
        return FKeys[I < FGapBegin ? I : I + (FGapEnd - FGapBegin)];
    }
    // Entries Index.. that lie together in memory (up to the gap or the end): the first one's address, and in
    // Length their number (Index < Count()).
    const int64_t* Stretch(int Index, int& Length) const {
        const size_t I = static_cast<size_t>(Index);
        const size_t At = I < FGapBegin ? I : I + (FGapEnd - FGapBegin);
        Length = static_cast<int>((I < FGapBegin ? FGapBegin : FKeys.size()) - At);
        return FKeys.data() + At;
    }
    // Entries First..First+Count-1 become Keys, in one change, in place: the entries outside stay where they are
    // unless the room is too small.
    void ReplaceRange(int First, int Count, const std::vector<int64_t>& Keys);
    // The entries become Keys (taken over, not copied), in one change.
    void TakeKeys(std::vector<int64_t>&& Keys);
    // Removes the entries Drop says yes to, in one change; returns how many went.
    template <typename F> int RemoveIf(F&& Drop);
    // Bytes held, spare room included.
    size_t MemoryUsed() const { return FKeys.capacity() * sizeof(int64_t); }

private:
    static int64_t KeyOf(const std::string& S);
    void MoveGap(size_t Index);     // the gap starts at entry Index
    void Reserve(size_t Entries);   // room for that many entries, the gap at the end
    std::vector<int64_t> Contents() const;
    void AssignKeys(std::vector<int64_t>&& Keys);
    std::vector<int64_t> FKeys;     // entries, with the unused slots [FGapBegin, FGapEnd) among them
    size_t FGapBegin = 0;
    size_t FGapEnd = 0;
};

template <typename F> int TBookmarkStrings::RemoveIf(F&& Drop) {
    std::vector<int64_t> Kept;
    const int N = Count();
    for (int I = 0; I < N; ++I)
        if (!Drop(KeyAt(I))) Kept.push_back(KeyAt(I));
    const int Gone = N - static_cast<int>(Kept.size());
    if (Gone == 0) return 0;
    Changing();
    AssignKeys(std::move(Kept));
    Changed();
    return Gone;
}

// The selected rows of a grid, as bookmarks in the dataset's order.
class TOrvBookmarkList {
public:
    explicit TOrvBookmarkList(TOrvCustomDBGrid* AGrid);
    ~TOrvBookmarkList();
    TOrvBookmarkList(const TOrvBookmarkList&) = delete;
    TOrvBookmarkList& operator=(const TOrvBookmarkList&) = delete;

    int GetCount() const { return FList->Count(); }
    host::TBookmark GetItem(int Index) const { return FList->Get(Index); }
    bool GetCurrentRowSelected();
    void SetCurrentRowSelected(bool Value);

    // Empties the selection; fires SelectionChanged(saClear) and repaints only when it was not empty.
    void Clear();
    int Compare(const host::TBookmark& Item1, const host::TBookmark& Item2) const;
    host::TBookmark CurrentRow() const;
    // Whether Item is selected; Index receives its position or the position where it would go.
    bool Find(const host::TBookmark& Item, int& Index);
    int IndexOf(const host::TBookmark& Item);
    void LinkActive(bool Value);
    // Deletes every selected record from the dataset, last first.
    void Delete();
    // Drops bookmarks whose records are gone; true when any was dropped.
    bool Refresh();
    // The string list itself, for the selection operations that insert and delete directly.
    TBookmarkStrings* List() const { return FList.get(); }
    // Range operations over records First..Last (0-based numbers, First <= Last) of the dataset, for bulk changes
    // nobody listens to record by record: one pass over the list and the range's keys, read a block at a time from
    // the dataset's key index. Each reports one SelectionChanged per kind of change made, in the order of the walk
    // (Backwards: from Last down to First, invariant 5); they do not repaint. The list changes only at the end, so an
    // error on the way leaves it as it was. Keys, when given, are the run's keys in order (a caller that read them
    // otherwise); else they are read from the dataset.
    void SelectRange(int First, int Last, bool Backwards, const std::vector<int64_t>* Keys = nullptr);
    void UnselectRange(int First, int Last, bool Backwards, const std::vector<int64_t>* Keys = nullptr);
    void InvertRange(int First, int Last, bool Backwards, const std::vector<int64_t>* Keys = nullptr);
    // Throws EInvalidGridOperation naming the first invariant above that is broken (debug builds check it after
    // every insert; tests call it after each step).
    void CheckConsistency() const;

private:
    void StringsChanged();
    host::TDataSet* DataSet() const;
    // The list's entries for records First..Last: [Begin, End) (entries of gone records are skipped over).
    void EntriesOfRange(int First, int Last, const std::vector<int64_t>* Keys, int& Begin, int& End);
    // The position of the entry of record Record (0-based) whose key is Key, when it sits where the record's number
    // puts it in a selection with its unselected records on one side (a full selection); -1 when not there.
    int EntryByNumber(int Record, int64_t Key) const;
    void NoteOffset(int Offset) const;
    // Answers Find for the current record's bookmark without asking the dataset for any record's place, from the
    // keys of the records around it (a full selection, one with few holes); False when those do not tell.
    bool FindCurrent(const host::TBookmark& Item, int& Index, bool& Found) const;
    // The dataset number of an entry's record, -1 when it is gone.
    int IndexOfKey(int64_t Key) const;
    // A range operation: records of the run that were not selected become selected when SelectNew, those that
    // were stay when KeepSelected.
    void ApplyRange(int First, int Last, bool Backwards, bool SelectNew, bool KeepSelected,
                    const std::vector<int64_t>* Keys);

    std::unique_ptr<TBookmarkStrings> FList;
    TOrvCustomDBGrid* FGrid;
    std::string FCacheItem;
    int FCacheIndex = -1;
    bool FCacheFind = false;
    bool FLinkActive = false;
    // Records not selected before the entries the current record's searches found last, newest first (guesses,
    // each checked against the list before use).
    mutable std::array<int, 4> FOffsetHints{};
};

} // namespace orv
