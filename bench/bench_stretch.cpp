// Cost of a window resize of a grid of 20 and 200 showing columns in stretch mode, against one full layout of the
// same grid, in the same run (a plain resize without stretch mode is listed too). A stretched resize shares the
// width out once over the showing columns and lays the grid out once; the program prints the ratios after the
// table of results.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"

namespace {

// A shown headless form 1280 x 800 with a grid over an in-memory table of Columns integer fields and 1,000 rows.
struct TStretchSetup {
    host::TForm* Form;
    orv::TOrvDBGrid* Grid;

    TStretchSetup(int Columns, bool Stretch) {
        Form = new host::TForm(host::Application);
        Form->SetBounds(0, 0, 1280, 800);
        auto* Data = new host::TMemDataSet(Form);
        for (int C = 0; C < Columns; ++C)
            Data->GetFieldDefs()->Add("F" + std::to_string(C), host::ftInteger);
        Data->CreateDataSet();
        for (int R = 0; R < 1000; ++R) {
            Data->Append();
            for (int C = 0; C < Columns; ++C)
                Data->GetFields()->Fields(C)->SetAsInteger(R * C);
            Data->Post();
        }
        Data->First();
        auto* Source = new host::TDataSource(Form);
        Source->SetDataSet(Data);
        Grid = new orv::TOrvDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 1200, 700);
        Form->Show();
        Grid->SetDataSource(Source);
        Grid->SetStretchMode(Stretch);
    }
    ~TStretchSetup() { delete Form; }
};

void BM_Resize(benchmark::State& State) {
    TStretchSetup Setup(static_cast<int>(State.range(0)), State.range(1) != 0);
    int Width = 1200;
    for (auto _ : State) {
        Width = Width == 1200 ? 1100 : 1200;
        Setup.Grid->SetBounds(0, 0, Width, 700);
        benchmark::DoNotOptimize(Setup.Grid->GetColWidths(1));
    }
}
BENCHMARK(BM_Resize)
    ->ArgNames({"columns", "stretch"})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_Layout(benchmark::State& State) {
    TStretchSetup Setup(static_cast<int>(State.range(0)), false);
    for (auto _ : State) {
        Setup.Grid->LayoutChanged();
        benchmark::DoNotOptimize(Setup.Grid->GetColWidths(1));
    }
}
BENCHMARK(BM_Layout)->ArgNames({"columns"})->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

using orvbench::TRatioReporter;

} // namespace

int main(int argc, char** argv) {
    setenv("ORV_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (const char* Columns : {"20", "200"}) {
        const std::string Base = std::string("BM_Resize/columns:") + Columns;
        const auto Layout = Reporter.PerIteration.find(std::string("BM_Layout/columns:") + Columns);
        const auto Stretched = Reporter.PerIteration.find(Base + "/stretch:1");
        if (Layout != Reporter.PerIteration.end() && Stretched != Reporter.PerIteration.end() && Layout->second > 0)
            std::printf("%s columns: stretched resize / one layout: %.2f\n", Columns,
                        Stretched->second / Layout->second);
    }
    benchmark::Shutdown();
    return 0;
}
