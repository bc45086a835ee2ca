// The demo's start in a window: the real program started on a private Xvfb, timed from the moment it is started to
// its first complete paint of the data (the totals row's placeholder and the count's estimate as they are then),
// which the program tells with --exit-after-first-paint on the monotonic clock this benchmark reads too, and to the
// end of its background work (the sums and the exact count shown, --exit-when-idle). Samples of 10,000 and
// 10,000,000 rows; main prints the ratio 10M / 10k of the first paint, and how long the background work takes
// beside it, of the same run.
//
// The 10k sample is made under bench/data/ on the first run. The 10M one (1.5 GB, minutes to make) is taken from
// ORV_BENCH_DEMO_10M (the path of a sample the demo made) when set, else made there as well. Both are read warm:
// the first iteration brings them into the page cache. Run in a release build with -DORV_BUILD_BENCH=ON:
// bin/bench_demo_start.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RatioReporter.h"

namespace {

using Clock = std::chrono::steady_clock;

// A child process with its output (stdout and stderr) in a pipe.
struct TProgram {
    pid_t Pid = -1;
    int Out = -1;

    TProgram(const std::vector<std::string>& Argv, const std::vector<std::string>& Env) {
        int Pipe[2];
        if (pipe(Pipe) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            dup2(Pipe[1], 1);
            dup2(Pipe[1], 2);
            close(Pipe[0]);
            close(Pipe[1]);
            for (const std::string& E : Env) {
                const size_t Eq = E.find('=');
                setenv(E.substr(0, Eq).c_str(), E.substr(Eq + 1).c_str(), 1);
            }
            // The window goes to the private server, never to the desktop the benchmark may run in.
            unsetenv("ORV_HEADLESS");
            unsetenv("WAYLAND_DISPLAY");
            std::vector<char*> Args;
            for (const std::string& A : Argv)
                Args.push_back(const_cast<char*>(A.c_str()));
            Args.push_back(nullptr);
            execv(Args[0], Args.data());
            _exit(127);
        }
        close(Pipe[1]);
        Out = Pipe[0];
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;
    ~TProgram() {
        if (Out >= 0) close(Out);
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    // Everything it writes until it ends; its exit status in Status.
    std::string ReadToEnd(int& Status) {
        std::string Text;
        char Buf[4096];
        for (ssize_t N; (N = read(Out, Buf, sizeof Buf)) > 0;)
            Text.append(Buf, static_cast<size_t>(N));
        waitpid(Pid, &Status, 0);
        Pid = -1;
        return Text;
    }
};

// The private X server of the run: Xvfb on a display it picks itself (-displayfd), without a window manager.
struct TXServer {
    pid_t Pid = -1;
    std::string Display;

    TXServer() {
        int Pipe[2];
        if (pipe(Pipe) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            close(Pipe[0]);
            // Its notes (a display already taken on its way to a free one) are not the benchmark's output.
            if (FILE* Null = std::freopen("/dev/null", "w", stderr); !Null) _exit(127);
            const std::string Fd = std::to_string(Pipe[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(Pipe[1]);
        pollfd P{Pipe[0], POLLIN, 0};
        char Buf[32] = {};
        if (poll(&P, 1, 10000) > 0 && read(Pipe[0], Buf, sizeof Buf - 1) > 0) {
            char Name[24];
            std::snprintf(Name, sizeof Name, ":%d", std::atoi(Buf));
            Display = std::string(Name);
        }
        close(Pipe[0]);
    }
    ~TXServer() {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
};

TXServer& Server() {
    static TXServer S;
    return S;
}

std::filesystem::path DataDir() {
    return std::filesystem::path(ORV_BENCH_DATA_DIR);
}

// The sample of Rows rows: ORV_BENCH_DEMO_10M for the large one when given, else the demo's own sample made in a
// home of its own under bench/data/ when missing. "" when it could not be made.
const std::string& Sample(int Rows) {
    static std::string Paths[2];
    std::string& Path = Paths[Rows > 10000 ? 1 : 0];
    if (!Path.empty()) return Path;
    if (const char* Given = std::getenv("ORV_BENCH_DEMO_10M"); Given && *Given && Rows == 10000000)
        return Path = Given;
    const std::filesystem::path Home = DataDir() / ("demo-" + std::to_string(Rows));
    const std::filesystem::path File = Home / ".cache" / "orvdbgrid" / "sample.sqlite";
    if (!std::filesystem::exists(File)) {
        std::fprintf(stderr, "making %s (%d rows) ...\n", File.c_str(), Rows);
        std::filesystem::create_directories(Home);
        TProgram Make({ORV_DEMO, "--rows", std::to_string(Rows), "--exit-after-first-paint", "--snapshot",
                       (Home / "made.png").string()},
                      {"HOME=" + Home.string(), "ORV_HEADLESS=1"});
        int Status = 0;
        const std::string Said = Make.ReadToEnd(Status);
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0 || !std::filesystem::exists(File)) {
            std::fprintf(stderr, "the sample was not made:\n%s", Said.c_str());
            return Path;
        }
    }
    return Path = File.string();
}

// The demo started at T0 in a window with Option, until the moment it reports with What: the time between them on
// the monotonic clock, and the demo's own figure from its start (counter in_process_ms).
void TimeDemoStart(benchmark::State& State, const char* Option, const char* What) {
    const int Rows = static_cast<int>(State.range(0));
    const std::string& Db = Sample(Rows);
    if (Db.empty()) return State.SkipWithError("no sample");
    if (Server().Display.empty()) return State.SkipWithError("Xvfb did not start");
    const std::string Said0 = std::string(What) + ": ";
    double InProcess = 0;
    for (auto _ : State) {
        const Clock::time_point T0 = Clock::now();
        TProgram Demo({ORV_DEMO, "--db", Db, "--size", "1280x800", Option}, {"DISPLAY=" + Server().Display});
        int Status = 0;
        const std::string Said = Demo.ReadToEnd(Status);
        const size_t At = Said.find(Said0);
        const size_t Stamp = Said.find("(at ", At);
        if (At == std::string::npos || Stamp == std::string::npos || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
            return State.SkipWithError(("the demo told no " + std::string(What) + ": " + Said).c_str());
        const double Moment = std::strtod(Said.c_str() + Stamp + 4, nullptr);
        const double Started = std::chrono::duration<double>(T0.time_since_epoch()).count();
        State.SetIterationTime(Moment - Started);
        InProcess += std::strtod(Said.c_str() + At + Said0.size(), nullptr);
    }
    State.counters["in_process_ms"] = InProcess / static_cast<double>(State.iterations());
}

// Start to the first complete paint of the data.
void BM_DemoStartToFirstPaint(benchmark::State& State) {
    TimeDemoStart(State, "--exit-after-first-paint", "First paint");
}

// Start to the totals row's sums and the exact count shown: the background work at the pace of its slices.
void BM_DemoStartToSumsAndCount(benchmark::State& State) {
    TimeDemoStart(State, "--exit-when-idle", "Sums and count done");
}

} // namespace

BENCHMARK(BM_DemoStartToFirstPaint)->Arg(10000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoStartToSumsAndCount)->Arg(10000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orvbench::TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // With --benchmark_repetitions the medians, which a start slowed by the rest of the machine moves least.
    const auto Time = [&](const std::string& Name) {
        const double Median = Reporter.Time(Name + "_median");
        return Median > 0 ? Median : Reporter.Time(Name);
    };
    const double Small = Time("BM_DemoStartToFirstPaint/10000/manual_time");
    const double Large = Time("BM_DemoStartToFirstPaint/10000000/manual_time");
    std::printf("\nRatios (same run)\n");
    if (Small > 0 && Large > 0) std::printf("  demo start to first paint in a window, 10M / 10k   %8.2f\n", Large / Small);
    const double Done = Time("BM_DemoStartToSumsAndCount/10000000/iterations:3/manual_time");
    if (Done > 0 && Large > 0)
        std::printf("  sums and count done / first paint, at 10M          %8.2f\n", Done / Large);
    benchmark::Shutdown();
    return 0;
}
