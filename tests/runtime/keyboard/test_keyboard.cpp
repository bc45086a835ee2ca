// The grid's keyboard as a window delivers it: record and column keys under the options that change them, Tab,
// row-scroll mode, inserting and deleting records with their guards and the delete question, Esc, F2, check box
// columns and typed characters, MoveCol's column events, an inactive source, a failing dataset, and a SQLite file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/Dialogs.h"
#include "host/db/SQLite.h"
#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

using namespace orv;
using host::TShiftState;
using orvtest::GridTest;
using orvtest::PressKey;

namespace {

constexpr TShiftState Plain{};
constexpr TShiftState Shift{host::ssShift};
constexpr TShiftState Ctrl{host::ssCtrl};

// Answers every modal dialog with Answer and records the message it showed; Answer 0: a dialog is a failure.
class DialogAnswer {
public:
    explicit DialogAnswer(int Answer) {
        host::Application->OnModalShow = [this, Answer](host::TCustomForm* F) {
            auto* Label = static_cast<host::TLabel*>(F->FindComponent("Message"));
            Questions.push_back(Label ? Label->GetCaption() : "?");
            if (Answer == 0) ADD_FAILURE() << "unexpected dialog " << Questions.back();
            F->SetModalResult(Answer == 0 ? host::mrCancel : Answer);
        };
    }
    ~DialogAnswer() { host::Application->OnModalShow = nullptr; }
    std::vector<std::string> Questions;
};

// Thirty records (IDs 1 to 30) in a focused grid, more than one screen.
class KeyboardTest : public GridTest {
protected:
    void SetUp() override {
        Bind(30);
        orvtest::Focus(Grid);
        orvtest::ProcessMessages();
    }
    int Id() const { return static_cast<int>(Data->FieldByName("ID")->GetAsInteger()); }
    void Go(int RecordId) { ASSERT_TRUE(Data->Locate("ID", host::Variant(RecordId), {})); }
    std::vector<int> Selected() {
        std::vector<int> Result;
        const host::TBookmark Here = Data->GetBookmark();
        for (int I = 0; I < Grid->SelectedBookmarks()->GetCount(); ++I) {
            Data->SetBookmark(Grid->SelectedBookmarks()->GetItem(I));
            Result.push_back(Id());
        }
        Data->SetBookmark(Here);
        return Result;
    }
};

// A case of the key table: options added to and removed from the defaults, the start record and raw column, the
// key with its modifiers; the record and raw column expected after it.
struct KeyCase {
    const char* Name;
    TOrvDBGridOptions Add, Remove;
    int StartId, StartCol;
    host::WORD Key;
    TShiftState Keys;
    int WantId, WantCol;
};

TEST_F(KeyboardTest, RecordAndColumnKeysUnderTheOptions) {
    const int Page = [&] {
        Grid->SetOptions(OrvDBGridDefaultOptions);
        return Grid->GetVisibleRowCount();
    }();
    ASSERT_GT(Page, 3);
    ASSERT_LT(Page, 20);
    const TOrvDBGridOptions None;
    const TOrvDBGridOptions RowSelect{dgRowSelect};
    const TOrvDBGridOptions NoScroll{dgRowScroll};
    using namespace host;
    const KeyCase Cases[] = {
        {"down", None, None, 5, 2, VK_DOWN, Plain, 6, 2},
        {"up", None, None, 5, 2, VK_UP, Plain, 4, 2},
        {"up on the first record", None, None, 1, 2, VK_UP, Plain, 1, 2},
        {"page down", None, None, 1, 2, VK_NEXT, Plain, 1 + Page, 2},
        {"page up", None, None, 20, 2, VK_PRIOR, Plain, 20 - Page, 2},
        {"ctrl+home", None, None, 20, 3, VK_HOME, Ctrl, 1, 3},
        {"ctrl+end", None, None, 2, 3, VK_END, Ctrl, 30, 3},
        {"ctrl+up: first row shown", None, None, 5, 2, VK_UP, Ctrl, 1, 2},
        {"ctrl+pgdn: last row shown", None, None, 5, 2, VK_NEXT, Ctrl, Page, 2},
        {"ctrl+down, shift held too", None, None, 5, 2, VK_DOWN, TShiftState{ssCtrl, ssShift}, Page, 2},
        {"home: first column", None, None, 5, 3, VK_HOME, Plain, 5, 1},
        {"end: last column", None, None, 5, 1, VK_END, Plain, 5, 4},
        {"left", None, None, 5, 3, VK_LEFT, Plain, 5, 2},
        {"left on the first column", None, None, 5, 1, VK_LEFT, Plain, 5, 1},
        {"right", None, None, 5, 3, VK_RIGHT, Plain, 5, 4},
        {"right on the last column", None, None, 5, 4, VK_RIGHT, Plain, 5, 4},
        {"ctrl+left", None, None, 5, 3, VK_LEFT, Ctrl, 5, 1},
        {"ctrl+right", None, None, 5, 2, VK_RIGHT, Ctrl, 5, 4},
        {"ctrl+insert does nothing", None, None, 5, 2, VK_INSERT, Ctrl, 5, 2},
        {"row select: home", RowSelect, NoScroll, 5, 1, VK_HOME, Plain, 1, 1},
        {"row select: end", RowSelect, NoScroll, 5, 1, VK_END, Plain, 30, 1},
        {"row select: left", RowSelect, NoScroll, 5, 1, VK_LEFT, Plain, 4, 1},
        {"row select: right", RowSelect, NoScroll, 5, 1, VK_RIGHT, Plain, 6, 1},
        {"no indicator: home", None, {dgIndicator}, 5, 2, VK_HOME, Plain, 5, 0},
        {"no indicator: left from the first", None, {dgIndicator}, 5, 0, VK_LEFT, Plain, 5, 0},
    };
    for (const KeyCase& C : Cases) {
        Grid->SetOptions((OrvDBGridDefaultOptions + C.Add) - C.Remove);
        Data->First(); // the first record on the top row, so that "shown" rows are IDs 1 to Page
        Go(C.StartId);
        Grid->SetCol(C.StartCol);
        PressKey(C.Key, C.Keys);
        EXPECT_EQ(Id(), C.WantId) << C.Name;
        EXPECT_EQ(Grid->GetCol(), C.WantCol) << C.Name;
        EXPECT_EQ(Data->GetState(), host::dsBrowse) << C.Name;
    }
}

TEST_F(KeyboardTest, HiddenFrozenAndRightToLeftColumns) {
    // NAME (raw 2) hidden: the column keys step over it.
    Grid->GetColumns()->GetColumn(1)->SetVisible(false);
    Grid->SetCol(1);
    PressKey(host::VK_RIGHT);
    EXPECT_EQ(Grid->GetCol(), 3);
    PressKey(host::VK_LEFT);
    EXPECT_EQ(Grid->GetCol(), 1);
    Grid->GetColumns()->GetColumn(1)->SetVisible(true);

    // One frozen column (raw 1) is never entered by keys.
    Grid->SetFixedCols(1);
    Grid->SetCol(3);
    for (host::WORD Key : {host::VK_HOME, host::VK_LEFT, host::VK_LEFT}) {
        PressKey(Key, Key == host::VK_HOME ? Plain : Ctrl);
        EXPECT_EQ(Grid->GetCol(), 2);
    }
    Grid->SetFixedCols(0);

    // Right to left: Left moves the way Right does.
    Grid->SetBiDiMode(host::bdRightToLeft);
    Grid->SetCol(2);
    PressKey(host::VK_LEFT);
    EXPECT_EQ(Grid->GetCol(), 3);
    PressKey(host::VK_RIGHT);
    EXPECT_EQ(Grid->GetCol(), 2);
}

TEST_F(KeyboardTest, HomeAndEndOfAOneColumnGridGoToTheEnds) {
    auto Single = std::make_unique<host::TMemDataSet>(Form.Form());
    Single->GetFieldDefs()->Add("ID", host::ftInteger);
    Single->CreateDataSet();
    for (int I = 1; I <= 30; ++I)
        Single->AppendRecord({host::Variant(I)});
    Single->SetRecNo(10);
    Source->SetDataSet(Single.get());
    PressKey(host::VK_END);
    EXPECT_EQ(Single->FieldByName("ID")->GetAsInteger(), 30);
    PressKey(host::VK_HOME);
    EXPECT_EQ(Single->FieldByName("ID")->GetAsInteger(), 1);
    Source->SetDataSet(Data);
}

TEST_F(KeyboardTest, RowScrollModeScrollsTheColumnsInsteadOfMovingTheCell) {
    Grid->SetWidth(120); // four columns do not fit
    Grid->SetOptions(OrvDBGridDefaultOptions + dgRowSelect + dgRowScroll);
    Go(5);
    const int Col = Grid->GetCol();
    const int First = Grid->GetLeftCol();
    PressKey(host::VK_RIGHT);
    EXPECT_EQ(Grid->GetLeftCol(), First + 1);
    PressKey(host::VK_LEFT);
    EXPECT_EQ(Grid->GetLeftCol(), First);
    PressKey(host::VK_END);
    const int Far = Grid->GetLeftCol();
    EXPECT_GT(Far, First + 1);
    PressKey(host::VK_HOME);
    EXPECT_EQ(Grid->GetLeftCol(), First);
    PressKey(host::VK_RIGHT, Ctrl); // a page
    EXPECT_GT(Grid->GetLeftCol(), First);
    PressKey(host::VK_LEFT, Ctrl);
    EXPECT_EQ(Grid->GetLeftCol(), First);
    EXPECT_EQ(Grid->GetCol(), Col);
    EXPECT_EQ(Id(), 5);
}

TEST_F(KeyboardTest, TabWalksTheTabStopsAcrossRecords) {
    // With and without the indicator, and with a frozen first column that Tab never enters.
    struct Case {
        const char* Name;
        TOrvDBGridOptions Remove;
        int Frozen;
    } Cases[] = {{"indicator", {}, 0}, {"no indicator", {dgIndicator}, 0}, {"frozen", {}, 1}};
    for (const Case& C : Cases) {
        Grid->SetOptions(OrvDBGridDefaultOptions - C.Remove);
        Grid->SetFixedCols(C.Frozen);
        const int FirstCol = (C.Remove.Contains(dgIndicator) ? 0 : 1) + C.Frozen;
        const int LastCol = Grid->GetColCount() - 1;
        Go(5);
        Grid->SetCol(LastCol);
        PressKey(host::VK_TAB);
        EXPECT_EQ(Id(), 6) << C.Name;
        EXPECT_EQ(Grid->GetCol(), FirstCol) << C.Name;
        PressKey(host::VK_TAB, Shift);
        EXPECT_EQ(Id(), 5) << C.Name;
        EXPECT_EQ(Grid->GetCol(), LastCol) << C.Name;
        PressKey(host::VK_TAB, Shift);
        EXPECT_EQ(Grid->GetCol(), LastCol - 1) << C.Name;
    }
    Grid->SetFixedCols(0);
    Grid->SetOptions(OrvDBGridDefaultOptions);

    // Columns that are no tab stops are skipped; with no other stop Tab comes back to its column, on the next
    // record (Shift+Tab: the previous one).
    Grid->SetTabStops(2, false);
    Grid->SetCol(1);
    PressKey(host::VK_TAB);
    EXPECT_EQ(Grid->GetCol(), 3);
    for (int Raw : {3, 4})
        Grid->SetTabStops(Raw, false);
    Go(7);
    Grid->SetCol(1);
    PressKey(host::VK_TAB);
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Id(), 8);
    PressKey(host::VK_TAB, Shift);
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Id(), 7);
}

