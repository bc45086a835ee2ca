// The in-place editor frame and editors: showing, typing, closing, undo, key routing to the grid, the modify and
// key permissions, edit masks, and the list editor's buttons and drop-down pick list by keys and mouse.
#include "GridFixture.h"
#include "host/win/User.h"

using namespace host;
using namespace orvtest;
using gridtest::GridTest;
using gridtest::kPitchX;
using gridtest::kPitchY;

namespace {
// Starts from the plain grid fixture with editing allowed. The current cell is then column 1, row
// 1, the first one past the fixed column and row, and cell texts read column first, as in "2:1".
class EditorTest : public GridTest {
protected:
    // The base SetUp must run first because it creates the grid; goEditing is then added to the
    // options already set, not put in their place.
    void SetUp() override {
        GridTest::SetUp();
        grid->SetOptions(grid->GetOptions() + goEditing);
    }
    // Asked of the grid on each call, not cached, since there may be no editor yet; EditorShown
    // therefore tests for null before visibility.
    TInplaceEdit* Editor() const { return grid->InplaceEditor(); }
    bool EditorShown() const { return Editor() != nullptr && Editor()->GetVisible(); }
};
} // namespace

TEST_F(EditorTest, F2OpensTheEditorOverTheCellAndEnterClosesItKeepingTheText) {
    PressKey(VK_RIGHT);
    PressKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->GetBoundsRect(), grid->CellRect(2, 1));
    EXPECT_EQ(Editor()->GetText(), "2:1");
    EXPECT_TRUE(Editor()->Focused());
    TypeText("x"); // F2 puts the caret at the end
    PressKey(VK_RETURN);
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(grid->GetEditorMode());
    // The edit went into the cell and stayed there when Enter closed the editor; 682 then needs
    // the focus back on the grid so that the next Enter reaches it.
    EXPECT_EQ(grid->CellText(2, 1), "2:1x");
    EXPECT_TRUE(grid->Focused());
    // Enter opens it again.
    PressKey(VK_RETURN);
    EXPECT_TRUE(EditorShown());
}

TEST_F(EditorTest, TypingOpensTheEditorWithTheCharacterAndEscRestoresTheText) {
    TypeText("Q");
    ASSERT_TRUE(EditorShown());
    // The cell already holds the typed text while the editor is still open, so Esc below has to
    // put the old text back, not merely drop the editor's.
    EXPECT_EQ(grid->CellText(1, 1), "Q") << "the typed character replaces the cell's text";
    TypeText("rs");
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(grid->CellText(1, 1), "1:1");
    // Without goEditing typing does nothing.
    grid->SetOptions(grid->GetOptions() - goEditing);
    TypeText("z");
    EXPECT_FALSE(EditorShown());
}

