// The grid as a person at a real window meets it: SDL2 on a private X server, every input an XTest event, every
// check read from the server (its windows and pixels) or from the data the grid wrote.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/DB.h"
#include "host/Dialogs.h"
#include "host/StdCtrls.h"
#include "runtime/OrvDBGrids.h"
#include "support/DataFixtures.h"
#include "tests/xreal/RealForm.h"

using namespace host;
using xreal::PumpFor;
using xreal::PumpUntil;
using xreal::Session;
using xreal::TRealForm;
using xreal::TXWindowInfo;

namespace {

// A grid filling a real form, on a SQLite file of people with a check on the name's length and a city code looked
// up in a table of cities.
struct GridAtWindow : ::testing::Test {
    orvtest::TempDir Dir;
    std::unique_ptr<TComponent> Data = std::make_unique<TComponent>(nullptr);
    TSQLiteDatabase* Db = nullptr;
    TSQLiteQuery* People = nullptr;
    TDataSource* Source = nullptr;
    std::unique_ptr<TRealForm> F;
    orv::TOrvDBGrid* Grid = nullptr;

    void SetUp() override {
        Db = new TSQLiteDatabase(Data.get());
        Db->SetFileName(Dir.File("people.sqlite"));
        Db->Open();
        Db->ExecSQL("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
        Db->ExecSQL("INSERT INTO cities VALUES (1, 'Aachen'), (2, 'Bergen'), (3, 'Cork'), (4, 'Dijon')");
        Db->ExecSQL("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT CHECK (length(name) <= 12), "
                    "city_id INT, note TEXT)");
        Db->ExecSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                    "INSERT INTO people SELECT i, 'P' || (201 - i), 1 + i % 4, 'Note ' || i FROM n");
        People = new TSQLiteQuery(Data.get());
        People->SetDatabase(Db);
        People->SetSQLText("SELECT * FROM people ORDER BY id");
        Source = new TDataSource(Data.get());
        Source->SetDataSet(People);
        F = std::make_unique<TRealForm>(xreal::TestCaption(), 520, 300);
        Grid = new orv::TOrvDBGrid(F->Form());
        Grid->SetParent(F->Form());
        Grid->SetAlign(alClient);
    }
    void TearDown() override {
        Application->OnModalShow = nullptr;
        F.reset();
        Data.reset();
    }
    // Columns by field name with these widths, then the data open and the grid focused.
    void Show(const std::vector<std::pair<std::string, int>>& Columns) {
        for (const auto& [Name, Width] : Columns) {
            orv::TOrvColumn* C = Grid->GetColumns()->Add();
            C->SetFieldName(Name);
            C->SetWidth(Width);
        }
        Grid->SetDataSource(Source);
        if (!People->GetActive()) People->Open();
        Grid->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Session().FocusedWindow() == F->XWindow().Id; }));
        PumpFor(30);
    }
    // A data cell's rectangle on the screen (Column: data column, Row: visible data row from 0).
    TRect CellOnScreen(int Column, int Row) const {
        const TRect R = Grid->CellRect(Grid->DataToRawColumn(Column), Grid->GetFixedRows() + Row);
        const TPoint P = F->ScreenOf(Grid, R.Left, R.Top);
        return Bounds(P.X, P.Y, R.Width(), R.Height());
    }
    TPoint Centre(const TRect& R) const { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    std::string Stored(const std::string& Sql) const { return Db->QueryValue(Sql).AsString(); }
    std::string EditorText() const { return Grid->InplaceEditor() ? Grid->InplaceEditor()->GetText() : "(none)"; }
    // The one popup the server shows, waited for.
    TXWindowInfo WaitForPopup() const {
        TXWindowInfo P;
        PumpUntil([&] {
            const auto All = Session().Popups();
            if (All.size() == 1) P = All[0];
            return All.size() == 1;
        });
        return P;
    }
    // The lookup field "city" of city_id, made before the query opens.
    void AddCityLookup() {
        auto* Cities = new TSQLiteTable(Data.get());
        Cities->SetDatabase(Db);
        Cities->SetTableName("cities");
        Cities->Open();
        People->UpdateFieldDefs();
        for (int I = 0; I < People->GetFieldDefs()->Count(); ++I)
            People->GetFieldDefs()->Items(I)->CreateField(People);
        auto* City = new TStringField(People);
        City->SetFieldName("city");
        City->SetFieldKind(fkLookup);
        City->SetKeyFields("city_id");
        City->SetLookupDataSet(Cities);
        City->SetLookupKeyFields("id");
        City->SetLookupResultField("name");
        City->SetSize(20);
        City->SetDataSet(People);
    }
    TXWindowInfo ChooseLastCityByMouse();
};

