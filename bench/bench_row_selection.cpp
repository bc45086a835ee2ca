// Cost of the grid's whole-dataset selection operations over an in-memory table of 10,000 and 40,000 records,
// against a plain walk of the same dataset with its controls disabled (the walk every one of them makes), in the
// same run. The program prints each operation's time as a multiple of the walk of the same size; every one of them
// is linear, so its ratio stays flat as the table grows: without a listener the operations take their records from
// the key index (well below one walk), with one they walk, and the list's gap buffer keeps a walk's inserts and
// deletes (a range backwards, InvertAll over a full selection) at one move per entry.
//
// Then what a user meets on a sorted query of 1M rows (10M with ORV_BENCH_10M=1; the files bench_scale makes under
// bench/data/): on a fresh open, select all through to the repaint, invert all over that full selection and over
// none, ten rows unselected in the middle of a full selection, and a short range selected while the keys are still
// being listed, each through to the repaint, against the listing of the query's keys on a fresh open (what a
// select all cannot do without).
//
// Run with ORV_HEADLESS=1.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"

namespace {

// A shown headless form with a multi-select grid on an in-memory table of Rows records, the 10th current.
struct TSelectionSetup {
    host::TForm* Form;
    orv::TOrvDBGrid* Grid;
    host::TMemDataSet* Data;

    explicit TSelectionSetup(int Rows) {
        Form = new host::TForm(host::Application);
        Form->SetBounds(0, 0, 800, 600);
        Data = new host::TMemDataSet(Form);
        Data->GetFieldDefs()->Add("ID", host::ftInteger);
        Data->GetFieldDefs()->Add("NAME", host::ftString, 20);
        Data->CreateDataSet();
        for (int I = 1; I <= Rows; ++I)
            Data->AppendRecord({host::Variant(I), host::Variant("Name" + std::to_string(I))});
        auto* Source = new host::TDataSource(Form);
        Source->SetDataSet(Data);
        Grid = new orv::TOrvDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(host::alClient);
        Grid->SetOptions(orv::OrvDBGridDefaultOptions + orv::dgMultiSelect);
        Form->Show();
        Grid->SetDataSource(Source);
        Data->SetRecNo(10);
    }
    ~TSelectionSetup() { delete Form; }
};

void BM_Walk(benchmark::State& State) {
    TSelectionSetup Setup(static_cast<int>(State.range(0)));
    host::TDataSet* Data = Setup.Data;
    for (auto _ : State) {
        Data->DisableControls();
        int Seen = 0;
        for (Data->First(); !Data->GetEOF(); Data->Next())
            benchmark::DoNotOptimize(Data->GetBookmark().size() + ++Seen);
        Data->SetRecNo(10);
        Data->EnableControls();
    }
}

void BM_SelectAll(benchmark::State& State) {
    TSelectionSetup Setup(static_cast<int>(State.range(0)));
    for (auto _ : State)
        Setup.Grid->SelectAll();
    State.counters["selected"] = Setup.Grid->SelectedBookmarks()->GetCount();
}

void BM_InvertAllFromNone(benchmark::State& State) {
    TSelectionSetup Setup(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        Setup.Grid->UnselectAll();
        State.ResumeTiming();
        Setup.Grid->InvertAll();
    }
    State.counters["selected"] = Setup.Grid->SelectedBookmarks()->GetCount();
}

void InvertAllFromAll(benchmark::State& State, bool Listened) {
    TSelectionSetup Setup(static_cast<int>(State.range(0)));
    if (Listened) Setup.Grid->OnRowSelect = [](host::TObject*, orv::TSelectAction) {};
    for (auto _ : State) {
        State.PauseTiming();
        Setup.Grid->SelectAll();
        State.ResumeTiming();
        Setup.Grid->InvertAll();
    }
    State.counters["selected"] = Setup.Grid->SelectedBookmarks()->GetCount();
}
void BM_InvertAllFromAll(benchmark::State& State) {
    InvertAllFromAll(State, false);
}

// A range from the last record back to the first, and InvertAll over a full selection, with a listener (the walk
// moves to every record; the list's gap buffer takes the neighbouring inserts and deletes) and without one (the
// run comes from the key index).
void RangeBackward(benchmark::State& State, bool Listened) {
    TSelectionSetup Setup(static_cast<int>(State.range(0)));
    if (Listened) Setup.Grid->OnRowSelect = [](host::TObject*, orv::TSelectAction) {};
    for (auto _ : State) {
        State.PauseTiming();
        Setup.Grid->UnselectAll();
        Setup.Data->First();
        Setup.Grid->SetSelectionAnchor(Setup.Data->GetBookmark());
        Setup.Data->Last();
        State.ResumeTiming();
        Setup.Grid->SelectRows();
    }
    State.counters["selected"] = Setup.Grid->SelectedBookmarks()->GetCount();
}
void BM_RangeBackward(benchmark::State& State) {
    RangeBackward(State, false);
}
void BM_RangeBackwardListened(benchmark::State& State) {
    RangeBackward(State, true);
}
void BM_InvertAllFromAllListened(benchmark::State& State) {
    InvertAllFromAll(State, true);
}

BENCHMARK(BM_Walk)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeBackward)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeBackwardListened)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertAllFromAllListened)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertAllFromNone)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertAllFromAll)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A shown headless form with a multi-select grid over a sorted query of bench_scale's file of Rows customers,
// opened and painted.
struct TSortedSetup {
    host::TForm* Form;
    host::TSQLiteQuery* Query;
    orv::TOrvDBGrid* Grid;

