// TOrvBookmarkList: the grid's multi-row selection, the bookmarks of the selected records in dataset order.
//
// Invariants:
//  1. The list is ascending by the dataset's CompareBookmarks and holds no duplicates: entries are inserted only at
//     the position Find returns.
//  2. Every change of the string list empties the Find cache, so a cached answer is reused only while the list is
//     unchanged.
//  3. Reading or writing the current row's selection needs an active link (EInvalidGridOperation SDataSetClosed);
//     Count and Items work in every state.
#pragma once

#include <memory>
#include <string>

#include "host/DB.h"
#include "host/classes/Lists.h"

namespace orv {

class TOrvCustomDBGrid;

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
    host::TStringList* List() const { return FList.get(); }
    // Throws EInvalidGridOperation naming the first invariant above that is broken (debug builds check it after
    // every insert; tests call it after each step).
    void CheckConsistency() const;

private:
    void StringsChanged();
    host::TDataSet* DataSet() const;

    std::unique_ptr<host::TStringList> FList;
    TOrvCustomDBGrid* FGrid;
    std::string FCacheItem;
    int FCacheIndex = -1;
    bool FCacheFind = false;
    bool FLinkActive = false;
};

} // namespace orv
