// Message queue, timers on the virtual clock, modal loops.
#include <gtest/gtest.h>

#include <functional>

#include "host/Dialogs.h"
#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/controls/Input.h"
#include "host/win/User.h"
#include "support/Window.h"

using namespace host;

namespace {

// A control that records the messages it receives.
class TRecorder : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<UINT> Got;
    std::vector<WPARAM> Params;
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_USER + 1 || M.Msg == WM_USER + 2 || M.Msg == WM_TIMER) {
            Got.push_back(M.Msg);
            Params.push_back(M.WParam);
            return;
        }
        TCustomControl::WndProc(M);
    }
};

TEST(Queue, PeekWithAndWithoutRemoveHonoursWindowAndRange) {
    orvtest::TestForm form;
    auto* a = form.Add<TRecorder>(0, 0, 50, 50);
    auto* b = form.Add<TRecorder>(60, 0, 50, 50);
    ASSERT_TRUE(PostMessage(a->GetHandle(), WM_USER + 1, 7, 0));
    ASSERT_TRUE(PostMessage(b->GetHandle(), WM_USER + 2, 8, 0));
    TMsg m;
    // Peek without removing sees the message and leaves it.
    ASSERT_TRUE(PeekMessage(m, a->GetHandle(), WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(QueuedMessageCount(), 2);
    // A filter for another window or another number finds nothing.
    EXPECT_FALSE(PeekMessage(m, a->GetHandle(), WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    // Removing takes exactly that one; the other is delivered by the loop.
    ASSERT_TRUE(PeekMessage(m, 0, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(QueuedMessageCount(), 1);
    Application->ProcessMessages();
    EXPECT_TRUE(a->Got.empty());
    ASSERT_EQ(b->Got.size(), 1u);
    EXPECT_EQ(b->Params[0], 8u);
    // Posting to a window that does not exist fails and queues nothing.
    EXPECT_FALSE(PostMessage(0xDEAD, WM_USER, 0, 0));
    EXPECT_EQ(QueuedMessageCount(), 0);
}

TEST(Queue, QuitIsSeenAfterPostedMessagesByAnyFilter) {
    orvtest::TestForm form;
    auto* a = form.Add<TRecorder>(0, 0, 50, 50);
    PostQuitMessage(3);
    PostMessage(a->GetHandle(), WM_USER + 1, 0, 0);
    TMsg m;
    // The posted message comes first even though quit was asked for earlier.
    ASSERT_TRUE(PeekMessage(m, a->GetHandle(), WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    // A filter that does not name WM_QUIT still returns it, and a removing peek takes it.
    ASSERT_TRUE(PeekMessage(m, a->GetHandle(), WM_USER + 1, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
}

TEST(Queue, TimersFireOnTheVirtualClockOnly) {
    orvtest::TestForm form;
    auto* a = form.Add<TRecorder>(0, 0, 50, 50);
    DWORD t0 = GetTickCount();
    ASSERT_EQ(SetTimer(a->GetHandle(), 5, 100), 5u);
    Application->ProcessMessages();
    EXPECT_TRUE(a->Got.empty()) << "no time passed";
    EXPECT_EQ(GetTickCount(), t0);
    orvtest::AdvanceTime(99);
    EXPECT_TRUE(a->Got.empty());
    orvtest::AdvanceTime(1);
    EXPECT_EQ(a->Got.size(), 1u);
    // Several periods in one step fire once per period, in order.
    orvtest::AdvanceTime(350);
    EXPECT_EQ(a->Got.size(), 4u);
    EXPECT_EQ(GetTickCount(), t0 + 450);
    EXPECT_TRUE(KillTimer(a->GetHandle(), 5));
    orvtest::AdvanceTime(1000);
    EXPECT_EQ(a->Got.size(), 4u);
    EXPECT_FALSE(KillTimer(a->GetHandle(), 5));
    // A timer of a destroyed window goes with it.
    SetTimer(a->GetHandle(), 6, 10);
    delete a;
    orvtest::AdvanceTime(100);
}

// Writes what it handles into a log shared with other loggers: "<name> u<n>" for WM_USER + n, "<name> paint",
// "<name> timer", "<name> char <code>"; a key listed in DropCharOf takes the character it made out of the queue.
class TLogger : public TCustomControl {
public:
    TLogger(TComponent* O, std::vector<std::string>& Log, std::string Name)
        : TCustomControl(O), FLog(Log), FName(std::move(Name)) {}
    WORD DropCharOf = 0;
    TChar Dropped = 0;
    void WndProc(TMessage& M) override {
        if (M.Msg > WM_USER && M.Msg < WM_USER + 10) FLog.push_back(FName + " u" + std::to_string(M.Msg - WM_USER));
        else if (M.Msg == WM_TIMER) FLog.push_back(FName + " timer");
        else TCustomControl::WndProc(M);
    }

protected:
    void Paint() override { FLog.push_back(FName + " paint"); }
    void KeyDown(WORD& Key, TShiftState) override {
        TMsg m;
        if (Key == DropCharOf && PeekMessage(m, GetHandle(), WM_CHAR, WM_CHAR, PM_REMOVE))
            Dropped = static_cast<TChar>(m.wParam);
    }
    void KeyPress(TChar& Key) override { FLog.push_back(FName + " char " + std::to_string(static_cast<int>(Key))); }

private:
    std::vector<std::string>& FLog;
    std::string FName;
};

TEST(Queue, PostedMessagesComeInOrderThenPaintingThenTimers) {
    orvtest::TestForm form;
    std::vector<std::string> log;
    auto* a = new TLogger(form.Form(), log, "a");
    auto* b = new TLogger(form.Form(), log, "b");
    a->SetBounds(0, 0, 50, 50);
    b->SetBounds(60, 0, 50, 50);
    a->SetParent(form.Form());
    b->SetParent(form.Form());
    orvtest::PaintPending();
    log.clear();
    // A due timer, an invalid window and three posted messages for two windows all wait at once.
    SetTimer(a->GetHandle(), 1, 10);
    orvtest::AdvanceClockOnly(10);
    a->Invalidate();
    PostMessage(b->GetHandle(), WM_USER + 2, 0, 0);
    PostMessage(a->GetHandle(), WM_USER + 1, 0, 0);
    PostMessage(b->GetHandle(), WM_USER + 1, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"b u2", "a u1", "b u1", "a paint", "a timer"}));
    KillTimer(a->GetHandle(), 1);
    // A message whose window went before it was delivered is dropped.
    log.clear();
    PostMessage(b->GetHandle(), WM_USER + 3, 0, 0);
    delete b;
    Application->ProcessMessages();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(QueuedMessageCount(), 0);
}

TEST(Queue, AKeyHandlerCanTakeTheCharacterItsKeyMakesOutOfTheQueue) {
    // Typed text (the keypad plus) and characters the host makes from a key (Enter, Ctrl+letter) alike wait in the
    // queue while the key down is handled.
    struct Case {
        WORD Key;
        TShiftState Shift;
        TChar Char;
    } cases[] = {{VK_ADD, {}, '+'}, {VK_RETURN, {}, 13}, {'C', {ssCtrl}, 3}};
    for (const Case& c : cases) {
        orvtest::TestForm form;
        std::vector<std::string> log;
        auto* a = new TLogger(form.Form(), log, "a");
        a->SetBounds(0, 0, 50, 50);
        a->SetParent(form.Form());
        orvtest::Focus(a);
        orvtest::PaintPending();
        log.clear();
        const std::string made = "a char " + std::to_string(static_cast<int>(c.Char));
        orvtest::PressKey(c.Key, c.Shift);
        EXPECT_EQ(log, std::vector<std::string>{made}) << c.Key;
        log.clear();
        a->DropCharOf = c.Key;
        orvtest::PressKey(c.Key, c.Shift);
        EXPECT_EQ(a->Dropped, c.Char) << c.Key;
        EXPECT_TRUE(log.empty()) << c.Key;
        // Only that one: the next key's character arrives.
        orvtest::PressKey('A');
        EXPECT_EQ(log, std::vector<std::string>{"a char 97"}) << c.Key;
    }
}

TEST(Timers, ATimerRunsOnWhenItsMessageIsTakenWithoutDispatchOrHasNoWindow) {
    orvtest::TestForm form;
    auto* a = form.Add<TRecorder>(0, 0, 50, 50);
    // The application's message hook takes the window's timer messages; a thread timer goes to no window at all.
    struct Case {
        HWND Wnd;
        uintptr_t Id;
    } cases[] = {{a->GetHandle(), 9}, {0, 0}};
    for (Case c : cases) {
        uintptr_t id = SetTimer(c.Wnd, c.Id, 20);
        ASSERT_NE(id, 0u);
        int seen = 0;
        Application->OnMessage = [&](TMsg& M, bool& Handled) {
            if (M.message != WM_TIMER || M.hwnd != c.Wnd || M.wParam != id) return;
            ++seen;
            Handled = true;
        };
        orvtest::AdvanceTime(60);
        Application->OnMessage = nullptr;
        EXPECT_EQ(seen, 3) << "window " << c.Wnd;
        EXPECT_TRUE(a->Got.empty());
        EXPECT_TRUE(KillTimer(c.Wnd, id));
    }
}

TEST(Modal, LoopEndsOnModalResultAndReenablesOtherWindows) {
    orvtest::TestForm owner;
    TForm dlg(nullptr);
    dlg.SetClientWidth(200);
    dlg.SetClientHeight(100);
    auto* ok = new TButton(&dlg);
    ok->SetParent(&dlg);
    ok->SetModalResult(mrOk);
    ok->SetBounds(10, 10, 75, 25);
    int shows = 0;
    bool ownerEnabledInside = true;
    Application->OnModalShow = [&](TCustomForm* F) {
        ++shows;
        EXPECT_EQ(F, &dlg);
        ownerEnabledInside = IsWindowEnabled(owner->GetHandle());
        orvtest::Click(ok, 5, 5);
    };
    int r = dlg.ShowModal();
    Application->OnModalShow = nullptr;
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner->GetHandle()));
    EXPECT_FALSE(dlg.GetVisible());
    // Showing a visible form modally is refused.
    dlg.Show();
    EXPECT_THROW(dlg.ShowModal(), EInvalidOperation);
}

// A dialog that takes its modal result from WM_USER + 1 (WParam) and from its timer 1 (mrIgnore).
class TScriptedDialog : public TForm {
public:
    using TForm::TForm;
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_USER + 1) {
            SetModalResult(static_cast<int>(M.WParam));
            return;
        }
        if (M.Msg == WM_TIMER && M.WParam == 1) {
            KillTimer(GetHandle(), 1);
            SetModalResult(mrIgnore);
            return;
        }
        TForm::WndProc(M);
    }
};

TEST(Modal, TheLoopEndsOnceAModalResultIsSetAndTheFormAgreesToClose) {
    struct Case {
        const char* Name;
        std::function<void(TForm&)> Act;
        int Refusals;
        int Expected;
    } cases[] = {
        {"posted message", [](TForm& F) { PostMessage(F.GetHandle(), WM_USER + 1, mrYes, 0); }, 0, mrYes},
        {"close box", [](TForm& F) { InputWindowClose(F.GetHandle()); }, 0, mrCancel},
        {"timer",
         [](TForm& F) {
             SetTimer(F.GetHandle(), 1, 50);
             orvtest::AdvanceTime(50);
         },
         0, mrIgnore},
        {"refused once, then set again",
         [](TForm& F) {
             PostMessage(F.GetHandle(), WM_USER + 1, mrAbort, 0);
             PostMessage(F.GetHandle(), WM_USER + 1, mrRetry, 0);
         },
         1, mrRetry},
    };
    for (const Case& c : cases) {
        TScriptedDialog dlg(nullptr);
        int asked = 0;
        dlg.OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++asked > c.Refusals; };
        Application->OnModalShow = [&](TCustomForm* F) { c.Act(*static_cast<TForm*>(F)); };
        int r = dlg.ShowModal();
        Application->OnModalShow = nullptr;
        EXPECT_EQ(r, c.Expected) << c.Name;
        EXPECT_EQ(asked, c.Refusals + 1) << c.Name;
        EXPECT_FALSE(dlg.GetVisible()) << c.Name;
        EXPECT_EQ(Application->ModalLevel(), 0) << c.Name;
        EXPECT_EQ(QueuedMessageCount(), 0) << c.Name;
    }
}

TEST(Modal, KeysAnswerDialogsAndAHeadlessLoopWithNothingToDoRaises) {
    // Enter presses the default button, Esc the cancel button.
    for (auto [key, expected] : {std::pair{VK_RETURN, mrOk}, {VK_ESCAPE, mrCancel}}) {
        Application->OnModalShow = [k = key](TCustomForm*) { orvtest::PressKey(k); };
        EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbOKCancel, 0), expected);
    }
    // With nobody to answer it, a headless modal loop cannot wait for ever.
    Application->OnModalShow = nullptr;
    TForm dlg(nullptr);
    EXPECT_THROW(dlg.ShowModal(), EInvalidOperation);
    EXPECT_FALSE(dlg.GetVisible());
    EXPECT_EQ(Application->ModalLevel(), 0);
}

} // namespace

