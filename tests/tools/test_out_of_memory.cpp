// The programs under a memory limit, as a user on a small machine meets them: running out of memory ends with one
// line and exit code 1, never with an abort, also while the options are still being read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TRun {
    int Exit = -1; // -1 when the program did not exit by itself (a signal)
    std::string Err;
};

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#endif
        Dir = fs::temp_directory_path() / ("orv_oom_" + std::to_string(getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override {
        if (!Dir.empty()) fs::remove_all(Dir);
    }
    static std::string Quote(const std::string& S) { return "'" + S + "'"; }
    // Program with Args under an address-space limit of LimitMb megabytes (none when 0).
    TRun Run(const std::string& Program, const std::string& Args, long LimitMb) const {
        const std::string Err = (Dir / "stderr").string();
        const std::string Limit = LimitMb > 0 ? "ulimit -v " + std::to_string(LimitMb * 1024) + "; " : "";
        // A system library that runs out while it starts may hang rather than fail (its allocator's failure
        // report takes a lock the allocator holds): such a run is stopped and counts as failed.
        const std::string Command = "ORV_HEADLESS=1 timeout -s KILL 10 sh -c " +
                                    Quote(Limit + "exec " + Program + " " + Args) +
                                    " >/dev/null 2>" + Quote(Err);
        const int Status = std::system(Command.c_str());
        TRun R;
        R.Exit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        std::ifstream F(Err);
        R.Err.assign(std::istreambuf_iterator<char>(F), {});
        return R;
    }
    // The least limit (in steps of 8 MB) under which Program shows its help: what it needs before any work.
    long Baseline(const std::string& Program) const {
        for (long Mb = 16; Mb <= 4096; Mb += 8)
            if (Run(Program, "--help", Mb).Exit == 0) return Mb;
        return 0;
    }
    // A --keys script of one type step of Count characters, in a file to pass with "$(cat ...)".
    std::string LongTypeStep(size_t Count) const {
        const std::string File = (Dir / "keys").string();
        std::ofstream(File) << "type " << std::string(Count, 'a');
        return "--keys \"$(cat " + File + ")\"";
    }
    fs::path Dir;
};

} // namespace

TEST_F(OutOfMemory, TheDemoAndTheDesignerSayItInOneLineWhileReadingTheirOptions) {
    struct {
        const char* Name;
        std::string Path;
    } Programs[] = {
#ifdef ORVDBGRID_DEMO_PATH
        {"orvdbgrid-demo", ORVDBGRID_DEMO_PATH},
#endif
#ifdef ORVDESIGN_PATH
        {"orvdesign", ORVDESIGN_PATH},
#endif
    };
    if (std::size(Programs) == 0) GTEST_SKIP() << "neither program is built";
    for (const auto& P : Programs) {
        SCOPED_TRACE(P.Name);
        const long Base = Baseline(Quote(P.Path));
        ASSERT_GT(Base, 0);
        // 120,000 steps take some 20 MB: more than the 4 MB left above what the help needs.
        const TRun R = Run(Quote(P.Path), LongTypeStep(120000) + " --db /nonexistent/x.sqlite", Base + 4);
        EXPECT_EQ(R.Exit, 1) << R.Err;
        EXPECT_EQ(R.Err, std::string(P.Name) + ": out of memory\n");
    }
}

TEST_F(OutOfMemory, TheStreamToolSaysItInOneLine) {
#ifndef ORVSTREAM_PATH
    GTEST_SKIP() << "orvstream is not built";
#else
    const long Base = Baseline(Quote(ORVSTREAM_PATH));
    ASSERT_GT(Base, 0);
    // A file of 64 MB cannot even be read into 16 MB more than the tool needs to start.
    const std::string File = (Dir / "big.bin").string();
    {
        std::ofstream Out(File, std::ios::binary);
        Out << "TPF0";
        Out.seekp(64 << 20);
        Out << '\0';
    }
    const TRun R = Run(Quote(ORVSTREAM_PATH), "text " + Quote(File), Base + 16);
    EXPECT_EQ(R.Exit, 1) << R.Err;
    EXPECT_EQ(R.Err, "orvstream: out of memory\n");
#endif
}

// A long text to type takes memory in proportion to its length: the 120,000 steps fit in 64 MB more than the
// help needs (a copy of the text per step took 14 GB), and the run goes on to the missing database.
TEST_F(OutOfMemory, ALongTypeStepTakesMemoryInProportionToItsLength) {
#ifndef ORVDBGRID_DEMO_PATH
    GTEST_SKIP() << "the demo is not built";
#else
    const long Base = Baseline(Quote(ORVDBGRID_DEMO_PATH));
    ASSERT_GT(Base, 0);
    const TRun R = Run(Quote(ORVDBGRID_DEMO_PATH), LongTypeStep(120000) + " --db /nonexistent/x.sqlite", Base + 64);
    EXPECT_EQ(R.Exit, 2) << R.Err;
    EXPECT_EQ(R.Err, "orvdbgrid-demo: no such database: /nonexistent/x.sqlite\n");
#endif
}