TEST_F(KeyboardTest, DownPastTheLastRecordAppendsAndAnUntouchedNewRecordIsDropped) {
    Data->Last();
    PressKey(host::VK_DOWN);
    ASSERT_EQ(Data->GetState(), host::dsInsert);
    PressKey(host::VK_DOWN); // at the end already: nothing
    EXPECT_EQ(Data->GetState(), host::dsInsert);
    PressKey(host::VK_UP);
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
    EXPECT_EQ(Id(), 30);
    EXPECT_EQ(Data->GetRecordCount(), 30);

    // Tab from the last cell of the last record starts a new record in the first column.
    Grid->SetCol(Grid->GetColCount() - 1);
    PressKey(host::VK_TAB);
    EXPECT_EQ(Data->GetState(), host::dsInsert);
    EXPECT_EQ(Grid->GetCol(), 1);
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Data->GetState(), host::dsBrowse);

    // Insert in the middle, left with Down before anything is typed: dropped, and the step is not taken.
    Go(10);
    PressKey(host::VK_INSERT);
    ASSERT_EQ(Data->GetState(), host::dsInsert);
    PressKey(host::VK_DOWN);
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
    EXPECT_EQ(Data->GetRecordCount(), 30);
}

TEST_F(KeyboardTest, NothingIsInsertedWhereInsertingIsNotAllowed) {
    struct Case {
        const char* Name;
        std::function<void(bool)> Apply; // true: forbid, false: undo
    } Cases[] = {
        {"dgAllowInsertOff",
         [&](bool On) {
             Grid->SetOptions(OrvDBGridDefaultOptions +
                              (On ? TOrvDBGridOptions{dgAllowInsertOff} : TOrvDBGridOptions{}));
         }},
        {"no dgEditing",
         [&](bool On) { Grid->SetOptions(On ? OrvDBGridDefaultOptions - dgEditing : OrvDBGridDefaultOptions); }},
        {"read-only grid", [&](bool On) { Grid->SetReadOnly(On); }},
        {"read-only dataset", [&](bool On) { Data->SetReadOnly(On); }},
    };
    for (const Case& C : Cases) {
        C.Apply(true);
        Data->Last();
        PressKey(host::VK_DOWN);
        EXPECT_EQ(Data->GetState(), host::dsBrowse) << C.Name;
        Go(10);
        PressKey(host::VK_INSERT);
        EXPECT_EQ(Data->GetState(), host::dsBrowse) << C.Name;
        EXPECT_EQ(Id(), 10) << C.Name;
        C.Apply(false);
    }
    EXPECT_EQ(Data->GetRecordCount(), 30);
}