namespace {

// A control whose handler of WM_USER + 3 raises the exception made by Raise.
class TRaiser : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::function<void()> Raise;
    bool Reached = false; // WM_USER + 4 came
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_USER + 3) Raise();
        if (M.Msg == WM_USER + 4) Reached = true;
        TCustomControl::WndProc(M);
    }
};

TEST(Modal, AnErrorInTheApplicationsLoopShowsInABoxUnlessOnExceptionTakesIt) {
    struct Case {
        const char* What;
        std::function<void()> Raise;
        bool Handler;        // OnException is assigned
        const char* Box;     // the box's text, or null for no box
    } Cases[] = {
        {"error", [] { throw EInvalidOperation("Field 'price' must have a value"); }, false,
         "Field 'price' must have a value"},
        {"handled", [] { throw EConvertError("'12.5.5-3' is not a valid number"); }, true, nullptr},
        {"abort", [] { Abort(); }, false, nullptr},
    };
    for (const Case& C : Cases) {
        TForm Main(nullptr);
        auto* R = new TRaiser(&Main);
        R->SetParent(&Main);
        R->Raise = C.Raise;
        std::vector<std::string> Boxes, Handled;
        Application->OnModalShow = [&](TCustomForm* F) {
            auto* Text = dynamic_cast<TLabel*>(F->FindComponent("Message"));
            Boxes.push_back(F->GetCaption() + "|" + (Text ? Text->GetCaption() : "?"));
            orvtest::PressKey(VK_RETURN);
        };
        if (C.Handler)
            Application->OnException = [&](TObject*, const std::exception& E) { Handled.push_back(E.what()); };
        Application->SetMainForm(&Main);
        Main.Show();
        PostMessage(R->GetHandle(), WM_USER + 3, 0, 0);
        PostMessage(R->GetHandle(), WM_USER + 4, 0, 0); // the loop goes on after the error
        Application->Run();
        Application->SetMainForm(nullptr);
        Application->OnModalShow = nullptr;
        Application->OnException = nullptr;
        const std::string Title = Application->GetTitle();
        EXPECT_FALSE(Title.empty()) << "an untitled application is named after its program";
        if (C.Box)
            EXPECT_EQ(Boxes, (std::vector<std::string>{Title + "|" + C.Box})) << C.What;
        else
            EXPECT_TRUE(Boxes.empty()) << C.What;
        EXPECT_EQ(Handled.size(), C.Handler ? 1u : 0u) << C.What;
        EXPECT_TRUE(R->Reached) << C.What;
    }
}

