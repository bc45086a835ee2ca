// The grid over PostgreSQL datasets as a user drives it: open, wheel, page down, the jump to the end and back on
// a table of a thousand rows; the scroll bar of a table still listing its keys, corrected in idle slices without
// a change of the rows shown; a cell typed and posted with keys reaching the server; a server refusal keeping the
// user's text; title clicks rewriting the query's ORDER BY and reopening it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/postgres/PostgresFixture.h"
#include "runtime/OrvDBGrids.h"
#include "runtime/data/OrvSortOnTitleClick.h"
#include "support/Window.h"

using namespace orv;
using orvtest::PressKey;
using orvtest::TypeText;

namespace {

constexpr host::TShiftState Ctrl{host::ssCtrl};

// PEOPLE: the sample's 1,000 customers copied into the test schema, with a unique code; a focused grid on it.
class PostgresGrid : public orvtest::PostgresTest {
protected:
    // GTEST_SKIP in the base SetUp returns from that function only, so the skip has to be tested
    // again here. Without the test the SQL below would run on a database that was not opened.
    void SetUp() override {
        orvtest::PostgresTest::SetUp();
        if (IsSkipped()) return;
        // The unqualified name lands in orvtest, the first schema on the search path. CREATE TABLE
        // AS copies columns and rows but no constraints, so the key is added afterwards. The new
        // code column is null in all rows, which UNIQUE allows.
        Db.ExecSQL("CREATE TABLE people AS SELECT id, name, city, balance FROM public.customers; "
                   "ALTER TABLE people ADD PRIMARY KEY (id); ALTER TABLE people ADD COLUMN code text UNIQUE");
        Table = new host::TPostgresTable(Form.Form());
        Table->SetDatabase(&Db);
        Table->SetTableName("people");
        Table->Open();
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Table);
        Grid = Form.Add<TOrvDBGrid>(0, 0, 520, 300);
        Grid->SetDataSource(Source);
        // Exceptions that reach the application are collected here, so a test can check for a
        // server error or for none. The handler captures this fixture, so TearDown must clear it
        // before the fixture goes away.
        host::Application->OnException = [this](host::TObject*, const std::exception& E) {
            Errors.push_back(E.what());
        };
        orvtest::Focus(Grid);
        orvtest::PaintPending();
    }
    void TearDown() override { host::Application->OnException = nullptr; }

    int64_t Id() const { return Table->FieldByName("id")->GetAsInteger(); }
    void Go(const std::string& Field) { Grid->SetSelectedIndex(Grid->FindColumn(Field)->GetIndex()); }
    // The placeholder tells a missing or hidden editor apart from an open one with empty text.
    std::string EditorText() const {
        host::TInplaceEdit* E = Grid->InplaceEditor();
        return E && E->GetVisible() ? E->GetText() : "<no editor>";
    }

    // Declared in the derived class, the form is destroyed before the base's Db, so the controls
    // on it go while the connection object still exists.
    orvtest::TestForm Form{540, 320};
    host::TPostgresTable* Table = nullptr;
    host::TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
    std::vector<std::string> Errors;
};

} // namespace

