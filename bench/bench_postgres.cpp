// The grid over a PostgreSQL table of 1M rows on the headless backend at 1280 x 800: open and the first paint (also
// of a 10k-row table, which should cost the same), a page down (and back), the jump to the end (and back), and the
// open of a table whose keys have gaps. Baselines in the same run are plain libpq stepping through a scroll cursor
// over the same rows in key order: the first screen, a screen forward and back, and FETCH LAST with the last
// screen. The ratios against them are printed at the end.
//
// The first Ctrl+End on a table just opened, at 1M rows and at 10M (bench_big, made once in the cluster), is timed
// against its floor: plain libpq reading the last screen by key ("ORDER BY id DESC LIMIT screen") and one repaint
// of the grid.
//
// A click on a title to sort reopens a keyed query ("SELECT * FROM bench_customers ORDER BY name", ASC and DESC in
// turn, through the index on name) and paints it; its baseline is libpq declaring a cursor over the same ORDER BY
// and stepping its first screen.
//
// Needs a server: run it through the test cluster script, which starts a throw-away one and sets PGHOST:
//   tests/host/postgres/run_with_cluster.sh <build>/bench/bench_postgres
// The tables are made on the first run in the cluster (about ten seconds for 1M rows, a minute or so for 10M).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "RatioReporter.h"
#include "host/DB.h"
#include "host/Forms.h"
#include "host/db/PostgreSQL.h"
#include "runtime/OrvDBGrids.h"

namespace {

constexpr int Width = 1280, Height = 800;
constexpr int Rows = 1000000;
constexpr int BigRows = 10000000;
constexpr int Screen = 45; // rows the grid shows at this size

// bench_customers (1M rows, keys 1..Rows), bench_holes (the same rows under even keys only) and bench_small (the
// first 10k rows), made when missing.
void EnsureTables() {
    static bool Ready = false;
    if (Ready) return;
    host::TPostgresDatabase Db;
    Db.Open();
    const bool Have = !host::VarIsNull(Db.QueryValue("SELECT to_regclass('bench_small')::text")) &&
                      !host::VarIsNull(Db.QueryValue("SELECT to_regclass('bench_customers_name')::text")) &&
                      Db.QueryValue("SELECT count(*) FROM bench_customers").AsInt64() == Rows;
    if (!Have) {
        Db.ExecSQL("DROP TABLE IF EXISTS bench_customers, bench_holes, bench_small");
        Db.ExecSQL("CREATE TABLE bench_customers (id int PRIMARY KEY, name varchar(40), city varchar(30), "
                   "balance numeric(12, 2), orders int, since date, active boolean)");
        Db.ExecSQL("INSERT INTO bench_customers SELECT i, 'Customer ' || i, CASE WHEN i % 3 = 0 THEN 'Oslo' ELSE "
                   "'Lisbon' END, i * 1.25, i % 250, DATE '2020-05-17', i % 2 = 0 FROM generate_series(1, $1::int) i",
                   {host::Variant(Rows)});
        Db.ExecSQL("CREATE INDEX bench_customers_name ON bench_customers (name)");
        Db.ExecSQL("CREATE TABLE bench_holes AS SELECT id * 2 AS id, name, city, balance, orders, since, active "
                   "FROM bench_customers; ALTER TABLE bench_holes ADD PRIMARY KEY (id)");
        Db.ExecSQL("CREATE TABLE bench_small AS SELECT * FROM bench_customers WHERE id <= 10000; "
                   "ALTER TABLE bench_small ADD PRIMARY KEY (id)");
        Db.ExecSQL("VACUUM ANALYZE bench_customers");
        Db.ExecSQL("VACUUM ANALYZE bench_holes");
        Db.ExecSQL("VACUUM ANALYZE bench_small");
    }
    Ready = true;
}

// bench_big: 10M rows as bench_customers has them, made when missing (a minute or so) and kept in the cluster.
void EnsureBigTable() {
    static bool Ready = false;
    if (Ready) return;
    host::TPostgresDatabase Db;
    Db.Open();
    if (host::VarIsNull(Db.QueryValue("SELECT to_regclass('bench_big_done')::text"))) {
        Db.ExecSQL("DROP TABLE IF EXISTS bench_big");
        Db.ExecSQL("CREATE TABLE bench_big (id int PRIMARY KEY, name varchar(40), city varchar(30), "
                   "balance numeric(12, 2), orders int, since date, active boolean)");
        Db.ExecSQL("INSERT INTO bench_big SELECT i, 'Customer ' || i, CASE WHEN i % 3 = 0 THEN 'Oslo' ELSE "
                   "'Lisbon' END, i * 1.25, i % 250, DATE '2020-05-17', i % 2 = 0 FROM generate_series(1, $1::int) i",
                   {host::Variant(BigRows)});
        Db.ExecSQL("VACUUM ANALYZE bench_big");
        Db.ExecSQL("CREATE TABLE bench_big_done ()"); // the table is whole
    }
    Ready = true;
}

// The table of Rows rows (bench_customers) or of BigRows (bench_big).
const char* BigTable(int64_t Count) {
    EnsureTables();
    if (Count == Rows) return "bench_customers";
    EnsureBigTable();
    return "bench_big";
}

struct Browser {
    host::TPostgresDatabase Db;
    host::TForm* Form;
    host::TPostgresTable* Table;
    orv::TOrvDBGrid* Grid;