TEST(Modal, AnErrorInADialogShownFromTheApplicationsLoopLeavesTheDialogUp) {
    TForm Main(nullptr);
    auto* Opener = new TRaiser(&Main);
    Opener->SetParent(&Main);
    TForm Dialog(nullptr);
    auto* Inner = new TRaiser(&Dialog);
    Inner->SetParent(&Dialog);
    Inner->Raise = [] { throw EInvalidOperation("Apply failed"); };
    int Result = -1;
    Opener->Raise = [&] { Result = Dialog.ShowModal(); };
    std::vector<std::string> Shown;
    Application->OnModalShow = [&](TCustomForm* F) {
        Shown.push_back(F->GetName());
        if (F == &Dialog) {
            PostMessage(Inner->GetHandle(), WM_USER + 3, 0, 0);
            PostMessage(Inner->GetHandle(), WM_USER + 4, 0, 0);
        } else {
            orvtest::PressKey(VK_RETURN);
        }
    };
    Dialog.SetName("Dialog");
    Application->SetMainForm(&Main);
    Main.Show();
    PostMessage(Opener->GetHandle(), WM_USER + 3, 0, 0);
    // The dialog goes on after the box: its next message ends it with OK.
    Application->OnIdle = [&](TObject*, bool&) {
        if (Inner->Reached && Dialog.GetModalResult() == mrNone && Dialog.IsShowing()) Dialog.SetModalResult(mrOk);
    };
    Application->Run();
    Application->OnIdle = nullptr;
    Application->SetMainForm(nullptr);
    Application->OnModalShow = nullptr;
    EXPECT_EQ(Shown, (std::vector<std::string>{"Dialog", "ExceptionBox"}));
    EXPECT_EQ(Result, mrOk);
}

} // namespace