TEST_F(KeyboardTest, CtrlDeleteAsksAndDeletesTheSelectionOrTheCurrentRecord) {
    Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    auto Ids = [&] {
        std::vector<int> Result;
        const host::TBookmark Here = Data->GetBookmark();
        for (Data->First(); !Data->GetEOF(); Data->Next())
            Result.push_back(Id());
        Data->SetBookmark(Here);
        return Result;
    };
    auto SelectIds = [&](std::vector<int> Rows, int CurrentId) {
        for (int R : Rows) {
            Go(R);
            Grid->SelectRow();
        }
        Go(CurrentId);
    };
    {
        DialogAnswer Cancel(host::mrCancel);
        SelectIds({3, 4, 5}, 8);
        PressKey(host::VK_DELETE, Ctrl);
        EXPECT_EQ(Cancel.Questions, std::vector<std::string>{host::SDeleteMultipleRecordsQuestion});
        EXPECT_EQ(Data->GetRecordCount(), 30);
        EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5}));
    }
    {
        DialogAnswer Ok(host::mrOk);
        PressKey(host::VK_DELETE, Ctrl); // the three selected records, not the current one
        EXPECT_EQ(Data->GetRecordCount(), 27);
        EXPECT_EQ(Selected(), std::vector<int>{});
        SelectIds({20}, 8);
        PressKey(host::VK_DELETE, Ctrl); // one selected row: the single question, that row goes
        SelectIds({}, 8);
        PressKey(host::VK_DELETE, Ctrl); // none selected: the current record
        EXPECT_EQ(Ok.Questions, (std::vector<std::string>{host::SDeleteMultipleRecordsQuestion,
                                                          host::SDeleteRecordQuestion, host::SDeleteRecordQuestion}));
    }
    std::vector<int> Left = Ids();
    EXPECT_EQ(Left.size(), 25u);
    for (int Gone : {3, 4, 5, 8, 20})
        EXPECT_EQ(std::count(Left.begin(), Left.end(), Gone), 0) << Gone;

    // Without dgConfirmDelete nobody is asked; plain Delete does nothing.
    DialogAnswer Nobody(0);
    Grid->SetOptions(OrvDBGridDefaultOptions - dgConfirmDelete);
    Go(1);
    PressKey(host::VK_DELETE);
    EXPECT_EQ(Data->GetRecordCount(), 25);
    PressKey(host::VK_DELETE, Ctrl);
    EXPECT_EQ(Data->GetRecordCount(), 24);
    EXPECT_NE(Id(), 1);
}