    static std::string FileOf(int Rows) {
        return (std::filesystem::path(__FILE__).parent_path() / "data" / ("scale_" + std::to_string(Rows) + ".sqlite"))
            .string();
    }
    explicit TSortedSetup(int Rows) {
        Form = new host::TForm(host::Application);
        Form->SetBounds(0, 0, 1000, 700);
        auto* Db = new host::TSQLiteDatabase(Form);
        Db->SetFileName(FileOf(Rows));
        Db->Open();
        Query = new host::TSQLiteQuery(Form);
        Query->SetSQLText("SELECT * FROM customers ORDER BY name");
        Query->SetDatabase(Db);
        auto* Source = new host::TDataSource(Form);
        Source->SetDataSet(Query);
        Grid = new orv::TOrvDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(host::alClient);
        Grid->SetOptions(orv::OrvDBGridDefaultOptions + orv::dgMultiSelect);
        Grid->SetDataSource(Source);
        Form->Show();
        Query->Open();
        host::Application->ProcessMessages();
    }
    ~TSortedSetup() { delete Form; }
};

// Each iteration opens afresh, untimed, runs Prepare untimed and times Action: nothing an earlier one listed helps.
template <typename P, typename A> void OnFreshOpen(benchmark::State& State, P&& Prepare, A&& Action) {
    const int Rows = static_cast<int>(State.range(0));
    if (!std::filesystem::exists(TSortedSetup::FileOf(Rows))) {
        State.SkipWithError("no file of that size under bench/data/: run bench_scale first, which makes it");
        return;
    }
    for (auto _ : State) {
        State.PauseTiming();
        auto Setup = std::make_unique<TSortedSetup>(Rows);
        Prepare(*Setup);
        State.ResumeTiming();
        Action(*Setup);
        State.PauseTiming();
        Setup.reset();
        State.ResumeTiming();
    }
}
void Nothing(TSortedSetup&) {}
void Repaint(TSortedSetup&) {
    host::Application->ProcessMessages();
}

void BM_SortedListing(benchmark::State& State) {
    OnFreshOpen(State, Nothing, [](TSortedSetup& S) {
        std::vector<int64_t> Keys;
        S.Query->GetRecordKeys(0, -1, Keys);
        benchmark::DoNotOptimize(Keys.data());
    });
}
void BM_SortedSelectAllPainted(benchmark::State& State) {
    OnFreshOpen(State, Nothing, [](TSortedSetup& S) {
        S.Grid->SelectAll();
        Repaint(S);
    });
}
void BM_SortedInvertFullPainted(benchmark::State& State) {
    OnFreshOpen(
        State,
        [](TSortedSetup& S) {
            S.Grid->SelectAll();
            Repaint(S);
        },
        [](TSortedSetup& S) {
            S.Grid->InvertAll();
            Repaint(S);
        });
}
// Invert all with nothing selected, the keys listed already: the list is filled from the keys.
void BM_SortedInvertNonePainted(benchmark::State& State) {
    OnFreshOpen(
        State,
        [](TSortedSetup& S) {
            std::vector<int64_t> Keys;
            S.Query->GetRecordKeys(0, -1, Keys);
        },
        [](TSortedSetup& S) {
            S.Grid->InvertAll();
            Repaint(S);
        });
}

