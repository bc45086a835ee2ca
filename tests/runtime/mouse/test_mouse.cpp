// The grid's mouse as a window delivers it: the click each area makes on release (filler, header band, indicator,
// data cell) and its order after OnMouseUp, check boxes toggled by clicks, and a press held on the data rows that
// follows the pointer and scrolls the dataset while held beyond the last row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Menus.h"
#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

using namespace orv;
using orvtest::GridTest;

namespace {

// Each handler appends one short entry to Events, so a test checks both which events fired and in
// what order by comparing one vector. A test that makes several clicks clears Events between them,
// or earlier entries stay in the comparison.
class MouseTest : public GridTest {
protected:
    void SetUp() override {
        // The scrolling test needs more records than the grid can show; it asserts that fewer than
        // 40 rows are visible.
        Bind(40);
        Grid->OnMouseUp = [this](host::TObject*, host::TMouseButton, host::TShiftState, int, int) { Log("up"); };
        Grid->OnFillerClick = [this](host::TObject* Sender) {
            EXPECT_EQ(Sender, Grid);
            Log("filler");
        };
        Grid->OnIndicatorClick = [this](host::TObject*) { Log("indicator"); };
        Grid->OnHeaderClick = [this](TOrvColumn* C, int Index) {
            Log("header " + C->GetFieldName() + " " + std::to_string(Index));
        };
        Grid->OnTitleClick = [this](TOrvColumn* C) { Log("title " + C->GetFieldName()); };
        // The column may be null here, so the handler logs "cell -" in that case instead of
        // reading a field name through it.
        Grid->OnCellClick = [this](TOrvColumn* C) { Log("cell " + (C ? C->GetFieldName() : std::string("-"))); };
        orvtest::ProcessMessages();
    }
    void Log(const std::string& S) { Events.push_back(S); }
    // RawCol and Row count the fixed cells too: column 0 is the indicator and row 0 the title. On
    // an unscrolled grid, row 3 is therefore the third record, and Middle(0, 0) lies in the
    // filler.
    host::TPoint Middle(int RawCol, int Row) const {
        const host::TRect R = Grid->CellRect(RawCol, Row);
        return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
    // FindColumn's result is used unchecked, so Name must be a column the grid has. The index is
    // converted because raw columns also count the indicator.
    int RawOf(const std::string& Name) const { return Grid->DataToRawColumn(Grid->FindColumn(Name)->GetIndex()); }
    // Reads the dataset's current record, not the grid, so it tells where a click or drag has
    // moved the record. IDs follow the row order from 1: a click on row 4 of the unscrolled grid
    // gives 4.
    int Id() const { return static_cast<int>(Data->FieldByName("ID")->GetAsInteger()); }

    std::vector<std::string> Events;
};

using Strings = std::vector<std::string>;

TEST_F(MouseTest, EachAreaClicksOnReleaseAfterOnMouseUp) {
    Grid->GetColumns()->SetState(csCustomized);
    Grid->FindColumn("NAME")->GetTitle()->SetHeader("Person");
    const host::TRect Name = Grid->CellRect(RawOf("NAME"), 0);
    // Without a band, the point Band below would fall on the top edge of the title cell and the
    // header cases would test the title instead.
    ASSERT_GT(Grid->GetHeaderHeight(), 0);
    const host::TPoint Band{(Name.Left + Name.Right) / 2, Name.Top + Grid->GetHeaderHeight() / 2};
    // Shares Band's X and differs in height alone, so the pair shows that the vertical position
    // within one title cell decides between the header and the title event.
    const host::TPoint Caption{Band.X, Name.Bottom - 3};
    const host::TPoint Filler = Middle(0, 0), Indicator = Middle(0, 3), Cell = Middle(RawOf("CITY"), 2);
    // The filler stays silent in one combination, title buttons on with the filler button off. The
    // header band clicks with or without title buttons.
    struct Case {
        const char* Name;
        bool TitleButtons, FillerButton;
        host::TPoint At;
        Strings Expected;
    } Cases[] = {
        {"filler held", true, true, Filler, {"up", "filler"}},
        {"filler no button", true, false, Filler, {"up"}},
        {"filler without title buttons", false, true, Filler, {"up", "filler"}},
        {"header band", true, true, Band, {"up", "header NAME 0"}},
        {"header band without title buttons", false, true, Band, {"up", "header NAME 0"}},
        {"title below the band", true, true, Caption, {"up", "title NAME"}},
        {"indicator", true, true, Indicator, {"up", "indicator"}},
        {"data cell", true, true, Cell, {"up", "cell CITY"}},
    };
    for (const Case& C : Cases) {
        // The options are rebuilt from the defaults for every case, so nothing set by one row of
        // the table reaches the next.
        Grid->SetOptions(C.TitleButtons ? OrvDBGridDefaultOptions + dgTitleButtons
                                        : OrvDBGridDefaultOptions - dgTitleButtons);
        Grid->SetFillerButton(C.FillerButton);
        Events.clear();
        orvtest::AdvanceTime(1000); // no double click
        orvtest::Click(Grid, C.At.X, C.At.Y);
        EXPECT_EQ(Events, C.Expected) << C.Name;
    }
}

// A click needs press and release in the same place. When they differ, neither the area pressed
// nor the area released on reports one, and OnMouseUp alone is logged.
TEST_F(MouseTest, AHeldPressClicksOnlyWhereItWasPressed) {
    const host::TPoint Filler = Middle(0, 0), Title = Middle(RawOf("CITY"), 0), Cell = Middle(RawOf("CITY"), 3);
    struct Case {
        const char* Name;
        host::TPoint From, To;
    } Cases[] = {{"filler to a data cell", Filler, Cell},
                 {"title to a data cell", Title, Cell},
                 {"title to the indicator", Title, Middle(0, 2)},
                 {"title dragged onto the next title", Title, Middle(RawOf("AMOUNT"), 0)},
                 {"title to the filler", Title, Filler},
                 {"data cell to the filler", Cell, Filler},
                 {"data cell to a title", Cell, Title}};
    for (const Case& C : Cases) {
        Events.clear();
        orvtest::AdvanceTime(1000);
        // Press, move and release are sent separately, since the release has to arrive at another
        // point than the press.
        orvtest::MouseDown(Grid, C.From.X, C.From.Y);
        orvtest::MouseMove(Grid, C.To.X, C.To.Y);
        orvtest::MouseUp(Grid, C.To.X, C.To.Y);
        EXPECT_EQ(Events, Strings{"up"}) << C.Name;
    }
}

TEST_F(MouseTest, ACellClickNamesTheClickedColumnOnlyWhereItCannotBecomeCurrent) {
    // A frozen column cannot become the current one, so the event has to take its column from the
    // click and not from the selection. The record still moves to the clicked row.
    Grid->SetFixedCols(1); // ID is frozen
    orvtest::AdvanceTime(1000);
    orvtest::Click(Grid, Middle(RawOf("ID"), 4).X, Middle(RawOf("ID"), 4).Y);
    EXPECT_EQ(Events, (Strings{"up", "cell ID"}));
    EXPECT_EQ(Id(), 4);
    Events.clear();
    // With row selection no single cell becomes current either, and the event again names the
    // column under the pointer. AMOUNT is not frozen, so this result comes from dgRowSelect and
    // not from the fixed column set above.
    Grid->SetOptions(OrvDBGridDefaultOptions + dgRowSelect + dgRowScroll);
    orvtest::AdvanceTime(1000);
    const host::TPoint P = Middle(RawOf("AMOUNT"), 2);
    orvtest::Click(Grid, P.X, P.Y);
    EXPECT_EQ(Events, (Strings{"up", "cell AMOUNT"}));
    EXPECT_EQ(Id(), 2);
}

// Puts a five-record dataset with an ACTIVE field behind the same grid. Id() still reads the base
// fixture's Data, so tests here ask Typed for the record position.
class CheckBoxTest : public MouseTest {
protected:
    void SetUp() override {
        MouseTest::SetUp();
        Typed = orvtest::MakeMemDataSet(5, Form.Form());
        Source->SetDataSet(Typed.get());
        // Looked up after the dataset switch, because ACTIVE has to come from the new dataset's
        // fields. If it is missing, the fatal assertion ends SetUp and the test body does not run.
        Active = Grid->FindColumn("ACTIVE");
        ASSERT_NE(Active, nullptr);
        Active->SetCheckBox(true);
        Field = Typed->FieldByName("ACTIVE");
        orvtest::ProcessMessages();
    }
    void ClickActive(int Row) {
        // The clock jumps ahead so that two calls on the same cell count as two single clicks, not
        // as a double click.
        orvtest::AdvanceTime(1000);
        const host::TPoint P = Middle(Grid->DataToRawColumn(Active->GetIndex()), Row);
        orvtest::Click(Grid, P.X, P.Y);
    }
    // Being a member of the derived fixture, the dataset is destroyed before the form and grid
    // held by the base.
    std::unique_ptr<host::TMemDataSet> Typed;
    TOrvColumn* Active = nullptr;
    host::TField* Field = nullptr;
};

TEST_F(CheckBoxTest, AClickTogglesByTheColumnsToggleMode) {
    // The first click comes from another cell and makes this one current; the second lands on it
    // when it is current already. The select mode shows the difference: its first click only
    // selects, its second toggles.
    struct Case {
        const char* Name;
        TCheckBoxToggle Toggle;
        bool ShowEdit, Editing;
        bool FirstClick, SecondClick; // whether the click onto the cell and the next one on it toggle
    } Cases[] = {{"on cell click", ctOnCellClick, true, true, true, true},
                 {"select click", ctSelectClick, true, true, false, true},
                 {"key press only", ctKeyPressOnly, true, true, false, false},
                 {"custom toggle", ctCustomToggle, true, true, false, false},
                 {"no ShowEdit", ctOnCellClick, false, true, false, false},
                 {"bound, no dgEditing", ctOnCellClick, true, false, false, false}};
    for (const Case& C : Cases) {
        Grid->SetOptions(C.Editing ? OrvDBGridDefaultOptions : OrvDBGridDefaultOptions - dgEditing);
        Active->SetCheckBoxToggle(C.Toggle);
        Active->SetShowEdit(C.ShowEdit);
        // Moves the selection away from the check box. Without it, the cell would still be current
        // from the case before, and the first click would act as a second one.
        Grid->SetSelectedIndex(0);
        Typed->First();
        // Read on record 1, while Mid is read on record 3 after the click. The comparison relies
        // on both records holding the same ACTIVE value.
        const bool Before = Field->GetAsBoolean();
        ClickActive(3);
        EXPECT_EQ(Typed->GetRecNo(), 3) << C.Name;
        const bool Mid = Field->GetAsBoolean();
        EXPECT_EQ(Mid, C.FirstClick ? !Before : Before) << C.Name;
        ClickActive(3);
        EXPECT_EQ(Field->GetAsBoolean(), C.SecondClick ? !Mid : Mid) << C.Name;
        // Clicking a check box cell must not open the inplace editor, whatever the toggle mode.
        EXPECT_FALSE(Grid->GetEditorMode()) << C.Name;
        // Drops an unposted toggle, so the next case starts from the stored value. In the select
        // case one toggle is left over; in the cell click case the two cancel out.
        Typed->Cancel();
    }
}

TEST_F(MouseTest, APressHeldBelowTheRowsScrollsUntilReleased) {
    const int Visible = Grid->GetVisibleRowCount();
    ASSERT_LT(Visible, 40);
    const host::TPoint P = Middle(RawOf("CITY"), 2);
    orvtest::AdvanceTime(1000);
    // The button stays down until the MouseUp below, so the moves in between all belong to this
    // one press.
    orvtest::MouseDown(Grid, P.X, P.Y);
    EXPECT_EQ(Id(), 2);
    // Within the rows the record follows the pointer; below them the timer steps on.
    const host::TPoint Q = Middle(RawOf("NAME"), 4);
    orvtest::MouseMove(Grid, Q.X, Q.Y);
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(Grid->GetSelectedField()->GetFieldName(), "NAME");
    // The pointer is moved once and then left 20 pixels below the client area. What happens during
    // the next 600 ms comes from the timer, not from further mouse messages.
    orvtest::MouseMove(Grid, Q.X, Grid->GetClientHeight() + 20);
    orvtest::AdvanceTime(600);
    const int Held = Id();
    // The first rows show IDs 1 to Visible, so a larger ID means the dataset went past what was on
    // screen at the press.
    EXPECT_GT(Held, Visible);
    orvtest::MouseUp(Grid, Q.X, Grid->GetClientHeight() + 20);
    // The same time passes again after the release; an unchanged ID shows that the timer has
    // stopped.
    orvtest::AdvanceTime(600);
    EXPECT_EQ(Id(), Held);
    EXPECT_EQ(Grid->GetGridState(), host::gsNormal);

    // Held above the rows it scrolls back to the first record and stops there.
    orvtest::AdvanceTime(1000);
    // Row 1 is the first visible row, which after the scrolling above is no longer record 1.
    const host::TPoint Top = Middle(RawOf("CITY"), 1);
    orvtest::MouseDown(Grid, Top.X, Top.Y);
    orvtest::MouseMove(Grid, Top.X, -20);
    orvtest::AdvanceTime(20000);
    orvtest::MouseUp(Grid, Top.X, -20);
    EXPECT_EQ(Id(), 1);
    EXPECT_TRUE(Data->GetBOF() || Id() == 1);
}

} // namespace

namespace {

// A right click pops up the menu of its area, for the grid, and only that one.
TEST_F(MouseTest, ARightClickPopsUpTheMenuOfItsArea) {
    Grid->GetColumns()->SetState(csCustomized);
    Grid->FindColumn("NAME")->GetTitle()->SetHeader("Person");
    std::string Shown;
    // The form owns the menu. Each popup appends its name to Shown, so two menus opening on one
    // click would read as two names and fail the comparison.
    auto Menu = [&](const std::string& Name) {
        auto* M = new host::TPopupMenu(Form.Form());
        M->OnPopup = [&Shown, Name, M, this](host::TObject*) {
            Shown += (Shown.empty() ? "" : " ") + Name;
            EXPECT_EQ(M->GetPopupComponent(), Grid);
        };
        return M;
    };
    Grid->SetPopupMenu(Menu("grid"));
    Grid->SetFillerPopupMenu(Menu("filler"));
    Grid->SetIndicatorPopupMenu(Menu("indicator"));
    Grid->FindColumn("CITY")->GetTitle()->SetPopupMenu(Menu("city title"));
    Grid->FindColumn("NAME")->GetTitle()->SetPopupMenu(Menu("name title"));
    Grid->FindColumn("CITY")->SetPopupMenu(Menu("city cells"));
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        Grid->GetColumns()->GetColumn(I)->SetWidth(60); // room right of the last column
    orvtest::ProcessMessages();
    // Measured after the widths were set, since the points below depend on the final layout.
    const host::TRect Name = Grid->CellRect(RawOf("NAME"), 0);
    const host::TPoint Band{(Name.Left + Name.Right) / 2, Name.Top + Grid->GetHeaderHeight() / 2};
    const host::TRect Last = Grid->CellRect(RawOf("AMOUNT"), 0);
    // A title gives no popup when dgRightMoving is on. The header band shows nothing either, not
    // even the grid's menu, while cells without a column menu and the space beside them do fall
    // back to it.
    struct Case {
        const char* Name;
        host::TPoint At;
        bool RightMoving;
        std::string Expected;
    } Cases[] = {{"filler", Middle(0, 0), false, "filler"},
                 {"indicator", Middle(0, 2), false, "indicator"},
                 {"title", Middle(RawOf("CITY"), 0), false, "city title"},
                 {"title, right button moves", Middle(RawOf("CITY"), 0), true, ""},
                 {"header band", Band, false, ""},
                 {"title below the band", {Band.X, Name.Bottom - 3}, false, "name title"},
                 {"cell with a column menu", Middle(RawOf("CITY"), 3), false, "city cells"},
                 {"cell without", Middle(RawOf("NAME"), 3), false, "grid"},
                 {"outside the cells", {Last.Right + 10, Middle(0, 3).Y}, false, "grid"}};
    // The outside case clicks 10 pixels right of the last column; this makes sure that the point
    // is still inside the client area.
    ASSERT_LT(Last.Right + 10, Grid->GetClientWidth());
    for (const Case& C : Cases) {
        Grid->SetOptions(C.RightMoving ? OrvDBGridDefaultOptions + dgRightMoving : OrvDBGridDefaultOptions);
        Shown.clear();
        orvtest::AdvanceTime(1000);
        orvtest::Click(Grid, C.At.X, C.At.Y, host::mbRight);
        EXPECT_EQ(Shown, C.Expected) << C.Name;
    }

    // The indicator without its own menu falls back to the grid's.
    Grid->SetIndicatorPopupMenu(nullptr);
    Shown.clear();
    orvtest::Click(Grid, Middle(0, 2).X, Middle(0, 2).Y, host::mbRight);
    EXPECT_EQ(Shown, "grid");
}

} // namespace

// A press that starts sizing reloads the editor: the typed text is posted first, also on the outer border of the
// last column, a few pixels past its last cell, where there is no cell.
TEST_F(MouseTest, APressOnAnyColumnBorderPostsThePendingEditFirst) {
    Grid->GetColumns()->SetState(csCustomized);
    for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
        Grid->GetColumns()->GetColumn(I)->SetWidth(60); // all of them fit, with room past the last one
    orvtest::Focus(Grid);
    const int Last = Grid->GetColCount() - 1;
    // Both X values are taken once, before the loop. Right is the first pixel past a cell, so the
    // inner case presses where NAME's neighbour begins and the outer one beyond the last column.
    struct Case {
        const char* Where;
        int X;
        const char* Typed;
    } Cases[] = {
        {"outer border of the last column", Grid->CellRect(Last, 0).Right + 2, "outer"},
        {"inner border", Grid->CellRect(RawOf("NAME"), 0).Right, "inner"},
    };
    for (const Case& C : Cases) {
        Grid->SetSelectedIndex(Grid->FindColumn("NAME")->GetIndex());
        orvtest::PressKey(host::VK_F2);
        ASSERT_TRUE(Grid->GetEditorMode()) << C.Where;
        // Selecting all first makes the typed text replace the old value, so the field can be
        // compared with Typed alone.
        Grid->InplaceEditor()->SelectAll();
        orvtest::TypeText(C.Typed);
        const int Y = Grid->CellRect(1, 0).Bottom / 2;
        orvtest::MouseDown(Grid, C.X, Y);
        // Confirms that the press was taken as the start of sizing; a press on a cell could post
        // the edit for a different reason.
        EXPECT_EQ(Grid->GetGridState(), host::gsColSizing) << C.Where;
        // Released where it was pressed, so no width changes and the second case's X still lies on
        // its border.
        orvtest::MouseUp(Grid, C.X, Y);
        EXPECT_EQ(Data->FieldByName("NAME")->GetAsString(), C.Typed) << C.Where;
    }
    // What is typed after a press posted the edit, in the editor it left open, is the next pending edit.
    Grid->InplaceEditor()->SelectAll();
    orvtest::TypeText("again");
    // Moving down posts the edit; Prior then returns to the record just left to read what was
    // stored.
    orvtest::PressKey(host::VK_DOWN);
    Data->Prior();
    EXPECT_EQ(Data->FieldByName("NAME")->GetAsString(), "again");
}
