// Keys listed by a worker thread on a read-only connection of its own.
//
// The worker steps the key statement and hands keys over in batches under a mutex; the window's thread takes them
// in NextKeys, waiting only when someone waits for them (a record number, the count, a search), and then asks the
// database's OnProgress and watches its Interrupt, as a statement of its own connection would. Stop interrupts the
// worker's statement and joins it. The snapshot the worker reads is its own; every write on the dataset's
// connection completes the listing first, as for a statement on the connection.
#include "host/backends/sqlite/SQLiteKeyWorker_p.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "host/backends/sqlite/SQLiteStatement_p.h"

namespace host {

namespace {

const size_t kHandOver = 4096; // keys the worker collects before it hands them over

class TKeyWorker : public TSQLiteKeyWorker {
public:
    TKeyWorker(TSQLiteDatabase* Db, sqlite3* Apart, sqlite3_stmt* Stmt, int64_t TableRows, const TComponent* Owner)
        : FDb(Db), FApart(Apart), FStmt(Stmt), FTableRows(TableRows), FOwner(Owner) {
        FInterrupts = Db->InterruptCount();
        FThread = std::thread([this] { Run(); });
    }
    ~TKeyWorker() override { Stop(); }
    void SetFirst(std::vector<int64_t> First) override {
        FFirst = std::move(First);
        FSkip.insert(FFirst.begin(), FFirst.end());
    }

    bool NextKeys(int Work, int64_t, TKeyList& Into) override {
        if (!FFirstGiven) {
            FFirstGiven = true;
            Into.Append(FFirst);
            if (!FFirst.empty()) return true;
        }
        // The worker's statement is one of the connection's to the user: OnProgress and Interrupt stop it, asked
        // at every slice and while a slice waits.
        auto CheckStop = [this] {
            if (FDb->InterruptCount() == FInterrupts && !(FDb->OnProgress && FDb->OnProgress())) return;
            Stop();
            DatabaseError(SInterrupted, FOwner);
        };
        CheckStop();
        std::vector<int64_t> Taken;
        bool Ended = false;
        std::string Error;
        {
            std::unique_lock<std::mutex> Lock(FMutex);
            // Once per call the worker is asked to hand over what it has at its next row: a wait for the few keys of
            // a screen ends at once, a wait for many takes the batches as they come.
            if (FReadyKeys < static_cast<size_t>(Work) && !FEnded) FWanted = true;
            while (FReadyKeys < static_cast<size_t>(Work) && !FEnded) {
                FChanged.wait_for(Lock, std::chrono::milliseconds(20));
                if (FReadyKeys >= static_cast<size_t>(Work) || FEnded) break;
                Lock.unlock();
                CheckStop();
                Lock.lock();
            }
            // Whole batches while they fit, then the part of one that Work leaves room for.
            while (!FReady.empty() && Taken.size() < static_cast<size_t>(Work)) {
                std::vector<int64_t>& B = FReady.front();
                const size_t N = std::min(B.size() - FFrontTaken, static_cast<size_t>(Work) - Taken.size());
                Taken.insert(Taken.end(), B.begin() + static_cast<std::ptrdiff_t>(FFrontTaken),
                             B.begin() + static_cast<std::ptrdiff_t>(FFrontTaken + N));
                FFrontTaken += N;
                if (FFrontTaken == B.size()) {
                    FReady.pop_front();
                    FFrontTaken = 0;
                }
                FReadyKeys -= N;
            }
            Ended = FEnded && FReady.empty();
            Error = FError;
        }
        // Keys the first read listed already are left out, wherever the worker's sort puts them among their ties.
        if (!FSkip.empty()) {
            size_t Kept = 0;
            for (int64_t K : Taken)
                if (FSkip.empty() || FSkip.erase(K) == 0) Taken[Kept++] = K;
            Taken.resize(Kept);
        }
        Into.Append(Taken);
        if (Ended && !Error.empty()) DatabaseError(Error, FOwner);
        return !Ended;
    }
    // The keys taken now without waiting (at least one once the worker is done, for the end to be seen).
    int Ready() const override {
        if (!FFirstGiven) return std::max<int>(1, static_cast<int>(FFirst.size()));
        std::lock_guard<std::mutex> Lock(FMutex);
        const int N = static_cast<int>(std::min<size_t>(FReadyKeys, INT32_MAX - 1));
        return FEnded ? std::max(1, N) : N;
    }
    void AwaitReady(std::chrono::steady_clock::duration For) override {
        std::unique_lock<std::mutex> Lock(FMutex);
        FWanted = true;
        FChanged.wait_for(Lock, For, [this] { return FReadyKeys > 0 || FEnded; });
    }
    int64_t Estimate(int Listed) const override { return std::max<int64_t>(Listed + 1, FTableRows); }
    bool KeysUnique() const override { return true; } // the rowids of one table's rows
    int MinSlice() const override { return 0; }
    void Stop() noexcept override {
        if (!FThread.joinable()) return;
        FStop = true;
        sqlite3_interrupt(FApart);
        FThread.join();
        sqlite3_finalize(FStmt);
        sqlite3_close(FApart);
        FStmt = nullptr;
        FApart = nullptr;
    }

private:
    // Batches grow from a screen's worth to kHandOver, so that the first keys a wait needs come at once; a waiter
    // (FWanted) takes what there is at the next row.
    void Run() noexcept {
        std::vector<int64_t> Batch;
        size_t Size = 64;
        int Rc = SQLITE_ROW;
        auto HandOver = [&] {
            {
                std::lock_guard<std::mutex> Lock(FMutex);
                FReadyKeys += Batch.size();
                FReady.push_back(std::move(Batch));
                FWanted = false;
            }
            FChanged.notify_all();
            Batch = {};
            Batch.reserve(Size);
        };
        Batch.reserve(Size);
        while (!FStop && (Rc = sqlite3_step(FStmt)) == SQLITE_ROW) {
            Batch.push_back(sqlite3_column_int64(FStmt, 0));
            if (Batch.size() < Size && !FWanted.load(std::memory_order_relaxed)) continue;
            Size = std::min(Size * 2, kHandOver);
            HandOver();
        }
        if (!Batch.empty()) HandOver();
        std::lock_guard<std::mutex> Lock(FMutex);
        if (FStop || Rc == SQLITE_INTERRUPT) FError = SInterrupted;
        else if (Rc != SQLITE_DONE) FError = sqlite3_errmsg(FApart);
        FEnded = true;
        FChanged.notify_all();
    }

