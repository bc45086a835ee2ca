// The cost of one small request through the PostgreSQL layer, which sends it and waits for the answer itself
// (within the statement timeout's bound, when one is set) rather than through libpq's blocking calls: a bound
// one-row query by TPostgresDatabase::QueryValue without and with a statement timeout, against the baseline of the
// same query by libpq's PQexecParams on a connection of its own, in the same run. The ratios are printed at the end.
//
// Needs a server: tests/host/postgres/run_with_cluster.sh <build>/bench/bench_postgres_requests
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

#include "RatioReporter.h"
#include "host/db/PostgreSQL.h"

namespace {

void Query(benchmark::State& State, int TimeoutMs) {
    host::TPostgresDatabase Db;
    Db.SetStatementTimeout(TimeoutMs);
    Db.Open();
    int64_t Sum = 0;
    for (auto _ : State)
        Sum += Db.QueryValue("SELECT $1::int + 1", {host::Variant(41)}).AsInt64();
    benchmark::DoNotOptimize(Sum);
}

void BM_Db_QueryValue(benchmark::State& State) {
    Query(State, 0);
}

void BM_Db_QueryValueBounded(benchmark::State& State) {
    Query(State, 5000);
}

void BM_Libpq_ExecParams(benchmark::State& State) {
    PGconn* C = PQconnectdb("");
    if (PQstatus(C) != CONNECTION_OK) {
        State.SkipWithError(PQerrorMessage(C));
        PQfinish(C);
        return;
    }
    const char* Values[] = {"41"};
    int64_t Sum = 0;
    for (auto _ : State) {
        PGresult* R = PQexecParams(C, "SELECT $1::int + 1", 1, nullptr, Values, nullptr, nullptr, 0);
        Sum += std::atoi(PQgetvalue(R, 0, 0));
        PQclear(R);
    }
    benchmark::DoNotOptimize(Sum);
    PQfinish(C);
}

BENCHMARK(BM_Libpq_ExecParams)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Db_QueryValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Db_QueryValueBounded)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("PGHOST")) {
        std::fprintf(
            stderr, "bench_postgres_requests needs a server: run it through tests/host/postgres/run_with_cluster.sh\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    orvbench::TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    auto Ratio = [&](const char* What, const char* A, const char* B) {
        if (Reporter.Time(A) > 0 && Reporter.Time(B) > 0)
            std::printf("%-56s %6.2f\n", What, Reporter.Time(A) / Reporter.Time(B));
    };
    std::printf("\nRatios (same run)\n");
    Ratio("QueryValue / libpq PQexecParams", "BM_Db_QueryValue", "BM_Libpq_ExecParams");
    Ratio("QueryValue with a statement timeout / libpq PQexecParams", "BM_Db_QueryValueBounded", "BM_Libpq_ExecParams");
    benchmark::Shutdown();
    return 0;
}