TEST_F(KeyboardTest, CtrlDeleteIsRefusedWithoutAskingWhereDeletingIsNotAllowed) {
    DialogAnswer Nobody(0);
    struct Case {
        const char* Name;
        std::function<void(bool)> Apply;
    } Cases[] = {
        {"dgAllowDeleteOff",
         [&](bool On) {
             Grid->SetOptions(OrvDBGridDefaultOptions +
                              (On ? TOrvDBGridOptions{dgAllowDeleteOff} : TOrvDBGridOptions{}));
         }},
        {"read-only grid", [&](bool On) { Grid->SetReadOnly(On); }},
        {"read-only dataset", [&](bool On) { Data->SetReadOnly(On); }},
    };
    for (const Case& C : Cases) {
        C.Apply(true);
        Go(4);
        PressKey(host::VK_DELETE, Ctrl);
        EXPECT_EQ(Data->GetRecordCount(), 30) << C.Name;
        C.Apply(false);
    }
    // An empty dataset has nothing to delete.
    while (!Data->IsEmpty())
        Data->Delete();
    PressKey(host::VK_DELETE, Ctrl);
    EXPECT_TRUE(Nobody.Questions.empty());
}

TEST_F(KeyboardTest, EscF2AndEnterDriveTheEditor) {
    Go(3);
    Grid->SetCol(2);
    PressKey(host::VK_F2);
    EXPECT_TRUE(Grid->GetEditorMode());
    PressKey(host::VK_ESCAPE);
    EXPECT_FALSE(Grid->GetEditorMode());
    PressKey(host::VK_RETURN);
    EXPECT_TRUE(Grid->GetEditorMode());
    PressKey(host::VK_RETURN);
    EXPECT_FALSE(Grid->GetEditorMode());

    // Keys the open editor does not use itself reach the grid's table through it.
    PressKey(host::VK_F2);
    ASSERT_TRUE(Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Focused());
    PressKey(host::VK_DOWN);
    EXPECT_EQ(Id(), 4);
    PressKey(host::VK_TAB);
    EXPECT_EQ(Grid->GetCol(), 3);
    PressKey(host::VK_UP);
    EXPECT_EQ(Id(), 3);
    PressKey(host::VK_ESCAPE);
    EXPECT_FALSE(Grid->GetEditorMode());
    Grid->SetCol(2);

    // A typed character opens the editor with it; Esc throws the edit away and the record keeps its value.
    orvtest::TypeText("Zed");
    EXPECT_TRUE(Grid->GetEditorMode());
    PressKey(host::VK_ESCAPE);
    EXPECT_FALSE(Grid->GetEditorMode());
    PressKey(host::VK_ESCAPE); // the second Esc cancels the dataset's edit
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
    EXPECT_EQ(Data->FieldByName("NAME")->GetAsString(), "Name3");

    // Esc also ends a selection run and drops the selection.
    Grid->SetOptions(OrvDBGridDefaultOptions + dgMultiSelect);
    PressKey(host::VK_DOWN, Shift);
    ASSERT_EQ(Selected(), (std::vector<int>{3, 4}));
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Selected(), std::vector<int>{});
    EXPECT_FALSE(Grid->GetShiftSelecting());
}

