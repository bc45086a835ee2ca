// Cost of the grid's whole-dataset selection operations over an in-memory table of 10,000 and 40,000 records,
// against a plain walk of the same dataset with its controls disabled (the walk every one of them makes), in the
// same run. The program prints each operation's time as a multiple of the walk of the same size; every one of them
// is linear, so its ratio stays flat as the table grows: without a listener the operations take their records from
// the key index (well below one walk), with one they walk, and the list's gap buffer keeps a walk's inserts and
// deletes (a range backwards, InvertAll over a full selection) at one move per entry.
//
// Run with ORV_HEADLESS=1.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <map>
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

using orvbench::TRatioReporter;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (const char* Size : {"10000", "40000"}) {
        const auto Walk = Reporter.PerIteration.find(std::string("BM_Walk/") + Size);
        if (Walk == Reporter.PerIteration.end() || Walk->second <= 0) continue;
        for (const char* Name : {"BM_SelectAll", "BM_InvertAllFromNone", "BM_InvertAllFromAll", "BM_RangeBackward",
                                 "BM_RangeBackwardListened", "BM_InvertAllFromAllListened"}) {
            const auto Op = Reporter.PerIteration.find(std::string(Name) + "/" + Size);
            if (Op != Reporter.PerIteration.end())
                std::printf("%s / walk of %s records: %.2f\n", Name, Size, Op->second / Walk->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
