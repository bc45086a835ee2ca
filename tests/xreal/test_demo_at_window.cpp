// The demo program as a person at a real window meets it: started on the private display with a sample of its own,
// looked at only through the X server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/DataFixtures.h"
#include "tests/xreal/XSession.h"

extern char** environ;

using xreal::Session;
using xreal::TXWindowInfo;

namespace {

#ifdef XREAL_DEMO

// The demo running with its arguments in a home of its own, killed when the test ends.
struct TDemo {
    pid_t Pid = 0;
    explicit TDemo(const std::string& Home, std::vector<std::string> Args) {
        Args.insert(Args.begin(), XREAL_DEMO);
        std::vector<char*> Argv;
        for (std::string& A : Args) Argv.push_back(A.data());
        Argv.push_back(nullptr);
        // On the session's display (starting the session first).
        std::vector<std::string> Env{"HOME=" + Home, "ORV_HEADLESS=0", "DISPLAY=" + Session().DisplayName()};
        for (char** E = environ; *E; ++E) {
            const std::string Var = *E;
            if (Var.rfind("HOME=", 0) != 0 && Var.rfind("ORV_HEADLESS=", 0) != 0 && Var.rfind("DISPLAY=", 0) != 0)
                Env.push_back(Var);
        }
        std::vector<char*> Envp;
        for (std::string& E : Env) Envp.push_back(E.data());
        Envp.push_back(nullptr);
        posix_spawn_file_actions_t Quiet;
        posix_spawn_file_actions_init(&Quiet);
        posix_spawn_file_actions_addopen(&Quiet, 1, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawn(&Pid, XREAL_DEMO, &Quiet, nullptr, Argv.data(), Envp.data()), 0);
        posix_spawn_file_actions_destroy(&Quiet);
    }
    ~TDemo() {
        if (Pid <= 0) return;
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
};

template <typename F> bool WaitFor(F Done, int Ms = 5000) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= End) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The window is so narrow that the notes, the sample's last column, show only their first pixels: the pointer
// resting there brings the whole note up in a tooltip, which stays while the pointer rests.
TEST(DemoAtWindow, ACutNoteShowsItsTooltip) {
    orvtest::TempDir Home;
    TDemo Demo(Home.File(""), {"--rows", "40", "--size", "960x400", "--close-after", "20"});
    TXWindowInfo Main;
    ASSERT_TRUE(WaitFor([&] {
        for (const TXWindowInfo& W : Session().MappedWindows())
            if (W.Name.find("OrvDBGrid demo") != std::string::npos) Main = W;
        return Main.Id != 0;
    })) << "the demo's window never showed" << (waitpid(Demo.Pid, nullptr, WNOHANG) == Demo.Pid ? " (it ended)" : "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // its first paint and the idle count
    // The first data row, under the two title rows, a few pixels into the notes column (about 880 from the left).
    const int X = Main.Bounds.Left + 900, Y = Main.Bounds.Top + 52;
    Session().MoveTo(X, Y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Session().MoveTo(X + 2, Y);
    ASSERT_TRUE(WaitFor([] { return Session().Popups().size() == 1; }, 3000)) << "no tooltip over the cut note";
    const TXWindowInfo Tip = Session().Popups()[0];
    EXPECT_GT(Tip.Bounds.Width(), 60) << "the tooltip shows more than the cut cell";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(Session().Popups().size(), 1u) << "the tooltip went away under the resting pointer";
}

#endif

} // namespace