TEST_F(KeyboardTest, CheckBoxAndNonEditingColumnsNeverOpenTheEditorByTyping) {
    auto Typed = orvtest::MakeMemDataSet(5, Form.Form());
    Source->SetDataSet(Typed.get());
    TOrvColumn* Active = nullptr;
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        if (Grid->GetColumns()->GetColumn(I)->GetFieldName() == "ACTIVE") Active = Grid->GetColumns()->GetColumn(I);
    ASSERT_NE(Active, nullptr);
    Active->SetCheckBox(true);
    Grid->SetSelectedIndex(Active->GetIndex());
    host::TField* Field = Typed->FieldByName("ACTIVE");
    std::vector<host::TChar> Pressed;
    Grid->OnKeyPress = [&](host::TObject*, host::TChar& Key) { Pressed.push_back(Key); };

    struct Case {
        const char* Name;
        TCheckBoxToggle Toggle;
        host::WORD Key;
        bool Toggles;
    } Cases[] = {{"space", ctKeyPressOnly, host::VK_SPACE, true},
                 {"enter", ctKeyPressOnly, host::VK_RETURN, true},
                 {"on cell click", ctOnCellClick, host::VK_SPACE, true},
                 {"select click", ctSelectClick, host::VK_RETURN, true},
                 {"custom toggle", ctCustomToggle, host::VK_SPACE, false}};
    for (const Case& C : Cases) {
        Active->SetCheckBoxToggle(C.Toggle);
        const bool Before = Field->GetAsBoolean();
        PressKey(C.Key);
        EXPECT_EQ(Field->GetAsBoolean(), C.Toggles ? !Before : Before) << C.Name;
        EXPECT_FALSE(Grid->GetEditorMode()) << C.Name;
        PressKey(host::VK_ESCAPE);
    }

    // Typing in a check box, auto-number or ShowEdit-off column is a key press only; elsewhere it edits.
    TOrvColumn* Name = Grid->GetColumns()->GetColumn(1);
    struct TypeCase {
        const char* Name;
        TOrvColumn* Column;
        std::function<void(bool)> Apply;
        bool Edits;
    } Types[] = {{"check box", Active, [](bool) {}, false},
                 {"auto number", Name, [&](bool On) { Name->SetAutoNumber(On); }, false},
                 {"show edit off", Name, [&](bool On) { Name->SetShowEdit(!On); }, false},
                 {"plain column", Name, [](bool) {}, true}};
    for (const TypeCase& C : Types) {
        C.Apply(true);
        Grid->SetSelectedIndex(C.Column->GetIndex());
        Pressed.clear();
        orvtest::TypeText("q");
        EXPECT_EQ(Grid->GetEditorMode(), C.Edits) << C.Name;
        EXPECT_EQ(Pressed, std::vector<host::TChar>{'q'}) << C.Name;
        PressKey(host::VK_ESCAPE);
        PressKey(host::VK_ESCAPE);
        C.Apply(false);
    }
    EXPECT_EQ(Typed->GetState(), host::dsBrowse);
    Source->SetDataSet(Data);
}