TEST_F(EditorTest, KeysTheEditorDoesNotUseMoveTheGridAndTheEditorFollows) {
    PressKey(VK_F2); // caret at the end of "1:1"
    // Left/Right move the caret inside the text; past its edge they move the grid.
    PressKey(VK_LEFT);
    // Left then Right brings the caret back to the end without leaving the cell. The next Right
    // finds no text left to cross and goes to the grid, which moves to column 2.
    PressKey(VK_RIGHT);
    EXPECT_EQ(grid->GetCol(), 1);
    PressKey(VK_RIGHT);
    EXPECT_EQ(grid->GetCol(), 2);
    PressKey(VK_DOWN);
    EXPECT_EQ(grid->GetRow(), 2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->GetText(), "2:2");
    EXPECT_EQ(Editor()->GetBoundsRect(), grid->CellRect(2, 2));
    // Scrolling the current cell out of view hides the editor; scrolling back shows it again.
    for (int i = 0; i < 3; ++i)
        SendMessage(grid->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
    // Row 2 is the second scrolling row, so three line steps are more than enough to push it out
    // of view. Scrolling leaves the current cell where it is, which is why SB_TOP can bring the
    // editor back.
    EXPECT_FALSE(EditorShown());
    SendMessage(grid->GetHandle(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_TRUE(EditorShown());
}

TEST_F(EditorTest, AlwaysShowEditorKeepsItAndRowSelectForbidsIt) {
    grid->SetOptions(grid->GetOptions() + goAlwaysShowEditor);
    // No key was pressed: setting the option is enough to show the editor.
    ASSERT_TRUE(EditorShown());
    PressKey(VK_RETURN); // Enter does not close it
    EXPECT_TRUE(EditorShown());
    PressKey(VK_DOWN);
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->GetText(), "1:2");
    grid->SetOptions(grid->GetOptions() + goRowSelect);
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(grid->GetOptions().Contains(goAlwaysShowEditor)) << "row selection drops the option";
    // Row selection blocks opening on request too, not just the permanent editor.
    PressKey(VK_F2);
    EXPECT_FALSE(EditorShown());
}

TEST_F(EditorTest, ClickOnTheCurrentCellOpensTheEditorAClickElsewhereOnlyMoves) {
    auto other = Centre(3, 3);
    Click(grid, other.X, other.Y);
    EXPECT_FALSE(EditorShown());
    // The first click made 3,3 the current cell, so the same point now hits the current cell and
    // opens the editor.
    Click(grid, other.X, other.Y);
    EXPECT_TRUE(EditorShown());
}

TEST_F(EditorTest, ModifyAndKeyPermissionsFilterTyping) {
    grid->refuseDigits = true;
    PressKey(VK_F2);
    TypeText("a1b2");
    // Keys are filtered one at a time: "1" and "2" are dropped, "a" and "b" are appended. The
    // digits of the loaded "1:1" stay, as the filter concerns typed keys.
    EXPECT_EQ(Editor()->GetText(), "1:1ab");
    // Esc restores "1:1", so the second half starts from an unedited cell.
    PressKey(VK_ESCAPE);
    grid->refuseModify = true;
    // Refusing modification does not stop the editor from opening; it stops the keys that would
    // change the text.
    PressKey(VK_F2);
    TypeText("zz");
    PressKey(VK_BACK);
    PressKey(VK_DELETE);
    EXPECT_EQ(Editor()->GetText(), "1:1");
    EXPECT_EQ(grid->CellText(1, 1), "1:1");
}

TEST_F(EditorTest, UndoRestoresTheLoadedText) {
    PressKey(VK_F2);
    TypeText("abc");
    EXPECT_TRUE(Editor()->CanUndo());
    // One undo takes back all three characters, and the cell's text follows the editor's.
    PressKey('Z', {ssCtrl});
    EXPECT_EQ(Editor()->GetText(), "1:1");
    EXPECT_EQ(grid->CellText(1, 1), "1:1");
}

TEST_F(EditorTest, EditMaskOverwritesPositionsAndSkipsLiterals) {
    std::string reported;
    // The mask has three parts split by semicolons: the layout, whether literals are saved in the
    // value (1 here), and the character shown for an empty position.
    grid->OnGetEditMask = [](TObject*, int, int, std::string& m) { m = "00/00;1;_"; };
    // An empty value makes the editor start with blanks alone around the literal slash.
    grid->OnGetEditText = [](TObject*, int, int, std::string& t) { t = ""; };
    grid->OnSetEditText = [&](TObject*, int, int, const std::string& v) { reported = v; };
    PressKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->GetText(), "__/__");
    // F2 leaves the caret at the end, where no position is left to fill, so it goes to the start
    // first.
    PressKey(VK_HOME);
    // Traced: "1" fills the first position, "x" is rejected without moving the caret, "2" fills
    // the second, the slash is stepped over, and "3" and "4" fill the rest.
    TypeText("1x234"); // the letter does not fit a digit position
    EXPECT_EQ(Editor()->GetText(), "12/34");
    EXPECT_EQ(reported, "12/34");
    EXPECT_TRUE(Editor()->IsMaskComplete());
    PressKey(VK_BACK);
    // Backspace blanks the position instead of shortening the text. The reported value leaves out
    // the trailing blank, hence "12/3" against the editor's "12/3_".
    EXPECT_EQ(Editor()->GetText(), "12/3_");
    EXPECT_EQ(reported, "12/3");
    EXPECT_FALSE(Editor()->IsMaskComplete());
    // Without saved literals the value carries only the input positions.
    grid->OnGetEditMask = [](TObject*, int, int, std::string& m) { m = ">LL-00;0; "; };
    grid->OnGetEditText = [](TObject*, int, int, std::string& t) { t = "ab12"; };
    // The handlers were replaced while the editor was open; this makes it load mask and text
    // again. The ">" turns "ab" into capitals and the dash is shown but, with 0 in the second
    // part, kept out of the value.
    grid->InvalidateEditor();
    EXPECT_EQ(Editor()->GetText(), "AB-12");
    EXPECT_EQ(Editor()->GetMaskedValue(), "AB12");
}

TEST_F(EditorTest, TabInTheEditorMovesToTheNextCellAndTheEditorFollowsWithItsText) {
    grid->SetOptions(grid->GetOptions() + goTabs);
    PressKey(VK_F2);
    TypeText("x");
    PressKey(VK_TAB);
    EXPECT_EQ(grid->GetCol(), 2);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Editor()->GetText(), "2:1");
    EXPECT_EQ(Editor()->GetBoundsRect(), grid->CellRect(2, 1));
    // Going back shows the edited text, so Tab neither discarded the "x" nor carried it into
    // column 2.
    PressKey(VK_TAB, {ssShift});
    EXPECT_EQ(grid->GetCol(), 1);
    EXPECT_EQ(Editor()->GetText(), "1:1x") << "the edit stayed with its cell";
}

