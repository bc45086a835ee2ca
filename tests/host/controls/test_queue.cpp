// Message queue, timers on the virtual clock, modal loops.
#include <gtest/gtest.h>

#include "host/Dialogs.h"
#include "host/Forms.h"
#include "host/StdCtrls.h"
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
