// The key listing: the keys of a dataset's result in result order, listed lazily from a backend's key source,
// with the count (exact or estimated), search, background slices, progress and cancel. Every backend that keeps
// one 8-byte key per record lists through it; a backend supplies only a TKeySource.
//
// States (TKeyListing):
//
//     Start(Source) ----> lsListing --- source ran out (NextKeys false) ---------------> lsDone
//     Assign(Keys) ---------------------------------------------------------------------> lsDone
//                         lsListing --- source failed and cannot resume, record numbers
//                                       full, or Stop() ----------------------------------> lsStopped
//     Clear() -> lsDone (no keys)
//
//   lsListing: keys come by demand (CountUpTo, KeyAt, Find) or in background slices (Continue); a cancel from the
//   dataset's OnProgress raises EAbort and keeps the listing where it was; a failed slice of a resumable source
//   adds nothing and the listing stays. lsStopped keeps the keys listed until then and reports ListingStopped.
//
// Invariants (CheckConsistency raises EDatabaseError naming the first one broken):
//  1. The keys are held either as a run (First, Count: key i is First + i, no list) or as a full list; a run keeps
//     no list.
//  2. FAscending implies that the full list strictly ascends.
//  3. The search order, when built, holds the indexes 0..n-1 of the first n keys, sorted by (key, index); the
//     keys after them strictly ascend when FTailAscending says so.
//  4. A source is held exactly while the state is lsListing.
//  5. The count is exact (Complete) only in lsDone and lsStopped; meanwhile the estimate is at least one more than
//     the keys listed and below INT32_MAX; the keys listed never reach INT32_MAX.
//  6. A complete list of N keys costs at most 12 bytes per key (8 for the key, 4 for its place in the search
//     order), the list of an ascending result 8, a run nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class TDataSet;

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

    int Count() const { return FRun ? FCount : static_cast<int>(FKeys.size()); }
    int64_t At(int Index) const { return FRun ? FBase + Index : FKeys[static_cast<size_t>(Index)]; }
    bool IsRun() const { return FRun; }
    // Whether the keys strictly ascend (a table in key order, a copy).
    bool Ascending() const { return FRun || FAscending; }
    // Whether some key is listed twice (a result that cannot be keyed by it).
    bool HasDuplicates() const;
    // The keys are known to be listed once each (a source that cannot repeat one): searches next to the last place
    // found need no search order then. Reset by Clear and Assign.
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
    // Position of (Key, Index) in the search order (which covers every key).
    size_t OrderPosition(int64_t Key, int Index) const;
    void DropOrder() const { std::vector<int32_t>().swap(FOrder); }
    void KeepUnique(size_t At);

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
    bool FKnownUnique = false; // the source lists every key once (and edits bring new keys only)
    mutable int FScans = 0;    // searches made by scanning since the search order last covered every key
    size_t FReserve = 0; // room to take when the run becomes a list
};

// What a backend supplies: the next keys of its result in order, an estimate of how many there are, and a stop.
// Minimal source: NextKeys appends up to Work keys and returns false at the end; Estimate returns Listed + 1.
class TKeySource {
public:
    virtual ~TKeySource() = default;
    // Appends about Work more keys to Into in result order (AppendRun for a span without gaps); Through, for a
    // source whose keys ascend, is the key the caller waits for (the source may stop there). Returns false when
    // no keys are left. On failure it raises with nothing appended.
    virtual bool NextKeys(int Work, int64_t Through, TKeyList& Into) = 0;
    // The whole count as far as the source can tell, given Listed keys listed (the engine clamps it).
    virtual int64_t Estimate(int Listed) const = 0;
    // Whether the keys come in ascending order: a key below NextKey() that is not listed is not in the result.
    virtual bool KeysAscend() const { return false; }
    virtual int64_t NextKey() const { return INT64_MIN; }
    // Whether a key written now into the result would be met by the listing still to come (listed there).
    virtual bool WillList(int64_t /*Key*/) const { return false; }
    // Whether the source cannot list a key twice (rowids of one table, a key of a plan that yields rows once).
    virtual bool KeysUnique() const { return false; }
    // Whether a failed NextKeys leaves the source able to go on (else the listing stops with what it has).
    virtual bool Resumable() const { return false; }
    // The fewest keys worth one call (0: a source that may be called for none, to hear of a slice).
    virtual int MinSlice() const { return 64; }
    // Keys NextKeys gives now without waiting for them (a source fed by another thread); a background slice takes
    // no more than these. At least 1 once the source is at its end, so that the end is seen.
    virtual int Ready() const { return INT32_MAX; }
    // Waits up to For for keys to become ready (a background slice with nothing to take spends its budget here
    // rather than coming back at once).
    virtual void AwaitReady(std::chrono::steady_clock::duration /*For*/) {}
    // Ends the listing early and lets go of what it holds (statements, cursors, connections).
    virtual void Stop() noexcept {}
};

