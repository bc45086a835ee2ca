// Mouse and keyboard as a window delivers them: capture, double clicks, enter/leave, cursors, context menus, focus,
// dialog keys, key preview.
#include <gtest/gtest.h>

#include "host/Forms.h"
#include "host/Menus.h"
#include "host/StdCtrls.h"
#include "host/win/User.h"
#include "support/Window.h"

using namespace host;

namespace {

// Records the mouse and key hooks with their arguments.
class TProbe : public TCustomControl {
public:
    explicit TProbe(TComponent* O) : TCustomControl(O) { SetTabStop(true); }
    std::vector<std::string> Log;
    LRESULT DlgCode = 0;
    void WndProc(TMessage& M) override {
        if (M.Msg == WM_CAPTURECHANGED)
            Log.push_back(std::string("capture lost to ") + (M.LParam ? std::to_string(M.LParam) : "none"));
        TCustomControl::WndProc(M);
    }

protected:
    void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
        Log.push_back(std::string("down") + (B == mbRight ? "R" : "") + (S.Contains(ssDouble) ? "2" : "") + " " +
                      std::to_string(X) + "," + std::to_string(Y));
        if (B == mbLeft && CanFocus()) SetFocus();
    }
    void MouseUp(TMouseButton B, TShiftState, int X, int Y) override {
        Log.push_back(std::string("up") + (B == mbRight ? "R" : "") + " " + std::to_string(X) + "," + std::to_string(Y));
    }
    void MouseMove(TShiftState, int X, int Y) override {
        Log.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    }
    void KeyDown(WORD& Key, TShiftState S) override {
        Log.push_back("key " + std::to_string(Key) + (S.Contains(ssCtrl) ? " ctrl" : "") +
                      (S.Contains(ssShift) ? " shift" : ""));
    }
    void KeyPress(TChar& Key) override { Log.push_back("char " + std::to_string(static_cast<int>(Key))); }
    void DblClick() override { Log.push_back("dblclick"); }
    void WMGetDlgCode(TMessage& M) override { M.Result = DlgCode; }
    void CMMouseEnter(TMessage& M) override {
        TCustomControl::CMMouseEnter(M);
        Log.push_back("enter");
    }
    void CMMouseLeave(TMessage& M) override {
        TCustomControl::CMMouseLeave(M);
        Log.push_back("leave");
    }
};

std::vector<std::string> Filter(const std::vector<std::string>& L, const std::string& Prefix) {
    std::vector<std::string> r;
    for (auto& s : L)
        if (s.rfind(Prefix, 0) == 0) r.push_back(s);
    return r;
}

TEST(Mouse, CaptureKeepsTheMouseOnTheControlThatWasPressed) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TProbe>(10, 10, 100, 100);
    auto* b = form.Add<TProbe>(150, 10, 100, 100);
    orvtest::MouseDown(a, 5, 5);
    EXPECT_EQ(GetCaptureControl(), a);
    // Moving over b while pressed still reports to a, in a's coordinates (past its right edge).
    orvtest::MouseMove(b, 10, 10, {ssLeft});
    orvtest::MouseUp(b, 10, 10);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_TRUE(Filter(b->Log, "up").empty());
    EXPECT_EQ(Filter(a->Log, "up").back(), "up 150,10");
    EXPECT_EQ(Filter(a->Log, "move").back(), "move 150,10");
}

TEST(Mouse, CaptureMovesWithNoticeAndEndsOnCancelModeOrWithItsControl) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TProbe>(10, 10, 100, 100);
    auto* b = form.Add<TProbe>(150, 10, 100, 100);
    orvtest::MouseDown(a, 5, 5);
    ASSERT_TRUE(a->GetMouseCapture());
    // Taking the capture tells the window that had it who has it now.
    b->SetMouseCapture(true);
    EXPECT_EQ(Filter(a->Log, "capture"), (std::vector<std::string>{"capture lost to " + std::to_string(b->GetHandle())}));
    EXPECT_EQ(GetCapture(), b->GetHandle());
    a->Log.clear();
    orvtest::MouseMove(a, 20, 20, {ssLeft});
    EXPECT_TRUE(Filter(a->Log, "move").empty());
    EXPECT_EQ(Filter(b->Log, "move").back(), "move -120,20");
    // WM_CANCELMODE, as a closing drop-down sends it to the capture owner, lets go of the mouse.
    SendMessage(GetCapture(), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(Filter(b->Log, "capture"), (std::vector<std::string>{"capture lost to none"}));
    orvtest::MouseUp(a, 20, 20);
    // A control destroyed while it holds the capture takes the capture with it; the mouse reaches others again.
    a->SetMouseCapture(true);
    delete a;
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    b->Log.clear();
    orvtest::Click(b, 7, 8);
    EXPECT_EQ(Filter(b->Log, "up"), (std::vector<std::string>{"up 7,8"}));
}

