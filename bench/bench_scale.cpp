// What grows with the table and what must not: open and first paint of a table and of SELECT * at 10k, 1M (and
// with ORV_BENCH_10M=1, 10M) rows; a sort click on an indexed and on a plain column through to the first paint,
// repeated and on a fresh open; the first page down, Ctrl+End (on the table and sorted by name) and select all on a
// fresh open; InvertAll over a full selection; the longest idle listing slice (counter longest_slice_ms) and a
// complete listing's bytes per row (counter bytes_per_row); all against plain SQLite stepping of the same work in
// the same run. main prints the ratios.
//
// The files are made once under bench/data/ (git-ignored) and reused. Run with ORV_HEADLESS=1, in a release
// build: cmake -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_BENCH=ON, then bin/bench_scale.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "host/DB.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

namespace {

constexpr int kScreen = 30; // rows one screen shows

std::string DataPath(int Rows) {
    const std::filesystem::path Dir = std::filesystem::path(ORV_BENCH_DATA_DIR);
    std::filesystem::create_directories(Dir);
    return (Dir / ("scale_" + std::to_string(Rows) + ".sqlite")).string();
}

// customers (id, name, city_id, balance, since, notes) with an index on name, made when missing.
const std::string& ScaleDatabase(int Rows) {
    static std::map<int, std::string> Paths;
    std::string& Path = Paths[Rows];
    if (!Path.empty()) return Path;
    Path = DataPath(Rows);
    {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Path);
        Db.Open();
        if (!host::VarIsNull(Db.QueryValue("SELECT name FROM sqlite_master WHERE name = 'customers_name'")) &&
            Db.QueryValue("SELECT max(rowid) FROM customers").AsInt64() == Rows)
            return Path;
    }
    std::filesystem::remove(Path);
    std::fprintf(stderr, "making %s ...\n", Path.c_str());
    host::TSQLiteDatabase Db;
    Db.SetFileName(Path);
    Db.Open();
    Db.ExecSQL("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
    Db.ExecSQL("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(40), city_id INTEGER, balance FLOAT, "
               "since DATE, notes MEMO)");
    Db.StartTransaction();
    auto Ins = Db.Prepare("INSERT INTO customers VALUES (?, ?, ?, ?, ?, ?)");
    uint64_t S = 12345;
    auto Next = [&] {
        S = S * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(S >> 33);
    };
    for (int I = 1; I <= Rows; ++I)
        Ins.Execute({host::Variant(I), host::Variant("Name " + std::to_string(Next() % 1000000)),
                     host::Variant(static_cast<int>(1 + Next() % 18)), host::Variant((Next() % 2000000) / 100.0),
                     host::Variant("2001-02-03"), host::Variant("A note")});
    Db.Commit();
    Db.ExecSQL("CREATE INDEX customers_name ON customers (name)");
    return Path;
}

std::vector<int64_t> Sizes() {
    std::vector<int64_t> Out{10000, 1000000};
    if (const char* E = std::getenv("ORV_BENCH_10M"); E && *E == '1') Out.push_back(10000000);
    return Out;
}

// A shown headless form with a grid over a table or a query of the file.
struct Browser {
    host::TForm* Form;
    host::TSQLiteDatabase* Db;
    host::TSQLiteDataSet* Data;
    orv::TOrvDBGrid* Grid;