// The keys of one result, listed lazily from its key source, with the count, search and background slices.
class TKeyListing {
public:
    enum TState { lsDone, lsListing, lsStopped };

    TKeyListing() = default;
    ~TKeyListing() { Clear(); }
    TKeyListing(TKeyListing&&) noexcept = default;
    TKeyListing& operator=(TKeyListing&&) noexcept = default;

    // The dataset told how waits go (OnProgress) and named in errors.
    void SetOwner(TDataSet* Owner) { FOwner = Owner; }
    // Starts listing from Source, the keys so far cleared; lists up to First keys at once.
    void Start(std::unique_ptr<TKeySource> Source, int First);
    // Every key at once: the listing is complete.
    void Assign(std::vector<int64_t> Keys);
    void AssignRun(int64_t First, int Count);
    // No keys, no source (a close).
    void Clear() noexcept;
    // Ends the listing with the keys it has (ListingStopped).
    void Stop() noexcept;

    TState State() const { return FState; }
    bool Complete() const { return FState != lsListing; }
    bool Stopped() const { return FState == lsStopped; }
    int Listed() const { return FKeys.Count(); }
    const TKeyList& Keys() const { return FKeys; }
    TKeyList& Keys() { return FKeys; }
    TKeySource* Source() const { return FSource.get(); }

    // The exact count (the listing is finished first).
    int Count();
    // min(count, Limit), listing no further. A wait of many keys tells the owner how it goes; a cancel raises
    // EAbort with what was listed kept (the listing goes on when next needed).
    int CountUpTo(int Limit);
    void Finish() { CountUpTo(INT32_MAX - 1); }
    int64_t KeyAt(int Index);
    // Index of Key, listing as far as it may still come; -1 when it is not in the result.
    int Find(int64_t Key);
    int FindListed(int64_t Key) const { return FKeys.Find(Key); }
    bool WillList(int64_t Key) const { return FSource && FSource->WillList(Key); }
    // Lists for about Budget and tells the owner how far it got; true while keys are left. The slice size follows
    // the time the last slices took per key, so that a call keeps to its budget.
    bool Continue(std::chrono::steady_clock::duration Budget);
    // The count the scroll bar shows while listing: the source's estimate, at least one more than listed.
    int Estimate() const;
    // Edits reach the list in place (a record inserted, deleted or given a new key keeps its place).
    void Insert(int Index, int64_t Key) { FKeys.Insert(Index, Key); }
    void Erase(int Index) { FKeys.Erase(Index); }
    void Replace(int Index, int64_t Key) { FKeys.Replace(Index, Key); }

    // Raises EDatabaseError naming the first invariant of the header that is broken.
    void CheckConsistency() const;

private:
    // One call of the source for about Work keys; the state moves on at its end or failure.
    void Slice(int Work, int64_t Through);
    void End(TState State) noexcept;

    TKeyList FKeys;
    std::unique_ptr<TKeySource> FSource;
    TState FState = lsDone;
    TDataSet* FOwner = nullptr;
    double FNanosPerKey = 0; // what the last background slices took per key (0: not measured yet)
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
