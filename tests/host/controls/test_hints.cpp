// The application's hint machinery: pauses, CM_HINTSHOW with a changeable record, hint window classes, hiding.
#include <gtest/gtest.h>

#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/win/User.h"
#include "support/Window.h"

using namespace host;

namespace {

// Measures exactly as the base class does but keeps the width limit it was given. Being a type of
// its own, it also lets a dynamic_cast tell which window class the application picked.
class TMyHintWindow : public THintWindow {
public:
    using THintWindow::THintWindow;
    TRect CalcHintRect(int MaxWidth, const std::string& AHint, void* AData) override {
        (void)AData;
        LastMaxWidth = MaxWidth;
        return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
    }
    int LastMaxWidth = 0;
};

// A control that answers CM_HINTSHOW by a script.
class THinted : public TCustomControl {
public:
    // ShowHint is on from construction, so a test that wants a control without hints has to turn
    // it off itself.
    explicit THinted(TComponent* O) : TCustomControl(O) { SetShowHint(true); }
    std::function<void(THintInfo&, TMessage&)> OnHintShow;
    std::function<void(bool, int&)> OnPause;
    // Counts every CM_HINTSHOW that arrives, including those the script then suppresses, because
    // it is raised before the script runs.
    int Asked = 0;

protected:
    void CMHintShow(TMessage& M) override {
        ++Asked;
        // The base handler goes first so that the script has the last word on both the record and
        // the message result.
        TCustomControl::CMHintShow(M);
        if (OnHintShow) OnHintShow(TCMHintShow(M).HintInfo(), M);
    }
    void CMHintShowPause(TMessage& M) override {
        TCMHintShowPause p(M);
        // Pause() is handed over as an int reference, so what the script assigns lands in the
        // message. With no script the pause stays as it came.
        if (OnPause) OnPause(p.WasActive(), p.Pause());
    }
};

struct HintTest : ::testing::Test {
    void SetUp() override {
        form = std::make_unique<orvtest::TestForm>(300, 200);
        a = form->Add<THinted>(10, 10, 100, 100);
        b = form->Add<THinted>(150, 10, 100, 100);
        // The bar separates the two texts: the hint window shows "Short", the part before it.
        a->SetHint("Short|Long text");
        b->SetHint("Other");
    }
    void TearDown() override {
        // Application outlives the fixture, so a hint or pending pause is dropped while the
        // controls it may refer to still exist.
        Application->CancelHint();
        form.reset();
    }
    std::unique_ptr<orvtest::TestForm> form;
    THinted* a = nullptr;
    THinted* b = nullptr;
};

TEST_F(HintTest, ShowsAfterThePauseWithTheShortHintAndHidesAfterTheHidePause) {
    orvtest::MouseMove(a, 20, 20);
    // One unit short of the pause and then one more pins the moment of showing from both sides.
    orvtest::AdvanceTime(Application->GetHintPause() - 1);
    EXPECT_EQ(Application->ActiveHintWindow(), nullptr);
    orvtest::AdvanceTime(1);
    THintWindow* w = Application->ActiveHintWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetCaption(), "Short");
    EXPECT_TRUE(IsWindowVisible(w->GetHandle()));
    // Below the pointer, and painted as a hint: info background inside a border.
    EXPECT_GT(w->GetTop(), a->ClientToScreen({20, 20}).Y);
    // One pixel in from the left edge and one up from the bottom row lies just inside the border,
    // where the background shows.
    EXPECT_EQ(orvtest::Pixel(w, 1, w->GetClientHeight() - 2), ColorToRGB(clInfoBk));
    orvtest::AdvanceTime(Application->GetHintHidePause());
    EXPECT_EQ(Application->ActiveHintWindow(), nullptr);
    // Moving inside the same control does not bring it back; moving to another one does, after the short pause.
    orvtest::MouseMove(a, 30, 30);
    orvtest::AdvanceTime(Application->GetHintPause());
    EXPECT_EQ(Application->ActiveHintWindow(), nullptr);
}

TEST_F(HintTest, TheControlChangesTheRecordSuppressesOrPicksTheWindowClass) {
    a->OnHintShow = [](THintInfo& I, TMessage&) {
        I.HintStr = "Cell text";
        I.HintWindowClass = HintWindowClassOf<TMyHintWindow>();
        // The rectangle covers only part of the 100 by 100 control: a pointer at (20, 20) is
        // inside it, while (70, 20) is outside yet still over the same control.
        I.CursorRect = Rect(0, 0, 50, 50);
        I.HideTimeout = HintStayUp;
        I.HintMaxWidth = 120;
    };
    orvtest::MouseMove(a, 20, 20);
    orvtest::AdvanceTime(Application->GetHintPause());
    auto* w = dynamic_cast<TMyHintWindow*>(Application->ActiveHintWindow());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetCaption(), "Cell text");
    EXPECT_EQ(w->LastMaxWidth, 120);
    orvtest::AdvanceTime(60000);
    EXPECT_NE(Application->ActiveHintWindow(), nullptr) << "HideTimeout $7FFFFFFF keeps it up";
    // Leaving the cursor rectangle asks again, after the short pause since a hint was up.
    int asked = a->Asked;
    orvtest::MouseMove(a, 70, 20);
    orvtest::AdvanceTime(Application->GetHintShortPause());
    EXPECT_EQ(a->Asked, asked + 1);
    // Result 1 suppresses; so does an empty text.
    for (int way = 0; way < 2; ++way) {
        a->OnHintShow = [way](THintInfo& I, TMessage& M) {
            if (way == 0) M.Result = 1;
            else I.HintStr.clear();
        };
        // The detour over b makes the next move a fresh entry into a, so each round puts its own
        // script to the test.
        orvtest::MouseMove(b, 5, 5);
        orvtest::MouseMove(a, 20, 20);
        orvtest::AdvanceTime(Application->GetHintPause());
        EXPECT_EQ(Application->ActiveHintWindow(), nullptr) << way;
    }
}

