// Painting benchmarks: the grid on the headless backend at 1280 x 800 over the sample customers table with 100,
// 10k and 1M rows, shown with the demo's column set (a frozen column, header bands, a check box, an image list
// column, a scaled picture, a word-wrapped memo over 2-line rows): opening and the first paint, a full repaint, a
// one-row scroll. Baselines measured in the same run: a plain fill of the same surface through the host canvas
// (one Cairo rectangle fill), and stepping the visible rows of the same table with a prepared SQLite statement
// through the host's connection. After the runs a table gives every figure as a ratio against those baselines and
// the 1M figures against the 10k and 100-row ones: painting touches only the visible cells, so they stay close.
//
// The sample databases are made once per machine under the temp dir (orvdbgrid-bench-<rows>.sqlite).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "host/DB.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

namespace {

constexpr int Width = 1280, Height = 800;

std::string SamplePath(int Rows) {
    return (std::filesystem::temp_directory_path() / ("orvdbgrid-bench-" + std::to_string(Rows) + ".sqlite")).string();
}

// The index of the demo's sample database (its default query sorts by it).
constexpr const char* SampleIndex = "CREATE INDEX IF NOT EXISTS customers_city_balance ON customers (city, balance)";

// The customers table of the demo's sample database (same columns and index, simpler values), made when missing.
const std::string& SampleDatabase(int Rows) {
    static std::map<int, std::string> Paths;
    std::string& Path = Paths[Rows];
    if (!Path.empty()) return Path;
    Path = SamplePath(Rows);
    {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Path);
        Db.Open();
        const bool Ready = !host::VarIsNull(Db.QueryValue(
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'customers'")) &&
                           Db.QueryValue("SELECT count(*) FROM customers").AsInt64() == Rows;
        if (Ready) {
            Db.ExecSQL(SampleIndex);
            return Path;
        }
    }
    std::filesystem::remove(Path);
    host::TBitmap Pic(32, 32);
    Pic.GetCanvas()->GetBrush()->SetColor(host::RGB(60, 140, 220));
    Pic.GetCanvas()->Ellipse(4, 4, 28, 28);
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
    Db.ExecSQL(SampleIndex);
    return Path;
}

// Five 16 x 16 icons on white for the image list column.
host::TImageList* StatusImages(host::TComponent* Owner) {
    auto* List = new host::TImageList(16, 16, Owner);
    for (int I = 0; I < 5; ++I) {
        host::TBitmap B(16, 16);
        B.GetCanvas()->GetBrush()->SetColor(host::clFuchsia);
        B.GetCanvas()->FillRect({0, 0, 16, 16});
        B.GetCanvas()->GetBrush()->SetColor(host::RGB(40 * I, 140, 220 - 30 * I));
        B.GetCanvas()->Ellipse(2, 2, 14, 14);
        List->AddMasked(&B, host::clFuchsia);
    }
    return List;
}

// The demo's column set over the sample table.
void CustomiseColumns(orv::TOrvDBGrid* Grid, host::TImageList* Status) {
    struct ColumnLook {
        const char* Field;
        const char* Header;
        int Width;
    };
    static const ColumnLook Looks[] = {{"name", "", 130},    {"city", "Address", 96}, {"street", "Address", 150},
                                 {"balance", "Account", 86}, {"orders", "Account", 56}, {"since", "", 100},
                                 {"active", "", 48},   {"status", "", 48},      {"photo", "", 64},
                                 {"notes", "", 320}};
    Grid->BeginLayout();
    for (const ColumnLook& S : Looks) {
        orv::TOrvColumn* C = Grid->GetColumns()->Add();
        C->SetFieldName(S.Field);
        C->SetWidth(S.Width);
        C->GetTitle()->SetHeader(S.Header);
        const std::string F = S.Field;
        if (F == "active") C->SetCheckBox(true);
        if (F == "status") {
            C->SetImages(Status);
            C->SetTransparentColor(host::clWhite);
            C->SetTransparent(true);
        }
        if (F == "photo") C->SetImageDraw(orv::idScaled);
        if (F == "notes") C->SetVAlignment(orv::tvTopJustify);
    }
    Grid->EndLayout();
    Grid->SetFixedCols(1);
}

// A headless form with a grid over the sample table, as the demo shows it.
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
        Grid->SetOptions(Grid->GetOptions() + orv::dgMultiSelect);
        CustomiseColumns(Grid, StatusImages(Form));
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

// Baseline: opening the same table without a grid (the dataset's own work before any painting).
void BM_BaselineDataSetOpen(benchmark::State& State) {
    const std::string& Path = SampleDatabase(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        host::TSQLiteTable Table;
        Table.SetFileName(Path);
        Table.SetTableName("customers");
        Table.Open();
        benchmark::DoNotOptimize(Table.GetRecordCount());
    }
}

BENCHMARK(BM_BaselineSurfaceFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineSQLiteVisibleRows)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineDataSetOpen)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstPaint)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullRepaint)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneRowScroll)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Prints the usual console table and keeps each run's time per iteration (ns, wall clock) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, double> Ns;
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs)
            if (R.run_type == Run::RT_Iteration && R.iterations > 0)
                Ns[R.run_name.function_name + "/" + R.run_name.args] = R.real_accumulated_time * 1e9 / R.iterations;
    }
    void PrintRatios() const {
        const auto Get = [this](const std::string& Name) {
            const auto It = Ns.find(Name);
            return It == Ns.end() ? 0.0 : It->second;
        };
        const double Fill = Get("BM_BaselineSurfaceFill/");
        std::printf("\nRatios (same run): x surface fill, x SQLite stepping of the visible rows, 1M / 10k, 1M / 100\n");
        for (const char* Bench : {"BM_OpenAndFirstPaint", "BM_FullRepaint", "BM_OneRowScroll"}) {
            for (const char* Rows : {"100", "10000", "1000000"}) {
                const double T = Get(std::string(Bench) + "/" + Rows);
                const double Sql = Get(std::string("BM_BaselineSQLiteVisibleRows/") + Rows);
                if (T <= 0) continue;
                std::printf("  %-22s %8s rows: %8.1f x fill  %8.1f x sqlite\n", Bench, Rows, Fill > 0 ? T / Fill : 0.0,
                            Sql > 0 ? T / Sql : 0.0);
            }
            const double Big = Get(std::string(Bench) + "/1000000");
            if (std::string(Bench) == "BM_OpenAndFirstPaint") {
                // What the grid adds to the dataset's open: layout and the first paint.
                for (const char* Rows : {"100", "10000", "1000000"}) {
                    const double T = Get(std::string(Bench) + "/" + Rows);
                    const double Open = Get(std::string("BM_BaselineDataSetOpen/") + Rows);
                    if (T > 0 && Open > 0)
                        std::printf("  %-22s %8s rows: dataset open alone %.1f ms, the grid adds %.1f ms\n", Bench,
                                    Rows, Open / 1e6, (T - Open) / 1e6);
                }
            }
            const double Mid = Get(std::string(Bench) + "/10000"), Small = Get(std::string(Bench) + "/100");
            if (Big > 0 && Mid > 0 && Small > 0)
                std::printf("  %-22s 1M / 10k = %.2f, 1M / 100 = %.2f\n", Bench, Big / Mid, Big / Small);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    setenv("ORV_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
