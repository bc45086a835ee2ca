// The key listing engine: the key list and its search order, and the listing's states over a backend's source.
#include "host/db/KeyListing.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>

#include "host/classes/ScopeGuard.h"
#include "host/db/DataSet.h"

namespace host {

namespace {

const int kWaitSlice = 1 << 16;          // keys listed between two progress reports of a wait
const int kMaxBackgroundSlice = 1 << 20; // the most keys one background call takes
const int kFirstBackgroundSlice = 8192;  // before anything was measured
const int kRoom = INT32_MAX - 1;         // keys a record number can name
const size_t kReleaseApart = 8u << 20;   // bytes of keys given back on a thread of their own
// Records before the tail that a Settle reads from the end rather than listing forward to them: a few screens of
// PgUp from the last record; a jump further back lists forward. Also the smallest gap worth a tail at all.
const int kTailReach = 4096;

// Counts the safe points being run (invariant 9).
using TSafePoint = TCounterHold<int>;

// Drops the keys from Count on (the forward listing went past the tail's first key).
void TruncateKeys(TKeyList& Keys, int Count, bool Unique) {
    const int Extra = Keys.Count() - Count;
    if (Extra <= 0) return;
    if (Keys.IsRun()) {
        for (int I = 0; I < Extra; ++I)
            Keys.Erase(Keys.Count() - 1);
        return;
    }
    // Erasing from a list with a search order costs the list's size per key: the kept keys are taken anew.
    std::vector<int64_t> Kept(static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I)
        Kept[static_cast<size_t>(I)] = Keys.At(I);
    Keys.Assign(std::move(Kept));
    Keys.SetKnownUnique(Unique);
}

// Gives large key lists back on a thread of its own: freeing the pages of millions of keys costs tens of
// milliseconds, which a sort click or a close need not wait for. Joined at exit.
class TReleaser {
public:
    static TReleaser& Instance() {
        static TReleaser R;
        return R;
    }
    void Release(TKeyList&& Keys) {
        {
            std::lock_guard<std::mutex> Lock(FMutex);
            FQueue.push_back(std::move(Keys));
            if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
        }
        FWake.notify_one();
    }
    ~TReleaser() {
        {
            std::lock_guard<std::mutex> Lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        if (FThread.joinable()) FThread.join();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> Lock(FMutex);
        for (;;) {
            FWake.wait(Lock, [this] { return FStop || !FQueue.empty(); });
            if (FQueue.empty()) return;
            TKeyList Going = std::move(FQueue.front());
            FQueue.pop_front();
            Lock.unlock();
            Going.DiscardPages();
            Going.Clear();
            Lock.lock();
        }
    }
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TKeyList> FQueue;
    std::thread FThread;
    bool FStop = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The listing

void TKeyListing::Start(std::unique_ptr<TKeySource> Source, int First) {
    Clear();
    FSource = std::move(Source);
    FState = lsListing;
    FKeys.SetKnownUnique(FSource->KeysUnique());
    if (First > 0) CountUpTo(First);
}

void TKeyListing::Assign(std::vector<int64_t> Keys) {
    Clear();
    FKeys.Assign(std::move(Keys));
}

void TKeyListing::AssignRun(int64_t First, int Count) {
    Clear();
    FKeys.AssignRun(First, Count);
}

void TKeyListing::End(TState State) noexcept {
    if (FSource) FSource->Stop();
    FSource.reset();
    FState = State;
    FKeys.Trim();
}

void TKeyListing::ClearTail() noexcept {
    std::vector<int64_t>().swap(FTail);
    std::vector<int64_t>().swap(FTailSorted);
    FTailAt = 0;
    FBoundary = INT64_MAX;
    FTailRead = 0;
}

void TKeyListing::Clear() noexcept {
    ClearTail();
    FRenumberedUnsafe = false;
    End(lsDone);
    if (FKeys.MemoryBytes() >= kReleaseApart) {
        try {
            TReleaser::Instance().Release(std::move(FKeys));
        } catch (...) {
            // No thread to be had: given back here.
        }
    }
    FKeys.Clear();
    FNanosPerKey = 0;
}

void TKeyListing::Stop() noexcept {
    if (FState != lsListing) return;
    if (HasTail()) {
        // The tail stays, after the keys listed: the records the user saw are kept.
        TSafePoint Safe(FSafe);
        try {
            JoinTail(Listed(), lsStopped);
            return;
        } catch (...) {
            ClearTail(); // no memory for the tail's keys, or the owner could not follow: they go
        }
    }
    End(lsStopped);
}

void TKeyListing::Slice(int Work, int64_t Through) {
    if (Listed() >= kRoom) {
        End(lsStopped); // more records than a record number can name
        return;
    }
    Work = std::clamp(Work, FSource->MinSlice(), kRoom - Listed());
    bool More = false;
    try {
        More = FSource->NextKeys(Work, Through, FKeys);
    } catch (...) {
        if (!FSource->Resumable()) End(lsStopped);
        throw;
    }
    if (!More) End(lsDone);
}

void TKeyListing::Step(int Work, int64_t Through) {
    const int From = Listed();
    if (HasTail() && FSource->KeysAscend()) {
        // Every key from the tail's boundary on is the tail's: the source lists up to it, and at it the tail
        // joins (nothing listed twice, nothing to cut).
        if (FSource->NextKey() >= FBoundary) {
            JoinTail(Listed(), lsDone);
            return;
        }
        Through = std::min(Through, FBoundary - 1);
    }
    try {
        Slice(Work, Through);
    } catch (...) {
        if (HasTail() && Complete()) JoinTail(Listed(), FState); // the listing stopped: the tail stays after it
        throw;
    }
    if (!HasTail()) return;
    const int Met = MeetsTail(From);
    if (Met >= 0) {
        JoinTail(Met, lsDone);
    } else if (Complete() || (FSource->KeysAscend() && FSource->NextKey() >= FBoundary)) {
        // The source ended, or reached the boundary (from there on every key is the tail's): the tail follows.
        JoinTail(Listed(), Complete() ? FState : lsDone);
    } else if (Listed() >= FTailAt) {
        // At least as many records before the tail as the estimate allowed for, and the listing has not met it:
        // the tail moves up behind them, one number left between for the records still to come.
        const int Old = FTailAt;
        FTailAt = Listed() + 1;
        Renumber(Old, FTailAt - Old);
    }
}

void TKeyListing::ListForward(int Limit) {
    const bool Tell = !Complete() && static_cast<int64_t>(Limit) - Listed() > kWaitSlice;
    while (!Complete() && Listed() < Limit) {
        Step(static_cast<int>(std::min<int64_t>(static_cast<int64_t>(Limit) - Listed(), kWaitSlice)), INT64_MAX);
        if (Tell && FOwner && FOwner->DoProgress(pkCountRecords, Listed(), Complete() ? Listed() : Estimate())) Abort();
    }
}

int TKeyListing::Count() {
    Finish();
    return Listed();
}

void TKeyListing::Finish() {
    TSafePoint Safe(FSafe);
    ListForward(kRoom);
}

int TKeyListing::CountUpTo(int Limit) {
    // The gap before a tail counts as full: what a window or a move needs to know lies within the estimate.
    if (HasTail()) return Limit <= Listed() ? Limit : std::min(Limit, Estimate());
    ListForward(Limit);
    return std::min(Listed(), Limit);
}

int64_t TKeyListing::KeyAt(int Index) {
    if (HasTail()) {
        // A record of the gap that no Settle reached: reaching it here may renumber (invariant 9 tells).
        if (Index >= Listed() && Index < FTailAt) SettleGap(Index, Index);
        if (HasTail() && Index >= FTailAt) {
            if (Index - FTailAt >= TailCount()) DatabaseError(SRecordNotFound, FOwner);
            return FTail[static_cast<size_t>(Index - FTailAt)];
        }
    }
    if (Index >= Listed()) CountUpTo(Index + 1);
    if (Index < 0 || Index >= Listed()) DatabaseError(SRecordNotFound, FOwner); // a number past the result
    return FKeys.At(Index);
}

int TKeyListing::FindInTail(int64_t Key) const {
    const auto It = std::find(FTail.begin(), FTail.end(), Key);
    return It == FTail.end() ? -1 : static_cast<int>(It - FTail.begin());
}

int TKeyListing::FindListed(int64_t Key) const {
    const int At = FKeys.Find(Key);
    if (At >= 0 || FTail.empty()) return At;
    const int J = FindInTail(Key);
    return J < 0 ? -1 : FTailAt + J;
}

int TKeyListing::Find(int64_t Key) {
    int At = FindListed(Key);
    if (At >= 0 || Complete()) return At;
    TSafePoint Safe(FSafe);
    if (FSource->KeysAscend()) {
        // Keys come in order: only as far as Key; from the tail's boundary on every key is the tail's.
        if (Key < FSource->NextKey() || (HasTail() && Key >= FBoundary)) return -1;
        for (int Waits = 0; !Complete() && Key >= FSource->NextKey(); ++Waits) {
            const uint64_t Left = static_cast<uint64_t>(Key) - static_cast<uint64_t>(FSource->NextKey()) + 1;
            Step(static_cast<int>(std::min<uint64_t>(Left, kWaitSlice)), Key);
            if (Waits > 0 && FOwner && FOwner->DoProgress(pkCountRecords, Listed(), Complete() ? Listed() : Estimate()))
                Abort();
        }
        return FindListed(Key);
    }
    // Any order: slice by slice until the key comes, each new slice searched on its own.
    for (int Waits = 0; At < 0 && !Complete(); ++Waits) {
        const int From = Listed();
        Step(kWaitSlice, INT64_MAX);
        for (int I = From; I < Listed() && At < 0; ++I)
            if (FKeys.At(I) == Key) At = I;
        if (At < 0 && HasTail()) At = FindListed(Key);
        if (At < 0 && Waits > 0 && FOwner && FOwner->DoProgress(pkCountRecords, Listed(), Complete() ? Listed() : Estimate()))
            Abort();
    }
    // A key listed twice is found at its first place.
    return At < 0 ? -1 : FindListed(Key);
}

// ---------------------------------------------------------------------------------------------------------------
// The tail

void TKeyListing::ListEnd(int Count) {
    if (Complete()) return;
    TSafePoint Safe(FSafe);
    Count = std::max(Count, 1);
    if (HasTail()) {
        const int E = Estimate();
        SettleGap(E - Count, E - 1);
        return;
    }
    // A result whose end is near what is listed is listed to it: the tail would overlap the listed keys.
    const int E = Estimate();
    if (static_cast<int64_t>(E) - Listed() <= std::max(kTailReach, 2 * Count)) {
        Finish();
        return;
    }
    std::vector<int64_t> Keys;
    if (!FSource->LastKeys(0, INT64_MAX, Count, Keys) || static_cast<int>(Keys.size()) < Count || Overlaps(Keys)) {
        Finish();
        return;
    }
    FTail = std::move(Keys);
    FTailRead = TailCount();
    FBoundary = FTail.front();
    FTailSorted = FTail;
    std::sort(FTailSorted.begin(), FTailSorted.end());
    FTailAt = std::max(Listed(), E - TailCount());
}

bool TKeyListing::Overlaps(const std::vector<int64_t>& Keys) const {
    if (Keys.empty()) return false;
    if (FSource->KeysAscend()) return Keys.front() < FSource->NextKey();
    std::vector<int64_t> Sorted(Keys);
    std::sort(Sorted.begin(), Sorted.end());
    for (int I = 0; I < Listed(); ++I)
        if (std::binary_search(Sorted.begin(), Sorted.end(), FKeys.At(I))) return true;
    return false;
}

int TKeyListing::ExtendTail(int Count) {
    std::vector<int64_t> Keys;
    if (!FSource->LastKeys(FTailRead, FBoundary, Count, Keys)) return -1;
    // Fewer than asked, or keys already listed: the gap holds fewer records than its numbers.
    if (static_cast<int>(Keys.size()) < Count || Overlaps(Keys)) return 0;
    FTail.insert(FTail.begin(), Keys.begin(), Keys.end());
    FTailAt -= static_cast<int>(Keys.size());
    FTailRead += static_cast<int>(Keys.size());
    FBoundary = Keys.front();
    FTailSorted.insert(FTailSorted.end(), Keys.begin(), Keys.end());
    std::sort(FTailSorted.begin(), FTailSorted.end());
    return 1;
}

void TKeyListing::Settle(int First, int Last, bool Backwards) {
    TSafePoint Safe(FSafe);
    SettleGap(First, Last, Backwards);
}

void TKeyListing::SettleGap(int First, int Last, bool Backwards) {
    First = std::max(First, 0);
    while (HasTail()) {
        const int From = std::max(First, Listed());
        const int To =
            static_cast<int>(std::min<int64_t>({static_cast<int64_t>(Last), Estimate() - 1LL, FTailAt - 1LL}));
        if (From > To) return;
        // The records right after the keys listed come from the forward listing only: read from the end they
        // would be the tail's neighbours, and an estimate that counts too few would skip the records between.
        // What comes just before the tail only meeting it tells.
        if (From == Listed() && To >= FTailAt - 1) {
            ListForward(kRoom);
            continue;
        }
        if (From > Listed() && (Backwards || FTailAt - From <= kTailReach)) {
            const int Got = ExtendTail(FTailAt - From);
            if (Got > 0) continue;
            if (Got == 0) {
                // Few records lie between: the listing goes on to the tail and joins it.
                ListForward(kRoom);
                continue;
            }
        }
        ListForward(To + 1);
    }
}

int TKeyListing::MeetsTail(int From) const {
    if (FTail.empty()) return -1;
    const int N = Listed();
    if (FSource && FSource->KeysAscend()) {
        if (From >= N || (FKeys.Ascending() && FKeys.At(N - 1) < FBoundary)) return -1;
        for (int I = From; I < N; ++I)
            if (FKeys.At(I) >= FBoundary) return I;
        return -1;
    }
    for (int I = From; I < N; ++I)
        if (std::binary_search(FTailSorted.begin(), FTailSorted.end(), FKeys.At(I))) return I;
    return -1;
}

void TKeyListing::JoinTail(int Index, TState State) {
    const int Old = FTailAt;
    TruncateKeys(FKeys, Index, FSource && FSource->KeysUnique());
    std::vector<int64_t> Tail;
    Tail.swap(FTail);
    ClearTail();
    try {
        FKeys.Append(Tail);
    } catch (...) {
        FTail.swap(Tail); // no room: the tail stays as it was
        throw;
    }
    End(State);
    Renumber(Old, Index - Old);
}

void TKeyListing::Renumber(int From, int Delta) {
    if (Delta == 0) return;
    if (FSafe == 0) FRenumberedUnsafe = true;
    if (FOwner) FOwner->StoreRenumbered(From, Delta);
}

void TKeyListing::Reachable(int Index, int& Lo, int& Hi) const {
    Lo = 0;
    Hi = INT32_MAX;
    if (FTail.empty() || FTailAt == Listed()) return;
    if (Index < FTailAt) {
        Hi = Listed();
    } else {
        Lo = FTailAt;
    }
}

void TKeyListing::Insert(int Index, int64_t Key) {
    if (FTail.empty() || Index <= Listed()) {
        FKeys.Insert(Index, Key);
        if (!FTail.empty()) ++FTailAt;
        return;
    }
    const int J = std::clamp(Index - FTailAt, 0, TailCount());
    FTail.insert(FTail.begin() + J, Key);
}

void TKeyListing::Erase(int Index) {
    if (FTail.empty() || Index < Listed()) {
        FKeys.Erase(Index);
        if (!FTail.empty()) --FTailAt;
        return;
    }
    if (Index < FTailAt || Index - FTailAt >= TailCount()) return; // no record has that number
    const int64_t Key = FTail[static_cast<size_t>(Index - FTailAt)];
    FTail.erase(FTail.begin() + (Index - FTailAt));
    const auto It = std::lower_bound(FTailSorted.begin(), FTailSorted.end(), Key);
    if (It != FTailSorted.end() && *It == Key) FTailSorted.erase(It);
    if (FTail.empty()) ClearTail();
}

void TKeyListing::Replace(int Index, int64_t Key) {
    if (FTail.empty() || Index < Listed()) {
        FKeys.Replace(Index, Key);
        return;
    }
    if (Index < FTailAt || Index - FTailAt >= TailCount()) return;
    FTail[static_cast<size_t>(Index - FTailAt)] = Key;
}

bool TKeyListing::Continue(std::chrono::steady_clock::duration Budget) {
    using Clock = std::chrono::steady_clock;
    TSafePoint Safe(FSafe);
    const auto Start = Clock::now();
    const double BudgetNs = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Budget).count());
    bool First = true;
    while (!Complete()) {
        const double Spent =
            static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - Start).count());
        const double Left = BudgetNs - Spent;
        if (!First && Left <= 0) break;
        // As many keys as the time left allows at the last slices' pace; one small slice at least per call.
        int Work = kFirstBackgroundSlice;
        if (FNanosPerKey > 0)
            Work = static_cast<int>(std::clamp(Left / FNanosPerKey, 0.0, static_cast<double>(kMaxBackgroundSlice)));
        if (!First && Work < FSource->MinSlice()) break;
        // A source fed by another thread gives what it has; the idle slice never waits for more.
        int Ready = FSource->Ready();
        if (Ready <= 0 && First) {
            FSource->AwaitReady(std::chrono::nanoseconds(static_cast<int64_t>(std::max(0.0, Left))));
            Ready = FSource->Ready();
        }
        if (Ready <= 0) {
            // Nothing to take: the source still hears of the slice (it may be stopped there), then the slice ends.
            if (FSource->MinSlice() == 0) Step(0, INT64_MAX);
            break;
        }
        // One key at least: a pace measured in a slow moment must not leave a slice with nothing to take.
        Work = std::min(std::max({Work, FSource->MinSlice(), 1}), Ready);
        const int Before = Listed();
        const auto SliceStart = Clock::now();
        Step(Work, INT64_MAX);
        const int Got = Listed() - Before;
        const double Took = static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - SliceStart).count());
        // A slice that yielded nothing (a source still counting) leaves the pace as it was.
        if (Got > 0) {
            const double Pace = Took / Got;
            FNanosPerKey = FNanosPerKey > 0 ? (FNanosPerKey + Pace) / 2 : Pace;
        }
        First = false;
    }
    if (FOwner) FOwner->DoProgress(pkCountRecords, Listed(), Complete() ? Listed() : Estimate());
    return !Complete();
}

