// Painting benchmarks: the grid on the headless backend at 1280 x 800 over the sample customers table with 10k and
// 1M rows: opening and the first paint, a full repaint, a one-row scroll. Baselines measured in the same run: a
// plain fill of the same surface through the host canvas (one Cairo rectangle fill), and stepping the visible rows
// of the same table with a prepared SQLite statement through the host's connection.
//
// The sample databases are made once per machine under the temp dir (orvdbgrid-bench-<rows>.sqlite).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/DB.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

namespace {

constexpr int Width = 1280, Height = 800;

std::string SamplePath(int Rows) {
    return (std::filesystem::temp_directory_path() / ("orvdbgrid-bench-" + std::to_string(Rows) + ".sqlite")).string();
}

// The customers table of the demo's sample database (same columns, simpler values), made when missing.
const std::string& SampleDatabase(int Rows) {
    static std::string Paths[2];
    std::string& Path = Paths[Rows > 100000];
    if (!Path.empty()) return Path;
    Path = SamplePath(Rows);
    {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Path);
        Db.Open();
        const bool Ready = !host::VarIsNull(Db.QueryValue(
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'customers'")) &&
                           Db.QueryValue("SELECT count(*) FROM customers").AsInt64() == Rows;
        if (Ready) return Path;
    }
    std::filesystem::remove(Path);
    host::TBitmap Pic(16, 16);
    Pic.GetCanvas()->GetBrush()->SetColor(host::RGB(60, 140, 220));
    Pic.GetCanvas()->Ellipse(2, 2, 14, 14);
    const std::string PicPath = Path + ".png";
    Pic.SaveToPNG(PicPath);
    std::string PicBytes;
    {
        FILE* F = std::fopen(PicPath.c_str(), "rb");
        char Buf[4096];
        size_t N;
        while (F && (N = std::fread(Buf, 1, sizeof Buf, F)) > 0)
            PicBytes.append(Buf, N);
        if (F) std::fclose(F);
        std::filesystem::remove(PicPath);
    }
    host::TSQLiteDatabase Db;
    Db.SetFileName(Path);
    Db.Open();
    Db.ExecSQL("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
    Db.ExecSQL("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(30), "
               "street VARCHAR(40), balance FLOAT, orders INTEGER, since DATE, active BOOLEAN, status INTEGER, "
               "photo GRAPHIC, notes MEMO)");
    Db.StartTransaction();
    auto Insert = Db.Prepare("INSERT INTO customers VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int I = 1; I <= Rows; ++I) {
        Insert.Execute({host::Variant(I), host::Variant("Customer " + std::to_string(I)),
                        host::Variant(I % 3 ? "Lisbon" : "Oslo"), host::Variant(std::to_string(I % 97) + " Mill Lane"),
                        host::Variant(I * 1.25), host::Variant(I % 250), host::Variant("2020-05-17"),
                        host::Variant(I % 2 == 0), host::Variant(I % 5), host::Variant(PicBytes),
                        host::Variant("First line of the note\nsecond line")});
    }
    Db.Commit();
    return Path;
}

// A headless form with a grid over the sample table, as the demo shows it (default columns, 2-line rows).
struct Browser {
    host::TForm* Form;
    host::TSQLiteTable* Table;
    orv::TOrvDBGrid* Grid;

    explicit Browser(int Rows) {
        Form = new host::TForm(nullptr);
        Form->SetClientWidth(Width);
        Form->SetClientHeight(Height);
        Table = new host::TSQLiteTable(Form);
        Table->SetFileName(SampleDatabase(Rows));
        Table->SetTableName("customers");
        auto* Source = new host::TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new orv::TOrvDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(host::alClient);
        Grid->SetLinesCount(2);
        Grid->SetDataSource(Source);
        Form->Show();
    }
    ~Browser() { delete Form; }
    void Open() {
        Table->Open();
        host::Application->ProcessMessages();
    }
};

void BM_OpenAndFirstPaint(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    SampleDatabase(Rows);
    for (auto _ : State) {
        Browser B(Rows);
        B.Open();
        benchmark::DoNotOptimize(B.Grid->GetRowCount());
    }
}

void BM_FullRepaint(benchmark::State& State) {
    Browser B(static_cast<int>(State.range(0)));
    B.Open();
    for (auto _ : State)
        B.Grid->Repaint();
}

void BM_OneRowScroll(benchmark::State& State) {
    Browser B(static_cast<int>(State.range(0)));
    B.Open();
    B.Table->SetRecNo(B.Table->GetRecordCount() / 2);
    B.Grid->Repaint();
    // Past the visible window so that each step scrolls the rows by one.
    const int Visible = B.Grid->GetVisibleRowCount();
    B.Table->MoveBy(Visible);
    int Step = 1;
    for (auto _ : State) {
        B.Table->MoveBy(Step);
        B.Grid->Update();
        Step = -Step;
        B.Table->MoveBy(Step);
        B.Grid->Update();
    }
    State.SetItemsProcessed(2 * State.iterations());
}

// Baseline: one fill of the whole surface through the host canvas.
void BM_BaselineSurfaceFill(benchmark::State& State) {
    host::TBitmap Bmp(Width, Height);
    host::TCanvas* C = Bmp.GetCanvas();
    int K = 0;
    for (auto _ : State) {
        C->GetBrush()->SetColor(++K % 2 ? host::clWhite : host::clBtnFace);
        C->FillRect({0, 0, Width, Height});
    }
}

// Baseline: stepping the rows one screen shows (the visible rows at 2 lines per row, about 22) in the middle of the
// table, through a prepared statement of the host's connection.
void BM_BaselineSQLiteVisibleRows(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    host::TSQLiteDatabase Db;
    Db.SetFileName(SampleDatabase(Rows));
    Db.Open();
    auto Q = Db.Prepare("SELECT * FROM customers WHERE id > ? ORDER BY id LIMIT 45");
    for (auto _ : State)
        benchmark::DoNotOptimize(Q.Execute({host::Variant(Rows / 2)}));
}

BENCHMARK(BM_BaselineSurfaceFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineSQLiteVisibleRows)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndFirstPaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullRepaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneRowScroll)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("ORV_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