TEST(Mouse, ScreenCursorOverridesEveryControlAndCursorChangesShowAtOnce) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TProbe>(10, 10, 100, 100);
    auto* b = form.Add<TProbe>(150, 10, 100, 100);
    a->SetCursor(crHSplit);
    orvtest::MouseMove(a, 5, 5);
    ASSERT_EQ(GetCursor(), Screen->Cursors(crHSplit));
    // The control under the pointer changing its cursor shows it without a move (the grid's sizing cursor).
    a->SetCursor(crVSplit);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crVSplit));
    // A screen cursor shows over every control until it goes back to crDefault.
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_WAIT));
    orvtest::MouseMove(b, 5, 5);
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_WAIT));
    orvtest::MouseMove(a, 6, 6);
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_WAIT));
    Screen->SetCursor(crDefault);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crVSplit));
}

TEST(Mouse, DoubleClickNeedsTheTimeAndDistanceLimits) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TProbe>(10, 10, 100, 100);
    orvtest::DoubleClick(a, 20, 20);
    EXPECT_EQ(Filter(a->Log, "down"), (std::vector<std::string>{"down 20,20", "down2 20,20"}));
    EXPECT_EQ(Filter(a->Log, "dbl").size(), 1u);
    // Too slow, or too far apart: two single clicks.
    struct Case {
        int wait, dx;
    } cases[] = {{static_cast<int>(GetDoubleClickTime()) + 1, 0}, {10, 5}};
    for (auto c : cases) {
        a->Log.clear();
        orvtest::Click(a, 20, 20);
        orvtest::AdvanceTime(c.wait);
        orvtest::MouseDown(a, 20 + c.dx, 20);
        orvtest::MouseUp(a, 20 + c.dx, 20);
        EXPECT_TRUE(Filter(a->Log, "down2").empty()) << c.wait << " ms, " << c.dx << " px";
    }
}

TEST(Mouse, EnterLeaveCursorAndContextMenu) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TProbe>(10, 10, 100, 100);
    auto* b = form.Add<TProbe>(150, 10, 100, 100);
    a->SetCursor(crHSplit);
    orvtest::MouseMove(a, 5, 5);
    EXPECT_EQ(GetCursor(), Screen->Cursors(crHSplit));
    orvtest::MouseMove(b, 5, 5);
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
    EXPECT_EQ(Filter(a->Log, "enter").size(), 1u);
    EXPECT_EQ(Filter(a->Log, "leave").size(), 1u);
    EXPECT_EQ(Filter(b->Log, "enter").size(), 1u);
    // Right button release pops the control's menu at the pointer, naming the control.
    TPopupMenu pm(nullptr);
    auto* item = new TMenuItem(&pm);
    item->SetCaption("Copy");
    int clicks = 0;
    item->OnClick = [&](TObject*) { ++clicks; };
    pm.GetItems()->Add(item);
    b->SetPopupMenu(&pm);
    orvtest::Click(b, 30, 40, mbRight);
    ASSERT_TRUE(pm.IsShowing());
    EXPECT_EQ(pm.GetPopupComponent(), b);
    EXPECT_EQ(pm.GetPopupPoint(), b->ClientToScreen({30, 40}));
    // A click on the item closes the menu and then runs it; a press outside closes it without a choice.
    TWinControl* mw = pm.MenuWindow();
    orvtest::Click(mw, 30, 8);
    EXPECT_FALSE(pm.IsShowing());
    EXPECT_EQ(clicks, 1);
    orvtest::Click(b, 30, 40, mbRight);
    orvtest::Click(a, 5, 5);
    EXPECT_FALSE(pm.IsShowing());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Filter(a->Log, "down").size(), 0u) << "the press that closes a menu goes nowhere else";
}

