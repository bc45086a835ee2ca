// The key listing engine: the key list and its search order, and the listing's states over a backend's source.
#include "host/db/KeyListing.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>

#include "host/db/DataSet.h"

namespace host {

namespace {

const int kWaitSlice = 1 << 16;          // keys listed between two progress reports of a wait
const int kMaxBackgroundSlice = 1 << 20; // the most keys one background call takes
const int kFirstBackgroundSlice = 8192;  // before anything was measured
const int kRoom = INT32_MAX - 1;         // keys a record number can name
const size_t kReleaseApart = 8u << 20;   // bytes of keys given back on a thread of their own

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

void TKeyListing::Clear() noexcept {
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
    if (FState == lsListing) End(lsStopped);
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

int TKeyListing::Count() {
    Finish();
    return Listed();
}

int TKeyListing::CountUpTo(int Limit) {
    const bool Tell = !Complete() && static_cast<int64_t>(Limit) - Listed() > kWaitSlice;
    while (!Complete() && Listed() < Limit) {
        Slice(static_cast<int>(std::min<int64_t>(static_cast<int64_t>(Limit) - Listed(), kWaitSlice)), INT64_MAX);
        if (Tell && FOwner && FOwner->DoProgress(pkCountRecords, Listed(), Complete() ? Listed() : Estimate())) Abort();
    }
    return std::min(Listed(), Limit);
}

int64_t TKeyListing::KeyAt(int Index) {
    if (Index >= Listed()) CountUpTo(Index + 1);
    return FKeys.At(Index);
}

int TKeyListing::Find(int64_t Key) {
    int At = FKeys.Find(Key);
    if (At >= 0 || Complete()) return At;
    if (FSource->KeysAscend()) {
        // Keys come in order: only as far as Key.
        if (Key < FSource->NextKey()) return -1;
        for (int Waits = 0; !Complete() && Key >= FSource->NextKey(); ++Waits) {
            const uint64_t Left = static_cast<uint64_t>(Key) - static_cast<uint64_t>(FSource->NextKey()) + 1;
            Slice(static_cast<int>(std::min<uint64_t>(Left, kWaitSlice)), Key);
            if (Waits > 0 && FOwner && FOwner->DoProgress(pkCountRecords, Listed(), Complete() ? Listed() : Estimate()))
                Abort();
        }
        return FKeys.Find(Key);
    }
    // Any order: slice by slice until the key comes, each new slice searched on its own.
    for (int Waits = 0; At < 0 && !Complete(); ++Waits) {
        const int From = Listed();
        Slice(kWaitSlice, INT64_MAX);
        for (int I = From; I < Listed() && At < 0; ++I)
            if (FKeys.At(I) == Key) At = I;
        if (At < 0 && Waits > 0 && FOwner && FOwner->DoProgress(pkCountRecords, Listed(), Complete() ? Listed() : Estimate()))
            Abort();
    }
    // A key listed twice is found at its first place.
    return At < 0 ? -1 : FKeys.Find(Key);
}

bool TKeyListing::Continue(std::chrono::steady_clock::duration Budget) {
    using Clock = std::chrono::steady_clock;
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
            if (FSource->MinSlice() == 0) Slice(0, INT64_MAX);
            break;
        }
        // One key at least: a pace measured in a slow moment must not leave a slice with nothing to take.
        Work = std::min(std::max({Work, FSource->MinSlice(), 1}), Ready);
        const int Before = Listed();
        const auto SliceStart = Clock::now();
        Slice(Work, INT64_MAX);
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
}

} // namespace host
