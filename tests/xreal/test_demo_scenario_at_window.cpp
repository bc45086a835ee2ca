// The demo's first minute on a large sample, in a real window: it opens, sorts by Name and by City (a lookup,
// sorted by its key), selects all, inverts the selection and jumps to the end, each step sent as X events and
// checked on the screen the X server holds; each step's time from the input to the repaint that settles is
// printed (and recorded as a test property), with SQLite's own read of the first screen by name as the baseline of
// the sort no index serves. The sample is ORV_XREAL_DEMO_DB when set (the 10,000,000-row one for a measurement),
// else one of 20,000 rows made for the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/DB.h"
#include "support/DataFixtures.h"
#include "tests/xreal/ChildProcess.h"
#include "tests/xreal/XSession.h"
// Xlib after the host headers: its macros would clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef Status // a member of the child process

#ifdef XREAL_DEMO

using xreal::Session;
using xreal::TXWindowInfo;
using Clock = std::chrono::steady_clock;

namespace {

const char* const DemoCaption = "customers in sample.sqlite - OrvDBGrid demo";
constexpr int Width = 960, Height = 560;

// The pixels of a screen rectangle, 0xRRGGBB each.
using TPixels = std::vector<uint32_t>;

// A connection of the test's own to the private server: the screen read back fast, and clicks with modifier keys
// held (XTest, as the session's own input is).
struct TScreen {
    Display* D = nullptr;
    TScreen() : D(XOpenDisplay(Session().DisplayName().c_str())) {}
    ~TScreen() {
        if (D) XCloseDisplay(D);
    }
    TPixels Grab(const host::TRect& R) const {
        TPixels Out;
        XImage* I = XGetImage(D, DefaultRootWindow(D), R.Left, R.Top, static_cast<unsigned>(R.Width()),
                              static_cast<unsigned>(R.Height()), AllPlanes, ZPixmap);
        if (!I) return Out;
        Out.reserve(static_cast<size_t>(R.Width()) * static_cast<size_t>(R.Height()));
        for (int Y = 0; Y < R.Height(); ++Y)
            for (int X = 0; X < R.Width(); ++X)
                Out.push_back(static_cast<uint32_t>(XGetPixel(I, X, Y) & 0xFFFFFF));
        XDestroyImage(I);
        return Out;
    }
    // A left click at X, Y with the keys named held ("Shift_L", "Alt_L", "Control_L").
    void ClickWith(int X, int Y, const std::vector<const char*>& Keys) const {
        XTestFakeMotionEvent(D, -1, X, Y, CurrentTime);
        for (const char* K : Keys)
            XTestFakeKeyEvent(D, XKeysymToKeycode(D, XStringToKeysym(K)), True, CurrentTime);
        XTestFakeButtonEvent(D, 1, True, CurrentTime);
        XTestFakeButtonEvent(D, 1, False, CurrentTime);
        for (auto It = Keys.rbegin(); It != Keys.rend(); ++It)
            XTestFakeKeyEvent(D, XKeysymToKeycode(D, XStringToKeysym(*It)), False, CurrentTime);
        XSync(D, False);
    }
};

// Pixels of the selection's colour (the blue of selected rows) among P.
int Selected(const TPixels& P) {
    int N = 0;
    for (const uint32_t V : P)
        if ((V & 0xFF) > 150 && (V >> 16) < 80) ++N;
    return N;
}

struct DemoScenarioAtWindow : ::testing::Test {
    orvtest::TempDir Home;
    std::unique_ptr<xreal::TChild> Demo;
    TScreen Screen;
    TXWindowInfo Window;
    host::TRect Rows; // the data rows, left of the scroll bar, above the totals row

