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
//   The tail, within lsListing (ListEnd, for the last screen before the count is known):
//
//     lsListing --ListEnd(n): LastKeys gives n keys------------> lsListing + tail (numbered from the estimate)
//     lsListing --ListEnd(n): too small to profit, no LastKeys--> listed to its end (lsDone)
//     + tail --Settle near the tail: LastKeys before it---------> + a longer tail (no record renumbered)
//     + tail --forward listing meets the tail's first key, or
//              the source ends----------------------------------> lsDone (the tail's records renumbered)
//     + tail --forward listing fills the gap and goes on----------> + tail moved up (the tail's records renumbered)
//
//   Records 0..Listed()-1 are the keys listed; the records from TailAt() on are the tail's; those between (the
//   gap) are counted as there but have no key yet. Counting and KeyAt never list into the gap or renumber; the
//   records are renumbered only at safe points, where the caller holds no record number it computed before:
//   Settle (which an operation calls before it computes its target), Continue, Count/Finish and Find. The
//   owner hears every renumbering (TDataSet::StoreRenumbered) and moves its window with it.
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
//  7. A tail is held only in lsListing; it is numbered from TailAt() > Listed() (at least one number is left
//     between until the listing meets it: the records still to come are listed forward, never read from the
//     end), and the estimate is then exactly TailAt() plus its length.
//  8. The forward listing has not met the tail: no listed key is one of the tail's keys read from the source, and
//     for a source whose keys ascend every listed key lies below the first of them (the tail's boundary).
//  9. No record was renumbered outside a safe point (a record number read in a gap that no Settle reached).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/db/KeyList.h"

namespace host {

class TDataSet;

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
    // Reads from the end of the result: the up to Count keys just before its last Skip keys, appended to Into in
    // result order. Before is the first of those Skip keys (INT64_MAX when Skip is 0), which a source whose keys
    // ascend may read below instead of skipping. Fewer than Count keys means the start of the result was
    // reached. Reads what the forward listing would list (the same span or snapshot). Returns false when the
    // source cannot read from the end; on failure it raises with Into unchanged.
    virtual bool LastKeys(int /*Skip*/, int64_t /*Before*/, int /*Count*/, std::vector<int64_t>& /*Into*/) {
        return false;
    }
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

    // The exact count (the listing is finished first; a safe point).
    int Count();
    // min(count, Limit), listing no further. A wait of many keys tells the owner how it goes; a cancel raises
    // EAbort with what was listed kept (the listing goes on when next needed). With a tail the gap counts as
    // full and nothing is listed.
    int CountUpTo(int Limit);
    void Finish();
    int64_t KeyAt(int Index);
    // Index of Key, listing as far as it may still come; -1 when it is not in the result. A safe point when the
    // key is neither listed nor in the tail.
    int Find(int64_t Key);
    // Index of Key among the keys listed and the tail's, listing nothing.
    int FindListed(int64_t Key) const;
    bool WillList(int64_t Key) const { return FSource && FSource->WillList(Key); }
    // Lists for about Budget and tells the owner how far it got; true while keys are left. The slice size follows
    // the time the last slices took per key, so that a call keeps to its budget.
    bool Continue(std::chrono::steady_clock::duration Budget);
    // The count the scroll bar shows while listing: the source's estimate, at least one more than listed.
    int Estimate() const;
    // Edits reach the list in place (a record inserted, deleted or given a new key keeps its place).
    // In the tail too: a record inserted before it or deleted from before it moves the tail's numbers by one.
    void Insert(int Index, int64_t Key);
    void Erase(int Index);
    void Replace(int Index, int64_t Key);

    // The last Count records without waiting for the count: their keys read from the end of the result and
    // numbered from the estimate (the tail). A result too small to profit, or a source that cannot read from its
    // end, is listed to its end instead.
    void ListEnd(int Count);
    bool HasTail() const { return !FTail.empty(); }
    int TailAt() const { return FTail.empty() ? Listed() : FTailAt; }
    int TailCount() const { return static_cast<int>(FTail.size()); }
    // Whether record Index has its final number (the tail's records are numbered from the estimate).
    bool NumberKnown(int Index) const { return FTail.empty() || Index < FTailAt; }
    // A safe point: records First..Last (within the estimate) get keys, so that an operation that then reads
    // them lists nothing more and renumbers nothing. Near the tail, or for Backwards (a move back from a tail
    // record, which must land as many records back as it says), the tail grows backwards; further away the
    // listing goes forward, and may meet the tail (which renumbers it).
    void Settle(int First, int Last, bool Backwards = false);
    // The records around Index that have keys now, as [Lo, Hi) (read-ahead stays within them).
    void Reachable(int Index, int& Lo, int& Hi) const;

    // Raises EDatabaseError naming the first invariant of the header that is broken.
    void CheckConsistency() const;

private:
    // One call of the source for about Work keys; the state moves on at its end or failure.
    void Slice(int Work, int64_t Through);
    // Slice with the tail looked after: the forward listing meeting it, ending, or passing its number.
    void Step(int Work, int64_t Through);
    // Lists forward until Limit keys are listed or the listing completes, telling the owner of long waits.
    void ListForward(int Limit);
    // Settle's work, counted as a safe point or not by the caller.
    void SettleGap(int First, int Last, bool Backwards = false);
    // Reads Count more keys from the end, before the tail: 1 when done, 0 when they reach what is listed (or the
    // start of the result), -1 when the source cannot.
    int ExtendTail(int Count);
    // Whether keys read from the end are listed already.
    bool Overlaps(const std::vector<int64_t>& Keys) const;
    // The forward listing met the tail at its key Index: the listing ends in State with the tail after it.
    void JoinTail(int Index, TState State);
    void Renumber(int From, int Delta);
    void ClearTail() noexcept;
    // Where the listed keys from From on first reach the tail (-1: not yet).
    int MeetsTail(int From) const;
    int FindInTail(int64_t Key) const;
    void End(TState State) noexcept;

    TKeyList FKeys;
    std::unique_ptr<TKeySource> FSource;
    TState FState = lsDone;
    TDataSet* FOwner = nullptr;
    double FNanosPerKey = 0; // what the last background slices took per key (0: not measured yet)
    // The tail: the result's last keys in result order, numbered from FTailAt; FTailSorted holds the keys read
    // from the source, sorted, to see the forward listing reach one; FBoundary, for a source whose keys ascend,
    // the first of them (every key at or above it is the tail's); FTailRead the keys read from the end so far.
    std::vector<int64_t> FTail;
    std::vector<int64_t> FTailSorted;
    int FTailAt = 0;
    int64_t FBoundary = INT64_MAX;
    int FTailRead = 0;
    int FSafe = 0;                   // depth of safe points being run
    bool FRenumberedUnsafe = false; // invariant 9 broken
};

} // namespace host
