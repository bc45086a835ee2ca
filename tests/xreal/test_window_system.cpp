// The SDL2 backend as the window system meets it: a display that cannot be opened, signals, the keyboard focus
// after a popup, where the wheel goes, the names and frames the window manager sees.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "host/DB.h"
#include "host/Dialogs.h"
#include "host/StdCtrls.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "tests/xreal/ChildProcess.h"
#include "tests/xreal/RealForm.h"

using namespace host;
using xreal::PumpFor;
using xreal::PumpUntil;
using xreal::Session;
using xreal::TRealForm;

namespace {

// A display nobody serves: the session's own number far off.
std::string DeadDisplay() {
    return ":" + std::to_string(std::stoi(Session().DisplayName().substr(1)) + 500);
}

TEST(WindowSystem, ADisplayThatCannotBeOpenedIsAOneLineErrorAndExitCodeOne) {
    xreal::TChild App(XREAL_APP, {"DISPLAY=" + DeadDisplay(), "ORV_HEADLESS", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(App.WaitForExit(10000)) << "the program waits for a window nobody can see: " << App.Output;
    ASSERT_TRUE(WIFEXITED(App.Status));
    EXPECT_EQ(WEXITSTATUS(App.Status), 1) << App.Output;
    EXPECT_NE(App.Output.find("cannot open the X display " + DeadDisplay()), std::string::npos) << App.Output;
    EXPECT_EQ(App.Output.find('\n'), App.Output.size() - 1) << "one line: " << App.Output;
    // Asked for, headless still runs without any display.
    xreal::TChild Headless(XREAL_APP, {"DISPLAY=" + DeadDisplay(), "ORV_HEADLESS=1"});
    ASSERT_TRUE(Headless.WaitForExit(10000)) << Headless.Output;
    EXPECT_EQ(WEXITSTATUS(Headless.Status), 0) << Headless.Output;
}

TEST(WindowSystem, CtrlCAndSigtermCloseTheMainWindowOfAnyProgram) {
    struct Case {
        int Signal;
        bool Dialog; // a message box is up: it ends with the application
    };
    for (const Case& C : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
        SCOPED_TRACE(std::string(strsignal(C.Signal)) + (C.Dialog ? " over a message box" : ""));
        xreal::TChild App(XREAL_APP, {"DISPLAY=" + Session().DisplayName(), "ORV_HEADLESS"},
                          C.Dialog ? std::vector<std::string>{"dialog"} : std::vector<std::string>{});
        ASSERT_TRUE(App.WaitForOutput("shown", 10000)) << App.Output;
        ASSERT_TRUE(PumpUntil([] { return Session().FindWindow("xreal app").Id != 0; }, 5000));
        if (C.Dialog) {
            ASSERT_TRUE(PumpUntil([] { return Session().FindWindow("xreal-app").Id != 0; }, 5000)) << "no box";
        }
        kill(App.Pid, C.Signal);
        ASSERT_TRUE(App.WaitForExit(5000)) << "the signal was swallowed: " << App.Output;
        ASSERT_TRUE(WIFEXITED(App.Status)) << "killed instead of closed";
        EXPECT_EQ(WEXITSTATUS(App.Status), 0);
        EXPECT_NE(App.Output.find("closed"), std::string::npos) << "the main form did not close: " << App.Output;
    }
}

// A grid on a few records with a pick list column, on a real form.
struct GridOnForm : ::testing::Test {
    std::unique_ptr<TMemDataSet> Data = orvtest::MakeMemDataSet(60);
    std::unique_ptr<TRealForm> F;
    TDataSource* Source = nullptr;
    orv::TOrvDBGrid* Grid = nullptr;

    void SetUp() override {
        F = std::make_unique<TRealForm>(xreal::TestCaption(), 420, 260);
        Source = new TDataSource(F->Form());
        Source->SetDataSet(Data.get());
        Grid = new orv::TOrvDBGrid(F->Form());
        Grid->SetParent(F->Form());
        Grid->SetBounds(0, 0, 420, 260);
        Grid->SetDataSource(Source);
        Grid->SetFocus();
        PumpFor(50);
    }
    void TearDown() override {
        F.reset();
        Data.reset();
    }
};

bool Contains(const std::vector<std::string>& List, const std::string& Item) {
    return std::find(List.begin(), List.end(), Item) != List.end();
}

TEST(WindowSystem, AMessageBoxIsNamedAfterTheApplicationAndOffersNoMinimiseOrMaximise) {
    TRealForm F(xreal::TestCaption(), 300, 200);
    const xreal::TXWindowInfo Main = F.XWindow();
    std::string Text;
    xreal::TXWindowInfo Box;
    Application->OnModalShow = [&](TCustomForm* Dialog) {
        // Whatever fails below, the box goes (the click sets the same result first).
        TScopeGuard Close([Dialog] {
            if (Dialog->GetModalResult() == mrNone) Dialog->SetModalResult(mrAbort);
        });
        // The application sets no title: the box carries the program's name, never a window manager's placeholder.
        ASSERT_TRUE(PumpUntil([&] {
            Box = Session().FindWindow("test_xreal");
            return Box.Id != 0;
        })) << "no window named after the program was mapped";
        if (auto* Message = dynamic_cast<TLabel*>(Dialog->FindComponent("Message"))) Text = Message->GetCaption();
        EXPECT_TRUE(Contains(Session().AtomList(Box.Id, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
        if (Session().HasWindowManager()) {
            // The window manager's verdict: a dialog box cannot be maximised (openbox takes the minimise button
            // off as the frame hints ask, but keeps the action for its own menus).
            PumpFor(50);
            const auto Actions = Session().AtomList(Box.Id, "_NET_WM_ALLOWED_ACTIONS");
            EXPECT_TRUE(Contains(Actions, "_NET_WM_ACTION_CLOSE"));
            EXPECT_FALSE(Contains(Actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
            EXPECT_TRUE(Contains(Session().AtomList(Main.Id, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_MAXIMIZE_HORZ"))
                << "the sizeable form keeps it";
        }
        // Its OK button, clicked where the server shows it.
        auto* Ok = dynamic_cast<TControl*>(Dialog->FindComponent("OK"));
        ASSERT_NE(Ok, nullptr);
        const TPoint P = Ok->ClientToScreen({Ok->GetWidth() / 2, Ok->GetHeight() / 2});
        Session().Click(Box.Bounds.Left + P.X - Dialog->GetLeft(), Box.Bounds.Top + P.Y - Dialog->GetTop());
        EXPECT_TRUE(PumpUntil([&] { return Dialog->GetModalResult() != mrNone; })) << "the click on OK was lost";
    };
    EXPECT_EQ(MessageDlg("Saved.", mtCustom, {mbOK, mbCancel}, 0), mrOk);
    Application->OnModalShow = nullptr;
    EXPECT_EQ(Text, "Saved.");
    EXPECT_TRUE(PumpUntil([&] { return Session().FindWindow("test_xreal").Id == 0; })) << "the box stayed";
}

using FocusAfterPopup = GridOnForm;

TEST_F(FocusAfterPopup, TheKeyboardReturnsToTheFormWhenADropDownCloses) {
    TStringList Items;
    for (const char* S : {"Red", "Green", "Blue"})
        Items.Add(S);
    orv::TOrvColumn* Name = Grid->GetColumns()->Add();
    Name->SetFieldName("NAME");
    Name->SetPickList(&Items);
    Grid->GetColumns()->Add()->SetFieldName("AMOUNT");
    PumpFor(50);
    const unsigned long FormWindow = F->XWindow().Id;
    ASSERT_TRUE(PumpUntil([&] { return Session().FocusedWindow() == FormWindow; })) << "the form never had the keyboard";
    // Alt+Down with the editor open drops the list down; Esc closes it again.
    Session().Key("F2");
    ASSERT_TRUE(PumpUntil([&] { return Grid->GetEditorMode(); }));
    Session().Key("Down", {"Alt"});
    ASSERT_TRUE(PumpUntil([&] { return !Session().Popups().empty(); })) << "no drop-down showed";
    EXPECT_TRUE(PumpUntil([&] { return Session().FocusedWindow() == FormWindow; })) << "the popup kept the X focus";
    Session().Key("Escape");
    ASSERT_TRUE(PumpUntil([&] { return Session().Popups().empty(); }));
    EXPECT_TRUE(PumpUntil([&] { return Session().FocusedWindow() == FormWindow; }))
        << "the X focus went to " << Session().FocusedWindow();
    // Typing still reaches the editor.
    Session().Type("xy");
    auto Typed = [&] {
        const std::string T = Grid->InplaceEditor() ? Grid->InplaceEditor()->GetText() : "";
        return T.size() >= 2 && T.substr(T.size() - 2) == "xy";
    };
    EXPECT_TRUE(PumpUntil(Typed)) << (Grid->InplaceEditor() ? Grid->InplaceEditor()->GetText() : "no editor");
}

TEST(WindowSystem, TheWheelGoesToTheControlUnderThePointerNotTheFocusedOne) {
    auto A = orvtest::MakeMemDataSet(50), B = orvtest::MakeMemDataSet(50);
    TRealForm F(xreal::TestCaption(), 500, 240);
    auto* SourceA = new TDataSource(F.Form());
    auto* SourceB = new TDataSource(F.Form());
    SourceA->SetDataSet(A.get());
    SourceB->SetDataSet(B.get());
    auto* GridA = new orv::TOrvDBGrid(F.Form());
    auto* GridB = new orv::TOrvDBGrid(F.Form());
    GridA->SetParent(F.Form());
    GridB->SetParent(F.Form());
    GridA->SetBounds(0, 0, 245, 240);
    GridB->SetBounds(255, 0, 245, 240);
    GridA->SetDataSource(SourceA);
    GridB->SetDataSource(SourceB);
    GridA->SetFocus();
    PumpFor(50);
    const TPoint OverB = F.ScreenOf(GridB, 120, 120);
    Session().Wheel(OverB.X, OverB.Y, -3);
    EXPECT_TRUE(PumpUntil([&] { return B->GetRecNo() == 4; })) << "record " << B->GetRecNo() << " under the pointer";
    EXPECT_EQ(A->GetRecNo(), 1) << "the focused grid moved";
    EXPECT_TRUE(GridA->Focused());
}

using SidewaysScrolling = GridOnForm;

TEST_F(SidewaysScrolling, ATiltingWheelAndShiftWheelScrollTheColumns) {
    for (int I = 0; I < 12; ++I) {
        orv::TOrvColumn* C = Grid->GetColumns()->Add();
        C->SetFieldName(I % 2 ? "AMOUNT" : "NAME");
        C->SetWidth(90);
    }
    PumpFor(50);
    const TPoint P = F->ScreenOf(Grid, 200, 120);
    const int Start = Grid->GetLeftCol();
    Session().HWheel(P.X, P.Y, 2);
    EXPECT_TRUE(PumpUntil([&] { return Grid->GetLeftCol() == Start + 2; })) << "left column " << Grid->GetLeftCol();
    Session().HWheel(P.X, P.Y, -1);
    EXPECT_TRUE(PumpUntil([&] { return Grid->GetLeftCol() == Start + 1; })) << "left column " << Grid->GetLeftCol();
    // Shift turns the vertical wheel sideways (away from the user is to the left), and the record stays.
    const int Rec = Data->GetRecNo();
    Session().Wheel(P.X, P.Y, -2, {"Shift"});
    EXPECT_TRUE(PumpUntil([&] { return Grid->GetLeftCol() == Start + 3; })) << "left column " << Grid->GetLeftCol();
    Session().Wheel(P.X, P.Y, 1, {"Shift"});
    EXPECT_TRUE(PumpUntil([&] { return Grid->GetLeftCol() == Start + 2; })) << "left column " << Grid->GetLeftCol();
    EXPECT_EQ(Data->GetRecNo(), Rec);
}

// Drags of the horizontal thumb to the right end and back, at a hand's pace or (Batched) with every event read
// at once, as a busy program reads them: the last columns show, then the first.
void DragTheThumbToEitherEnd(orv::TOrvDBGrid* Grid, const TRealForm& F, bool Batched) {
    for (int I = 0; I < 12; ++I) {
        orv::TOrvColumn* C = Grid->GetColumns()->Add();
        C->SetFieldName(I % 2 ? "AMOUNT" : "NAME");
        C->SetWidth(90);
    }
    PumpFor(50);
    // The bar lies under the client area; at the first column the thumb starts right after the left arrow.
    const TPoint Client = F.ScreenOf(Grid, 0, 0);
    const int Y = Client.Y + Grid->GetClientHeight() + 8, Left = Client.X + 17 + 3;
    const int Right = Client.X + Grid->GetClientWidth() - 17 - 3;
    const int First = Grid->GetLeftCol();
    std::function<void()> Pace;
    if (!Batched) Pace = [] { PumpFor(20); };
    Session().Drag(Left, Y, Right + 40, Y, 12, Pace);
    // The last column ends at the grid's right edge.
    ASSERT_TRUE(PumpUntil([&] {
        const TRect Last = Grid->CellRect(Grid->GetColCount() - 1, 1);
        return !Last.IsEmpty() && Last.Right <= Grid->GetClientWidth() && Grid->GetLeftCol() > First;
    })) << "left column " << Grid->GetLeftCol();
    // The thumb is at the right end now: dragged back from there.
    Session().Drag(Right - 3, Y, Left - 40, Y, 12, Pace);
    EXPECT_TRUE(PumpUntil([&] { return Grid->GetLeftCol() == First; })) << "left column " << Grid->GetLeftCol();
}

TEST_F(SidewaysScrolling, DraggingTheHorizontalThumbToEitherEndShowsTheLastOrTheFirstColumns) {
    DragTheThumbToEitherEnd(Grid, *F, false);
}

// The press, the drag and the release arrive in one batch: the thumb still goes where it was dragged.
TEST_F(SidewaysScrolling, AThumbDragReadInOneBatchStillLands) {
    DragTheThumbToEitherEnd(Grid, *F, true);
}

} // namespace

// An idle handler that says it has work left is called again as soon as the queue is empty, not after the loop's
// wait for input: over a quarter of a second a handler that is never done gets far more than the two or three calls
// that waits of a tenth of a second would leave it, in the application's loop and in a modal form's.
TEST(WindowSystem, AnIdleHandlerWithWorkLeftIsNotKeptWaitingForInput) {
    TRealForm F(xreal::TestCaption(), 300, 200);
    PumpFor(50);
    int Calls = 0;
    Application->OnIdle = [&](TObject*, bool& Done) {
        ++Calls;
        Done = false;
    };
    auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (std::chrono::steady_clock::now() < Until)
        Application->HandleMessage();
    EXPECT_GT(Calls, 25) << "calls of the idle handler in the application's loop";

    auto* Dialog = new TForm(F.Form());
    Dialog->SetCaption(xreal::TestCaption() + " dialog");
    Dialog->SetClientWidth(200);
    Dialog->SetClientHeight(100);
    Calls = 0;
    Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    Application->OnIdle = [&](TObject*, bool& Done) {
        ++Calls;
        Done = false;
        if (std::chrono::steady_clock::now() >= Until) Dialog->SetModalResult(mrOk);
    };
    Dialog->ShowModal();
    Application->OnIdle = nullptr;
    EXPECT_GT(Calls, 25) << "calls of the idle handler in a modal form's loop";
}