TEST_F(GridAtWindow, TypingNonAsciiTextIntoACellAndEnterPostsItEscTakesItBack) {
    Show({{"name", 120}, {"note", 160}});
    const TRect Cell = CellOnScreen(0, 1);
    Session().Click(Centre(Cell).X, Centre(Cell).Y);
    ASSERT_TRUE(PumpUntil([&] { return People->FieldByName("id")->GetAsInteger() == 2; }));
    Session().Type("Zoë Ørsted");
    ASSERT_TRUE(PumpUntil([&] { return EditorText() == "Zoë Ørsted"; })) << EditorText();
    // Enter puts the text into the record, leaving the record posts it.
    Session().Key("Return");
    ASSERT_TRUE(PumpUntil([&] { return People->FieldByName("name")->GetAsString() == "Zoë Ørsted"; }));
    Session().Key("Up");
    ASSERT_TRUE(PumpUntil([&] { return People->GetState() == dsBrowse && People->GetRecNo() == 1; }));
    EXPECT_EQ(Stored("SELECT name FROM people WHERE id = 2"), "Zoë Ørsted");
    // Esc drops what was typed in another record; the stored value stays.
    Session().Key("Down");
    Session().Key("Down");
    Session().Type("Gone");
    ASSERT_TRUE(PumpUntil([&] { return People->GetState() == dsEdit; }));
    Session().Key("Escape");
    Session().Key("Escape");
    ASSERT_TRUE(PumpUntil([&] { return People->GetState() == dsBrowse; }));
    EXPECT_EQ(Stored("SELECT name FROM people WHERE id = 3"), "P198");
    EXPECT_EQ(People->FieldByName("name")->GetAsString(), "P198");
}

// An error of the message loop shows in the application's message box, titled, and the edit stays to correct.
TEST_F(GridAtWindow, APostTheDatabaseRefusesShowsAMessageBoxAndKeepsTheEdit) {
    Show({{"name", 140}});
    std::string Shown, Title;
    Application->OnModalShow = [&](TCustomForm* Box) {
        ASSERT_TRUE(PumpUntil([&] { return Session().FindWindow(Box->GetCaption()).Id != 0; }))
            << "the message box was never mapped";
        Title = Box->GetCaption();
        if (auto* Message = dynamic_cast<TLabel*>(Box->FindComponent("Message"))) Shown = Message->GetCaption();
        Session().Key("Return");
    };
    Session().Type("Far too long a name");
    Session().Key("Return");
    Session().Key("Down");
    ASSERT_TRUE(PumpUntil([&] { return !Shown.empty(); })) << "no message box";
    EXPECT_NE(Shown.find("CHECK"), std::string::npos) << Shown;
    EXPECT_FALSE(Title.empty());
    // The edit is still there to correct.
    EXPECT_EQ(People->GetState(), dsEdit);
    EXPECT_EQ(People->GetRecNo(), 1);
    EXPECT_EQ(People->FieldByName("name")->GetAsString(), "Far too long a name");
}