    TSQLiteDatabase* FDb;
    sqlite3* FApart;
    sqlite3_stmt* FStmt;
    std::vector<int64_t> FFirst;
    std::unordered_set<int64_t> FSkip;
    bool FFirstGiven = false;
    int64_t FTableRows;
    const TComponent* FOwner;
    unsigned FInterrupts;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::vector<int64_t>> FReady; // batches handed over, not taken yet
    size_t FFrontTaken = 0;                  // keys of the first batch taken already
    size_t FReadyKeys = 0;                   // keys handed over, not taken yet
    std::atomic<bool> FWanted{false};        // a waiter wants keys now
    bool FEnded = false;                     // the worker is done (FError says why when not at the end)
    std::string FError;
};

} // namespace

bool SortsBeforeFirstRow(TSQLiteDatabase* Db, const std::string& KeySQL, const std::vector<Variant>& Params) {
    TSQLiteStatement Plan(Db, "EXPLAIN QUERY PLAN " + KeySQL, nullptr, TSQLiteStatement::rsKeep);
    Plan.BindAll(Params);
    while (Plan.Step())
        if (Plan.Column(Plan.ColumnCount() - 1).AsString().find("TEMP B-TREE") != std::string::npos) {
            Plan.Reset();
            return true;
        }
    return false;
}

std::unique_ptr<TSQLiteKeyWorker> MakeKeyWorker(TSQLiteDatabase* Db, const std::string& KeySQL,
                                                const std::vector<Variant>& Params, int64_t TableRows,
                                                const TComponent* Owner) {
    auto* Main = static_cast<sqlite3*>(Db->Handle());
    const char* File = Main ? sqlite3_db_filename(Main, "main") : nullptr;
    if (!File || !*File || !sqlite3_get_autocommit(Main) || Db->GetInTransaction()) return nullptr;
    sqlite3* Apart = nullptr;
    if (sqlite3_open_v2(File, &Apart, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(Apart);
        return nullptr;
    }
    sqlite3_stmt* Stmt = nullptr;
    bool Ok = sqlite3_prepare_v2(Apart, KeySQL.c_str(), -1, &Stmt, nullptr) == SQLITE_OK && Stmt &&
              sqlite3_bind_parameter_count(Stmt) == static_cast<int>(Params.size());
    for (size_t I = 0; Ok && I < Params.size(); ++I)
        Ok = BindValue(Stmt, static_cast<int>(I) + 1, Params[I], false) == SQLITE_OK;
    if (!Ok) {
        sqlite3_finalize(Stmt);
        sqlite3_close(Apart);
        return nullptr;
    }
    return std::make_unique<TKeyWorker>(Db, Apart, Stmt, TableRows, Owner);
}

} // namespace host
