// The demo's count of an endless query in a real window: it stops at its budget (the status line, read back from
// the X server, rests), and F7 sets it counting again.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include "host/Graphics.h"
#include "support/DataFixtures.h"
#include "tests/xreal/ChildProcess.h"
#include "tests/xreal/XSession.h"

#ifdef XREAL_DEMO

using xreal::PumpFor;
using xreal::Session;

TEST(DemoCountAtWindow, AnEndlessCountStopsAtItsBudgetAndF7SetsItCountingAgain) {
    orvtest::TempDir Home;
    xreal::TChild Demo(XREAL_DEMO, {"HOME=" + Home.Path(), "ORV_HEADLESS", "DISPLAY=" + Session().DisplayName()},
                       {"--rows", "300", "--size", "640x360", "--count-budget", "0.5", "--sql",
                        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r"});
    ASSERT_TRUE(Demo.WaitForOutput("Showing", 20000)) << Demo.Output;
    xreal::TXWindowInfo Window;
    ASSERT_TRUE(xreal::PumpUntil([&] {
        Window = Session().FindWindow("query in sample.sqlite - OrvDBGrid demo");
        return Window.Id != 0;
    }, 5000)) << "the demo's window was never mapped";
    // The status line: the bottom strip of the window. While the count runs its bar and figures change; stopped,
    // the line rests on "more than N".
    const host::TRect Strip{Window.Bounds.Left, Window.Bounds.Bottom - 20, Window.Bounds.Right, Window.Bounds.Bottom};
    auto Ink = [&] { return Session().CountPixels(Strip, host::clBlack); };
    PumpFor(3000); // well past the half second of counting
    const int Resting = Ink();
    PumpFor(800);
    EXPECT_GT(Resting, 0) << "no status line";
    EXPECT_EQ(Ink(), Resting) << "the status line still changes: the count did not stop";

    Session().Key("F7");
    bool Changed = xreal::PumpUntil([&] { return Ink() != Resting; }, 3000);
    EXPECT_TRUE(Changed) << "F7 did not set the count going";
    kill(Demo.Pid, SIGTERM);
    EXPECT_TRUE(Demo.WaitForExit(5000));
}

#endif