TEST_F(PostgresGrid, ScrollsPagesAndJumpsToTheEndOfAThousandRows) {
    // Ids run from 1 without gaps, so id and row number agree: with 12 visible rows, two page
    // downs would end on 1 + 2 * 12 = 25.
    const int Page = Grid->GetVisibleRowCount();
    ASSERT_GT(Page, 5);
    EXPECT_EQ(Id(), 1);
    PressKey(host::VK_NEXT);
    EXPECT_EQ(Id(), 1 + Page);
    PressKey(host::VK_NEXT);
    EXPECT_EQ(Id(), 1 + 2 * Page);
    orvtest::Wheel(Grid, 100, 100, -3);
    EXPECT_GT(Id(), 1 + 2 * Page);
    PressKey(host::VK_END, Ctrl);
    orvtest::PaintPending();
    EXPECT_EQ(Id(), 1000);
    EXPECT_EQ(Table->GetRecNo(), 1000);
    EXPECT_EQ(Table->FieldByName("name")->GetAsString(), "Customer 1000");
    PressKey(host::VK_PRIOR);
    EXPECT_EQ(Id(), 1000 - Page);
    PressKey(host::VK_HOME, Ctrl);
    orvtest::PaintPending();
    EXPECT_EQ(Id(), 1);
    Table->CheckConsistency();
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PostgresGrid, TheEstimatedScrollBarIsCorrectedWithoutMovingTheRows) {
    // 30,000 ids with every third one gone, never analyzed: the estimate is the key span still to list.
    Db.ExecSQL("CREATE TABLE many (id int PRIMARY KEY, name text); INSERT INTO many SELECT i, 'Row ' || i FROM "
               "generate_series(1, 30000) i WHERE i % 3 <> 0");
    Table->Close();
    Table->SetTableName("many");
    Table->Open();
    orvtest::PaintPending();
    // The test needs a count that is still open; with the keys already listed there would be no
    // estimate to correct.
    ASSERT_FALSE(Table->GetRecordCountKnown());
    const int Page = Grid->GetVisibleRowCount();
    // Two pages down give the bar a position away from the top, so a shift during the correction
    // would show.
    PressKey(host::VK_NEXT);
    PressKey(host::VK_NEXT);
    orvtest::PaintPending();
    auto Bar = [&] {
        host::TScrollInfo Info;
        Info.fMask = host::SIF_ALL;
        host::GetScrollInfo(Grid->GetHandle(), host::SB_VERT, Info);
        return Info;
    };
    // Reads the client area pixel by pixel; the scroll bar lies outside it, so its changing thumb
    // does not disturb the comparison.
    auto Rows = [&] {
        std::vector<host::TColor> Pixels;
        for (int Y = 0; Y < Grid->GetClientHeight(); ++Y)
            for (int X = 0; X < Grid->GetClientWidth(); ++X)
                Pixels.push_back(orvtest::Pixel(Grid, X, Y));
        return Pixels;
    };
    const host::TScrollInfo Before = Bar();
    const std::vector<host::TColor> Shown = Rows();
    const int RecNo = Table->GetRecNo();
    EXPECT_GT(Before.nMax - Before.nMin + 1, 20000 + Page) << "the estimate is above the real count";
    // Paints after each slice that leaves work to do, as an idle loop would; the slice that
    // returns false ends the loop and is painted below.
    while (Table->ContinueBackgroundWork(8))
        orvtest::PaintPending();
    orvtest::PaintPending();
    ASSERT_TRUE(Table->GetRecordCountKnown());
    EXPECT_EQ(Table->GetRecordCount(), 20000);
    const host::TScrollInfo After = Bar();
    EXPECT_LT(After.nMax, Before.nMax) << "the bar shows the exact count";
    EXPECT_EQ(After.nPos, Before.nPos);
    EXPECT_EQ(Table->GetRecNo(), RecNo);
    EXPECT_TRUE(Rows() == Shown) << "the rows shown did not move";
    PressKey(host::VK_END, Ctrl);
    orvtest::PaintPending();
    // 30000 is divisible by 3 and so was not inserted; the last of the 20,000 rows has id 29999.
    EXPECT_EQ(Id(), 29999);
    EXPECT_EQ(Table->GetRecNo(), 20000);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PostgresGrid, ATypedCellIsPostedToTheServerAndARefusalKeepsTheText) {
    Go("name");
    PressKey(host::VK_F2);
    EXPECT_EQ(EditorText(), "Customer 1");
    TypeText("x");
    PressKey(host::VK_RETURN);
    PressKey(host::VK_DOWN); // leaving the row posts it
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    // Read with a query of its own, so the value comes from the server and not from the dataset's
    // record.
    EXPECT_EQ(Scalar("SELECT name FROM people WHERE id = 1").AsString(), "Customer 1x");

    // The current row is now 2. Its rival value goes into row 3 by plain SQL, past the dataset,
    // and the unique constraint on the server does the refusing.
    Db.ExecSQL("UPDATE people SET code = 'taken' WHERE id = 3");
    Go("code");
    TypeText("taken");
    PressKey(host::VK_RETURN);
    PressKey(host::VK_DOWN); // the post fails: the record stays in edit state with the user's text
    ASSERT_EQ(Errors.size(), 1u);
    // This is the server's English wording; a cluster set to another message language would not
    // match.
    EXPECT_NE(Errors[0].find("duplicate key value violates unique constraint"), std::string::npos) << Errors[0];
    EXPECT_EQ(Table->GetState(), host::dsEdit);
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(Table->FieldByName("code")->GetAsString(), "taken");
    PressKey(host::VK_ESCAPE);
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_TRUE(Scalar("SELECT code FROM people WHERE id = 2").IsNull());
}