TEST_F(KeyboardTest, MoveColFiresExitAndEnterAndAnExitHandlerThatMovesWins) {
    std::vector<std::string> Events;
    Grid->OnColExit = [&](host::TObject*) { Events.push_back("exit " + std::to_string(Grid->GetCol())); };
    Grid->OnColEnter = [&](host::TObject*) { Events.push_back("enter " + std::to_string(Grid->GetCol())); };
    Grid->SetCol(1);
    Events.clear();
    PressKey(host::VK_RIGHT);
    PressKey(host::VK_LEFT);
    PressKey(host::VK_LEFT); // no move: no events
    EXPECT_EQ(Events, (std::vector<std::string>{"exit 1", "enter 2", "exit 2", "enter 1"}));

    // The handler moves to the last column itself: that move stands, the key's move is dropped.
    Events.clear();
    Grid->OnColExit = [&](host::TObject*) {
        Events.push_back("exit " + std::to_string(Grid->GetCol()));
        Grid->SetSelectedIndex(3);
    };
    PressKey(host::VK_RIGHT);
    EXPECT_EQ(Grid->GetCol(), 4);
    EXPECT_EQ(Events, (std::vector<std::string>{"exit 1", "enter 4"}));
}

TEST_F(KeyboardTest, AnInactiveSourceOnlyFiresOnKeyDownAndAHandlerCanTakeTheKey) {
    std::vector<host::WORD> Seen;
    Grid->OnKeyDown = [&](host::TObject*, host::WORD& Key, TShiftState) {
        Seen.push_back(Key);
        if (Key == host::VK_NEXT) Key = 0;
    };
    Go(5);
    PressKey(host::VK_NEXT); // taken by the handler
    EXPECT_EQ(Id(), 5);
    Data->Close();
    DialogAnswer Nobody(0);
    for (host::WORD Key : {host::VK_DOWN, host::VK_INSERT, host::VK_RIGHT, host::VK_TAB})
        PressKey(Key);
    PressKey(host::VK_DELETE, Ctrl);
    EXPECT_EQ(Seen, (std::vector<host::WORD>{host::VK_NEXT, host::VK_DOWN, host::VK_INSERT, host::VK_RIGHT,
                                             host::VK_TAB, host::VK_CONTROL, host::VK_DELETE}));
    Data->Open();
    EXPECT_EQ(Data->GetRecordCount(), 30);
}

