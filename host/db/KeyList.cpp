// The key list: runs and full lists of keys, and the search order that finds a key's place in them.
#include "host/db/KeyList.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include <sys/mman.h>
#include <unistd.h>

namespace host {

namespace {

const size_t kDiscardPiece = 2u << 20; // bytes handed back per call while a list is given back

// The whole pages inside [Data, Data + Bytes), a piece at a time; the partial pages at either end (which may
// hold the allocator's own records) stay.
void DiscardWholePages(void* Data, size_t Bytes) {
    static const auto Page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto Begin = (reinterpret_cast<uintptr_t>(Data) + Page - 1) & ~(Page - 1);
    const auto End = (reinterpret_cast<uintptr_t>(Data) + Bytes) & ~(Page - 1);
    for (uintptr_t At = Begin; At < End; At += kDiscardPiece)
        madvise(reinterpret_cast<void*>(At), std::min<uintptr_t>(kDiscardPiece, End - At), MADV_DONTNEED);
}

const int kScansBeforeOrder = 8; // searches by scan before a list in any order gets its search order
const int kNearPlaces = 64;      // places on either side of the last one found that a search reads first
// Lists of this many keys or more, spread over no more than kCountingSpread times their number, are put in order
// by counting (CountingOrder).
const size_t kCountingFrom = 4096;
const uint64_t kCountingSpread = 4;

} // namespace


void TKeyList::AssignRun(int64_t First, int Count) {
    Clear();
    FBase = First;
    FCount = Count;
}

void TKeyList::Assign(std::vector<int64_t> Keys) {
    Clear();
    FRun = false;
    FKeys = std::move(Keys);
    FAscending = std::adjacent_find(FKeys.begin(), FKeys.end(), std::greater_equal<int64_t>()) == FKeys.end();
    FTailAscending = FAscending;
}

void TKeyList::AppendRun(int64_t First, int Count) {
    if (Count <= 0) return;
    if (FRun && (FCount == 0 || First == FBase + FCount)) {
        if (FCount == 0) FBase = First;
        FCount += Count;
        return;
    }
    Expand();
    for (int I = 0; I < Count; ++I)
        PushBack(First + I);
}

void TKeyList::Append(const int64_t* Keys, size_t Count) {
    if (Count == 0) return;
    if (FRun) {
        bool Consecutive = FCount == 0 || Keys[0] == FBase + FCount;
        for (size_t I = 1; I < Count && Consecutive; ++I)
            Consecutive = Keys[I] == Keys[I - 1] + 1;
        if (Consecutive) {
            AppendRun(Keys[0], static_cast<int>(Count));
            return;
        }
    }
    Expand();
    if (FKeys.capacity() < FKeys.size() + Count) FKeys.reserve(std::max(FKeys.size() + Count, FKeys.size() * 3 / 2));
    for (size_t I = 0; I < Count; ++I)
        PushBack(Keys[I]);
}

void TKeyList::Reserve(size_t Count) {
    if (FRun) FReserve = Count; // taken when the run becomes a list: a run needs no room
    else FKeys.reserve(Count);
}

void TKeyList::DiscardPages() {
    DiscardWholePages(FKeys.data(), FKeys.capacity() * sizeof(int64_t));
    DiscardWholePages(FOrder.data(), FOrder.capacity() * sizeof(int32_t));
}

void TKeyList::Trim() {
    if (FKeys.capacity() > FKeys.size() + FKeys.size() / 8 + 4096) FKeys.shrink_to_fit();
}

bool TKeyList::HasDuplicates() const {
    if (Ascending()) return false;
    MergeTail();
    for (size_t I = 1; I < FOrder.size(); ++I)
        if (FKeys[static_cast<size_t>(FOrder[I - 1])] == FKeys[static_cast<size_t>(FOrder[I])]) return true;
    return false;
}

// Places near the last one found, and those found lately, are tried first when every key is known to be listed once:
// a screen painted row by row, or a walk in result order, finds its keys without a search order over the whole list.
int TKeyList::Find(int64_t Key) const {
    if (FRun) return Key >= FBase && Key - FBase < FCount ? static_cast<int>(Key - FBase) : -1;
    const bool Unique = FKnownUnique || (FOrderUnique && FOrder.size() == FKeys.size());
    if (Unique || FAscending)
        if (const int I = FindNear(Key); I >= 0) return I;
    if (FAscending) {
        auto It = std::lower_bound(FKeys.begin(), FKeys.end(), Key);
        if (It == FKeys.end() || *It != Key) return -1;
        return Found(static_cast<int>(It - FKeys.begin()));
    }
    // A tail that ascends and is small beside the sorted part is searched on its own; else it is merged in, unless
    // searches are still few since the keys changed: a scan of the tail costs less than sorting it then.
    if (FOrder.size() < FKeys.size() && (!FTailAscending || FKeys.size() - FOrder.size() > FOrder.size())) {
        if (FScans < kScansBeforeOrder) {
            ++FScans;
            auto At = std::lower_bound(FOrder.begin(), FOrder.end(), Key,
                                       [this](int32_t I, int64_t K) { return FKeys[static_cast<size_t>(I)] < K; });
            if (At != FOrder.end() && FKeys[static_cast<size_t>(*At)] == Key) return Found(*At);
            const auto T = std::find(FKeys.begin() + static_cast<std::ptrdiff_t>(FOrder.size()), FKeys.end(), Key);
            if (T == FKeys.end()) return -1;
            return Found(static_cast<int>(T - FKeys.begin()));
        }
        MergeTail();
    }
    auto It = std::lower_bound(FOrder.begin(), FOrder.end(), Key,
                               [this](int32_t I, int64_t K) { return FKeys[static_cast<size_t>(I)] < K; });
    // The first place in result order wins, as a scan would find it; the tail comes after the sorted part.
    if (It != FOrder.end() && FKeys[static_cast<size_t>(*It)] == Key) return Found(*It);
    const auto Tail = FKeys.begin() + static_cast<std::ptrdiff_t>(FOrder.size());
    auto T = std::lower_bound(Tail, FKeys.end(), Key);
    if (T == FKeys.end() || *T != Key) return -1;
    return Found(static_cast<int>(T - FKeys.begin()));
}

int TKeyList::FindNear(int64_t Key) const {
    const int N = static_cast<int>(FKeys.size());
    const auto Holds = [&](int I) { return I >= 0 && I < N && FKeys[static_cast<size_t>(I)] == Key; };
    // The next place first: a walk in result order.
    if (FHint >= 0) {
        if (Holds(FHint + 1)) return Found(FHint + 1);
        if (Holds(FHint)) return FHint;
    }
    // A place found lately, or the one after it: a walk that other searches come between (a painted row's
    // selection is looked up between one row and the next). FRecent holds places one up: 0 is an empty entry.
    for (const int I : FRecent)
        if (I > 0) {
            if (Holds(I - 1)) return Found(I - 1);
            if (Holds(I)) return Found(I);
        }
    // A screen's rows lie within a few dozen places of one another (keys that ascend are found faster by halving).
    if (FHint >= 0 && !FAscending) {
        const int From = std::max(0, FHint - kNearPlaces), To = std::min(N, FHint + kNearPlaces + 1);
        for (int I = From; I < To; ++I)
            if (FKeys[static_cast<size_t>(I)] == Key) return Found(I);
    }
    return -1;
}

int TKeyList::Found(int I) const {
    if (I != FHint) {
        // Kept one up, so that the zero of a fresh list means an empty entry.
        FRecent[static_cast<size_t>(FRecentNext)] = I + 1;
        FRecentNext = (FRecentNext + 1) % kRecent;
    }
    return FHint = I;
}

size_t TKeyList::OrderPosition(int64_t Key, int Index) const {
    return static_cast<size_t>(
        std::lower_bound(FOrder.begin(), FOrder.end(), std::pair<int64_t, int>(Key, Index),
                         [this](int32_t I, const std::pair<int64_t, int>& P) {
                             const int64_t K = FKeys[static_cast<size_t>(I)];
                             return K < P.first || (K == P.first && I < P.second);
                         }) -
        FOrder.begin());
}

// Edits keep a built search order: the places after the edit move by one, the edited key moves within it (a
// linear pass, as the list's own insert or erase is).
void TKeyList::Insert(int Index, int64_t Key) {
    if (FRun && Index == FCount && Key == FBase + FCount) {
        ++FCount;
        return;
    }
    Expand();
    const bool Keep = !FOrder.empty();
    if (Keep) MergeTail();
    FKeys.insert(FKeys.begin() + Index, Key);
    const auto I = static_cast<size_t>(Index);
    FAscending = FAscending && (I == 0 || FKeys[I - 1] < Key) && (I + 1 == FKeys.size() || Key < FKeys[I + 1]);
    if (!Keep) {
        FTailAscending = FAscending;
        return;
    }
    for (int32_t& P : FOrder)
        if (P >= Index) ++P;
    // The new key's place in the order is found with the list as it is now (the others' places already moved).
    const size_t At = OrderPosition(Key, Index);
    FOrder.insert(FOrder.begin() + static_cast<std::ptrdiff_t>(At), Index);
    FTailAscending = true;
    KeepUnique(At);
}

void TKeyList::Erase(int Index) {
    if (FRun && (Index == 0 || Index == FCount - 1)) {
        if (Index == 0) ++FBase;
        --FCount;
        return;
    }
    Expand();
    const bool Keep = !FOrder.empty();
    if (Keep) {
        MergeTail();
        FOrder.erase(FOrder.begin() + static_cast<std::ptrdiff_t>(OrderPosition(FKeys[static_cast<size_t>(Index)], Index)));
        for (int32_t& P : FOrder)
            if (P > Index) --P;
    }
    FKeys.erase(FKeys.begin() + Index);
    if (!Keep) FTailAscending = FAscending;
}

void TKeyList::Replace(int Index, int64_t Key) {
    Expand();
    const bool Keep = !FOrder.empty();
    if (Keep) {
        MergeTail();
        FOrder.erase(FOrder.begin() + static_cast<std::ptrdiff_t>(OrderPosition(FKeys[static_cast<size_t>(Index)], Index)));
    }
    FKeys[static_cast<size_t>(Index)] = Key;
    const auto I = static_cast<size_t>(Index);
    FAscending = FAscending && (I == 0 || FKeys[I - 1] < Key) && (I + 1 == FKeys.size() || Key < FKeys[I + 1]);
    if (Keep) {
        const size_t At = OrderPosition(Key, Index);
        FOrder.insert(FOrder.begin() + static_cast<std::ptrdiff_t>(At), Index);
        KeepUnique(At);
    } else {
        FTailAscending = FAscending;
    }
}

// A key that joined the search order at At is listed once unless a neighbour there holds it too.
void TKeyList::KeepUnique(size_t At) {
    const int64_t K = FKeys[static_cast<size_t>(FOrder[At])];
    if ((At > 0 && FKeys[static_cast<size_t>(FOrder[At - 1])] == K) ||
        (At + 1 < FOrder.size() && FKeys[static_cast<size_t>(FOrder[At + 1])] == K))
        FOrderUnique = false;
}

// Appends one key to the full list. The keys past the search order must ascend to be searched on their own.
void TKeyList::PushBack(int64_t Key) {
    const bool AfterLast = FKeys.empty() || FKeys.back() < Key;
    if (FKeys.size() == FOrder.size()) FTailAscending = true; // the key starts the tail
    else if (!AfterLast) FTailAscending = false;
    FAscending = FAscending && AfterLast;
    FKeys.push_back(Key);
}

void TKeyList::Expand() {
    if (!FRun) return;
    FKeys.reserve(std::max(FReserve, static_cast<size_t>(FCount)));
    FKeys.resize(static_cast<size_t>(FCount));
    std::iota(FKeys.begin(), FKeys.end(), FBase);
    FRun = false;
    FAscending = true;
    FTailAscending = true;
}

// Brings every key into the search order: counted into it anew when the keys lie close (CountingOrder), else the
// tail sorted on its own and merged in. Equal keys keep their result order (the sort and the merge are stable, the
// tail comes after).
void TKeyList::MergeTail() const {
    const size_t Mid = FOrder.size();
    if (Mid == FKeys.size()) return;
    const bool TailAscending = FTailAscending;
    FTailAscending = true;
    FScans = 0;
    if (CountingOrder()) return;
    const auto ByKey = [this](int32_t A, int32_t B) {
        return FKeys[static_cast<size_t>(A)] < FKeys[static_cast<size_t>(B)];
    };
    if (FOrder.capacity() < FKeys.size()) FOrder.reserve(std::max(FKeys.capacity(), FKeys.size()));
    FOrder.resize(FKeys.size());
    const auto From = FOrder.begin() + static_cast<std::ptrdiff_t>(Mid);
    std::iota(From, FOrder.end(), static_cast<int32_t>(Mid));
    if (!TailAscending) std::stable_sort(From, FOrder.end(), ByKey);
    std::inplace_merge(FOrder.begin(), From, FOrder.end(), ByKey);
    FOrderUnique = true;
    for (size_t I = 1; I < FOrder.size() && FOrderUnique; ++I)
        FOrderUnique = FKeys[static_cast<size_t>(FOrder[I - 1])] != FKeys[static_cast<size_t>(FOrder[I])];
}

// Keys that lie close together (a table's row ids, whatever their order) are put in order by counting them: a pass
// over the keys and one over their span in place of a sort, which at millions of keys takes a tenth of the time.
// Places are taken in result order, so equal keys keep it. False, with nothing changed, for a list too small to
// gain or whose keys spread wider than a few times their number.
bool TKeyList::CountingOrder() const {
    const size_t N = FKeys.size();
    if (N < kCountingFrom) return false;
    const auto [Lo, Hi] = std::minmax_element(FKeys.begin(), FKeys.end());
    const uint64_t Spread = static_cast<uint64_t>(*Hi) - static_cast<uint64_t>(*Lo); // exact: Hi >= Lo
    if (Spread >= kCountingSpread * N) return false;
    const int64_t Base = *Lo;
    // Keys that fill their span, as a table's row ids without gaps do: each key's place in the order is the key
    // itself, one pass. A key listed twice shows as a place taken twice.
    if (Spread + 1 == N) {
        DropOrder();
        FOrder.reserve(std::max(FKeys.capacity(), N));
        FOrder.assign(N, -1);
        bool Filled = true;
        for (size_t I = 0; I < N && Filled; ++I) {
            int32_t& Slot = FOrder[static_cast<size_t>(FKeys[I] - Base)];
            Filled = Slot < 0;
            Slot = static_cast<int32_t>(I);
        }
        if (Filled) {
            FOrderUnique = true;
            return true;
        }
        // A key listed twice after all: counted below, as any other list.
    }
    std::vector<int32_t> Start(static_cast<size_t>(Spread) + 2, 0);
    for (const int64_t K : FKeys)
        ++Start[static_cast<size_t>(K - Base) + 1];
    bool Unique = true;
    for (size_t I = 1; I < Start.size(); ++I) {
        Unique = Unique && Start[I] <= 1;
        Start[I] += Start[I - 1];
    }
    DropOrder();
    FOrder.reserve(std::max(FKeys.capacity(), N));
    FOrder.resize(N);
    for (size_t I = 0; I < N; ++I)
        FOrder[static_cast<size_t>(Start[static_cast<size_t>(FKeys[I] - Base)]++)] = static_cast<int32_t>(I);
    FOrderUnique = Unique;
    return true;
}

} // namespace host