TEST(Menus, APopupStaysOnTheScreenAndOnlyEnabledItemsCanBeChosen) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TProbe>(10, 10, 100, 100);
    orvtest::Focus(a);
    TPopupMenu pm(nullptr);
    std::string chosen, events;
    for (auto [caption, enabled] : {std::pair{"Copy", true}, {"-", true}, {"Paste", false}, {"Delete", true}}) {
        auto* it = new TMenuItem(&pm);
        it->SetCaption(caption);
        it->SetEnabled(enabled);
        it->OnClick = [&chosen, c = std::string(caption)](TObject*) { chosen += c; };
        pm.GetItems()->Add(it);
    }
    pm.OnPopup = [&](TObject*) { events += pm.IsShowing() ? "popup-late " : "popup "; };
    pm.OnClose = [&](TObject*) { events += "close "; };
    // Near the screen's bottom-right corner the menu opens above and left of the point.
    const int sw = Screen->GetWidth(), sh = Screen->GetHeight();
    pm.Popup(sw - 5, sh - 5);
    ASSERT_TRUE(pm.IsShowing());
    TWinControl* mw = pm.MenuWindow();
    TRect r;
    ASSERT_TRUE(GetWindowRect(mw->GetHandle(), r));
    EXPECT_EQ(r.Right, sw);
    EXPECT_EQ(r.Bottom, sh - 5);
    EXPECT_GT(r.Height(), 60);
    // A click on the disabled item chooses nothing and leaves the menu up.
    orvtest::Click(mw, 30, 40);
    EXPECT_TRUE(pm.IsShowing());
    EXPECT_EQ(chosen, "");
    pm.CloseMenu();
    EXPECT_EQ(events, "popup close ");
    // The keyboard: Up from no item goes to the last, Down to the first; both wrap and skip the separator and the
    // disabled item; Esc closes without a choice. The focused control sees none of these keys.
    struct Case {
        std::vector<WORD> Keys;
        std::string Chosen;
    } cases[] = {{{VK_UP, VK_RETURN}, "Delete"},
                 {{VK_DOWN, VK_RETURN}, "Copy"},
                 {{VK_DOWN, VK_DOWN, VK_RETURN}, "Delete"},
                 {{VK_UP, VK_UP, VK_RETURN}, "Copy"},
                 {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, "Copy"},
                 {{VK_DOWN, VK_ESCAPE}, ""}};
    a->Log.clear();
    for (const Case& c : cases) {
        chosen.clear();
        pm.Popup(50, 50);
        for (WORD k : c.Keys) orvtest::PressKey(k);
        EXPECT_EQ(chosen, c.Chosen) << c.Keys.size() << " keys";
        EXPECT_FALSE(pm.IsShowing());
    }
    EXPECT_TRUE(Filter(a->Log, "key").empty());
    EXPECT_TRUE(Filter(a->Log, "char").empty());
}

TEST(Keys, DialogKeysGoToTheFormUnlessTheControlWantsThem) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TProbe>(10, 10, 50, 50);
    auto* b = form.Add<TProbe>(100, 10, 50, 50);
    auto* ok = form.Add<TButton>(10, 100, 75, 25);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    orvtest::Focus(a);
    // Tab moves on; Shift+Tab moves back; a control that wants Tab keeps it.
    orvtest::PressKey(VK_TAB);
    EXPECT_TRUE(b->Focused());
    orvtest::PressKey(VK_TAB, {ssShift});
    EXPECT_TRUE(a->Focused());
    a->DlgCode = DLGC_WANTTAB | DLGC_WANTARROWS;
    a->Log.clear();
    orvtest::PressKey(VK_TAB);
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(Filter(a->Log, "key"), (std::vector<std::string>{"key 9"}));
    EXPECT_EQ(Filter(a->Log, "char"), (std::vector<std::string>{"char 9"}));
    // Enter, not wanted, presses the default button and makes no character.
    a->Log.clear();
    orvtest::PressKey(VK_RETURN);
    EXPECT_EQ(form->GetModalResult(), mrOk);
    EXPECT_TRUE(Filter(a->Log, "char").empty());
    // Ctrl+letter arrives with its control character; shift state travels with the key.
    a->Log.clear();
    orvtest::PressKey('C', {ssCtrl});
    EXPECT_EQ(Filter(a->Log, "key 67"), (std::vector<std::string>{"key 67 ctrl"}));
    EXPECT_EQ(Filter(a->Log, "char"), (std::vector<std::string>{"char 3"}));
}

TEST(Keys, KeyPreviewLetsTheFormSwallowKeysFirst) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TProbe>(10, 10, 50, 50);
    orvtest::Focus(a);
    form->SetKeyPreview(true);
    std::vector<WORD> seen;
    form->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
        seen.push_back(Key);
        if (Key == VK_F5) Key = 0;
    };
    orvtest::PressKey(VK_F5);
    orvtest::PressKey(VK_F6);
    EXPECT_EQ(seen, (std::vector<WORD>{VK_F5, VK_F6}));
    EXPECT_EQ(Filter(a->Log, "key"), (std::vector<std::string>{"key 117"}));
}