TEST_F(KeyboardTest, AFailingPostLeavesTheRecordAndTheGridUsable) {
    Data->BeforePost = [](host::TDataSet*) { throw host::Exception("no posting today"); };
    Go(5);
    Data->Edit();
    Data->FieldByName("NAME")->SetAsString("X");
    for (auto [Key, Keys] : {std::pair{host::VK_DOWN, Plain}, {host::VK_END, Ctrl}}) {
        EXPECT_THROW(PressKey(Key, Keys), host::Exception);
        EXPECT_EQ(Data->GetState(), host::dsEdit);
        EXPECT_EQ(Id(), 5);
    }
    orvtest::ProcessMessages(); // what the failed key left in the queue
    Data->BeforePost = nullptr;
    Data->Cancel();
    EXPECT_EQ(Data->FieldByName("NAME")->GetAsString(), "Name5");
    PressKey(host::VK_END, Ctrl); // the row-count hold was released: the jump and the rows are right
    EXPECT_EQ(Id(), 30);
    PressKey(host::VK_DOWN);
    EXPECT_EQ(Data->GetState(), host::dsInsert);
    PressKey(host::VK_UP);
    EXPECT_EQ(Data->GetState(), host::dsBrowse);
}

// Inserting, editing and deleting with the keyboard reach the SQLite file; a cancelled insert leaves no row.
TEST(KeyboardSQLite, InsertEditCancelAndDeleteReachTheFile) {
    const std::string File = orvtest::MakeSQLiteFile(orvtest::TempDir() + "/keys.db", 5);
    auto RowsInFile = [&] {
        host::TSQLiteTable Check;
        Check.SetFileName(File);
        Check.SetTableName("items");
        Check.Open();
        std::vector<std::string> Names;
        for (; !Check.GetEOF(); Check.Next())
            Names.push_back(Check.FieldByName("name")->GetAsString());
        return Names;
    };
    orvtest::TestForm Form;
    auto* Table = new host::TSQLiteTable(Form.Form());
    Table->SetFileName(File);
    Table->SetTableName("items");
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Table);
    auto* G = Form.Add<TOrvDBGrid>();
    Table->Open();
    G->SetDataSource(Source);
    orvtest::Focus(G);
    G->SetSelectedIndex(1); // name

    // Down past the last row, a typed name, Down again: the new row is posted.
    Table->Last();
    PressKey(host::VK_DOWN);
    ASSERT_EQ(Table->GetState(), host::dsInsert);
    Table->FieldByName("name")->SetAsString("Added"); // what the cell editor will write
    PressKey(host::VK_UP);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_EQ(RowsInFile(), (std::vector<std::string>{"Name 1", "Name 2", "Name 3", "Name 4", "Name 5", "Added"}));

    // An insert abandoned with Esc writes nothing.
    Table->First();
    PressKey(host::VK_INSERT);
    ASSERT_EQ(Table->GetState(), host::dsInsert);
    Table->FieldByName("name")->SetAsString("Dropped");
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_EQ(RowsInFile().size(), 6u);

    // Ctrl+Delete, confirmed, deletes the current row from the file.
    DialogAnswer Ok(host::mrOk);
    Table->First();
    PressKey(host::VK_DOWN);
    PressKey(host::VK_DELETE, Ctrl);
    EXPECT_EQ(Ok.Questions, std::vector<std::string>{host::SDeleteRecordQuestion});
    EXPECT_EQ(RowsInFile(), (std::vector<std::string>{"Name 1", "Name 3", "Name 4", "Name 5", "Added"}));

    // A read-only connection: no insert, no delete, nobody asked.
    Table->Close();
    auto* Database = new host::TSQLiteDatabase(Form.Form());
    Database->SetFileName(File);
    Database->SetReadOnly(true);
    Table->SetFileName("");
    Table->SetDatabase(Database);
    Table->Open();
    G->SetSelectedIndex(1);
    Table->Last();
    PressKey(host::VK_DOWN);
    PressKey(host::VK_INSERT);
    PressKey(host::VK_DELETE, Ctrl);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_EQ(Ok.Questions.size(), 1u);
    Table->Close();
    EXPECT_EQ(RowsInFile().size(), 5u);
}

} // namespace

