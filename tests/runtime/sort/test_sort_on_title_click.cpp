// Title clicks that sort a SQLite table through SortOnTitleClick and the dataset's SortBy: the records in the new
// order, the record the user was on kept current, the table still editable, a lookup column sorted by its key,
// the table's own order back, and a refused order putting the SQL, the markers and the record back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DB.h"
#include "host/Forms.h"
#include "runtime/OrvDBGrids.h"
#include "runtime/data/OrvSortOnTitleClick.h"
#include "support/Window.h"
#include "support/DataFixtures.h"

using namespace orv;

namespace {

// The grid's order rewrite, as SortOnTitleClick passes it to the dataset.
void Rewrite(host::TStrings* SQL, const std::string& Order) { orv::ModifyOrderFields(SQL, Order); }

class SortOnTitleClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        Db = new host::TSQLiteDatabase(Form.Form());
        Db->SetFileName(Dir.Path() + "/sort.db");
        Db->Open();
        // Names in an order of their own; city ids that sort the cities' names backwards.
        Db->ExecSQL("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT);"
                    "INSERT INTO cities VALUES (1, 'Zug'), (2, 'York'), (3, 'Ames');"
                    "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, city_id INT);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                    "INSERT INTO items SELECT i, printf('Name %03d', (i * 37) % 300), i % 3 + 1 FROM n");
        Cities = new host::TSQLiteTable(Form.Form());
        Cities->SetDatabase(Db);
        Cities->SetTableName("cities");
        Cities->Open();
        Table = new host::TSQLiteTable(Form.Form());
        Table->SetDatabase(Db);
        Table->SetTableName("items");
        Table->UpdateFieldDefs();
        for (int I = 0; I < Table->GetFieldDefs()->Count(); ++I)
            Table->GetFieldDefs()->Items(I)->CreateField(Table);
        auto* City = new host::TStringField(Table);
        City->SetFieldName("city");
        City->SetFieldKind(host::fkLookup);
        City->SetKeyFields("city_id");
        City->SetLookupDataSet(Cities);
        City->SetLookupKeyFields("id");
        City->SetLookupResultField("name");
        City->SetSize(20);
        City->SetDataSet(Table);
        // A calculated column: the grid can sort by its title, the table's SQL cannot.
        auto* Score = new host::TIntegerField(Table);
        Score->SetFieldName("score");
        Score->SetFieldKind(host::fkCalculated);
        Score->SetDataSet(Table);
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Table);
        Grid = Form.Add<TOrvDBGrid>();
        Grid->SetDataSource(Source);
        Table->Open();
        SortOnTitleClick(Grid, [this] { ++Sorts; });
    }
    void ClickTitle(const std::string& Name) {
        const host::TRect R = Grid->CellRect(Grid->DataToRawColumn(Grid->FindColumn(Name)->GetIndex()), 0);
        orvtest::Click(Grid, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, host::mbLeft);
    }
    int Id() const { return static_cast<int>(Table->FieldByName("id")->GetAsInteger()); }
    // The first Count values of Field in the dataset's order, from the first record; the current record is kept.
    std::string First(const char* Field, int Count) {
        const host::TBookmark Mark = Table->GetBookmark();
        std::string S;
        Table->First();
        for (int I = 0; I < Count && !Table->GetEOF(); ++I, Table->Next())
            S += Table->FieldByName(Field)->GetAsString() + ",";
        Table->SetBookmark(Mark);
        return S;
    }

    orvtest::TestForm Form{400, 300};
    class orvtest::TempDir Dir;
    host::TSQLiteDatabase* Db = nullptr;
    host::TSQLiteTable *Cities = nullptr, *Table = nullptr;
    host::TDataSource* Source = nullptr;
    TOrvDBGrid* Grid = nullptr;
    int Sorts = 0;
};

} // namespace

TEST_F(SortOnTitleClickTest, ClicksSortTheTableAndKeepTheCurrentRecord) {
    EXPECT_EQ(Grid->GetOrderFields(), "") << "a table starts in its own order";
    Table->SetRecNo(10);
    ClickTitle("name");
    EXPECT_EQ(Sorts, 1);
    EXPECT_EQ(Table->GetSortOrder(), "name");
    EXPECT_EQ(First("name", 3), "Name 000,Name 001,Name 002,");
    EXPECT_EQ(Id(), 10) << "the record the user was on stays current";
    // (10 * 37) % 300 = 70: the 71st name in order.
    EXPECT_EQ(Table->GetRecNo(), 71);
    EXPECT_TRUE(Table->GetEditable()) << "the sorted table is still read and written by rowid";
    Table->Edit();
    Table->FieldByName("name")->SetAsString("Edited");
    Table->Post();
    EXPECT_EQ(Db->QueryValue("SELECT name FROM items WHERE id = 10").AsString(), "Edited");

    ClickTitle("name");
    EXPECT_EQ(Table->GetSortOrder(), "name DESC");
    EXPECT_EQ(First("name", 2), "Name 299,Name 298,");
    EXPECT_EQ(Id(), 10);

    // A lookup column sorts by its key field.
    ClickTitle("city");
    EXPECT_EQ(Table->GetSortOrder(), "city_id");
    EXPECT_EQ(First("city_id", 1), "1,");
    EXPECT_EQ(Id(), 10);

    // Sorted by nothing, the table is read in its own order again.
    Table->SortBy("", Rewrite);
    EXPECT_EQ(First("id", 3), "1,2,3,");
    EXPECT_EQ(Table->GetRecNo(), 10);
}

TEST_F(SortOnTitleClickTest, ARefusedOrderPutsEverythingBack) {
    ClickTitle("name");
    Table->SetRecNo(5);
    const int Was = Id();
    const std::string SQL = Table->SortSQL()->GetText();
    // A column the table's SQL has not: the database refuses the reopened text, and the new order raises.
    std::vector<std::string> Errors;
    host::Application->OnException = [&](host::TObject*, const std::exception& E) { Errors.push_back(E.what()); };
    try {
        Grid->SetOrderFields("score");
    } catch (const std::exception& E) {
        Errors.push_back(E.what());
    }
    host::Application->OnException = nullptr;
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("score"), std::string::npos) << Errors[0];
    EXPECT_TRUE(Table->GetActive());
    EXPECT_EQ(Table->SortSQL()->GetText(), SQL);
    EXPECT_EQ(Table->GetSortOrder(), "name");
    EXPECT_EQ(Grid->GetOrderFields(), "name") << "the markers show the order the records have";
    EXPECT_EQ(Id(), Was);
    EXPECT_EQ(Sorts, 1);
    EXPECT_EQ(First("name", 1), "Name 000,");
    EXPECT_THROW(Table->SortBy("nosuch", Rewrite), host::EDatabaseError);
    EXPECT_EQ(Table->GetSortOrder(), "name");
    EXPECT_EQ(Id(), Was);

    // A dataset without SQL cannot be sorted and says so, changing nothing.
    host::TMemDataSet Mem;
    EXPECT_THROW(Mem.SortBy("x", Rewrite), host::EDatabaseError);
}
