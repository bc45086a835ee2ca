// The demo program in a real window, as a new user tries it: started on the private display with a small sample,
// driven by XTest events only, read back from the X server (its windows, their names, places and pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/DataFixtures.h"
#include "tests/xreal/ChildProcess.h"
#include "tests/xreal/XSession.h"

#ifdef XREAL_DEMO

using xreal::PumpUntil;
using xreal::Session;
using xreal::TXWindowInfo;

namespace {

const char* const DemoCaption = "customers in sample.sqlite - OrvDBGrid demo";

// The demo on a sample of its own, its window mapped.
struct DemoAtWindow : ::testing::Test {
    orvtest::TempDir Home;
    std::unique_ptr<xreal::TChild> Demo;
    TXWindowInfo Window;

    void SetUp() override {
        Session();
        Demo = std::make_unique<xreal::TChild>(XREAL_DEMO,
                                               std::vector<std::string>{"HOME=" + Home.Path(), "ORV_HEADLESS",
                                                                        "DISPLAY=" + Session().DisplayName()},
                                               std::vector<std::string>{"--rows", "300", "--size", "960x560"});
        ASSERT_TRUE(Demo->WaitForOutput("Showing", 20000)) << Demo->Output;
        ASSERT_TRUE(PumpUntil([&] {
            Window = Session().FindWindow(DemoCaption);
            return Window.Id != 0;
        }, 5000)) << "the demo's window was never mapped";
        xreal::PumpFor(300); // its first paint and the window manager's placing
    }
    void TearDown() override {
        if (Demo && Demo->Status < 0) {
            kill(Demo->Pid, SIGTERM);
            EXPECT_TRUE(Demo->WaitForExit(5000)) << "the demo ignored SIGTERM";
        }
    }
    // The demo's one popup, waited for.
    TXWindowInfo WaitForPopup() const {
        TXWindowInfo P;
        PumpUntil([&] {
            const auto All = Session().Popups(Demo->Pid);
            if (All.size() == 1) P = All[0];
            return All.size() == 1;
        });
        return P;
    }
    TXWindowInfo WaitForWindow(const std::string& Name) const {
        TXWindowInfo W;
        PumpUntil([&] {
            W = Session().FindWindow(Name);
            return W.Id != 0;
        });
        return W;
    }
    // Opens the columns dialog from the grid's menu: a right click in the grid, then its first item.
    TXWindowInfo OpenColumnsDialogFromTheMenu() const {
        const int X = Window.Bounds.Left + Window.Bounds.Width() / 3, Y = Window.Bounds.Top + Window.Bounds.Height() / 2;
        Session().Click(X, Y, 3);
        const TXWindowInfo Menu = WaitForPopup();
        EXPECT_NE(Menu.Id, 0u) << "no menu";
        if (!Menu.Id) return {};
        EXPECT_NEAR(Menu.Bounds.Left, X, 4) << "the menu is not at the pointer";
        EXPECT_NEAR(Menu.Bounds.Top, Y, 4);
        Session().Click(Menu.Bounds.Left + 20, Menu.Bounds.Top + 8);
        return WaitForWindow("Show Columns");
    }
};

TEST_F(DemoAtWindow, TheColumnsDialogOpensFromTheGridsMenuAndEscClosesIt) {
    const TXWindowInfo Dialog = OpenColumnsDialogFromTheMenu();
    ASSERT_NE(Dialog.Id, 0u) << "the columns dialog never showed";
    EXPECT_TRUE(Session().Popups(Demo->Pid).empty()) << "the menu stayed";
    Session().Key("Escape");
    EXPECT_TRUE(PumpUntil([] { return Session().FindWindow("Show Columns").Id == 0; })) << "Esc left the dialog open";
    // The demo goes on: its window is still there.
    EXPECT_NE(Session().FindWindow(DemoCaption).Id, 0u);
}

// The columns dialog as its open procedure makes it from the designed 331 x 247: without the Apply button it is 80
// pixels narrower, and its height fits the demo's ten columns; it can be resized. (Its only icon is the system
// menu, which the frame hints say; openbox still lists maximising among the actions of a resizable window.)
TEST_F(DemoAtWindow, TheColumnsDialogOpensAtItsSizeAndFrame) {
    const TXWindowInfo Dialog = OpenColumnsDialogFromTheMenu();
    ASSERT_NE(Dialog.Id, 0u);
    EXPECT_EQ(Dialog.Bounds.Width(), 331 - 80);
    EXPECT_EQ(Dialog.Bounds.Height(), 207);
    if (Session().HasWindowManager()) {
        const auto Actions = Session().AtomList(Dialog.Id, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_EQ(std::count(Actions.begin(), Actions.end(), "_NET_WM_ACTION_RESIZE"), 1);
    }
    Session().Key("Escape");
}

TEST_F(DemoAtWindow, ATooltipShowsOverACutNoteAndStaysWhileThePointerRests) {
    // The notes are the last column, 320 pixels wide, right of about 880 pixels of other columns: the window, 960
    // pixels wide, shows only their start, so every note is cut. The pointer rests on the rows one after another,
    // a row (two lines, 31 pixels) at a time, long enough for the hint pause of a slow build.
    const int X = Window.Bounds.Left + 900;
    bool Shown = false;
    for (int Y = Window.Bounds.Top + 70; Y < Window.Bounds.Bottom - 60 && !Shown; Y += 31) {
        Session().MoveTo(X, Y);
        Shown = PumpUntil([&] {
            for (const TXWindowInfo& P : Session().Popups(Demo->Pid))
                if (P.Name.size() > 40) return true; // the hint window is named after the text it shows
            return false;
        }, 2000);
    }
    ASSERT_TRUE(Shown) << "no tooltip over any note";
    // Laid over its cell, the tooltip lies under the pointer, which is no leaving of the grid.
    xreal::PumpFor(800);
    const auto Popups = Session().Popups(Demo->Pid);
    EXPECT_TRUE(std::any_of(Popups.begin(), Popups.end(), [](const TXWindowInfo& P) { return P.Name.size() > 40; }))
        << "the tooltip went away under the resting pointer";
}

} // namespace

#endif

namespace {

// Ctrl+C in its terminal or a kill close the demo's window as a click on its close box does: the demo ends
// normally (its end posts what is pending), where it used to be ended at once by the signal.
TEST_F(DemoAtWindow, SigintClosesTheWindowAndTheDemoEndsNormally) {
    kill(Demo->Pid, SIGINT);
    ASSERT_TRUE(Demo->WaitForExit(5000)) << "the demo ignored Ctrl+C";
    EXPECT_TRUE(WIFEXITED(Demo->Status) && WEXITSTATUS(Demo->Status) == 0)
        << "ended by the signal, status " << Demo->Status << "\n" << Demo->Output;
}

} // namespace
