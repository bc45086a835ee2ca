// Cost of one grid layout over a SQLite table of 50 columns: 100 rows against 1,000,000 rows, in the same run.
// A layout touches the buffered records only (the link's buffer is the visible rows), so both should cost about
// the same; the program prints the ratio of the two after the table of results.
//
// The database files are made once under the system temp dir (orv_bench_layout_<rows>.db) and reused.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/db/SQLite.h"
#include "runtime/OrvDBGrids.h"

namespace {

constexpr int ColumnCount = 50;

std::string DatabaseFile(int Rows) {
    const std::filesystem::path Dir = std::filesystem::temp_directory_path();
    const std::string File = (Dir / ("orv_bench_layout_" + std::to_string(Rows) + ".db")).string();
    if (std::filesystem::exists(File)) return File;
    const std::string Partial = File + ".part";
    std::filesystem::remove(Partial);
    {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Partial);
        Db.Open();
        std::string Create = "CREATE TABLE items (id INTEGER PRIMARY KEY";
        std::string Select = "x";
        for (int C = 1; C < ColumnCount; ++C) {
            Create += ", c" + std::to_string(C) + " INTEGER";
            Select += ", (x * " + std::to_string(C) + ") % 1000";
        }
        Db.ExecSQL(Create + ")");
        Db.ExecSQL("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                   "INSERT INTO items SELECT " +
                       Select + " FROM n",
                   {host::Variant(Rows)});
        Db.Close();
    }
    std::filesystem::rename(Partial, File);
    return File;
}

// A shown headless form 1280 x 800 with a grid bound to the table.
struct TLayoutSetup {
    host::TForm* Form;
    orv::TOrvDBGrid* Grid;
    host::TSQLiteTable* Table;
    host::TDataSource* Source;

    explicit TLayoutSetup(int Rows) {
        Form = new host::TForm(host::Application);
        Form->SetBounds(0, 0, 1280, 800);
        Table = new host::TSQLiteTable(Form);
        Table->SetFileName(DatabaseFile(Rows));
        Table->SetTableName("items");
        Source = new host::TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new orv::TOrvDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(host::alClient);
        Form->Show();
        Table->Open();
        Grid->SetDataSource(Source);
    }
    ~TLayoutSetup() { delete Form; }
};

void BM_Layout(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    TLayoutSetup Setup(Rows);
    for (auto _ : State) {
        // A change every layout must follow: the whole structure is recomputed.
        Setup.Grid->LayoutChanged();
        benchmark::DoNotOptimize(Setup.Grid->GetRowCount());
    }
    State.counters["buffered"] = Setup.Grid->DataLink()->GetBufferCount();
    State.counters["columns"] = Setup.Grid->GetColumns()->Count();
}
BENCHMARK(BM_Layout)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

using orvbench::TRatioReporter;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const auto Small = Reporter.PerIteration.find("BM_Layout/100");
    const auto Large = Reporter.PerIteration.find("BM_Layout/1000000");
    if (Small != Reporter.PerIteration.end() && Large != Reporter.PerIteration.end() && Small->second > 0)
        std::printf("layout of 1,000,000 rows / layout of 100 rows: %.2f\n", Large->second / Small->second);
    benchmark::Shutdown();
    return 0;
}