TEST_F(GridAtWindow, APickListChosenByMouseDropsDownUnderTheCell) {
    TStringList Notes;
    for (const char* S : {"Calm", "Busy", "Away"})
        Notes.Add(S);
    Show({{"name", 100}, {"note", 150}});
    Grid->GetColumns()->GetColumn(1)->SetPickList(&Notes);
    const TRect Cell = CellOnScreen(1, 0);
    // A first click makes the cell current, a second opens its editor with the drop-down button on its right.
    Session().Click(Centre(Cell).X, Centre(Cell).Y);
    PumpFor(600); // no double click
    Session().Click(Centre(Cell).X, Centre(Cell).Y);
    ASSERT_TRUE(PumpUntil([&] { return Grid->GetEditorMode() && Grid->InplaceEditor(); }));
    Session().Click(Cell.Right - 6, Centre(Cell).Y);
    const TXWindowInfo List = WaitForPopup();
    ASSERT_NE(List.Id, 0u) << "no list dropped down";
    EXPECT_NEAR(List.Bounds.Top, Cell.Bottom, 3) << "the list is not under the cell";
    EXPECT_NEAR(List.Bounds.Left, Cell.Left, 3);
    // The list's rows: the second one chosen by a click.
    const int RowHeight = List.Bounds.Height() / 3;
    Session().Click(List.Bounds.Left + 20, List.Bounds.Top + RowHeight * 3 / 2);
    ASSERT_TRUE(PumpUntil([&] { return Session().Popups().empty(); }))
        << List.Bounds.Left << "," << List.Bounds.Top << " " << List.Bounds.Width() << "x" << List.Bounds.Height()
        << " editor " << EditorText() << " cell " << Cell.Left << "," << Cell.Bottom;
    EXPECT_TRUE(PumpUntil([&] { return EditorText() == "Busy"; })) << EditorText();
    Session().Key("Return");
    Session().Key("Down");
    ASSERT_TRUE(PumpUntil([&] { return People->GetState() == dsBrowse; }));
    EXPECT_EQ(Stored("SELECT note FROM people WHERE id = 1"), "Busy");
}

// The lookup list's popup dropped down by a click on the cell's button and its last city (of four) chosen by a
// click; the popup as the server had it. Needs AddCityLookup and a city column as the second.
TXWindowInfo GridAtWindow::ChooseLastCityByMouse() {
    const TRect Cell = CellOnScreen(1, 0);
    Session().Click(Centre(Cell).X, Centre(Cell).Y);
    PumpFor(600);
    Session().Click(Centre(Cell).X, Centre(Cell).Y);
    EXPECT_TRUE(PumpUntil([&] { return Grid->GetEditorMode() && Grid->InplaceEditor(); }));
    Session().Click(Cell.Right - 6, Centre(Cell).Y);
    const TXWindowInfo List = WaitForPopup();
    // The list shows the column's drop-down rows, the cities from the top.
    const int RowHeight = (List.Bounds.Height() - 2) / static_cast<int>(Grid->GetColumns()->GetColumn(1)->GetDropDownRows());
    if (List.Id) Session().Click(List.Bounds.Left + 20, List.Bounds.Top + 1 + RowHeight * 3 + RowHeight / 2);
    EXPECT_TRUE(PumpUntil([&] { return Session().Popups().empty(); }));
    return List;
}

TEST_F(GridAtWindow, ALookupListDropsDownUnderItsCellAndAClickChoosesTheKey) {
    AddCityLookup();
    Show({{"name", 100}, {"city", 130}});
    ASSERT_EQ(People->FieldByName("city")->GetAsString(), "Bergen");
    const TRect Cell = CellOnScreen(1, 0);
    const TXWindowInfo List = ChooseLastCityByMouse();
    ASSERT_NE(List.Id, 0u) << "no list dropped down";
    EXPECT_NEAR(List.Bounds.Top, Cell.Bottom, 3) << "the list is not under the cell";
    EXPECT_NEAR(List.Bounds.Left, Cell.Left, 3);
    EXPECT_TRUE(PumpUntil([&] { return People->FieldByName("city_id")->GetAsInteger() == 4; }))
        << "key " << People->FieldByName("city_id")->GetAsInteger();
}

TEST_F(GridAtWindow, AfterAMouseChoiceInTheLookupListTheEditorShowsTheNewCity) {
    AddCityLookup();
    Show({{"name", 100}, {"city", 130}});
    ASSERT_NE(ChooseLastCityByMouse().Id, 0u);
    EXPECT_TRUE(PumpUntil([&] { return EditorText() == "Dijon"; })) << EditorText();
    Session().Key("Return");
    Session().Key("Down");
    ASSERT_TRUE(PumpUntil([&] { return People->GetState() == dsBrowse; }));
    EXPECT_EQ(Stored("SELECT city_id FROM people WHERE id = 1"), "4");
}