    Browser(int Rows, const char* SQL) {
        Form = new host::TForm(nullptr);
        Form->SetClientWidth(1000);
        Form->SetClientHeight(700);
        Db = new host::TSQLiteDatabase(Form);
        Db->SetFileName(ScaleDatabase(Rows));
        Db->Open();
        if (SQL) {
            auto* Q = new host::TSQLiteQuery(Form);
            Q->SetSQLText(SQL);
            Data = Q;
        } else {
            auto* T = new host::TSQLiteTable(Form);
            T->SetTableName("customers");
            Data = T;
        }
        Data->SetDatabase(Db);
        auto* Source = new host::TDataSource(Form);
        Source->SetDataSet(Data);
        Grid = new orv::TOrvDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(host::alClient);
        Grid->SetOptions(Grid->GetOptions() + orv::dgMultiSelect);
        Grid->SetDataSource(Source);
        Form->Show();
    }
    ~Browser() { delete Form; }
    void OpenAndPaint() {
        Data->Open();
        host::Application->ProcessMessages();
    }
};

// Lists every key of the browser's result (Last no longer does: it reads the last screen from the end).
void ListEverything(Browser& B) {
    std::vector<int64_t> Keys;
    B.Data->GetRecordKeys(0, -1, Keys);
}

void OpenAndPaint(benchmark::State& State, const char* SQL) {
    const int Rows = static_cast<int>(State.range(0));
    ScaleDatabase(Rows);
    for (auto _ : State) {
        State.PauseTiming();
        auto B = std::make_unique<Browser>(Rows, SQL);
        State.ResumeTiming();
        B->OpenAndPaint();
        benchmark::DoNotOptimize(B->Grid->GetRowCount());
        State.PauseTiming();
        State.counters["known"] = B->Data->GetRecordCountKnown();
        B.reset(); // closing is not part of it
        State.ResumeTiming();
    }
}

void BM_OpenTable(benchmark::State& State) {
    OpenAndPaint(State, nullptr);
}
void BM_OpenSelectAll(benchmark::State& State) {
    OpenAndPaint(State, "SELECT * FROM customers");
}

// A title click that sorts: the query gets its new ORDER BY and opens again; the grid paints (Paint false: the
// dataset's part alone). Clicks go back and forth between the two directions, as a user's do; Cold gives every
// click a text of its own, so that nothing the connection kept from an earlier open of it helps.
void SortClick(benchmark::State& State, const char* Order, bool Paint = true, bool Cold = false) {
    const int Rows = static_cast<int>(State.range(0));
    Browser B(Rows, "SELECT * FROM customers");
    B.OpenAndPaint();
    auto* Q = static_cast<host::TSQLiteQuery*>(B.Data);
    bool Desc = false;
    int64_t Click = 0;
    for (auto _ : State) {
        Q->SetSQLText(std::string("SELECT * FROM customers ") +
                      (Cold ? "/* click " + std::to_string(++Click) + " */ " : std::string()) + "ORDER BY " + Order +
                      (Desc ? " DESC" : ""));
        Q->Open();
        if (Paint) host::Application->ProcessMessages();
        Desc = !Desc;
    }
}
void BM_SortIndexed(benchmark::State& State) {
    SortClick(State, "name");
}
void BM_SortIndexedOpenOnly(benchmark::State& State) {
    SortClick(State, "name", false);
}
void BM_SortIndexedCold(benchmark::State& State) {
    SortClick(State, "name", true, true);
}

// What any change of every visible cell costs the grid: a repaint of the whole window, the data unchanged.
void BM_Repaint(benchmark::State& State) {
    Browser B(static_cast<int>(State.range(0)), "SELECT * FROM customers ORDER BY name");
    B.OpenAndPaint();
    for (auto _ : State) {
        B.Grid->Invalidate();
        host::Application->ProcessMessages();
    }
}
void BM_SortPlain(benchmark::State& State) {
    SortClick(State, "balance");
}

// Baselines: SQLite alone, through a connection of its own, stepping a screen of rows of a statement.
void StepScreen(benchmark::State& State, const char* SQL, int RowsToStep) {
    sqlite3* Db = nullptr;
    sqlite3_open_v2(ScaleDatabase(static_cast<int>(State.range(0))).c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    bool Desc = false;
    for (auto _ : State) {
        const std::string Text = std::string(SQL) + (Desc ? " DESC" : "");
        sqlite3_stmt* St = nullptr;
        sqlite3_prepare_v2(Db, Text.c_str(), -1, &St, nullptr);
        int64_t Sum = 0;
        for (int I = 0; (RowsToStep < 0 || I < RowsToStep) && sqlite3_step(St) == SQLITE_ROW; ++I)
            for (int C = 0; C < sqlite3_column_count(St); ++C)
                Sum += sqlite3_column_bytes(St, C);
        benchmark::DoNotOptimize(Sum);
        sqlite3_finalize(St);
        Desc = !Desc;
    }
    sqlite3_close(Db);
}
void BM_BaselineFirstScreen(benchmark::State& State) {
    StepScreen(State, "SELECT * FROM customers ORDER BY rowid", kScreen);
}
void BM_BaselineIndexedScreen(benchmark::State& State) {
    StepScreen(State, "SELECT * FROM customers ORDER BY name", kScreen);
}
void BM_BaselinePlainSort(benchmark::State& State) {
    StepScreen(State, "SELECT * FROM customers ORDER BY balance", kScreen);
}
void BM_BaselineRowids(benchmark::State& State) {
    StepScreen(State, "SELECT rowid FROM customers", -1);
}

// SelectAll repeated on one browser: on a table (the first iteration lists its keys, the rest only walk them) and on
// a sorted query whose keys were all listed before the timing began (the walk alone). The first select all on a
// fresh open is BM_FirstSelectAllSorted.
void BM_SelectAll(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    Browser B(Rows, nullptr);
    B.OpenAndPaint();
    for (auto _ : State) {
        B.Grid->SelectAll();
        State.PauseTiming();
        B.Grid->UnselectAll();
        State.ResumeTiming();
    }
}
void BM_SelectAllSortedQuery(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    Browser B(Rows, "SELECT * FROM customers ORDER BY name");
    B.OpenAndPaint();
    ListEverything(B);
    B.Data->First();
    for (auto _ : State) {
        B.Grid->SelectAll();
        State.PauseTiming();
        B.Grid->UnselectAll();
        State.ResumeTiming();
    }
}

// Completing the listing in idle slices of an 8 ms budget: the longest slice must stay within a 60 Hz frame.
void ListingSlices(benchmark::State& State, const char* SQL) {
    const int Rows = static_cast<int>(State.range(0));
    double Longest = 0;
    for (auto _ : State) {
        Browser B(Rows, SQL);
        B.OpenAndPaint();
        for (;;) {
            const auto T0 = std::chrono::steady_clock::now();
            const bool More = B.Data->ContinueBackgroundWork(8);
            Longest = std::max(
                Longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count());
            if (!More) break;
        }
    }
    State.counters["longest_slice_ms"] = Longest;
}
void BM_ListingSlices(benchmark::State& State) {
    ListingSlices(State, "SELECT * FROM customers ORDER BY name");
}
void BM_ListingSlicesPlainSort(benchmark::State& State) {
    ListingSlices(State, "SELECT * FROM customers ORDER BY balance");
}

// First actions on a fresh open: each iteration makes and opens its browser untimed and times the one action, so
// that nothing an earlier iteration listed or read helps (a warm loop would average one cold listing away).
template <typename F> void FirstAction(benchmark::State& State, const char* SQL, F&& Action) {
    const int Rows = static_cast<int>(State.range(0));
    ScaleDatabase(Rows);
    for (auto _ : State) {
        State.PauseTiming();
        auto B = std::make_unique<Browser>(Rows, SQL);
        B->OpenAndPaint();
        State.ResumeTiming();
        Action(*B);
        State.PauseTiming();
        B.reset();
        State.ResumeTiming();
    }
}
void Resort(Browser& B, const char* Order) {
    static int64_t Click = 0; // a text of its own each time: nothing kept from an earlier run helps
    static_cast<host::TSQLiteQuery*>(B.Data)->SetSQLText("SELECT * FROM customers /* first " +
                                                         std::to_string(++Click) + " */ ORDER BY " + Order);
    B.Data->Open();
    host::Application->ProcessMessages();
}
void BM_FirstPlainSortClick(benchmark::State& State) {
    FirstAction(State, "SELECT * FROM customers", [](Browser& B) { Resort(B, "balance"); });
}
void BM_FirstIndexedSortClick(benchmark::State& State) {
    FirstAction(State, "SELECT * FROM customers", [](Browser& B) { Resort(B, "name"); });
}
void BM_FirstPageDown(benchmark::State& State) {
    FirstAction(State, nullptr, [](Browser& B) {
        B.Data->MoveBy(kScreen);
        host::Application->ProcessMessages();
    });
}
void BM_FirstLast(benchmark::State& State) {
    FirstAction(State, nullptr, [](Browser& B) {
        B.Data->Last();
        host::Application->ProcessMessages();
    });
}
// The same on a query sorted by the indexed name: its end is read from the index in reverse.
void BM_FirstLastSorted(benchmark::State& State) {
    FirstAction(State, "SELECT * FROM customers ORDER BY name", [](Browser& B) {
        B.Data->Last();
        host::Application->ProcessMessages();
    });
}
void BM_FirstSelectAllSorted(benchmark::State& State) {
    FirstAction(State, "SELECT * FROM customers ORDER BY name", [](Browser& B) { B.Grid->SelectAll(); });
}
// (StepScreen adds " DESC" every other run: the closing comment takes it, the LIMIT staying last.)
void BM_BaselinePlainSortLimit(benchmark::State& State) {
    StepScreen(State, "SELECT * FROM customers ORDER BY balance LIMIT 30 -- ", kScreen);
}
void BM_BaselineLastScreen(benchmark::State& State) {
    StepScreen(State, "SELECT * FROM customers ORDER BY rowid DESC LIMIT 30 -- ", kScreen);
}
void BM_BaselineLastScreenSorted(benchmark::State& State) {
    StepScreen(State, "SELECT * FROM customers ORDER BY name DESC, rowid DESC LIMIT 30 -- ", kScreen);
}
void BM_BaselineSortedKeys(benchmark::State& State) {
    StepScreen(State, "SELECT rowid FROM customers ORDER BY name", -1);
}

// InvertAll over a full selection of a sorted query, in both key orders, against a plain walk of the same keys.
void InvertFull(benchmark::State& State, const char* SQL) {
    Browser B(static_cast<int>(State.range(0)), SQL);
    B.OpenAndPaint();
    ListEverything(B);
    for (auto _ : State) {
        State.PauseTiming();
        B.Grid->SelectAll();
        State.ResumeTiming();
        B.Grid->InvertAll();
    }
}
void BM_InvertFullSorted(benchmark::State& State) {
    InvertFull(State, "SELECT * FROM customers ORDER BY name");
}
void BM_InvertFullSortedDesc(benchmark::State& State) {
    InvertFull(State, "SELECT * FROM customers ORDER BY name DESC");
}
void BM_WalkSortedKeys(benchmark::State& State) {
    Browser B(static_cast<int>(State.range(0)), "SELECT * FROM customers ORDER BY name");
    B.OpenAndPaint();
    ListEverything(B);
    std::vector<int64_t> Keys;
    for (auto _ : State) {
        B.Data->GetRecordKeys(0, -1, Keys);
        int64_t Sum = 0;
        for (int64_t K : Keys)
            Sum += K;
        benchmark::DoNotOptimize(Sum);
    }
}

// The walk every whole-dataset selection makes when a listener hears of each record (bench_row_selection's
// baseline): every record of the sorted query in order, controls disabled.
void BM_WalkSortedRecords(benchmark::State& State) {
    Browser B(static_cast<int>(State.range(0)), "SELECT * FROM customers ORDER BY name");
    B.OpenAndPaint();
    ListEverything(B);
    for (auto _ : State) {
        B.Data->DisableControls();
        size_t Sum = 0;
        for (B.Data->First(); !B.Data->GetEOF(); B.Data->Next())
            Sum += B.Data->GetBookmark().size();
        benchmark::DoNotOptimize(Sum);
        B.Data->EnableControls();
    }
}

// What a complete listing of a sorted query holds, per row, and a sort click made right after one completed (its
// keys are given back apart from the click).
void BM_ListingBytes(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    double PerRow = 0;
    for (auto _ : State) {
        Browser B(Rows, "SELECT * FROM customers ORDER BY name");
        B.OpenAndPaint();
        ListEverything(B);
        PerRow = static_cast<double>(B.Data->GetListingBytes()) / Rows;
    }
    State.counters["bytes_per_row"] = PerRow;
}
void BM_SortClickAfterListing(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    Browser B(Rows, "SELECT * FROM customers ORDER BY name");
    B.OpenAndPaint();
    auto* Q = static_cast<host::TSQLiteQuery*>(B.Data);
    bool Desc = false;
    for (auto _ : State) {
        State.PauseTiming();
        ListEverything(B);
        B.Data->First();
        State.ResumeTiming();
        Desc = !Desc;
        Q->SetSQLText(std::string("SELECT * FROM customers ORDER BY name") + (Desc ? " DESC" : ""));
        Q->Open();
        host::Application->ProcessMessages();
    }
}

void Register() {
    for (const int64_t N : Sizes()) {
        for (auto* B : {benchmark::RegisterBenchmark("BM_OpenTable", BM_OpenTable),
                        benchmark::RegisterBenchmark("BM_OpenSelectAll", BM_OpenSelectAll),
                        benchmark::RegisterBenchmark("BM_BaselineFirstScreen", BM_BaselineFirstScreen),
                        benchmark::RegisterBenchmark("BM_SortIndexed", BM_SortIndexed),
                        benchmark::RegisterBenchmark("BM_SortIndexedOpenOnly", BM_SortIndexedOpenOnly),
                        benchmark::RegisterBenchmark("BM_SortIndexedCold", BM_SortIndexedCold),
                        benchmark::RegisterBenchmark("BM_Repaint", BM_Repaint),
                        benchmark::RegisterBenchmark("BM_BaselineIndexedScreen", BM_BaselineIndexedScreen),
                        benchmark::RegisterBenchmark("BM_SortPlain", BM_SortPlain),
                        benchmark::RegisterBenchmark("BM_BaselinePlainSort", BM_BaselinePlainSort),
                        benchmark::RegisterBenchmark("BM_SelectAll", BM_SelectAll),
                        benchmark::RegisterBenchmark("BM_SelectAllSortedQuery", BM_SelectAllSortedQuery),
                        benchmark::RegisterBenchmark("BM_BaselineRowids", BM_BaselineRowids),
                        benchmark::RegisterBenchmark("BM_ListingSlices", BM_ListingSlices),
                        benchmark::RegisterBenchmark("BM_ListingSlicesPlainSort", BM_ListingSlicesPlainSort),
                        benchmark::RegisterBenchmark("BM_FirstPlainSortClick", BM_FirstPlainSortClick),
                        benchmark::RegisterBenchmark("BM_FirstIndexedSortClick", BM_FirstIndexedSortClick),
                        benchmark::RegisterBenchmark("BM_FirstPageDown", BM_FirstPageDown),
                        benchmark::RegisterBenchmark("BM_FirstLast", BM_FirstLast),
                        benchmark::RegisterBenchmark("BM_FirstLastSorted", BM_FirstLastSorted),
                        benchmark::RegisterBenchmark("BM_FirstSelectAllSorted", BM_FirstSelectAllSorted),
                        benchmark::RegisterBenchmark("BM_BaselinePlainSortLimit", BM_BaselinePlainSortLimit),
                        benchmark::RegisterBenchmark("BM_BaselineLastScreen", BM_BaselineLastScreen),
                        benchmark::RegisterBenchmark("BM_BaselineLastScreenSorted", BM_BaselineLastScreenSorted),
                        benchmark::RegisterBenchmark("BM_BaselineSortedKeys", BM_BaselineSortedKeys),
                        benchmark::RegisterBenchmark("BM_InvertFullSorted", BM_InvertFullSorted),
                        benchmark::RegisterBenchmark("BM_InvertFullSortedDesc", BM_InvertFullSortedDesc),
                        benchmark::RegisterBenchmark("BM_WalkSortedKeys", BM_WalkSortedKeys),
                        benchmark::RegisterBenchmark("BM_WalkSortedRecords", BM_WalkSortedRecords),
                        benchmark::RegisterBenchmark("BM_ListingBytes", BM_ListingBytes),
                        benchmark::RegisterBenchmark("BM_SortClickAfterListing", BM_SortClickAfterListing)})
            B->Arg(N)->Unit(benchmark::kMillisecond);
    }
}

// A run's real time per iteration by benchmark name and row count (0 when it did not run).
struct TScaleReporter : orvbench::TRatioReporter {
    double Get(const std::string& Name, int64_t N) const { return Time(Name + "/" + std::to_string(N)); }
};

} // namespace

int main(int argc, char** argv) {
    setenv("ORV_HEADLESS", "1", 0);
    benchmark::Initialize(&argc, argv);
    Register();
    TScaleReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("\nRatios (same run)\n");
    auto Ratio = [&](const char* What, const char* A, int64_t NA, const char* B, int64_t NB) {
        const double X = Reporter.Get(A, NA), Y = Reporter.Get(B, NB);
        if (X > 0 && Y > 0) std::printf("  %-58s %8.2f\n", What, X / Y);
    };
    const std::vector<int64_t> S = Sizes();
    for (const int64_t N : S) {
        if (N == 10000) continue;
        const std::string At = " at " + std::to_string(N);
        Ratio(("open table + paint" + At + " / at 10k").c_str(), "BM_OpenTable", N, "BM_OpenTable", 10000);
        Ratio(("open SELECT * + paint" + At + " / at 10k").c_str(), "BM_OpenSelectAll", N, "BM_OpenSelectAll", 10000);
        for (const char* First :
             {"BM_FirstIndexedSortClick", "BM_FirstPageDown", "BM_FirstLast", "BM_FirstLastSorted", "BM_SortIndexed"})
            Ratio((std::string(First + 3) + At + " / at 10k").c_str(), First, N, First, 10000);
    }
    for (const int64_t N : S) {
        const std::string At = " at " + std::to_string(N);
        Ratio(("indexed sort click / SQLite first screen" + At).c_str(), "BM_SortIndexed", N,
              "BM_BaselineIndexedScreen", N);
        Ratio(("indexed sort, the open alone / SQLite first screen" + At).c_str(), "BM_SortIndexedOpenOnly", N,
              "BM_BaselineIndexedScreen", N);
        Ratio(("indexed sort click, each text new / SQLite first screen" + At).c_str(), "BM_SortIndexedCold", N,
              "BM_BaselineIndexedScreen", N);
        Ratio(("a repaint alone / SQLite first screen" + At).c_str(), "BM_Repaint", N, "BM_BaselineIndexedScreen", N);
        {
            // The click is an open and a repaint: against the same repaint after SQLite's own first screen.
            const double Click = Reporter.Get("BM_SortIndexed", N), Cold = Reporter.Get("BM_SortIndexedCold", N);
            const double Floor = Reporter.Get("BM_BaselineIndexedScreen", N) + Reporter.Get("BM_Repaint", N);
            if (Click > 0 && Floor > 0) {
                std::printf("  %-58s %8.2f\n", ("indexed sort click / (SQLite first screen + repaint)" + At).c_str(),
                            Click / Floor);
                std::printf("  %-58s %8.2f\n", ("the same, each text new" + At).c_str(), Cold / Floor);
            }
        }
        Ratio(("indexed sort click" + At + " / at 10k").c_str(), "BM_SortIndexed", N, "BM_SortIndexed", 10000);
        Ratio(("plain sort click / SQLite's sort" + At).c_str(), "BM_SortPlain", N, "BM_BaselinePlainSort", N);
        {
            const double Repaint = Reporter.Get("BM_Repaint", N);
            auto OverPaint = [&](const char* What, const char* A, const char* Base) {
                const double X = Reporter.Get(A, N), Y = Reporter.Get(Base, N) + Repaint;
                if (X > 0 && Y > Repaint) std::printf("  %-58s %8.2f\n", (What + At).c_str(), X / Y);
            };
            OverPaint("first plain sort click / (SQLite LIMIT screen + repaint)", "BM_FirstPlainSortClick",
                      "BM_BaselinePlainSortLimit");
            OverPaint("first Ctrl+End / (SQLite last screen by rowid + repaint)", "BM_FirstLast",
                      "BM_BaselineLastScreen");
            OverPaint("the same sorted by name / (SQLite last screen by name + repaint)", "BM_FirstLastSorted",
                      "BM_BaselineLastScreenSorted");
        }
        Ratio(("first select all, sorted / stepping its keys" + At).c_str(), "BM_FirstSelectAllSorted", N,
              "BM_BaselineSortedKeys", N);
        Ratio(("invert full selection, sorted / walk of its keys" + At).c_str(), "BM_InvertFullSorted", N,
              "BM_WalkSortedKeys", N);
        Ratio(("the same, descending / walk of its keys" + At).c_str(), "BM_InvertFullSortedDesc", N,
              "BM_WalkSortedKeys", N);
        Ratio(("invert full selection, sorted / walk of its records" + At).c_str(), "BM_InvertFullSorted", N,
              "BM_WalkSortedRecords", N);
        Ratio(("the same, descending / walk of its records" + At).c_str(), "BM_InvertFullSortedDesc", N,
              "BM_WalkSortedRecords", N);
        Ratio(("sort click after a complete listing / after none" + At).c_str(), "BM_SortClickAfterListing", N,
              "BM_SortIndexed", N);
        Ratio(("SelectAll / stepping SELECT rowid" + At).c_str(), "BM_SelectAll", N, "BM_BaselineRowids", N);
        Ratio(("SelectAll, sorted query / stepping SELECT rowid" + At).c_str(), "BM_SelectAllSortedQuery", N,
              "BM_BaselineRowids", N);
    }
    benchmark::Shutdown();
    return 0;
}