namespace {

// MoveCol takes any raw column: out-of-range values are clamped to the enterable columns, and a search for a
// showing column that runs off the end changes nothing.
TEST_F(KeyboardTest, MoveColClampsAnyColumnAndNeverEntersTheIndicatorOrFrozenColumns) {
    Grid->SetFixedCols(1);
    Grid->GetColumns()->GetColumn(3)->SetVisible(false); // raw 4, the last
    struct Case {
        int From, RawCol, Direction, Want;
    } Cases[] = {
        {3, -100, 0, 2}, {3, 0, 1, 2}, {2, 1000, 0, 4}, {2, 1000, -1, 3}, {2, 4, 1, 2},
    };
    for (const Case& C : Cases) {
        Grid->SetCol(C.From);
        Grid->MoveCol(C.RawCol, C.Direction);
        EXPECT_EQ(Grid->GetCol(), C.Want) << C.From << " -> " << C.RawCol << " towards " << C.Direction;
    }
    // Without an active link or columns there is nothing to move to.
    Data->Close();
    Grid->MoveCol(3, 0);
    EXPECT_GE(Grid->GetCol(), 0);
}

} // namespace

namespace {

// The highlight follows the keys: the cell they made current is painted selected, the one left is not.
TEST_F(KeyboardTest, TheHighlightedCellFollowsTheKeys) {
    const host::TColor Hi = host::ColorToRGB(host::clHighlight), Win = host::ColorToRGB(host::clWindow);
    auto Corner = [&](int RawCol, int RecordId) {
        const host::TRect R = Grid->CellRect(RawCol, Grid->TitleOffset() + RecordId - 1);
        return orvtest::Pixel(Grid, R.Left + 1, R.Top + 1);
    };
    Go(2);
    Grid->SetCol(1);
    EXPECT_EQ(Corner(1, 2), Hi);
    PressKey(host::VK_RIGHT);
    PressKey(host::VK_DOWN);
    EXPECT_EQ(Corner(2, 3), Hi);
    EXPECT_EQ(Corner(1, 2), Win);
    EXPECT_EQ(Corner(2, 2), Win);
    PressKey(host::VK_END);
    EXPECT_EQ(Corner(4, 3), Hi);
    EXPECT_EQ(Corner(2, 3), Win);
}

} // namespace