TEST(Focus, EnterExitFollowFocusAndHiddenControlsCannotTakeIt) {
    orvtest::TestForm form(300, 200);
    auto* a = form.Add<TEdit>(10, 10, 100, 21);
    auto* b = form.Add<TEdit>(10, 40, 100, 21);
    std::string log;
    a->OnEnter = [&](TObject*) { log += "+a"; };
    a->OnExit = [&](TObject*) { log += "-a"; };
    b->OnEnter = [&](TObject*) { log += "+b"; };
    orvtest::Focus(a);
    orvtest::Click(b, 5, 5);
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(log, "+a-a+b");
    EXPECT_EQ(form->GetActiveControl(), b);
    a->Hide();
    EXPECT_FALSE(a->CanFocus());
    EXPECT_THROW(a->SetFocus(), EInvalidOperation);
    EXPECT_TRUE(b->Focused());
    // Hiding the focused control takes the focus away; the form is left without a focused child.
    b->Hide();
    EXPECT_FALSE(b->Focused());
}

TEST(Edit, TypingSelectionAndClipboard) {
    orvtest::TestForm form(300, 200);
    auto* e = form.Add<TEdit>(10, 10, 150, 21);
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    orvtest::Focus(e);
    orvtest::TypeText("Grüße");
    EXPECT_EQ(e->GetText(), "Grüße");
    EXPECT_EQ(e->GetSelStart(), 5) << "positions count characters, not bytes";
    orvtest::PressKey(VK_LEFT, {ssShift});
    orvtest::PressKey(VK_LEFT, {ssShift});
    EXPECT_EQ(e->GetSelText(), "ße");
    orvtest::PressKey('X', {ssCtrl});
    EXPECT_EQ(e->GetText(), "Grü");
    orvtest::PressKey(VK_HOME);
    orvtest::PressKey('V', {ssCtrl});
    EXPECT_EQ(e->GetText(), "ßeGrü");
    orvtest::PressKey(VK_END);
    orvtest::PressKey(VK_BACK);
    EXPECT_EQ(e->GetText(), "ßeGr");
    EXPECT_TRUE(e->GetModified());
    EXPECT_GE(changes, 8);
    // MaxLength and ReadOnly stop typing; the text stays as it was.
    e->SetMaxLength(5);
    orvtest::TypeText("xyz");
    EXPECT_EQ(e->GetText(), "ßeGrx");
    e->SetReadOnly(true);
    orvtest::PressKey(VK_BACK);
    orvtest::TypeText("q");
    EXPECT_EQ(e->GetText(), "ßeGrx");
    // Setting Text puts the caret at the start and clears Modified.
    e->SetText("new");
    EXPECT_EQ(e->GetSelStart(), 0);
    EXPECT_FALSE(e->GetModified());
}

TEST(Lists, CheckListBoxTogglesByBoxClickAndSpaceAndStateFollowsMoves) {
    orvtest::TestForm form(300, 200);
    auto* l = form.Add<TCheckListBox>(10, 10, 150, 120);
    for (const char* s : {"Alpha", "Beta", "Gamma"}) l->GetItems()->Add(s);
    int checks = 0;
    l->OnClickCheck = [&](TObject*) { ++checks; };
    int h = l->GetItemHeight();
    orvtest::Click(l, 6, h + h / 2);   // on Beta's box
    EXPECT_TRUE(l->GetChecked(1));
    EXPECT_EQ(l->GetItemIndex(), 1);
    orvtest::Click(l, 60, h * 2 + h / 2);   // on Gamma's text: selects only
    EXPECT_FALSE(l->GetChecked(2));
    orvtest::PressKey(VK_SPACE);
    EXPECT_TRUE(l->GetChecked(2));
    EXPECT_EQ(checks, 2);
    // Moving an item carries its check state and the current item along.
    l->GetItems()->Move(2, 0);
    EXPECT_EQ(l->GetItems()->Get(0), "Gamma");
    EXPECT_TRUE(l->GetChecked(0));
    EXPECT_FALSE(l->GetChecked(1));
    EXPECT_EQ(l->GetItemIndex(), 0);
    EXPECT_EQ(l->ItemAtPos({5, h * 5}, true), -1);
    EXPECT_EQ(l->ItemAtPos({5, h * 5}, false), 3);
    EXPECT_THROW(l->GetChecked(3), EListError);
    // Arrow keys move the current item; typing a letter jumps to the next item starting with it.
    orvtest::PressKey(VK_DOWN);
    EXPECT_EQ(l->GetItemIndex(), 1);
    orvtest::TypeText("b");
    EXPECT_EQ(l->GetItems()->Get(l->GetItemIndex()), "Beta");
}

} // namespace