    void TearDown() override {
        if (Demo && Demo->Status < 0) {
            kill(Demo->Pid, SIGTERM);
            EXPECT_TRUE(Demo->WaitForExit(10000)) << "the demo ignored SIGTERM";
        }
    }
    // Milliseconds from From to the last change of the rows before they rest for RestMs with Done true; -1 when
    // that does not come within TimeoutMs.
    double Settle(Clock::time_point From, const TPixels& Before, const std::function<bool(const TPixels&)>& Done,
                  int TimeoutMs = 45000, int RestMs = 500) const {
        TPixels Last = Before;
        Clock::time_point Changed = From;
        for (;;) {
            const Clock::time_point Now = Clock::now();
            TPixels P = Screen.Grab(Rows);
            if (P != Last) {
                Changed = Now;
                Last = std::move(P);
            } else if (Last != Before && Done(Last) && Now - Changed >= std::chrono::milliseconds(RestMs)) {
                return std::chrono::duration<double, std::milli>(Changed - From).count();
            }
            if (Now - From > std::chrono::milliseconds(TimeoutMs)) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Report(const char* Step, double Ms) {
        std::printf("[ demo step ] %-30s %8.1f ms\n", Step, Ms);
        std::fflush(stdout);
        RecordProperty(Step, std::to_string(static_cast<int>(Ms)));
    }
};

TEST_F(DemoScenarioAtWindow, OpensSortsSelectsInvertsAndJumpsToTheEnd) {
    Session();
    const char* Given = std::getenv("ORV_XREAL_DEMO_DB");
    std::vector<std::string> Args{"--size", std::to_string(Width) + "x" + std::to_string(Height)};
    if (Given && *Given) Args.insert(Args.end(), {"--db", Given});
    else Args.insert(Args.end(), {"--rows", "20000"});
    // The sample made first, headless, so that the open is timed on its own.
    if (!Given || !*Given) {
        xreal::TChild Make(XREAL_DEMO, {"HOME=" + Home.Path(), "ORV_HEADLESS=1"},
                           {"--rows", "20000", "--exit-after-first-paint"});
        ASSERT_TRUE(Make.WaitForExit(60000)) << Make.Output;
        ASSERT_EQ(Make.Status, 0) << Make.Output;
    }

    // Open: from the start of the program to its rows on the screen.
    const Clock::time_point Started = Clock::now();
    Demo = std::make_unique<xreal::TChild>(
        XREAL_DEMO, std::vector<std::string>{"HOME=" + Home.Path(), "ORV_HEADLESS", "DISPLAY=" + Session().DisplayName()},
        Args);
    for (const auto Until = Started + std::chrono::seconds(30); !Window.Id && Clock::now() < Until;) {
        Window = Session().FindWindow(DemoCaption);
        if (!Window.Id) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(Window.Id, 0u) << "the demo's window was never mapped\n" << Demo->Output;
    const host::TRect& B = Window.Bounds;
    Rows = host::Rect(B.Left + 245, B.Top + 40, B.Left + 700, B.Bottom - 90);
    const TPixels Blank = Screen.Grab(Rows);
    // The first rows show (a window mapped, then painted): some of the sample's three selected rows among them.
    const double Open = Settle(Started, TPixels(Blank.size(), 0), [](const TPixels& P) { return Selected(P) > 0; });
    ASSERT_GE(Open, 0) << "the first rows never showed";
    Report("open", Open);
    // The pointer rests where no tooltip can show over the rows.
    Session().MoveTo(B.Left + 5, B.Bottom - 5);

    struct TStep {
        const char* Name;
        std::function<void()> Input;
        std::function<bool(const TPixels&)> Done;
    };
    const int Area = Rows.Width() * Rows.Height();
    const int RowX = B.Left + 300, RowY = B.Top + 100;
    const std::vector<TStep> Steps = {
        // A title click sorts: the Name title spans both title rows, City sits under the Address band.
        {"sort by Name", [&] { Session().Click(B.Left + 60, B.Top + 20); }, [](const TPixels&) { return true; }},
        {"sort by City", [&] { Session().Click(B.Left + 170, B.Top + 28); }, [](const TPixels&) { return true; }},
        // Shift+Alt+click selects every record, Ctrl+Alt+click inverts the selection.
        {"select all", [&] { Screen.ClickWith(RowX, RowY, {"Shift_L", "Alt_L"}); },
         [Area](const TPixels& P) { return Selected(P) > Area / 2; }},
        {"invert", [&] { Screen.ClickWith(RowX, RowY, {"Control_L", "Alt_L"}); },
         [Area](const TPixels& P) { return Selected(P) < Area / 20; }},
        {"Ctrl+End", [&] { Session().Key("End", {"Control"}); }, [](const TPixels&) { return true; }},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.Name);
        const TPixels Before = Screen.Grab(Rows);
        const Clock::time_point Sent = Clock::now();
        S.Input();
        // Away at once, so that no tooltip comes while the step is waited for.
        Session().MoveTo(B.Left + 5, B.Bottom - 5);
        const double Ms = Settle(Sent, Before, S.Done);
        ASSERT_GE(Ms, 0) << "the rows never showed the step's result: " << Selected(Screen.Grab(Rows)) << " of "
                         << Area << " pixels in the selection's colour, the rows "
                         << (Screen.Grab(Rows) == Before ? "as before" : "changed");
        Report(S.Name, Ms);
    }
    // The baseline of the sort by Name, which no index serves: SQLite's own read of its first screen.
    {
        host::TSQLiteDatabase Db;
        Db.SetFileName(Given && *Given ? std::string(Given) : Home.Path() + "/.cache/orvdbgrid/sample.sqlite");
        Db.SetReadOnly(true);
        Db.Open();
        const Clock::time_point From = Clock::now();
        Db.QueryValue("SELECT count(*) FROM (SELECT rowid FROM customers ORDER BY name LIMIT 320)");
        Report("SQLite's first screen by name", std::chrono::duration<double, std::milli>(Clock::now() - From).count());
    }
    // The demo is still there, and ends normally when its window is closed.
    kill(Demo->Pid, SIGTERM);
    ASSERT_TRUE(Demo->WaitForExit(10000));
    EXPECT_TRUE(WIFEXITED(Demo->Status) && WEXITSTATUS(Demo->Status) == 0)
        << "ended with status " << Demo->Status << "\n" << Demo->Output;
}

// In a window the sums and the count run to their end on their own, and --exit-when-idle tells when.
TEST_F(DemoScenarioAtWindow, TheSumsAndTheCountEndInAWindowAndTheDemoTellsWhen) {
    Session();
    xreal::TChild Run(XREAL_DEMO, {"HOME=" + Home.Path(), "ORV_HEADLESS", "DISPLAY=" + Session().DisplayName()},
                      {"--rows", "20000", "--size", "640x360", "--exit-when-idle"});
    ASSERT_TRUE(Run.WaitForExit(60000)) << "the demo never ended its background work\n" << Run.Output;
    EXPECT_TRUE(WIFEXITED(Run.Status) && WEXITSTATUS(Run.Status) == 0) << Run.Output;
    EXPECT_NE(Run.Output.find("Sums and count done: "), std::string::npos) << Run.Output;
}

} // namespace

#endif