TEST_F(EditorTest, EditLimitAndClipboardKeysWithAndWithoutMaskOrPermission) {
    grid->editLimit = 5;
    PressKey(VK_F2); // "1:1", caret at the end
    TypeText("abcd");
    // "1:1" takes three of the five characters, which leaves room for "ab"; "cd" is dropped.
    EXPECT_EQ(Editor()->GetText(), "1:1ab") << "the limit stops typing";
    PressKey(VK_ESCAPE);
    // Zero means no limit; the pasted results below are seven characters long.
    grid->editLimit = 0;
    struct Case {
        const char* what;
        WORD key;
        TShiftState shift;
        bool refuse;
        const char* text;      // editor text after the key
        const char* clipboard; // clipboard after the key
    } cases[] = {
        {"Ctrl+V pastes at the caret", 'V', {ssCtrl}, false, "1:1Clip", "Clip"},
        {"Shift+Insert pastes", VK_INSERT, {ssShift}, false, "1:1Clip", "Clip"},
        {"Ctrl+V refused", 'V', {ssCtrl}, true, "1:1", "Clip"},
        {"Shift+Insert refused", VK_INSERT, {ssShift}, true, "1:1", "Clip"},
        {"Ctrl+X refused", 'X', {ssCtrl}, true, "1:1", "Clip"},
        {"Shift+Delete refused", VK_DELETE, {ssShift}, true, "1:1", "Clip"},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a refused cut which still copied "1:1" would show up as a
        // changed clipboard.
        SetClipboardText("Clip");
        grid->refuseModify = c.refuse;
        PressKey(VK_F2);
        // Without a selection a cut would change nothing anyway, and the refusal would not be
        // tested. A refused paste must likewise leave the selected text alone.
        if (c.refuse) PressKey('A', {ssCtrl}); // a selection to cut
        PressKey(c.key, c.shift);
        EXPECT_EQ(Editor()->GetText(), c.text) << c.what;
        EXPECT_EQ(GetClipboardText(), c.clipboard) << c.what;
        // Undoes the pastes, so each case begins with "1:1".
        PressKey(VK_ESCAPE);
        EXPECT_EQ(grid->CellText(1, 1), "1:1") << c.what;
    }
    // A masked editor keeps its layout: pasting fills the positions, cutting blanks them.
    grid->refuseModify = false;
    grid->OnGetEditMask = [](TObject*, int, int, std::string& m) { m = "00/00;1;_"; };
    grid->OnGetEditText = [](TObject*, int, int, std::string& t) { t = ""; };
    PressKey(VK_F2);
    PressKey(VK_HOME);
    SetClipboardText("1234");
    // The clipboard text has no slash; the digits are spread over the input positions around it.
    PressKey('V', {ssCtrl});
    EXPECT_EQ(Editor()->GetText(), "12/34");
    PressKey('A', {ssCtrl});
    PressKey('X', {ssCtrl});
    EXPECT_EQ(Editor()->GetText(), "__/__");
    EXPECT_EQ(GetClipboardText(), "12/34");
    // The clipboard now holds "12/34" from the cut. Its slash falls on the literal and does not
    // use up a digit position.
    PressKey(VK_INSERT, {ssShift});
    EXPECT_EQ(Editor()->GetText(), "12/34");
    PressKey(VK_HOME);
    PressKey(VK_DELETE, {ssShift}); // nothing selected: nothing cut
    EXPECT_EQ(Editor()->GetText(), "12/34");
}