TEST_F(HintTest, PauseIsTheControlsToChooseAndAKeyOrClickCancels) {
    a->OnPause = [](bool, int& P) { P = 10; };
    orvtest::MouseMove(a, 20, 20);
    orvtest::AdvanceTime(10);
    ASSERT_NE(Application->ActiveHintWindow(), nullptr);
    // A modifier key on its own is enough to take the hint down.
    orvtest::PressKey(VK_SHIFT);
    EXPECT_EQ(Application->ActiveHintWindow(), nullptr);
    // A control with ShowHint off falls back to its parent's; none at all shows nothing.
    b->SetShowHint(false);
    orvtest::MouseMove(b, 5, 5);
    orvtest::AdvanceTime(Application->GetHintPause());
    EXPECT_EQ(Application->ActiveHintWindow(), nullptr);
    // Destroying the control under a pending hint leaves the machinery idle.
    orvtest::MouseMove(a, 20, 20);
    // The form is still alive and is destroyed later in TearDown, so this relies on the control
    // leaving its parent as it dies. The pointer dangles from here on.
    delete a;
    // Letting the full pause run out gives a timer still set for the deleted control its chance to
    // fire.
    orvtest::AdvanceTime(Application->GetHintPause());
    EXPECT_EQ(Application->HintControl(), nullptr);
}

TEST_F(HintTest, TheApplicationsClassAndColourApplyUnlessTheControlChoosesOthers) {
    // Both settings belong to the shared Application, so they are kept here and put back at the
    // end for the tests that follow.
    const THintWindowClass oldClass = Application->GetHintWindowClass();
    const TColor oldColour = Application->GetHintColor();
    Application->SetHintWindowClass(HintWindowClassOf<TMyHintWindow>());
    Application->SetHintColor(clAqua);
    orvtest::MouseMove(a, 20, 20);
    orvtest::AdvanceTime(Application->GetHintPause());
    THintWindow* w = Application->ActiveHintWindow();
    // A dynamic_cast of null gives null, so this also fails when no window is up.
    ASSERT_NE(dynamic_cast<TMyHintWindow*>(w), nullptr);
    EXPECT_EQ(orvtest::Pixel(w, 1, w->GetClientHeight() - 2), ColorToRGB(clAqua));
    // The control's own choice wins over the application's, and the old window makes way for the new class.
    b->OnHintShow = [](THintInfo& I, TMessage&) {
        I.HintWindowClass = HintWindowClassOf<THintWindow>();
        I.HintColor = clYellow;
    };
    orvtest::MouseMove(b, 5, 5);
    orvtest::AdvanceTime(Application->GetHintShortPause());
    w = Application->ActiveHintWindow();
    // This check has to come before the cast below, which would yield null, and so pass, if there
    // were no window at all.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dynamic_cast<TMyHintWindow*>(w), nullptr);
    EXPECT_EQ(orvtest::Pixel(w, 1, w->GetClientHeight() - 2), ColorToRGB(clYellow));
    Application->CancelHint();
    Application->SetHintWindowClass(oldClass);
    Application->SetHintColor(oldColour);
}

TEST(HintWindow, LongTextWrapsToTheWidthAndTheWindowStaysOnTheScreen) {
    THintWindow w(nullptr);
    const std::string text = "A hint long enough to wrap onto several lines at this width";
    // At 1000 the text is expected to fit on one line, which gives the reference height for the
    // wrapped case.
    const TRect one = w.CalcHintRect(1000, text, nullptr);
    const TRect wrapped = w.CalcHintRect(100, text, nullptr);
    EXPECT_LE(wrapped.Width(), 100 + 6);
    // Taking 2 off leaves roughly the height of one text line, so three lines are required. With a
    // one-line height of 15, the wrapped rectangle must be at least 39 high.
    EXPECT_GE(wrapped.Height(), 3 * (one.Height() - 2));
    // Asked for past the screen's bottom-right corner, the window moves back inside it.
    const int sw = Screen->GetWidth(), sh = Screen->GetHeight();
    TRect r = wrapped;
    OffsetRect(r, sw - 10, sh - 10);
    w.ActivateHint(r, text);
    TRect got;
    ASSERT_TRUE(GetWindowRect(w.GetHandle(), got));
    // The window is moved, not shrunk. On a 1024 by 768 screen, a 100 by 44 hint must end up with
    // its top left corner at (924, 724).
    EXPECT_EQ(got, Rect(sw - wrapped.Width(), sh - wrapped.Height(), sw, sh));
    EXPECT_TRUE(IsWindowVisible(w.GetHandle()));
    w.ReleaseHandle();
    EXPECT_FALSE(w.HandleAllocated());
    EXPECT_FALSE(w.IsActive());
}

TEST_F(HintTest, TheHintWindowLetsThePointerThroughToTheControlBelow) {
    THintWindow w(nullptr);
    // The centre of a in screen coordinates; the hint rectangle below reaches 20 to the left, 80
    // to the right and 10 up and down, so it covers this point.
    const TPoint p = a->ClientToScreen(TPoint{50, 50});
    w.ActivateHint(Rect(p.X - 20, p.Y - 10, p.X + 80, p.Y + 10), "over the control");
    // Without this, a hint that never appeared would pass the hit test below for the wrong reason.
    ASSERT_TRUE(IsWindowVisible(w.GetHandle()));
    EXPECT_EQ(WindowFromPoint(p), a->GetHandle());
    w.ReleaseHandle();
    EXPECT_FALSE(w.IsActive());
}

} // namespace
