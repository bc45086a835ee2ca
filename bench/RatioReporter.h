// The benchmarks' reporter: prints as the console reporter does and keeps each run's real time per iteration, so
// that a benchmark's main can print ratios against a baseline measured in the same run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace orvbench {

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> PerIteration;
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs)
            if (R.iterations > 0) PerIteration[R.benchmark_name()] = R.real_accumulated_time / R.iterations;
        ConsoleReporter::ReportRuns(Runs);
    }
    // Real time per iteration of the run named Name, 0 when it did not run (filtered out, or it failed).
    double Time(const std::string& Name) const {
        const auto It = PerIteration.find(Name);
        return It == PerIteration.end() ? 0.0 : It->second;
    }
};

} // namespace orvbench
