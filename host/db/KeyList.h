// The key list a listing holds: the keys of a result in result order, as a run or a full list, with the search
// order that finds a key's place. Invariants 1 to 3 of host/db/KeyListing.h are its part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

// The keys of a result in result order: a run of consecutive keys, or a full list with an index sorted by key
// built on the first search that needs it and kept up to date by edits and by keys that join the end.
class TKeyList {
public:
    void Clear() { *this = TKeyList(); }
    void AssignRun(int64_t First, int Count);
    void Assign(std::vector<int64_t> Keys);
    // Keys First..First+Count-1 join the end (a span without gaps).
    void AppendRun(int64_t First, int Count);
    // Keys join the end in their order.
    void Append(const int64_t* Keys, size_t Count);
    void Append(const std::vector<int64_t>& Keys) { Append(Keys.data(), Keys.size()); }
    void Reserve(size_t Count);
    // Gives back room taken for keys that did not come.
    void Trim();
    // Hands the pages of a list about to be freed back to the system a piece at a time (the keys read as zero
    // then): the free that follows holds the process's memory map for moments only, not the tens of milliseconds
    // unmapping millions of keys at once takes, during which another thread's allocation waits.
    void DiscardPages();

    int Count() const { return FRun ? FCount : static_cast<int>(FKeys.size()); }
    int64_t At(int Index) const { return FRun ? FBase + Index : FKeys[static_cast<size_t>(Index)]; }
    bool IsRun() const { return FRun; }
    // Whether the keys strictly ascend (a table in key order, a copy).
    bool Ascending() const { return FRun || FAscending; }
    // Whether some key is listed twice (a result that cannot be keyed by it).
    bool HasDuplicates() const;
    // The keys are known to be listed once each (a source that cannot repeat one): searches near the last place
    // found, and of the keys found lately, need no search order then. Reset by Clear and Assign.
    void SetKnownUnique(bool Value) { FKnownUnique = Value; }
    // Index of Key (its first place in result order), -1 when it is not listed.
    int Find(int64_t Key) const;
    // Edits of the list; the record keeps its place.
    void Insert(int Index, int64_t Key);
    void Erase(int Index);
    void Replace(int Index, int64_t Key);
    // Bytes the list holds now (keys and search order, with the room reserved).
    size_t MemoryBytes() const { return FKeys.capacity() * sizeof(int64_t) + FOrder.capacity() * sizeof(int32_t); }

    // Invariants 1 to 3 of the header; Report(invariant, rule) is called for the first one broken.
    template <typename R> void Check(R&& Report) const;

private:
    void PushBack(int64_t Key);
    void Expand();
    void MergeTail() const;
    bool CountingOrder() const;
    // Position of (Key, Index) in the search order (which covers every key).
    size_t OrderPosition(int64_t Key, int Index) const;
    void DropOrder() const { std::vector<int32_t>().swap(FOrder); }
    void KeepUnique(size_t At);
    // Index of Key among the places found lately and around the last of them, -1 when it is not there; for keys
    // listed once each only (a place found so is the key's only one).
    int FindNear(int64_t Key) const;
    // Notes I as the place last found; returns it.
    int Found(int I) const;

    bool FRun = true;
    int64_t FBase = 1;
    int FCount = 0;
    std::vector<int64_t> FKeys;
    bool FAscending = true;
    // Indexes of the first FOrder.size() keys sorted by (key, index), empty until a search needs it; whether the
    // keys after them ascend (then they are searched on their own, else merged in first).
    mutable std::vector<int32_t> FOrder;
    mutable bool FTailAscending = true;
    // Whether the keys the search order covers are all different (then a key found next to the last one found is
    // its only place: walks in result order search in constant time), and the place last found.
    mutable bool FOrderUnique = false;
    mutable int FHint = -1;
    // The places found lately, one up (0 where none): a painted screen searches its rows and the selected records
    // again and again. An edit may leave one stale, which the key read back there tells.
    static constexpr int kRecent = 16;
    mutable std::array<int, kRecent> FRecent{};
    mutable int FRecentNext = 0;
    bool FKnownUnique = false; // the source lists every key once (and edits bring new keys only)
    mutable int FScans = 0;    // searches made by scanning since the search order last covered every key
    size_t FReserve = 0; // room to take when the run becomes a list
};

template <typename R> void TKeyList::Check(R&& Report) const {
    if (FRun && !FKeys.empty()) Report(1, "a run keeps a list");
    if (FRun && FCount < 0) Report(1, "a run of negative length");
    if (FRun) return;
    if (FAscending)
        for (size_t I = 1; I < FKeys.size(); ++I)
            if (FKeys[I - 1] >= FKeys[I]) {
                Report(2, "a list said to ascend does not");
                return;
            }
    if (FOrder.size() > FKeys.size()) {
        Report(3, "the search order holds more places than there are keys");
        return;
    }
    std::vector<bool> Seen(FOrder.size());
    for (size_t I = 0; I < FOrder.size(); ++I) {
        const auto P = static_cast<size_t>(FOrder[I]);
        if (P >= FOrder.size() || Seen[P]) {
            Report(3, "the search order is not a permutation of the keys it covers");
            return;
        }
        Seen[P] = true;
        if (I > 0) {
            const auto Q = static_cast<size_t>(FOrder[I - 1]);
            if (FKeys[Q] > FKeys[P] || (FKeys[Q] == FKeys[P] && Q > P)) {
                Report(3, "the search order is not sorted by key and place");
                return;
            }
        }
    }
    if (FTailAscending)
        for (size_t I = FOrder.size() + 1; I < FKeys.size(); ++I)
            if (FKeys[I - 1] >= FKeys[I]) {
                Report(3, "the keys after the search order are said to ascend and do not");
                return;
            }
}

} // namespace host