#ifndef ORV_HOST_V5
namespace {
// Adds the three editor styles by column: a pick list in column 2, an ellipsis button in column 3,
// and a simple editor elsewhere. Tests pick a style by moving to its column.
class ListEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        grid->OnGetEditStyle = [](int c, int) { return c == 2 ? esPickList : c == 3 ? esEllipsis : esSimple; };
        // Reads itemCount when called, so a test can change the count before the next drop-down.
        // Indexes past the three names become "Item 3", "Item 4" and so on.
        grid->OnGetPickListItems = [this](int, int, TStrings* items) {
            for (int i = 0; i < itemCount; ++i)
                items->Add(i < 3 ? names[i] : "Item " + IntToStr(i));
        };
        grid->OnEditButtonClick = [this](TObject*) { ++buttonClicks; };
    }
    // Null when there is no editor or it is of another class, so tests assert on it before use.
    TInplaceEditList* List() const { return dynamic_cast<TInplaceEditList*>(grid->InplaceEditor()); }
    const char* names[3] = {"Alpha", "Beta", "Gamma"};
    int itemCount = 3;
    int buttonClicks = 0;
};
} // namespace

TEST_F(ListEditorTest, PickListDropsUnderTheCellSizedToItsItemsAndChoosesByKeys) {
    PressKey(VK_RIGHT);
    PressKey(VK_F2);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetEditStyle(), esPickList);
    PressKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(List()->GetListVisible());
    TCustomListBox* pick = List()->GetPickList();
    EXPECT_EQ(pick->Count(), 3);
    EXPECT_EQ(pick->GetHeight(), 3 * pick->GetItemHeight() + 4);
    // The list's bounds are in screen coordinates, so the editor's lower edge is converted before
    // comparing.
    TPoint under = List()->ClientToScreen(TPoint{0, List()->GetHeight()});
    EXPECT_EQ(pick->GetBoundsRect().Top, under.Y);
    EXPECT_TRUE(List()->Focused()) << "the focus stays in the editor";
    // The cell's "2:1" matches no item, so the first Down lands on "Alpha" and the second on
    // "Beta".
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_FALSE(List()->GetListVisible());
    EXPECT_EQ(grid->CellText(2, 1), "Beta");
    // Esc closes the list without a change; many items show DropDownRows rows.
    itemCount = 20;
    PressKey(VK_F2);
    PressKey(VK_DOWN, {ssAlt});
    EXPECT_EQ(pick->GetHeight(), 7 * pick->GetItemHeight() + 4);
    // Moves the selection first, so that Esc has a choice to throw away.
    PressKey(VK_DOWN);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(List()->GetListVisible());
    EXPECT_EQ(grid->CellText(2, 1), "Beta");
}

TEST_F(ListEditorTest, PressOnTheButtonDragIntoTheListAndReleaseOnAnItemChoosesIt) {
    PressKey(VK_RIGHT);
    PressKey(VK_F2);
    ASSERT_NE(List(), nullptr);
    TRect b = List()->ButtonRect();
    ASSERT_FALSE(b.IsEmpty());
    MouseDown(List(), b.Left + 3, b.Top + 3);
    ASSERT_TRUE(List()->GetListVisible());
    TCustomListBox* pick = List()->GetPickList();
    TRect item = pick->ItemRect(2);
    TPoint target = pick->ClientToScreen(TPoint{item.Left + 5, item.Top + 2});
    // The press was on the editor, so the move is sent to it in its own coordinates: from list to
    // screen to editor. The release then goes to the list.
    TPoint inEditor = List()->ScreenToClient(target);
    MouseMove(List(), inEditor.X, inEditor.Y);
    MouseUp(pick, item.Left + 5, item.Top + 2);
    EXPECT_FALSE(List()->GetListVisible());
    EXPECT_EQ(grid->CellText(2, 1), "Gamma");
    // Dragged into the list and released outside it: closed, unchanged.
    AdvanceTime(1000);
    MouseDown(List(), b.Left + 3, b.Top + 3);
    ASSERT_TRUE(List()->GetListVisible());
    // Item 0 is "Alpha", so a choice wrongly taken on release would replace "Gamma".
    item = pick->ItemRect(0);
    inEditor = List()->ScreenToClient(pick->ClientToScreen(TPoint{item.Left + 5, item.Top + 2}));
    MouseMove(List(), inEditor.X, inEditor.Y);
    // 40 pixels to the right of the list, level with the item.
    MouseUp(pick, pick->GetWidth() + 40, item.Top + 2);
    EXPECT_FALSE(List()->GetListVisible());
    EXPECT_EQ(grid->CellText(2, 1), "Gamma");
    // Released on the button the list stays open; a second click on the button closes it.
    AdvanceTime(1000);
    MouseDown(List(), b.Left + 3, b.Top + 3);
    MouseUp(List(), b.Left + 3, b.Top + 3);
    EXPECT_TRUE(List()->GetListVisible());
    AdvanceTime(1000);
    Click(List(), b.Left + 3, b.Top + 3);
    EXPECT_FALSE(List()->GetListVisible());
    EXPECT_EQ(grid->CellText(2, 1), "Gamma");
}

