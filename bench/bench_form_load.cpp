// Cost of reading a form of 1,000 to 10,000 components: a grid, panels on the form, and datasets with 50 data
// sources each (every source asks its dataset for free notification). Names are checked, references resolved and
// controls placed without a walk over the components read before, so the time per component should stay about
// the same at every size: the program prints the time of each size against that of 1,000 after the table.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/classes/Streams.h"
#include "host/db/MemDataSet.h"
#include "runtime/OrvDBGrids.h"

namespace {

constexpr int Sizes[] = {1000, 2000, 4000, 10000};

// The binary form of Count components, written once per size.
host::TMemoryStream& FormStream(int Count) {
    static std::map<int, std::unique_ptr<host::TMemoryStream>> Made;
    auto& Stream = Made[Count];
    if (Stream) return *Stream;
    host::TForm Form(nullptr);
    Form.SetName("Big");
    auto* Grid = new orv::TOrvDBGrid(&Form);
    Grid->SetName("Grid");
    Grid->SetParent(&Form);
    host::TMemDataSet* Data = nullptr;
    for (int I = 1; I < Count; ++I) {
        if (I % 100 == 1) {
            Data = new host::TMemDataSet(&Form);
            Data->SetName("Data" + std::to_string(I));
        } else if (I % 2) {
            auto* Source = new host::TDataSource(&Form);
            Source->SetName("Source" + std::to_string(I));
            Source->SetDataSet(Data);
        } else {
            auto* Panel = new host::TPanel(&Form);
            Panel->SetName("Panel" + std::to_string(I));
            Panel->SetParent(&Form);
            Panel->SetBounds(I % 97, I % 89, 40, 20);
        }
    }
    Stream = std::make_unique<host::TMemoryStream>();
    Stream->WriteComponent(&Form);
    return *Stream;
}

void BM_LoadForm(benchmark::State& State) {
    const int Count = static_cast<int>(State.range(0));
    host::TMemoryStream& Source = FormStream(Count);
    for (auto _ : State) {
        host::TMemoryStream Stream;
        Stream.WriteBuffer(Source.Memory(), Source.GetSize());
        Stream.SetPosition(0);
        auto Form = std::make_unique<host::TForm>(nullptr);
        Stream.ReadComponent(Form.get());
        benchmark::DoNotOptimize(Form->ComponentCount());
        State.PauseTiming();
        if (Form->ComponentCount() != Count) State.SkipWithError("the form did not read whole");
        Form.reset();
        State.ResumeTiming();
    }
    State.counters["components"] = Count;
}
BENCHMARK(BM_LoadForm)->Arg(Sizes[0])->Arg(Sizes[1])->Arg(Sizes[2])->Arg(Sizes[3])->Unit(benchmark::kMillisecond);

using orvbench::TRatioReporter;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const auto Time = [&](int Count) { return Reporter.Time("BM_LoadForm/" + std::to_string(Count)); };
    for (int Count : Sizes)
        if (Time(Sizes[0]) > 0 && Time(Count) > 0)
            std::printf("load time, %d components / %d components: %.2f\n", Count, Sizes[0],
                        Time(Count) / Time(Sizes[0]));
    benchmark::Shutdown();
    return 0;
}
