// Dataset costs on SQLite tables of 10k, 100k and 1M rows, against plain sqlite3 stepping of one screen of the
// same rows in the same run: open (of a table with and without gaps in its rowids), First, Last, a page down and up,
// RecNo and RecordCount, a sorted query's open.
//
// The files are made once under the temp dir (orv_bench_<rows>.db) and reused; they never go into the repo.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host/DB.h"

using namespace host;

namespace {

constexpr int kScreen = 30; // rows of one screen: the window a grid asks for

std::string BenchFile(int Rows) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("orv_bench_" + std::to_string(Rows) + ".db")).string();
    static std::map<int, bool> ready;
    if (ready[Rows]) return path;
    bool ok = false;
    if (std::filesystem::exists(path)) {
        try {
            TSQLiteDatabase db;
            db.SetFileName(path);
            db.Open();
            ok = db.QueryValue("SELECT count(*) FROM items").AsInt64() == Rows;
        } catch (const Exception&) {
        }
    }
    if (!ok) {
        std::filesystem::remove(path);
        TSQLiteDatabase db;
        db.SetFileName(path);
        db.Open();
        db.ExecSQL("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, amount REAL, active BOOLEAN, born DATE)");
        db.StartTransaction();
        auto ins = db.Prepare("INSERT INTO items (id, name, amount, active, born) VALUES (?, ?, ?, ?, ?)");
        for (int i = 1; i <= Rows; ++i)
            ins.Execute({i, "Name " + std::to_string((i * 7919) % Rows), i * 1.5, i % 2, "2000-01-01"});
        db.Commit();
    }
    {
        // The same rows with every other rowid missing (a table after deletes): its keys must be listed at open.
        TSQLiteDatabase db;
        db.SetFileName(path);
        db.Open();
        if (db.QueryValue("SELECT count(*) FROM sqlite_master WHERE name = 'holes'").AsInt64() == 0) {
            db.ExecSQL(
                "CREATE TABLE holes (id INTEGER PRIMARY KEY, name TEXT, amount REAL, active BOOLEAN, born DATE)");
            db.ExecSQL("INSERT INTO holes SELECT id * 2, name, amount, active, born FROM items");
        }
    }
    ready[Rows] = true;
    return path;
}

// A link that asks for one screen of buffers, as a grid does.
struct ScreenLink : TDataLink {};

struct Opened {
    TSQLiteDatabase db;
    TSQLiteTable table;
    TDataSource src;
    ScreenLink link;
    explicit Opened(int Rows) {
        db.SetFileName(BenchFile(Rows));
        db.Open();
        table.SetDatabase(&db);
        table.SetTableName("items");
        src.SetDataSet(&table);
        link.SetBufferCount(kScreen);
        link.SetDataSource(&src);
        table.Open();
    }
};

// Baseline: plain sqlite3 stepping one screen of rows from the middle of the table, every column read.
void BM_Baseline_StepScreen(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2(BenchFile(rows).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT rowid, id, name, amount, active, born FROM items WHERE rowid >= ? ORDER BY rowid LIMIT ?", -1, &st,
        nullptr);
    for (auto _ : State) {
        sqlite3_bind_int64(st, 1, rows / 2);
        sqlite3_bind_int(st, 2, kScreen);
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 1);
            benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 5));
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Baseline for open: plain stepping of every rowid of the table (what any key list costs).
void BM_Baseline_StepAllKeys(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2(BenchFile(rows).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM items ORDER BY rowid", -1, &st, nullptr);
    for (auto _ : State) {
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void BM_Table_Open(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0));
    Opened o(rows);
    o.table.Close();
    for (auto _ : State) {
        o.table.Open();
        o.table.Close();
    }
}

// Open of a table whose rowids have gaps: one pass over its keys, against BM_Baseline_StepAllKeys.
void BM_Table_OpenWithGaps(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0));
    TSQLiteDatabase db;
    db.SetFileName(BenchFile(rows));
    db.Open();
    TSQLiteTable table;
    table.SetDatabase(&db);
    table.SetTableName("holes");
    for (auto _ : State) {
        table.Open();
        table.Last();
        table.Close();
    }
    State.SetLabel("Open + Last + Close");
}

void BM_Table_First(benchmark::State& State) {
    Opened o(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        o.table.Last();
        o.table.First();
    }
    State.SetLabel("Last + First");
}

void BM_Table_Last(benchmark::State& State) {
    Opened o(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        o.table.SetRecNo(State.range(0) / 2);
        o.table.Last();
    }
    State.SetLabel("RecNo := middle + Last");
}

void BM_Table_PageDownUp(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0));
    Opened o(rows);
    o.table.SetRecNo(rows / 2);
    for (auto _ : State) {
        o.link.MoveBy(kScreen);
        o.link.MoveBy(-kScreen);
    }
    State.SetLabel("one page down and one up");
}

void BM_Table_RecNoAndCount(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0));
    Opened o(rows);
    o.table.SetRecNo(rows / 3);
    for (auto _ : State) {
        benchmark::DoNotOptimize(o.table.GetRecNo());
        benchmark::DoNotOptimize(o.table.GetRecordCount());
    }
}

// A query the grid's sort order produces: its open must sort (SQLite's own work), then reads like a table.
void BM_Query_OpenSorted(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0));
    TSQLiteDatabase db;
    db.SetFileName(BenchFile(rows));
    db.Open();
    TSQLiteQuery q;
    q.SetDatabase(&db);
    q.SetSQLText("SELECT * FROM items ORDER BY name DESC");
    for (auto _ : State) {
        q.Open();
        q.Last();
        q.Close();
    }
}

void BM_Baseline_StepSorted(benchmark::State& State) {
    const int rows = static_cast<int>(State.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2(BenchFile(rows).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM items ORDER BY name DESC", -1, &st, nullptr);
    for (auto _ : State) {
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            sum += sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void Sizes(benchmark::internal::Benchmark* B) {
    B->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Baseline_StepScreen)->Apply(Sizes);
BENCHMARK(BM_Table_First)->Apply(Sizes);
BENCHMARK(BM_Table_Last)->Apply(Sizes);
BENCHMARK(BM_Table_PageDownUp)->Apply(Sizes);
BENCHMARK(BM_Table_RecNoAndCount)->Apply(Sizes);
BENCHMARK(BM_Baseline_StepAllKeys)->Apply(Sizes);
BENCHMARK(BM_Table_Open)->Apply(Sizes);
BENCHMARK(BM_Table_OpenWithGaps)->Apply(Sizes);
BENCHMARK(BM_Baseline_StepSorted)->Apply(Sizes);
BENCHMARK(BM_Query_OpenSorted)->Apply(Sizes);

BENCHMARK_MAIN();