// Ten rows in the middle of a full selection unselected (a Shift+click from the anchor), through to the repaint.
void BM_SortedRangeInFullPainted(benchmark::State& State) {
    OnFreshOpen(
        State,
        [](TSortedSetup& S) {
            S.Grid->SelectAll();
            S.Query->SetRecNo(S.Query->GetRecordCount() / 2);
            S.Grid->SetSelectionAnchor(S.Query->GetBookmark());
            S.Query->MoveBy(10);
            Repaint(S);
        },
        [](TSortedSetup& S) {
            S.Grid->UnselectRows();
            Repaint(S);
        });
}

// A Shift+click range of 21 rows right after the open, while the query's keys are still being listed.
void BM_SortedFreshRangePainted(benchmark::State& State) {
    OnFreshOpen(
        State,
        [](TSortedSetup& S) {
            S.Grid->SetSelectionAnchor(S.Query->GetBookmark());
            S.Query->MoveBy(20);
            Repaint(S);
        },
        [](TSortedSetup& S) {
            S.Grid->SelectRows();
            Repaint(S);
        });
}

std::vector<int64_t> SortedSizes() {
    std::vector<int64_t> Out{1000000};
    if (const char* E = std::getenv("ORV_BENCH_10M"); E && *E == '1') Out.push_back(10000000);
    return Out;
}

using orvbench::TRatioReporter;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    using TBench = void (*)(benchmark::State&);
    const std::pair<const char*, TBench> Sorted[] = {{"BM_SortedListing", BM_SortedListing},
                                                     {"BM_SortedSelectAllPainted", BM_SortedSelectAllPainted},
                                                     {"BM_SortedInvertFullPainted", BM_SortedInvertFullPainted},
                                                     {"BM_SortedInvertNonePainted", BM_SortedInvertNonePainted},
                                                     {"BM_SortedRangeInFullPainted", BM_SortedRangeInFullPainted},
                                                     {"BM_SortedFreshRangePainted", BM_SortedFreshRangePainted}};
    for (int64_t Rows : SortedSizes())
        for (const auto& [Name, Run] : Sorted)
            benchmark::RegisterBenchmark(Name, Run)->Arg(Rows)->Iterations(Rows > 1000000 ? 2 : 5)->Unit(
                benchmark::kMillisecond);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (const char* Size : {"10000", "40000"}) {
        const auto Walk = Reporter.PerIteration.find(std::string("BM_Walk/") + Size);
        if (Walk == Reporter.PerIteration.end() || Walk->second <= 0) continue;
        for (const char* Name : {"BM_SelectAll", "BM_InvertAllFromNone", "BM_InvertAllFromAll", "BM_RangeBackward",
                                 "BM_RangeBackwardListened", "BM_InvertAllFromAllListened"}) {
            const auto Op = Reporter.PerIteration.find(std::string(Name) + "/" + Size);
            if (Op != Reporter.PerIteration.end())
                std::printf("%s / walk of %s records: %.3f\n", Name, Size, Op->second / Walk->second);
        }
    }
    for (int64_t Rows : SortedSizes()) {
        // The names the runs report under, with their fixed iteration counts.
        const std::string At = "/" + std::to_string(Rows) + "/iterations:" + (Rows > 1000000 ? "2" : "5");
        const double Listing = Reporter.Time("BM_SortedListing" + At);
        if (Listing <= 0) continue;
        for (const char* Name : {"BM_SortedSelectAllPainted", "BM_SortedInvertFullPainted", "BM_SortedInvertNonePainted",
                                 "BM_SortedRangeInFullPainted", "BM_SortedFreshRangePainted"})
            if (const double T = Reporter.Time(Name + At); T > 0)
                std::printf("%s / listing its keys, fresh, at %lld rows: %.2f\n", Name, static_cast<long long>(Rows),
                            T / Listing);
    }
    benchmark::Shutdown();
    return 0;
}