// The press and release of a click reach the program together; the arrow's repeat must not outlive the release.
TEST_F(GridAtWindow, AQuickClickOnTheScrollBarArrowMovesExactlyOneRecord) {
    Show({{"name", 100}, {"note", 150}});
    // The vertical bar lies right of the client area; its down arrow is its last square.
    const TPoint Client = F->ScreenOf(Grid, 0, 0);
    const int X = Client.X + Grid->GetClientWidth() + 8, Y = Client.Y + Grid->GetClientHeight() - 8;
    // One step of the arrow scrolls a row: the record just past the rows shown becomes the current one.
    const int Past = Grid->GetVisibleRowCount() + 1;
    Session().Click(X, Y);
    ASSERT_TRUE(PumpUntil([&] { return People->GetRecNo() == Past; })) << "record " << People->GetRecNo();
    PumpFor(800); // longer than the repeat's first delay
    EXPECT_EQ(People->GetRecNo(), Past) << "the arrow kept repeating after its release";
    // The next click is not swallowed.
    Session().Click(X, Y);
    EXPECT_TRUE(PumpUntil([&] { return People->GetRecNo() == Past + 1; })) << "record " << People->GetRecNo();
}

TEST_F(GridAtWindow, ATitleDragMovesTheColumnAndATitleClickSorts) {
    Show({{"id", 60}, {"name", 100}, {"note", 150}});
    Grid->OnOrderChanged = [this](TObject*) {
        People->Close();
        orv::ModifyOrderFields(People->GetSQL(), Grid->GetOrderFields());
        People->Open();
    };
    auto TitleOf = [&](int Column) {
        const TRect R = Grid->CellRect(Grid->DataToRawColumn(Column), 0);
        const TPoint P = F->ScreenOf(Grid, R.Left, R.Top);
        return Bounds(P.X, P.Y, R.Width(), R.Height());
    };
    // The name's title dragged onto the note's: name goes last.
    const TRect From = TitleOf(1), To = TitleOf(2);
    Session().Drag(Centre(From).X, Centre(From).Y, To.Right - 10, Centre(To).Y);
    ASSERT_TRUE(PumpUntil([&] { return Grid->GetColumns()->GetColumn(2)->GetFieldName() == "name"; }))
        << "columns: " << Grid->GetColumns()->GetColumn(0)->GetFieldName() << ", "
        << Grid->GetColumns()->GetColumn(1)->GetFieldName() << ", " << Grid->GetColumns()->GetColumn(2)->GetFieldName();
    EXPECT_EQ(Grid->GetColumns()->GetColumn(1)->GetFieldName(), "note");
    // A click on the name's title (now the last) sorts by name: P1 is record 200.
    PumpFor(600);
    const TRect Name = TitleOf(2);
    Session().Click(Centre(Name).X, Centre(Name).Y);
    ASSERT_TRUE(PumpUntil([&] { return People->GetActive() && People->FieldByName("name")->GetAsString() == "P1"; }))
        << Grid->GetOrderFields() << " first " << People->FieldByName("name")->GetAsString();
    EXPECT_EQ(People->FieldByName("id")->GetAsInteger(), 200);
}

TEST_F(GridAtWindow, ATooltipShowsTheWholeTextOfACutCell) {
    Db->ExecSQL("UPDATE people SET note = 'A note far too long for its narrow column' WHERE id = 1");
    Db->ExecSQL("UPDATE people SET note = '' WHERE id = 2");
    Show({{"name", 80}, {"note", 90}});
    Grid->SetShowHint(true);
    // The pointer rests on an empty note first (no tooltip there), then on the cut one.
    const TRect Empty = CellOnScreen(1, 1);
    Session().MoveTo(Empty.Left + 20, Centre(Empty).Y);
    PumpFor(900);
    ASSERT_TRUE(Session().Popups().empty());
    const TRect Cell = CellOnScreen(1, 0);
    Session().MoveTo(Cell.Left + 10, Centre(Cell).Y);
    PumpFor(50);
    Session().MoveTo(Cell.Left + 20, Centre(Cell).Y);
    TXWindowInfo Tip;
    ASSERT_TRUE(PumpUntil([&] {
        Tip = Session().FindWindow("A note far too long for its narrow column");
        return Tip.Id != 0;
    })) << "no tooltip";
    EXPECT_TRUE(Tip.OverrideRedirect);
    EXPECT_GT(Tip.Bounds.Width(), Cell.Width()) << "the tooltip is no wider than the cut cell";
    // Pixels: the tooltip's background colour is on the screen where the server says it is.
    EXPECT_GT(Session().CountPixels(Tip.Bounds, ColorToRGB(clInfoBk)), Tip.Bounds.Width() * Tip.Bounds.Height() / 3);
    // Laid over its cell, the tooltip lies under the resting pointer, and stays.
    PumpFor(800);
    EXPECT_NE(Session().FindWindow(Tip.Name).Id, 0u) << "the tooltip went away under the resting pointer";
    // Moving off the cell takes it away.
    const TRect Other = CellOnScreen(0, 3);
    Session().MoveTo(Centre(Other).X, Centre(Other).Y);
    EXPECT_TRUE(PumpUntil([&] { return Session().FindWindow(Tip.Name).Id == 0; }));
}

