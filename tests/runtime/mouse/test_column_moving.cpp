// Moving columns by their titles as a user drags them (the column travels with its width, title and field; a
// handler may refuse), moving with the right button, nested columns that move as a subtree, hot titles, expand
// buttons, dragging rows to another control and docking the grid by its corner.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Forms.h"
#include "host/StdCtrls.h"
#include "host/win/User.h"
#include "runtime/grid/GridFixture.h"
#include "support/DataFixtures.h"

using namespace orv;
using orvtest::GridTest;

namespace {

using Strings = std::vector<std::string>;

// Integer division rounds an odd sum toward zero: Left 10 and Right 75 give X 42. For a rectangle
// at least one pixel wide and high the point lies inside it, so a press there lands in the cell.
host::TPoint Middle(const host::TRect& R) {
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// The order is that of the column collection, not of the screen. The field name stands for the
// column, so a move shows up as a changed sequence.
Strings Names(TOrvCustomDBGrid* G) {
    Strings S;
    for (int I = 0; I < G->GetColumns()->Count(); ++I)
        S.push_back(G->GetColumns()->GetColumn(I)->GetFieldName());
    return S;
}

// Keyed by field name and not by index, so the maps taken before and after a move are equal only
// if each column kept its own width. Two columns of the same field would share one entry.
std::map<std::string, int> Widths(TOrvCustomDBGrid* G) {
    std::map<std::string, int> W;
    for (int I = 0; I < G->GetColumns()->Count(); ++I)
        W[G->GetColumns()->GetColumn(I)->GetFieldName()] = G->GetColumns()->GetColumn(I)->GetWidth();
    return W;
}

// Every raw column of the base grid is as wide as the column it shows.
void ExpectBaseWidthsFollowColumns(TOrvCustomDBGrid* G) {
    // GetColWidths takes a raw column and the collection a data index, hence DataToRawColumn.
    // EXPECT_EQ doesn't stop the loop, so one run names each column that is off.
    for (int I = 0; I < G->GetColumns()->Count(); ++I)
        EXPECT_EQ(G->GetColWidths(G->DataToRawColumn(I)), G->GetColumns()->GetColumn(I)->GetWidth())
            << G->GetColumns()->GetColumn(I)->GetFieldName();
}

// The pixels of a title cell, row by row.
std::vector<host::TColor> TitleStrip(TOrvCustomDBGrid* G, int RawCol) {
    // Painting that is still due must be done first, or the strip would hold the pixels from
    // before the last change.
    orvtest::PaintPending();
    const host::TRect R = G->CellRect(RawCol, 0);
    // Pixels are stored without their position, so strips of one title taken at two different
    // places can be compared. A cell of another size gives a vector of another length or with its
    // rows broken elsewhere.
    std::vector<host::TColor> Strip;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            Strip.push_back(orvtest::Pixel(G, X, Y));
    return Strip;
}

void RightDrag(host::TControl* C, host::TPoint From, host::TPoint To) {
    orvtest::MouseDown(C, From.X, From.Y, host::mbRight);
    // Multiplying before dividing makes the sixth step land exactly on To: from 100 to 160 the
    // moves go to 110, 120 and so on up to 160. Each move reports the right button as held.
    for (int I = 1; I <= 6; ++I)
        orvtest::MouseMove(C, From.X + (To.X - From.X) * I / 6, From.Y + (To.Y - From.Y) * I / 6, {host::ssRight});
    orvtest::MouseUp(C, To.X, To.Y, host::mbRight);
}

// The handlers write what happened into Events in the order it happened, and the tests compare the
// whole list, so a surplus event fails a test just as a missing one does.
class MovingTest : public GridTest {
protected:
    void SetUp() override {
        Bind(20);
        Grid->OnColumnMoved = [this](host::TObject*, int From, int To) {
            Log("moved " + std::to_string(From) + " " + std::to_string(To));
        };
        Grid->OnTitleClick = [this](TOrvColumn* C) { Log("title " + C->GetFieldName()); };
        orvtest::ProcessMessages();
    }
    void Log(const std::string& S) { Events.push_back(S); }
    // Looked up by name on each call, so it still finds a column after a move. The name must
    // exist, as the result of FindColumn is used unchecked.
    int Raw(const std::string& Name) { return Grid->DataToRawColumn(Grid->FindColumn(Name)->GetIndex()); }
    host::TPoint Title(const std::string& Name) { return Middle(Grid->CellRect(Raw(Name), 0)); }
    void DragTitle(const std::string& From, const std::string& To) {
        // Both points are fixed before the press, because the titles may change places during the
        // drag.
        const host::TPoint A = Title(From), B = Title(To);
        orvtest::AdvanceTime(1000);
        orvtest::Drag(Grid, A.X, A.Y, B.X, B.Y, 6);
    }
    // Drags the right border of a column's title by DX.
    void Resize(const std::string& Name, int DX) {
        const host::TRect R = Grid->CellRect(Raw(Name), 0);
        const int Y = (R.Top + R.Bottom) / 2;
        orvtest::AdvanceTime(1000);
        // The right edge of a cell is exclusive, so the press falls on the first pixel past the
        // title, at its border. A positive DX widens the column and a negative one narrows it.
        orvtest::Drag(Grid, R.Right, Y, R.Right + DX, Y, 4);
    }

    Strings Events;
};

} // namespace

TEST_F(MovingTest, ATitleDragMovesTheColumnWithItsWidthTitleAndField) {
    // The wide grid gives all four titles room side by side; the drag and the reading of pixels
    // both need them in view.
    Form->SetClientWidth(800);
    Grid->SetBounds(0, 0, 800, 300);
    // NAME gets a width of its own before the widths are noted, so a width left behind at the old
    // position would be noticed.
    Resize("NAME", 40);
    const std::map<std::string, int> Before = Widths(Grid);
    const std::vector<host::TColor> NameTitle = TitleStrip(Grid, Raw("NAME"));
    Events.clear();

    DragTitle("NAME", "AMOUNT");
    // NAME goes from index 1 to index 3, where AMOUNT was, and CITY and AMOUNT each move up by
    // one. OnColumnMoved reports these same two indexes.
    EXPECT_EQ(Names(Grid), (Strings{"ID", "CITY", "AMOUNT", "NAME"}));
    EXPECT_EQ(Events, (Strings{"moved 1 3"})); // no title click either
    EXPECT_EQ(Widths(Grid), Before);
    ExpectBaseWidthsFollowColumns(Grid);
    EXPECT_EQ(Grid->FindColumn("NAME")->GetField(), Data->FieldByName("NAME"));
    EXPECT_EQ(TitleStrip(Grid, Raw("NAME")), NameTitle); // the title is painted where the column went

    // The next sizing writes back only the width it changed.
    Resize("ID", 10);
    // Only the entry of ID is replaced, with the width it really got, since the exact result of
    // the drag isn't assumed. The check that it grew keeps this from passing when nothing was
    // sized.
    std::map<std::string, int> Expected = Before;
    Expected["ID"] = Grid->FindColumn("ID")->GetWidth();
    EXPECT_GT(Expected["ID"], Before.at("ID"));
    EXPECT_EQ(Widths(Grid), Expected);
    ExpectBaseWidthsFollowColumns(Grid);

    // A column file keeps the order and the widths.
    const std::string File = orvtest::TempDir() + "/moved_columns.bin";
    Grid->GetColumns()->SaveToFile(File);
    // The second grid shows the same data source, so the moved order and the changed widths can
    // come to it only through the file.
    auto* Other = Form.Add<TOrvDBGrid>();
    Other->SetDataSource(Source);
    Other->GetColumns()->LoadFromFile(File);
    EXPECT_EQ(Names(Other), Names(Grid));
    EXPECT_EQ(Widths(Other), Widths(Grid));
}

TEST_F(MovingTest, AVetoOrAFailingHandlerLeavesEverythingAsItWas) {
    Grid->GetColumns()->SetState(csCustomized);
    // A width set by hand, so columns falling back to their default widths after a refused move
    // would be noticed.
    Grid->FindColumn("CITY")->SetWidth(91);
    struct Case {
        const char* Name;
        TColumnMovingEvent Handler;
    } Cases[] = {
        {"veto", [](host::TObject*, int, int, bool& Accept) { Accept = false; }},
        {"raise", [](host::TObject*, int, int, bool&) { throw std::runtime_error("not now"); }},
    };
    for (const Case& C : Cases) {
        const Strings Order = Names(Grid);
        const std::map<std::string, int> Before = Widths(Grid);
        std::vector<int> Asked;
        Grid->OnColumnMoving = [&](host::TObject* Sender, int From, int To, bool& Accept) {
            EXPECT_EQ(Sender, Grid);
            // Noted before the case's own handler runs, because the raising one never returns
            // here.
            Asked = {From, To};
            C.Handler(Sender, From, To, Accept);
        };
        Events.clear();
        // The exception of the second case must not come out of the drag, or the test would fail
        // at this call.
        DragTitle("NAME", "AMOUNT");
        // Shows that the handler was really asked. Without this, a drag that never became a move
        // would pass the checks below, as they expect no change.
        EXPECT_EQ(Asked, (std::vector<int>{1, 3})) << C.Name;
        EXPECT_EQ(Names(Grid), Order) << C.Name;
        EXPECT_EQ(Widths(Grid), Before) << C.Name;
        EXPECT_TRUE(Events.empty()) << C.Name;
        ExpectBaseWidthsFollowColumns(Grid);
    }
}

TEST_F(MovingTest, WithRightMovingOnlyTheRightButtonMovesAndNoTitleMenuShows) {
    Grid->SetOptions(Grid->GetOptions() + dgRightMoving);
    Grid->GetColumns()->SetState(csCustomized);
    // NAME is both the column dragged and the owner of the popup menu, so the same title serves
    // for the left drag, the right drag and the right click.
    Grid->FindColumn("NAME")->GetTitle()->SetButton(false);
    auto* Menu = new host::TPopupMenu(Form.Form());
    int Popups = 0;
    Menu->OnPopup = [&](host::TObject*) { ++Popups; };
    Grid->FindColumn("NAME")->GetTitle()->SetPopupMenu(Menu);

    DragTitle("NAME", "AMOUNT");
    EXPECT_EQ(Names(Grid), (Strings{"ID", "NAME", "CITY", "AMOUNT"}));
    EXPECT_TRUE(Events.empty());

    RightDrag(Grid, Title("NAME"), Title("AMOUNT"));
    EXPECT_EQ(Names(Grid), (Strings{"ID", "CITY", "AMOUNT", "NAME"}));
    EXPECT_EQ(Events, (Strings{"moved 1 3"}));
    // Title is looked up again, because NAME now stands last. The click has no drag in it, yet the
    // menu assigned to this title must stay closed.
    orvtest::Click(Grid, Title("NAME").X, Title("NAME").Y, host::mbRight);
    EXPECT_EQ(Popups, 0);
    ExpectBaseWidthsFollowColumns(Grid);
}

TEST_F(MovingTest, WithoutTitleButtonsOrSizingATitlePressMakesItsColumnCurrent) {
    Grid->SetOptions(Grid->GetOptions() - dgTitleButtons - dgColumnResize);
    // Logs the field selected at that moment, so "enter CITY" also proves that the selection has
    // already changed when OnColEnter runs.
    Grid->OnColEnter = [this](host::TObject*) { Log("enter " + Grid->GetSelectedField()->GetFieldName()); };
    Grid->OnMouseDown = [this](host::TObject*, host::TMouseButton, host::TShiftState, int, int) { Log("down"); };
    const int Row = Grid->GetRow();
    orvtest::Click(Grid, Title("CITY").X, Title("CITY").Y);
    EXPECT_EQ(Grid->GetSelectedIndex(), Grid->FindColumn("CITY")->GetIndex());
    EXPECT_EQ(Grid->GetRow(), Row); // the record stays
    // The order counts: the column becomes current before OnMouseDown is called, and the title
    // click comes last.
    EXPECT_EQ(Events, (Strings{"enter CITY", "down", "title CITY"}));
    // Nothing moves by a title drag then.
    Events.clear();
    DragTitle("NAME", "AMOUNT");
    EXPECT_EQ(Names(Grid), (Strings{"ID", "NAME", "CITY", "AMOUNT"}));
}

TEST_F(MovingTest, AHeldTitleOutlivesDefaultColumnsRebuiltUnderIt) {
    // The test depends on default columns, since it is these that are dropped and built again with
    // the fields.
    ASSERT_EQ(Grid->GetColumns()->GetState(), csDefault);
    const host::TPoint P = Title("NAME");
    orvtest::MouseDown(Grid, P.X, P.Y);
    ASSERT_TRUE(Grid->GetHeldDown());
    // The button is still down here, so the grid must not hold on to the pressed column beyond
    // this point. The new NAME column is a different one, and the release counts as no click on
    // it.
    Data->Close(); // the default columns go with the fields
    Data->Open();
    orvtest::MouseMove(Grid, P.X + 1, P.Y, {host::ssLeft});
    orvtest::MouseUp(Grid, P.X + 1, P.Y);
    EXPECT_FALSE(Grid->GetHeldDown());
    EXPECT_TRUE(Events.empty());
}

TEST_F(MovingTest, AHoveredTitleLightsUpAndTheReleaseClearsIt) {
    Grid->SetOptions(Grid->GetOptions() - dgMarkerAutoToggle);
    // Taken before the mouse is over the title, as the reference for both the lit and the cleared
    // state.
    const std::vector<host::TColor> Plain = TitleStrip(Grid, Raw("CITY"));
    const host::TPoint P = Title("CITY");
    orvtest::MouseMove(Grid, P.X, P.Y);
    EXPECT_TRUE(Grid->GetHotButton());
    EXPECT_EQ(Grid->GetHeldColumn(), Grid->FindColumn("CITY"));
    EXPECT_NE(TitleStrip(Grid, Raw("CITY")), Plain);
    // No press came before this release: the title is only hovered, and the release alone must
    // clear the hot state and repaint it.
    orvtest::MouseUp(Grid, P.X, P.Y);
    EXPECT_FALSE(Grid->GetHotButton());
    EXPECT_EQ(TitleStrip(Grid, Raw("CITY")), Plain);
    // Without hot buttons a hover leaves the title alone.
    Grid->SetOptions(Grid->GetOptions() - dgHotButtons);
    orvtest::MouseMove(Grid, P.X, P.Y);
    EXPECT_FALSE(Grid->GetHotButton());
    EXPECT_EQ(TitleStrip(Grid, Raw("CITY")), Plain);
}

TEST_F(MovingTest, ADraggedRowCarriesTheMultiDragCursorWhenSeveralRowsAreSelected) {
    Grid->SetBounds(0, 0, 400, 200);
    auto* Target = Form.Add<host::TPanel>(0, 200, 400, 100);
    std::vector<host::TObject*> Dropped;
    // A control takes a drop only if its OnDragOver accepts it, so without this handler OnDragDrop
    // would not be called.
    Target->OnDragOver = [](host::TObject*, host::TObject*, int, int, host::TDragState, bool& Accept) {
        Accept = true;
    };
    Target->OnDragDrop = [&](host::TObject*, host::TObject* Source, int, int) { Dropped.push_back(Source); };
    Grid->SetOptions(Grid->GetOptions() + dgMultiSelect);
    Grid->SetDragRows(true);
    // The cases depend on their order: the Ctrl press of the second one adds to the row that the
    // first one left selected.
    struct Case {
        const char* Name;
        host::TShiftState Shift;
        host::TCursor Cursor;
    } Cases[] = {
        {"one row", {}, host::crDrag},
        {"several rows", {host::ssCtrl}, host::crMultiDrag},
    };
    const host::TPoint Drop = Middle(Target->GetClientRect());
    for (const Case& C : Cases) {
        Dropped.clear();
        const host::TPoint Row = Middle(Grid->CellRect(Raw("CITY"), 3));
        // A Ctrl press adds its row to the one selected by the plain press before.
        orvtest::AdvanceTime(1000);
        orvtest::MouseDown(Grid, Row.X, Row.Y + (C.Shift.Contains(host::ssCtrl) ? 17 : 0), host::mbLeft, C.Shift);
        EXPECT_EQ(Grid->GetDragCursor(), C.Cursor) << C.Name;
        const host::TPoint Over = Target->ClientToScreen(Drop);
        // The mouse events go to the grid throughout the drag, so the target's middle is converted
        // through the screen into grid coordinates. It comes out at about 250 down, below the
        // grid's height of 200.
        const host::TPoint InGrid = Grid->ScreenToClient(Over);
        // The short move starts the drag inside the grid; the next one carries it over to the
        // target.
        orvtest::MouseMove(Grid, Row.X, Row.Y + 30, C.Shift + host::ssLeft);
        orvtest::MouseMove(Grid, InGrid.X, InGrid.Y, C.Shift + host::ssLeft);
        EXPECT_TRUE(Grid->Dragging()) << C.Name;
        EXPECT_EQ(host::GetCursor(), host::Screen->Cursors(C.Cursor)) << C.Name;
        orvtest::MouseUp(Grid, InGrid.X, InGrid.Y, host::mbLeft, C.Shift);
        EXPECT_FALSE(Grid->Dragging());
        EXPECT_EQ(Dropped, (std::vector<host::TObject*>{Grid})) << C.Name;
    }
    // Neither drag changes the selection: the row of the plain press and the row of the Ctrl press
    // are both still selected.
    EXPECT_EQ(Grid->SelectedRows()->GetCount(), 2);
}

TEST_F(MovingTest, DraggingTheFillerDocksTheGridIntoADockSiteOrFloatsIt) {
    Grid->SetBounds(0, 0, 400, 150);
    auto* Site = Form.Add<host::TPanel>(0, 150, 400, 150);
    Site->SetDockSite(true);
    std::vector<host::TControl*> Docked;
    Site->OnDockDrop = [&](host::TObject*, host::TControl* Source, int, int) { Docked.push_back(Source); };
    Grid->SetDragKind(host::dkDock);
    Grid->OnFillerClick = [this](host::TObject*) { Log("filler"); };

    // Cell 0, 0 is the corner where the title row meets the indicator column; the grid is taken
    // hold of there.
    const host::TPoint Filler = Middle(Grid->CellRect(0, 0));
    const host::TPoint Into = Grid->ScreenToClient(Site->ClientToScreen(Middle(Site->GetClientRect())));
    orvtest::Drag(Grid, Filler.X, Filler.Y, Into.X, Into.Y, 6);
    EXPECT_EQ(Grid->GetParent(), Site);
    EXPECT_EQ(Docked, (std::vector<host::TControl*>{Grid}));
    // The press on the filler became a drag, so it must not count as a filler click as well.
    EXPECT_TRUE(Events.empty());

    // Refused by the site, the grid floats in a window of its own.
    Site->OnDockOver = [](host::TObject*, host::TControl*, int, int, host::TDragState, bool& Accept) {
        Accept = false;
    };
    // Measured again, because docking has given the grid another parent and its place and size may
    // have changed.
    const host::TPoint Filler2 = Middle(Grid->CellRect(0, 0));
    orvtest::Drag(Grid, Filler2.X, Filler2.Y, Filler2.X + 30, Filler2.Y + 20, 6);
    EXPECT_TRUE(Grid->Floating());
    EXPECT_EQ(Grid->GetParent(), Grid->GetFloatingHost());
    // Still the one drop from before, so the refused drag did not reach OnDockDrop.
    EXPECT_EQ(Docked.size(), 1u);
    // The floating grid still works as a grid.
    orvtest::Click(Grid, Middle(Grid->CellRect(Raw("CITY"), 2)).X, Middle(Grid->CellRect(Raw("CITY"), 2)).Y);
    EXPECT_EQ(Grid->GetRow(), 2);
}

// -- Nested columns of an object field ---------------------------------------------------------------------------

namespace {

// NAME, ADDRESS (CITY, STREET), AMOUNT: ADDRESS expanded, two title rows.
class NestedMovingTest : public GridTest {
protected:
    void SetUp() override {
        host::TFieldDefs* Defs = Data->GetFieldDefs();
        Defs->Add("NAME", host::ftString, 20);
        host::TFieldDef* Address = Defs->Add("ADDRESS", host::ftADT);
        Address->GetChildDefs()->Add("CITY", host::ftString, 20);
        Address->GetChildDefs()->Add("STREET", host::ftString, 20);
        Defs->Add("AMOUNT", host::ftFloat);
        // Object view is turned on before the data set is created, and the grid is bound after
        // that, so it finds ADDRESS with its two child fields.
        Data->SetObjectView(true);
        Data->CreateDataSet();
        Data->AppendRecord({host::Variant("Ann"), host::Variant(), host::Variant(2.5)});
        Grid->SetDataSource(Source);
        Grid->GetColumns()->SetState(csCustomized);
        // Each column gets a different width: NAME 60, ADDRESS 61, ADDRESS.CITY 62, ADDRESS.STREET
        // 63 and AMOUNT 64. A width that ends up at the wrong column after a move can thus be told
        // apart.
        for (int I = 0; I < Grid->GetColumns()->Count(); ++I)
            Grid->GetColumns()->GetColumn(I)->SetWidth(60 + I);
        Grid->OnColExpand = [this](TOrvColumn* C) { Events.push_back("expand " + C->GetFieldName()); };
        Grid->OnTitleClick = [this](TOrvColumn* C) { Events.push_back("title " + C->GetFieldName()); };
        orvtest::ProcessMessages();
    }
    TOrvColumn* Named(const char* Name) { return Grid->ColumnByName(Name); }
    // Row selects the title row: over a sub-column, row 0 is the title of its parent and row 1 its
    // own. The name must be the full one, such as ADDRESS.CITY.
    host::TPoint At(const char* Name, int Row) {
        return Middle(Grid->CellRect(Grid->DataToRawColumn(Named(Name)->GetIndex()), Row));
    }
    void DragBetween(host::TPoint A, host::TPoint B) {
        orvtest::AdvanceTime(1000);
        orvtest::Drag(Grid, A.X, A.Y, B.X, B.Y, 6);
    }
    Strings Events;
};

} // namespace

TEST_F(NestedMovingTest, AParentMovesWithItsSubtreeAndAChildStaysInItsParent) {
    // The rows 0 and 1 used below are title rows only while ADDRESS is expanded, so the test stops
    // here if it isn't.
    ASSERT_EQ(Grid->TitleOffset(), 2);
    // The parent's title row over CITY takes ADDRESS with both sub-columns.
    DragBetween(At("ADDRESS.CITY", 0), At("AMOUNT", 1));
    // ADDRESS and its two sub-columns, at indexes 1 to 3, go behind AMOUNT as one block and keep
    // their order within it.
    EXPECT_EQ(Names(Grid), (Strings{"NAME", "AMOUNT", "ADDRESS", "ADDRESS.CITY", "ADDRESS.STREET"}));
    EXPECT_EQ(Named("ADDRESS.CITY")->GetParentColumn(), Named("ADDRESS"));
    EXPECT_EQ(Grid->GetMovingColumn(), nullptr);
    ExpectBaseWidthsFollowColumns(Grid);
    // AMOUNT was at index 4 when it got 60 + 4 and now stands at index 1; the width came along.
    EXPECT_EQ(Named("AMOUNT")->GetWidth(), 64);

    // Dropped on a column of another parent, STREET stops at the edge of its own group.
    DragBetween(At("ADDRESS.STREET", 1), At("NAME", 1));
    EXPECT_EQ(Names(Grid), (Strings{"NAME", "AMOUNT", "ADDRESS", "ADDRESS.STREET", "ADDRESS.CITY"}));
    // AMOUNT also lies to the left of the group, and STREET is already first in it, so this drop
    // changes nothing.
    DragBetween(At("ADDRESS.STREET", 1), At("AMOUNT", 1));
    EXPECT_EQ(Names(Grid), (Strings{"NAME", "AMOUNT", "ADDRESS", "ADDRESS.STREET", "ADDRESS.CITY"}));
    EXPECT_EQ(Named("ADDRESS.STREET")->GetParentColumn(), Named("ADDRESS"));
    EXPECT_TRUE(Events.empty());
}

TEST_F(NestedMovingTest, TheExpandButtonExpandsAndCollapsesAndAParentRowHasNoSizingBorder) {
    // Between CITY and STREET in the parent's row there is no border to size.
    const host::TRect City = Grid->CellRect(Grid->DataToRawColumn(Named("ADDRESS.CITY")->GetIndex()), 0);
    EXPECT_FALSE(Grid->Sizing(City.Right, (City.Top + City.Bottom) / 2));
    const host::TRect CityOwn = Grid->CellRect(Grid->DataToRawColumn(Named("ADDRESS.CITY")->GetIndex()), 1);
    EXPECT_TRUE(Grid->Sizing(CityOwn.Right, (CityOwn.Top + CityOwn.Bottom) / 2));

    // The button is taken to be at the right end of the title and as wide as a scroll bar arrow,
    // so its middle is half that width from the edge: 8 pixels for a width of 17.
    auto ButtonOf = [&](TOrvColumn* C) {
        TOrvColumn* Master = nullptr;
        const host::TRect R = Grid->CalcTitleRect(C, 0, Master);
        const int W = host::GetSystemMetrics(host::SM_CXHSCROLL);
        return host::TPoint{R.Right - W / 2, (R.Top + R.Bottom) / 2};
    };
    TOrvColumn* Column = nullptr;
    host::TPoint P = ButtonOf(Named("ADDRESS"));
    EXPECT_TRUE(Grid->PtInExpandButton(P.X, P.Y, Column));
    EXPECT_EQ(Column, Named("ADDRESS"));
    orvtest::AdvanceTime(1000);
    orvtest::Click(Grid, P.X, P.Y);
    EXPECT_FALSE(Named("ADDRESS")->GetExpanded());
    EXPECT_EQ(Grid->TitleOffset(), 1);
    // Worked out again, because the title of ADDRESS has another rectangle once its sub-columns
    // are hidden.
    P = ButtonOf(Named("ADDRESS"));
    orvtest::Click(Grid, P.X, P.Y);
    EXPECT_TRUE(Named("ADDRESS")->GetExpanded());
    // OnColExpand is called for collapsing as well as for expanding, and a click on the button is
    // not reported as a title click.
    EXPECT_EQ(Events, (Strings{"expand ADDRESS", "expand ADDRESS"}));
    // The middle of the title is no button.
    const host::TPoint Away = At("ADDRESS.CITY", 0);
    EXPECT_FALSE(Grid->PtInExpandButton(Away.X, Away.Y, Column));
}