TEST_F(PostgresGrid, TitleClicksRewriteTheQueryOrderAndReopenIt) {
    // The space and capitals in "Last Name" force quotes in any ORDER BY that names it. By last
    // name the ids sort 2, 3, 1.
    Db.ExecSQL(R"(CREATE TABLE staff (id int PRIMARY KEY, "Last Name" text, city text);
                 INSERT INTO staff VALUES (1, 'Smith', 'B'), (2, 'Jones', 'A'), (3, 'O''Hara', 'A'))");
    auto* Query = new host::TPostgresQuery(Form.Form());
    Query->SetDatabase(&Db);
    Query->GetSQL()->Add(R"(SELECT id, "Last Name", city)");
    Query->GetSQL()->Add("FROM staff;");
    Query->Open();
    Source->SetDataSet(Query);
    int Changes = 0;
    // The query must be closed, rewritten and reopened in this order for the new sort to show. The
    // lambda holds references to locals, so no title may be clicked once the test body has ended.
    Grid->OnOrderChanged = [&](host::TObject*) {
        ++Changes;
        Query->Close();
        ModifyOrderFields(Query->GetSQL(), Grid->GetOrderFields());
        Query->Open();
    };
    // CellRect counts raw grid columns, hence the conversion from the data column's index; row 0
    // holds the titles.
    auto ClickTitle = [&](const std::string& Name, host::TShiftState Shift = {}) {
        const host::TRect R = Grid->CellRect(Grid->DataToRawColumn(Grid->FindColumn(Name)->GetIndex()), 0);
        orvtest::Click(Grid, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, host::mbLeft, Shift);
    };
    auto Ids = [&] {
        std::string S;
        for (Query->First(); !Query->GetEOF(); Query->Next())
            S += Query->FieldByName("id")->GetAsString() + ",";
        return S;
    };
    ClickTitle("Last Name");
    // The clause goes in front of the semicolon that ended the original text.
    EXPECT_EQ(Query->GetSQL()->GetText(), "SELECT id, \"Last Name\", city\nFROM staff\nORDER BY \"Last Name\";\n");
    EXPECT_EQ(Ids(), "2,3,1,");
    EXPECT_TRUE(Query->GetEditable()) << "the reopened query still reads its table by key";
    // A second click on the same title turns the order round: Smith, O'Hara, Jones.
    ClickTitle("Last Name");
    EXPECT_EQ(Ids(), "1,3,2,");
    // Ctrl adds city as a second key. The last names all differ, so it has no ties to break and
    // the ids stay as they were.
    ClickTitle("city", Ctrl);
    EXPECT_EQ(Grid->GetOrderFields(), R"("Last Name" DESC,city)");
    EXPECT_EQ(Ids(), "1,3,2,");
    // City was ascending, so this click makes it descending. Only Smith is in B; the other two
    // share A, so just the first id is compared.
    ClickTitle("city");
    EXPECT_EQ(Ids().substr(0, 2), "1,") << "B before A";
    EXPECT_EQ(Changes, 4);
    EXPECT_TRUE(Errors.empty());
}

// SortOnTitleClick on a table: a click sorts it through a query of itself that stays editable, on the record the
// user was on; an order the server refuses puts the order and the record back; no order reads the table again.
TEST_F(PostgresGrid, TitleClicksSortTheTableOnTheUsersRecord) {
    int Sorts = 0;
    SortOnTitleClick(Grid, [&] { ++Sorts; });
    Table->SetRecNo(10);
    const int64_t Was = Id();
    const host::TRect R = Grid->CellRect(Grid->DataToRawColumn(Grid->FindColumn("name")->GetIndex()), 0);
    orvtest::Click(Grid, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, host::mbLeft);
    ASSERT_TRUE(Errors.empty()) << Errors[0];
    EXPECT_EQ(Sorts, 1);
    EXPECT_EQ(Table->GetSortOrder(), "name");
    EXPECT_EQ(Id(), Was);
    EXPECT_TRUE(Table->GetEditable());
    const host::TBookmark Mark = Table->GetBookmark();
    Table->First();
    EXPECT_EQ(Table->FieldByName("name")->GetAsString(), Scalar("SELECT min(name) FROM people").AsString());
    Table->SetBookmark(Mark);

    EXPECT_THROW(Table->SortBy("nosuch", ModifyOrderFields), host::EDatabaseError);
    EXPECT_TRUE(Table->GetActive());
    EXPECT_EQ(Table->GetSortOrder(), "name");
    EXPECT_EQ(Id(), Was);

    Table->SortBy("", ModifyOrderFields);
    EXPECT_EQ(Id(), Was);
    Table->First();
    EXPECT_EQ(Id(), Scalar("SELECT min(id) FROM people").AsInt64());
}