int TKeyListing::Estimate() const {
    if (Complete()) return Listed();
    if (HasTail()) return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(FTailAt) + TailCount(), kRoom));
    const int64_t E = FSource->Estimate(Listed());
    return static_cast<int>(std::clamp<int64_t>(E, static_cast<int64_t>(Listed()) + 1, kRoom));
}

void TKeyListing::CheckConsistency() const {
    auto Report = [this](int Invariant, const char* Rule) {
        DatabaseError(Format("CheckConsistency: key listing invariant %d broken: %s", Invariant, Rule), FOwner);
    };
    FKeys.Check(Report);
    if ((FSource != nullptr) != (FState == lsListing)) Report(4, "a source is held outside the listing state");
    if (Listed() >= INT32_MAX) Report(5, "more keys than a record number can name");
    if (FState == lsListing) {
        const int E = Estimate();
        if (E <= Listed() || E >= INT32_MAX) Report(5, "the estimate is not above the keys listed");
    }
    if (HasTail()) {
        if (FState != lsListing) Report(7, "a tail is held outside the listing state");
        if (FTailAt <= Listed())
            Report(7, "the tail is not numbered above the keys listed: records still to come would be skipped");
        if (static_cast<int64_t>(FTailAt) + TailCount() >= kRoom || Estimate() != FTailAt + TailCount())
            Report(7, "the estimate is not the tail's end");
        for (int I = 0; I < Listed(); ++I)
            if (std::binary_search(FTailSorted.begin(), FTailSorted.end(), FKeys.At(I))) {
                Report(8, "a listed key is one of the tail's: the listing met the tail and did not join it");
                break;
            }
    }
    if (FRenumberedUnsafe) Report(9, "records were renumbered outside a safe point");
}

} // namespace host