TEST_F(GridAtWindow, AWindowResizeLaysTheGridOutAgain) {
    Show({{"name", 100}, {"note", 150}});
    const int RowsBefore = Grid->GetVisibleRowCount();
    const TXWindowInfo Before = F->XWindow();
    Session().ResizeWindow(Before.Id, 700, 480);
    ASSERT_TRUE(PumpUntil([&] { return F->Form()->GetWidth() == 700 && F->Form()->GetHeight() == 480; }))
        << F->Form()->GetWidth() << "x" << F->Form()->GetHeight();
    EXPECT_EQ(Grid->GetWidth(), F->Form()->GetClientWidth());
    EXPECT_EQ(Grid->GetHeight(), F->Form()->GetClientHeight());
    EXPECT_GT(Grid->GetVisibleRowCount(), RowsBefore);
    // The new rows reach the screen: the last visible row shows its record's data, painted in the window colour.
    const int LastRow = Grid->GetVisibleRowCount() - 1;
    const TRect Cell = CellOnScreen(1, LastRow);
    EXPECT_TRUE(PumpUntil([&] { return Session().CountPixels(Cell, ColorToRGB(Grid->GetColor())) > Cell.Width() * Cell.Height() / 2; }))
        << "row " << LastRow << " at " << Cell.Left << "," << Cell.Top << " was never painted";
    EXPECT_GT(Grid->GetVisibleRowCount(), RowsBefore);
}

TEST_F(GridAtWindow, ADoubleClickOnACellReachesTheGridAsOne) {
    Show({{"name", 100}, {"note", 150}});
    int Double = 0;
    Grid->OnDblClick = [&](TObject*) { ++Double; };
    const TRect Cell = CellOnScreen(0, 2);
    Session().DoubleClick(Centre(Cell).X, Centre(Cell).Y);
    EXPECT_TRUE(PumpUntil([&] { return Double == 1; })) << Double;
    EXPECT_EQ(People->FieldByName("id")->GetAsInteger(), 3);
}

// Alt+Down drops the list of the open editor; on the grid, with the editor closed, it is the Down key.
TEST_F(GridAtWindow, AltDownOpensThePickListOfTheEditorAndEscClosesIt) {
    TStringList Notes;
    for (const char* S : {"Calm", "Busy", "Away"})
        Notes.Add(S);
    Show({{"note", 150}});
    Grid->GetColumns()->GetColumn(0)->SetPickList(&Notes);
    Session().Key("Down", {"Alt"});
    ASSERT_TRUE(PumpUntil([&] { return People->GetRecNo() == 2; })) << "record " << People->GetRecNo();
    EXPECT_TRUE(Session().Popups().empty());
    Session().Key("F2");
    ASSERT_TRUE(PumpUntil([&] { return Grid->GetEditorMode() && Grid->InplaceEditor(); }));
    Session().Key("Down", {"Alt"});
    const TXWindowInfo List = WaitForPopup();
    ASSERT_NE(List.Id, 0u) << "Alt+Down opened no list";
    const TRect Cell = CellOnScreen(0, 1);
    EXPECT_NEAR(List.Bounds.Top, Cell.Bottom, 3);
    EXPECT_EQ(People->GetRecNo(), 2) << "Alt+Down in the editor moved the record";
    Session().Key("Escape");
    EXPECT_TRUE(PumpUntil([&] { return Session().Popups().empty(); }));
    EXPECT_EQ(People->GetRecNo(), 2);
}

} // namespace
