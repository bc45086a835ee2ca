// Cost of loading a column file of 8,000, 32,000 and 100,000 columns into a shown grid. The widths reach the base
// grid in one change under one layout, so the time per column should stay about the same at every size; the
// program prints the time per column of each size against that of 8,000 after the table of results.
//
// The column files are made once under the system temp dir (orv_bench_columns_<count>.bin) and reused.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"

namespace {

constexpr int Sizes[] = {8000, 32000, 100000};

// A file of Count columns of varied widths, saved from a set of no grid (a grid would lay out each one added).
std::string ColumnFile(int Count) {
    const std::filesystem::path Dir = std::filesystem::temp_directory_path();
    const std::string File = (Dir / ("orv_bench_columns_" + std::to_string(Count) + ".bin")).string();
    if (std::filesystem::exists(File)) return File;
    orv::TOrvDBGrid Probe(nullptr);
    orv::TOrvDBGridColumns Set(nullptr, Probe.GetColumns()->ItemClass());
    for (int I = 0; I < Count; ++I) {
        orv::TOrvColumn* C = Set.Add();
        C->SetFieldName("F" + std::to_string(I));
        C->SetWidth(20 + I % 50);
    }
    const std::string Partial = File + ".part";
    Set.SaveToFile(Partial);
    std::filesystem::rename(Partial, File);
    return File;
}

void BM_LoadColumnFile(benchmark::State& State) {
    const int Count = static_cast<int>(State.range(0));
    const std::string File = ColumnFile(Count);
    host::TForm* Form = new host::TForm(host::Application);
    Form->SetBounds(0, 0, 1280, 800);
    auto* Grid = new orv::TOrvDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(host::alClient);
    Form->Show();
    for (auto _ : State) {
        Grid->GetColumns()->LoadFromFile(File);
        benchmark::DoNotOptimize(Grid->GetColCount());
    }
    State.counters["columns"] = Grid->GetColumns()->Count();
    delete Form;
}
BENCHMARK(BM_LoadColumnFile)->Arg(Sizes[0])->Arg(Sizes[1])->Arg(Sizes[2])->Unit(benchmark::kMillisecond);

using orvbench::TRatioReporter;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    auto PerColumn = [&](int Count) {
        const auto It = Reporter.PerIteration.find("BM_LoadColumnFile/" + std::to_string(Count));
        return It == Reporter.PerIteration.end() ? 0.0 : It->second / Count;
    };
    const double Base = PerColumn(Sizes[0]);
    for (int Count : Sizes)
        if (Base > 0 && PerColumn(Count) > 0)
            std::printf("time per column, %d columns / %d columns: %.2f\n", Count, Sizes[0], PerColumn(Count) / Base);
    benchmark::Shutdown();
    return 0;
}