    explicit Browser(const char* TableName = "bench_customers") {
        Db.Open();
        Form = new host::TForm(nullptr);
        Form->SetClientWidth(Width);
        Form->SetClientHeight(Height);
        Table = new host::TPostgresTable(Form);
        Table->SetDatabase(&Db);
        Table->SetTableName(TableName);
        auto* Source = new host::TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new orv::TOrvDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(host::alClient);
        Grid->SetDataSource(Source);
        Form->Show();
    }
    ~Browser() { delete Form; }
    void Open() {
        Table->Open();
        host::Application->ProcessMessages();
    }
};

void BM_Grid_OpenAndFirstPaint(benchmark::State& State) {
    EnsureTables();
    for (auto _ : State) {
        Browser B;
        B.Open();
        benchmark::DoNotOptimize(B.Grid->GetRowCount());
    }
}

void BM_Grid_OpenAndFirstPaint10k(benchmark::State& State) {
    EnsureTables();
    for (auto _ : State) {
        Browser B("bench_small");
        B.Open();
        benchmark::DoNotOptimize(B.Grid->GetRowCount());
    }
}

// The table opened again on a connection that has opened it before (what an application pays after its first
// open: the server's catalog caches are warm), against BM_Libpq_FirstScreenWarm.
void BM_Grid_ReopenAndFirstPaint(benchmark::State& State) {
    EnsureTables();
    Browser B;
    B.Open();
    for (auto _ : State) {
        B.Table->Close();
        B.Open();
        benchmark::DoNotOptimize(B.Grid->GetRowCount());
    }
}

// A page down and a page up from the middle of the table, each painted.
void BM_Grid_PageDownAndUp(benchmark::State& State) {
    EnsureTables();
    Browser B;
    B.Open();
    B.Table->SetRecNo(Rows / 2);
    B.Grid->Repaint();
    const int Page = B.Grid->GetVisibleRowCount();
    for (auto _ : State) {
        B.Table->MoveBy(Page);
        B.Grid->Update();
        B.Table->MoveBy(-Page);
        B.Grid->Update();
    }
    State.SetItemsProcessed(2 * State.iterations());
}

// Ctrl+End and Ctrl+Home as the grid does them (Last, First), each painted.
void BM_Grid_JumpToEndAndBack(benchmark::State& State) {
    EnsureTables();
    Browser B;
    B.Open();
    B.Grid->Repaint();
    for (auto _ : State) {
        B.Table->Last();
        B.Grid->Update();
        B.Table->First();
        B.Grid->Update();
    }
    State.SetItemsProcessed(2 * State.iterations());
}

// The first Ctrl+End on a table just opened and painted (the open is not timed), at 1M rows and at 10M, against
// BM_Libpq_LastScreenByKey: what the server and one paint cost at least.
void BM_Grid_FirstCtrlEnd(benchmark::State& State) {
    const char* Table = BigTable(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        {
            Browser B(Table);
            B.Open();
            State.ResumeTiming();
            B.Table->Last();
            B.Grid->Update();
            State.PauseTiming();
            benchmark::DoNotOptimize(B.Table->GetRecNo());
        }
        State.ResumeTiming();
    }
}

// A table whose keys have gaps (1M rows under even keys).
void BM_Grid_OpenWithGaps(benchmark::State& State) {
    EnsureTables();
    for (auto _ : State) {
        Browser B("bench_holes");
        B.Open();
        benchmark::DoNotOptimize(B.Grid->GetRowCount());
    }
}

// A sort click: the keyed query over the whole table reopened in the other order, and painted.
void BM_Grid_SortClick(benchmark::State& State) {
    EnsureTables();
    host::TPostgresDatabase Db;
    Db.Open();
    auto* Form = new host::TForm(nullptr);
    Form->SetClientWidth(Width);
    Form->SetClientHeight(Height);
    auto* Query = new host::TPostgresQuery(Form);
    Query->SetDatabase(&Db);
    auto* Source = new host::TDataSource(Form);
    Source->SetDataSet(Query);
    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(host::alClient);
    Grid->SetDataSource(Source);
    Form->Show();
    bool Descending = false;
    for (auto _ : State) {
        Query->Close();
        Query->SetSQLText(std::string("SELECT * FROM bench_customers ORDER BY name") + (Descending ? " DESC" : ""));
        Query->Open();
        host::Application->ProcessMessages();
        benchmark::DoNotOptimize(Grid->GetRowCount());
        Descending = !Descending;
    }
    delete Form;
}

// ---- plain libpq stepping ----

struct Plain {
    PGconn* Conn = PQconnectdb("");
    ~Plain() { PQfinish(Conn); }
    void Run(const char* SQL) { PQclear(PQexec(Conn, SQL)); }
    // Fetches with the command and reads every value of every row, as painting a screen would.
    int64_t Read(const char* SQL) {
        PGresult* R = PQexec(Conn, SQL);
        int64_t Sum = 0;
        for (int Row = 0; Row < PQntuples(R); ++Row)
            for (int Col = 0; Col < PQnfields(R); ++Col)
                Sum += PQgetlength(R, Row, Col) + (PQgetvalue(R, Row, Col)[0] != 0);
        PQclear(R);
        return Sum;
    }
    void Declare() {
        Run("BEGIN");
        Run("DECLARE c SCROLL CURSOR FOR SELECT * FROM bench_customers ORDER BY id");
    }
};

const std::string FetchScreen = "FETCH FORWARD " + std::to_string(Screen) + " FROM c";
const std::string FetchScreenBack = "FETCH BACKWARD " + std::to_string(Screen) + " FROM c";

void BM_Libpq_FirstScreen(benchmark::State& State) {
    EnsureTables();
    for (auto _ : State) {
        Plain P;
        P.Declare();
        benchmark::DoNotOptimize(P.Read(FetchScreen.c_str()));
        P.Run("COMMIT");
    }
}

void BM_Libpq_FirstScreenWarm(benchmark::State& State) {
    EnsureTables();
    Plain P;
    for (auto _ : State) {
        P.Declare();
        benchmark::DoNotOptimize(P.Read(FetchScreen.c_str()));
        P.Run("COMMIT");
    }
}

void BM_Libpq_SortedFirstScreen(benchmark::State& State) {
    EnsureTables();
    Plain P;
    bool Descending = false;
    for (auto _ : State) {
        P.Run("BEGIN");
        P.Run(Descending ? "DECLARE c NO SCROLL CURSOR FOR SELECT * FROM bench_customers ORDER BY name DESC"
                         : "DECLARE c NO SCROLL CURSOR FOR SELECT * FROM bench_customers ORDER BY name");
        benchmark::DoNotOptimize(P.Read(FetchScreen.c_str()));
        P.Run("COMMIT");
        Descending = !Descending;
    }
}

void BM_Libpq_ScreenForwardAndBack(benchmark::State& State) {
    EnsureTables();
    Plain P;
    P.Declare();
    P.Run(("MOVE ABSOLUTE " + std::to_string(Rows / 2) + " FROM c").c_str());
    for (auto _ : State) {
        benchmark::DoNotOptimize(P.Read(FetchScreen.c_str()));
        benchmark::DoNotOptimize(P.Read(FetchScreenBack.c_str()));
    }
    P.Run("COMMIT");
    State.SetItemsProcessed(2 * State.iterations());
}

void BM_Libpq_LastScreenAndFirst(benchmark::State& State) {
    EnsureTables();
    Plain P;
    P.Declare();
    for (auto _ : State) {
        P.Run("MOVE LAST FROM c");
        benchmark::DoNotOptimize(P.Read(("FETCH BACKWARD " + std::to_string(Screen - 1) + " FROM c").c_str()));
        P.Run("MOVE ABSOLUTE 0 FROM c");
        benchmark::DoNotOptimize(P.Read(FetchScreen.c_str()));
    }
    P.Run("COMMIT");
    State.SetItemsProcessed(2 * State.iterations());
}

// The last screen read by key on a connection that has read the table before, and one repaint of a grid of the
// same size: the floor of the first Ctrl+End.
void BM_Libpq_LastScreenByKey(benchmark::State& State) {
    const char* Table = BigTable(State.range(0));
    Browser B(Table);
    B.Open();
    Plain P;
    const std::string SQL =
        std::string("SELECT * FROM ") + Table + " ORDER BY id DESC LIMIT " + std::to_string(Screen);
    P.Read(("SELECT * FROM " + std::string(Table) + " WHERE id = 1").c_str());
    for (auto _ : State) {
        benchmark::DoNotOptimize(P.Read(SQL.c_str()));
        B.Grid->Repaint();
    }
}

BENCHMARK(BM_Libpq_FirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_OpenAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_OpenAndFirstPaint10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_OpenWithGaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpq_FirstScreenWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_ReopenAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpq_SortedFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_SortClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpq_ScreenForwardAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_PageDownAndUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpq_LastScreenAndFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_JumpToEndAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpq_LastScreenByKey)->Arg(Rows)->Arg(BigRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_FirstCtrlEnd)->Arg(Rows)->Arg(BigRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("PGHOST")) {
        std::fprintf(stderr, "bench_postgres needs a server: run it through tests/host/postgres/run_with_cluster.sh\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    orvbench::TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    auto Ratio = [&](const char* What, const char* A, const char* B) {
        const auto X = Reporter.PerIteration.find(A), Y = Reporter.PerIteration.find(B);
        if (X != Reporter.PerIteration.end() && Y != Reporter.PerIteration.end() && Y->second > 0)
            std::printf("%-64s %6.2f\n", What, X->second / Y->second);
    };
    std::printf("\nRatios (same run)\n");
    Ratio("open + first paint, 1M / libpq first screen", "BM_Grid_OpenAndFirstPaint", "BM_Libpq_FirstScreen");
    Ratio("open + first paint, 1M with gaps / libpq first screen", "BM_Grid_OpenWithGaps", "BM_Libpq_FirstScreen");
    Ratio("open + first paint, 1M / 10k", "BM_Grid_OpenAndFirstPaint", "BM_Grid_OpenAndFirstPaint10k");
    Ratio("reopen + first paint, warm connection / libpq first screen, warm", "BM_Grid_ReopenAndFirstPaint",
          "BM_Libpq_FirstScreenWarm");
    Ratio("sort click (reopen sorted + paint) / libpq sorted first screen", "BM_Grid_SortClick",
          "BM_Libpq_SortedFirstScreen");
    Ratio("page down and up / libpq screen forward and back", "BM_Grid_PageDownAndUp", "BM_Libpq_ScreenForwardAndBack");
    Ratio("jump to the end and back / libpq last screen and first", "BM_Grid_JumpToEndAndBack",
          "BM_Libpq_LastScreenAndFirst");
    Ratio("first Ctrl+End, 1M / libpq last screen by key + repaint", "BM_Grid_FirstCtrlEnd/1000000",
          "BM_Libpq_LastScreenByKey/1000000");
    Ratio("first Ctrl+End, 10M / libpq last screen by key + repaint", "BM_Grid_FirstCtrlEnd/10000000",
          "BM_Libpq_LastScreenByKey/10000000");
    benchmark::Shutdown();
    return 0;
}