TEST_F(ListEditorTest, PickListOpensAboveTheCellWhenThereIsNoRoomBelowAndKeysGoToIt) {
    // The grid's lower edge at the screen's bottom: the list of the last rows cannot open downwards.
    int gridBottom = grid->ClientToScreen(TPoint{0, grid->GetHeight()}).Y;
    // Shifts the form by the distance from the grid's lower edge to the screen's. With a screen
    // 768 high and the edge at 300, the form moves down 468.
    form->Form()->SetTop(form->Form()->GetTop() + GetSystemMetrics(SM_CYSCREEN) - gridBottom);
    ProcessMessages();
    itemCount = 20;
    PressKey(VK_RIGHT);
    // Row 8 spans y = 168 to 188 of the 200-pixel grid, so it is in view without scrolling and
    // leaves 12 pixels to the screen's edge, too few for the list.
    grid->SetRow(8);
    PressKey(VK_F2);
    PressKey(VK_DOWN, {ssAlt});
    ASSERT_TRUE(List()->GetListVisible());
    TCustomListBox* pick = List()->GetPickList();
    EXPECT_EQ(pick->GetBoundsRect().Bottom, List()->ClientToScreen(TPoint{0, 0}).Y);
    // Keys the editor does not use while the list is open go to the list; Alt+Up accepts.
    PressKey(VK_END);
    // End selected the last of 20 items, which is "Item 19" since they count from 0.
    PressKey(VK_UP, {ssAlt});
    EXPECT_FALSE(List()->GetListVisible());
    EXPECT_EQ(grid->CellText(2, 8), "Item 19");
}

TEST_F(ListEditorTest, EllipsisButtonAndCtrlEnterClickTheButton) {
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    PressKey(VK_F2);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetEditStyle(), esEllipsis);
    TRect b = List()->ButtonRect();
    EXPECT_EQ(b.Right, List()->GetClientWidth()) << "the button sits at the editor's right edge";
    EXPECT_GE(CountPixels(List(), b, gridtest::RGB(clBlack)), 3) << "its three dots";
    EXPECT_EQ(CountPixels(List(), Rect(0, 0, b.Left, b.Bottom), gridtest::RGB(clBtnFace)), 0) << "text part plain";
    Click(List(), b.Left + 3, b.Top + 3);
    EXPECT_EQ(buttonClicks, 1);
    // Pressed on the button but released elsewhere: no click.
    AdvanceTime(1000);
    MouseDown(List(), b.Left + 3, b.Top + 3);
    // The point 2,2 lies in the text part, left of the button.
    MouseUp(List(), 2, 2);
    EXPECT_EQ(buttonClicks, 1);
    PressKey(VK_RETURN, {ssCtrl});
    EXPECT_EQ(buttonClicks, 2);
    EXPECT_TRUE(List()->GetListVisible() == false);
    // Simple cells have no button.
    PressKey(VK_LEFT, {ssCtrl});
    // From column 3 the key goes past column 2 to the first scrolling column.
    EXPECT_EQ(grid->GetCol(), 1);
    // List() is still valid here: a simple cell is served by the same editor class, with its style
    // changed and an empty button rectangle.
    EXPECT_EQ(List()->GetEditStyle(), esSimple);
    EXPECT_TRUE(List()->ButtonRect().IsEmpty());
}
#endif
