// SQLite datasets on real files: types, posts that survive reopening, queries with editable SQL, bound values,
// and SQLite's errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/DataFixtures.h"

using namespace host;

namespace {

// Gives each test a temporary directory, a SQLite file with 50 rows in items, and an open
// connection to it. Members are destroyed in reverse order, so db goes before dir. Datasets made
// by Table and Query live in the test body and are gone before db, the connection they point to.
struct SQLiteFixture : ::testing::Test {
    orvtest::TempDir dir;
    std::string file;
    TSQLiteDatabase db;
    void SetUp() override {
        file = orvtest::MakeSQLiteFile(dir.File("data.db"), 50);
        db.SetFileName(file);
        db.Open();
    }
    // The caller owns the result, which is already open; a failing Open throws out of here. Tests
    // that expect Open to fail therefore build their dataset by hand.
    std::unique_ptr<TSQLiteTable> Table(const std::string& Name = "items") {
        auto t = std::make_unique<TSQLiteTable>();
        t->SetName("Items");
        t->SetDatabase(&db);
        t->SetTableName(Name);
        t->Open();
        return t;
    }
    std::unique_ptr<TSQLiteQuery> Query(const std::string& SQL) {
        auto q = std::make_unique<TSQLiteQuery>();
        q->SetDatabase(&db);
        q->SetSQLText(SQL);
        q->Open();
        return q;
    }
    // Reads one value through the connection instead of a dataset, so a check made with it shows
    // what the database holds and not what a dataset has buffered.
    Variant Scalar(const std::string& SQL, const std::vector<Variant>& P = {}) { return db.QueryValue(SQL, P); }
};

} // namespace

TEST_F(SQLiteFixture, TableMapsDeclaredTypesAndReadsInRowidOrder) {
    db.ExecSQL("CREATE TABLE kinds (i INTEGER, s SMALLINT, v VARCHAR(12), t TEXT, r REAL, m MONEY, b BOOLEAN, "
               "d DATE, dt DATETIME, tm TIME, c CLOB, blob BLOB, img IMAGE, pic BLOB, x)");
    // pic is declared BLOB just like blob, yet ftGraphic is expected for it. The row gives it the
    // 8-byte PNG signature plus "rest", 12 bytes in all, while blob stays NULL. The row has to
    // exist before the table is opened.
    db.ExecSQL("INSERT INTO kinds (pic, b) VALUES (?, 1)", {std::string("\x89PNG\r\n\x1a\nrest", 12)});
    auto t = Table("kinds");
    // In the order of the columns above: INTEGER gives ftLargeint, VARCHAR and TEXT both give
    // ftString, and so does x, which has no declared type.
    const TFieldType want[] = {ftLargeint, ftSmallint, ftString, ftString, ftFloat,   ftCurrency, ftBoolean, ftDate,
                               ftDateTime, ftTime,     ftMemo,   ftBlob,   ftGraphic, ftGraphic,  ftString};
    // Fatal on purpose: the loop below indexes fields 0 to 14, so it must not run with fewer.
    ASSERT_EQ(t->GetFieldCount(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(t->GetFields()->Fields(i)->GetDataType(), want[i]) << i;
    EXPECT_EQ(t->FieldByName("v")->GetSize(), 12);
    EXPECT_TRUE(t->FieldByName("b")->GetAsBoolean());

    auto items = Table();
    EXPECT_EQ(items->GetRecordCount(), 50);
    EXPECT_EQ(items->FieldByName("name")->GetAsString(), "Name 1");
    EXPECT_EQ(items->FieldByName("born")->GetAsString(), "2000-01-01");
    EXPECT_EQ(items->FieldByName("active")->GetDisplayText(), STextTrue);
    items->Last();
    EXPECT_EQ(items->FieldByName("id")->GetAsInteger(), 50);
    EXPECT_EQ(items->GetRecNo(), 50);
    // The ids run from 1 to 50 without gaps, so record number and id agree: record 20 is id 20,
    // with the amount 30.0.
    items->SetRecNo(20);
    EXPECT_EQ(items->FieldByName("amount")->GetAsFloat(), 30.0);
    EXPECT_TRUE(items->Locate("name", "Name 33"));
    EXPECT_EQ(items->GetRecNo(), 33);
    EXPECT_TRUE(items->GetEditable());
}

// One row is changed, one deleted and one added, so the count ends at 50 again and cannot prove
// the work by itself. The checks after reopening look for each change separately.
TEST_F(SQLiteFixture, PostsInsertsAndDeletesReachTheFileAndSurviveReopening) {
    {
        auto t = Table();
        t->SetRecNo(10);
        t->Edit();
        t->FieldByName("name")->SetAsString("Renamed");
        t->FieldByName("born")->SetAsString("2024-02-29");
        t->FieldByName("active")->SetAsBoolean(true);
        t->Post();
        t->SetRecNo(5);
        t->Delete();
        t->Append();
        t->FieldByName("name")->SetAsString("New one");
        t->FieldByName("amount")->SetAsFloat(0.25);
        t->Post();
        // The test never set id. SQLite gives a new row the largest rowid plus one, 50 + 1, and
        // Post must read that back into the record; the gap left by id 5 is not reused.
        EXPECT_EQ(t->FieldByName("id")->GetAsInteger(), 51); // the table's own key came back
        EXPECT_EQ(t->GetRecordCount(), 50);
    }
    // Closing first makes the next dataset read from the file, with nothing carried over from this
    // connection.
    db.Close();
    TSQLiteTable again;
    again.SetFileName(file); // a connection of its own
    again.SetTableName("items");
    again.Open();
    EXPECT_EQ(again.GetRecordCount(), 50);
    EXPECT_TRUE(again.Locate("id", 10));
    EXPECT_EQ(again.FieldByName("name")->GetAsString(), "Renamed");
    EXPECT_EQ(again.FieldByName("born")->GetAsString(), "2024-02-29");
    EXPECT_FALSE(again.Locate("id", 5));
    again.Last();
    EXPECT_EQ(again.FieldByName("name")->GetAsString(), "New one");
    EXPECT_DOUBLE_EQ(again.FieldByName("amount")->GetAsFloat(), 0.25);
    // Only changed columns were written: the stored date is text in the file's own form.
    again.Close();
    db.Open();
    EXPECT_EQ(Scalar("SELECT born FROM items WHERE id = 10").AsString(), "2024-02-29");
    // The field was set as a boolean; the column must hold an integer and not a text such as
    // 'true'.
    EXPECT_EQ(Scalar("SELECT typeof(active) FROM items WHERE id = 10").AsString(), "integer");
}

TEST_F(SQLiteFixture, FailedPostKeepsEditStateAndFailedDeleteDeletesNothing) {
    db.ExecSQL("CREATE TABLE strict (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE)");
    db.ExecSQL("INSERT INTO strict (code) VALUES ('a'), ('b')");
    // Refuses the delete of a row while its code is 'a'. The message is SQLite's own error text,
    // which the test later looks for in the exception.
    db.ExecSQL("CREATE TRIGGER keep BEFORE DELETE ON strict WHEN old.code = 'a' "
               "BEGIN SELECT RAISE(ABORT, 'a stays'); END");
    auto t = Table("strict");
    t->Edit();
    // The current record is id 1 with code 'a'; 'b' already belongs to id 2, so the UNIQUE
    // constraint refuses the post.
    t->FieldByName("code")->SetAsString("b");
    try {
        t->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
    EXPECT_EQ(t->GetState(), dsEdit);
    EXPECT_EQ(t->FieldByName("code")->GetAsString(), "b");
    // No second Edit is needed: the failed post left the dataset in dsEdit with the user's value,
    // so correcting the field and posting again is enough.
    t->FieldByName("code")->SetAsString("c");
    t->Post();
    EXPECT_EQ(Scalar("SELECT code FROM strict WHERE id = 1").AsString(), "c");
    // Row 1 holds 'c' by now, which the trigger would let go. Setting it back to 'a' behind the
    // dataset arms the trigger, and Refresh makes the dataset read the new value.
    db.ExecSQL("UPDATE strict SET code = 'a' WHERE id = 1");
    t->Refresh();
    try {
        t->Delete();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("a stays"), std::string::npos);
    }
    EXPECT_EQ(t->GetRecordCount(), 2);
    EXPECT_EQ(Scalar("SELECT count(*) FROM strict").AsInt64(), 2);
    // code is left unset and so goes in as NULL. The record stays pending in dsInsert until Cancel
    // drops it and the count returns to 2.
    t->Append(); // NOT NULL violated
    EXPECT_THROW(t->Post(), EDatabaseError);
    EXPECT_EQ(t->GetState(), dsInsert);
    t->Cancel();
    EXPECT_EQ(t->GetRecordCount(), 2);
}

TEST_F(SQLiteFixture, QueryOnOneTableIsEditableAndFollowsItsOrder) {
    auto q = Query("SELECT id, name AS title FROM items WHERE id <= 10 ORDER BY id DESC");
    EXPECT_TRUE(q->GetEditable());
    EXPECT_EQ(q->GetRecordCount(), 10);
    EXPECT_EQ(q->FieldByName("title")->GetAsString(), "Name 10");
    q->Last();
    EXPECT_EQ(q->FieldByName("id")->GetAsInteger(), 1);
    // Taken on id 1, the tenth record of the descending result, and compared with id 10, the
    // first. By result position it comes later; comparing the rowids 1 and 10 would give the
    // opposite sign.
    const TBookmark b1 = q->GetBookmark();
    q->First();
    EXPECT_GT(q->CompareBookmarks(b1, q->GetBookmark()), 0); // result order, not rowid order
    q->Edit();
    // title is an alias in the query, so the post has to find its way back to the column name.
    q->FieldByName("title")->SetAsString("Top");
    q->Post();
    EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 10").AsString(), "Top");
    // The application rewrites the order and reopens.
    q->SetSQLText("SELECT id, name AS title FROM items WHERE id <= 10 ORDER BY title");
    // Assigning new SQL to an open query closes it; it does not run the new text until Open is
    // called.
    EXPECT_FALSE(q->GetActive());
    q->Open();
    // Id 10 is now called "Top", so by title the result runs from "Name 1" through "Name 9" to
    // "Top".
    EXPECT_EQ(q->FieldByName("title")->GetAsString(), "Name 1");
    q->Last();
    EXPECT_EQ(q->FieldByName("title")->GetAsString(), "Top");
}

TEST_F(SQLiteFixture, OtherQueriesAreReadOnlyCopiesOfTheirResult) {
    db.ExecSQL("CREATE TABLE tags (item INTEGER, tag TEXT)");
    db.ExecSQL("INSERT INTO tags VALUES (1, 'red'), (2, 'blue'), (2, 'green')");
    // A join, a grouping, DISTINCT, a computed column and a WITH clause. Each opens and returns
    // rows, but refuses Edit.
    const char* texts[] = {
        "SELECT i.name, t.tag FROM items i JOIN tags t ON t.item = i.id ORDER BY t.tag",
        "SELECT active, count(*) AS n FROM items GROUP BY active ORDER BY active",
        "SELECT DISTINCT active FROM items",
        "SELECT id * 2 AS twice FROM items WHERE id < 4",
        "WITH x AS (SELECT id FROM items) SELECT id FROM x WHERE id < 3",
    };
    for (const char* sql : texts) {
        SCOPED_TRACE(sql);
        auto q = Query(sql);
        EXPECT_FALSE(q->GetEditable());
        EXPECT_FALSE(q->GetCanModify());
        EXPECT_GT(q->GetRecordCount(), 0);
        EXPECT_THROW(q->Edit(), EDatabaseError);
    }
    auto j = Query(texts[0]);
    // Item 1 has one tag and item 2 has two, which makes three joined rows; sorted by tag they are
    // blue, green, red.
    EXPECT_EQ(j->GetRecordCount(), 3);
    EXPECT_EQ(j->FieldByName("tag")->GetAsString(), "blue");
    auto g = Query(texts[1]);
    // active splits the 50 rows into two halves, so the first group counts 25.
    EXPECT_EQ(g->FieldByName("n")->GetAsInteger(), 25);
}

TEST_F(SQLiteFixture, BadSQLRaisesAndLeavesTheQueryClosedAndUsable) {
    TSQLiteQuery q;
    q.SetDatabase(&db);
    // A syntax error, an unknown table, an empty text, a statement that returns no rows, and two
    // statements in one text. One query object takes them in turn, so each failure must leave it
    // fit for the next.
    const char* bad[] = {"SELEC * FROM items", "SELECT * FROM nowhere", "", "DELETE FROM items",
                         "SELECT 1; DELETE FROM items"};
    for (const char* sql : bad) {
        SCOPED_TRACE(sql);
        q.SetSQLText(sql);
        EXPECT_THROW(q.Open(), EDatabaseError);
        EXPECT_FALSE(q.GetActive());
    }
    // Two of the texts contain DELETE FROM items. The full count shows that neither was carried
    // out, even though the second begins with a valid SELECT.
    EXPECT_EQ(Scalar("SELECT count(*) FROM items").AsInt64(), 50);
    q.SetSQLText("SELECT * FROM items");
    q.Open();
    EXPECT_EQ(q.GetRecordCount(), 50);
    TSQLiteTable t;
    t.SetDatabase(&db);
    t.SetTableName("missing");
    EXPECT_THROW(t.Open(), EDatabaseError);
    // Has a table name but neither a database nor a file name, so there is nothing to open it on.
    TSQLiteTable nodb;
    nodb.SetTableName("items");
    EXPECT_THROW(nodb.Open(), EDatabaseError);
    TSQLiteDatabase broken;
    // SQLite can create a missing file but not missing directories, so this open has to fail.
    broken.SetFileName(dir.File("no/such/dir.db"));
    EXPECT_THROW(broken.Open(), EDatabaseError);
}

TEST_F(SQLiteFixture, ValuesAreBoundAndIdentifiersQuoted) {
    // Pasted into a statement, this text would close the literal and drop the table. Bound as a
    // value it is plain text, to be compared and stored unchanged.
    const std::string evil = "x'); DROP TABLE items; --";
    auto q = std::make_unique<TSQLiteQuery>();
    q->SetDatabase(&db);
    q->SetSQLText("SELECT id, name FROM items WHERE name = ? OR id = :id");
    // Values go by position, whatever the placeholder looks like: the text to ?, 3 to :id. No row
    // has that name yet, so one record matches, by its id.
    q->Params() = {evil, 3};
    q->Open();
    EXPECT_EQ(q->GetRecordCount(), 1);
    q->Edit();
    q->FieldByName("name")->SetAsString(evil);
    q->Post();
    EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 3").AsString(), evil);
    // One value for two placeholders. Open must raise instead of running with one of them unbound.
    q->Params() = {1};
    q->Close();
    EXPECT_THROW(q->Open(), EDatabaseError); // wrong number of values
    // A table whose name and columns need quoting.
    db.ExecSQL("CREATE TABLE \"odd \"\"name\" (\"col \"\"q\" TEXT)");
    // The name is given as it really is, odd "name, without the doubled quotes that SQL needs; the
    // dataset does the quoting, and the same holds for the column below.
    auto t = Table("odd \"name");
    t->Append();
    t->FieldByName("col \"q")->SetAsString(evil);
    t->Post();
    EXPECT_EQ(Scalar("SELECT count(*) FROM items").AsInt64(), 50);
    EXPECT_EQ(TSQLiteDatabase::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST_F(SQLiteFixture, TransactionsNestAndRollBack) {
    db.StartTransaction();
    // A second start inside a transaction is counted, not refused.
    db.StartTransaction();
    db.ExecSQL("DELETE FROM items WHERE id > ?", {10});
    db.Commit(); // inner: nothing yet
    EXPECT_TRUE(db.GetInTransaction());
    // A single Rollback undoes the outer transaction together with the inner one already
    // committed: the 40 deleted rows are back, and no transaction is left for the Commit below.
    db.Rollback();
    EXPECT_FALSE(db.GetInTransaction());
    EXPECT_EQ(Scalar("SELECT count(*) FROM items").AsInt64(), 50);
    EXPECT_THROW(db.Commit(), EDatabaseError);
    TStringList names;
    db.GetTableNames(&names);
    EXPECT_EQ(names.GetCommaText(), "items");
    // Closing the connection closes its datasets.
    auto t = Table();
    db.Close();
    // The object outlives the close: db.Close closes the dataset without destroying it, so it can
    // still be asked.
    EXPECT_FALSE(t->GetActive());
}

TEST_F(SQLiteFixture, LocateAndLookupSearchInTheResultOrder) {
    // Ids 50 down to 6 give 45 records, and the record number is 51 minus the id.
    auto q = Query("SELECT id, name, born FROM items WHERE id > 5 ORDER BY id DESC");
    EXPECT_TRUE(q->Locate("name", "name 7", {loCaseInsensitive}));
    EXPECT_EQ(q->FieldByName("id")->GetAsInteger(), 7);
    // A search that fails leaves the current record where it was, here on id 7.
    EXPECT_FALSE(q->Locate("id", 3)); // in the table, not in the result
    EXPECT_EQ(q->FieldByName("id")->GetAsInteger(), 7);
    EXPECT_TRUE(q->Locate("name", "Name 4", {loPartialKey})); // Name 49..40 match: the first in result order
    EXPECT_EQ(q->FieldByName("id")->GetAsInteger(), 49);
    // The values follow the order of the field names. A date value has to match the date stored as
    // text, and the text "10" the integer id; id 10 is record 51 - 10 = 41.
    EXPECT_TRUE(q->Locate("born;id", std::vector<Variant>{EncodeDateTime(2000, 1, 10), "10"}));
    EXPECT_EQ(q->GetRecNo(), 41);
    // Lookup returns a value from another record without moving there, so the record number stays
    // 41.
    EXPECT_EQ(q->Lookup("id", 20, "name").AsString(), "Name 20");
    EXPECT_EQ(q->GetRecNo(), 41);
}

TEST_F(SQLiteFixture, ClosedDatasetsListTheirFieldsForTheDesigner) {
    TSQLiteTable t;
    t.SetDatabase(&db);
    t.SetTableName("items");
    TStringList names;
    // Reads the columns from the database while the dataset stays closed.
    t.GetFieldNames(&names);
    EXPECT_EQ(names.GetCommaText(), "id,name,amount,active,born");
    EXPECT_FALSE(t.GetActive());
    EXPECT_EQ(t.GetFieldDefs()->Find("born")->GetDataType(), ftDate);
    // Persistent fields made from those defs bind at open.
    TComponent form(nullptr);
    TField* f = t.GetFieldDefs()->Find("name")->CreateField(&form);
    t.Open();
    // One field created beforehand is enough to stop the dataset from making its own, so it has 1
    // field and not 5. f is that same object, now bound to the data.
    EXPECT_FALSE(t.GetDefaultFields());
    EXPECT_EQ(t.GetFieldCount(), 1);
    EXPECT_EQ(f->GetAsString(), "Name 1");
}

// Writing the column that is the table's rowid gives the record a new key: the record stays in place with its
// values, its bookmark follows, later posts reach it, and the file has it after reopening.
TEST_F(SQLiteFixture, WritingTheRowidColumnKeepsTheRecord) {
    const char* texts[] = {"", "SELECT id, name FROM items ORDER BY id DESC"}; // a table; a query in key order
    for (const char* sql : texts) {
        SCOPED_TRACE(*sql ? sql : "table");
        std::unique_ptr<TSQLiteDataSet> ds;
        if (*sql)
            ds = Query(sql);
        else
            ds = Table();
        // Both passes work on the same file. In the first, record 2 is id 2 and becomes 1002. The
        // second query then shows 1002 first, so its record 2 is id 50, which becomes 150.
        ds->SetRecNo(2);
        const int was = ds->FieldByName("id")->GetAsInteger();
        const int moved = *sql ? 100 + was : 1000 + was; // beyond its neighbours either way
        ds->Edit();
        ds->FieldByName("id")->SetAsInteger(moved);
        ds->FieldByName("name")->SetAsString("Moved");
        ds->Post();
        // Id 1002 would come last if the table were read again, but the open dataset keeps the
        // record in its place.
        EXPECT_EQ(ds->GetRecNo(), 2);
        EXPECT_EQ(ds->FieldByName("id")->GetAsInteger(), moved);
        EXPECT_EQ(ds->FieldByName("name")->GetAsString(), "Moved");
        // Taken after the post, so it has to stand for the record under its new key.
        const TBookmark b = ds->GetBookmark();
        ds->First();
        EXPECT_TRUE(ds->BookmarkValid(b));
        ds->SetBookmark(b);
        EXPECT_EQ(ds->FieldByName("name")->GetAsString(), "Moved");
        ds->Edit();
        ds->FieldByName("name")->SetAsString("Moved twice");
        ds->Post();
        EXPECT_TRUE(ds->Locate("id", moved));
        EXPECT_EQ(ds->GetRecNo(), 2);
        EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = ?", {moved}).AsString(), "Moved twice");
        // The old key finds no row and the count below is still 50: the row was moved, not copied.
        EXPECT_TRUE(Scalar("SELECT name FROM items WHERE id = ?", {was}).IsNull());
        EXPECT_EQ(Scalar("SELECT count(*) FROM items").AsInt64(), 50);
    }
    db.Close();
    TSQLiteTable again;
    again.SetFileName(file);
    again.SetTableName("items");
    again.Open();
    again.Last();
    // 1002 is the highest rowid, above the 150 from the second pass, so Last lands on the record
    // moved first.
    EXPECT_EQ(again.FieldByName("id")->GetAsInteger(), 1002);
    EXPECT_EQ(again.FieldByName("name")->GetAsString(), "Moved twice");
}

// SQLite keeps whatever a column is given: a stored value its field's kind cannot read is shown as stored (so a
// grid can paint the row), while reading it as that kind, or writing such a text, raises.
TEST_F(SQLiteFixture, StoredValuesOfAnotherKindAreShownAsStored) {
    // Declared column types do not stop SQLite from storing these texts, since none of them can be
    // converted to a number.
    db.ExecSQL("UPDATE items SET id = 2, amount = 'abc', active = 'maybe', born = 'soon' WHERE id = 2");
    auto t = Table();
    t->SetRecNo(2);
    const struct {
        const char* field;
        const char* shown;
    } cases[] = {{"amount", "abc"}, {"active", "maybe"}, {"born", "soon"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TField* f = t->FieldByName(c.field);
        EXPECT_EQ(f->GetDisplayText(), c.shown);
        EXPECT_EQ(f->GetText(), c.shown);
        EXPECT_EQ(f->GetAsString(), c.shown);
        t->Edit();
        // The very text that the field just returned is refused as input. Cancel then ends the
        // edit, so the next field starts from the stored record.
        EXPECT_THROW(f->SetAsString(c.shown), EDatabaseError);
        t->Cancel();
    }
    // The typed getters raise rather than pass off an unreadable value as 0, false or an empty
    // date.
    EXPECT_THROW(t->FieldByName("amount")->GetAsFloat(), EDatabaseError);
    EXPECT_THROW(t->FieldByName("active")->GetAsBoolean(), EDatabaseError);
    EXPECT_THROW(t->FieldByName("born")->GetAsDateTime(), EDatabaseError);
}

// A table without rowids is read in primary key order and written by its primary key (of two columns here): posts,
// inserts and deletes reach the file and survive reopening; refused ones change neither the table nor the dataset.
TEST_F(SQLiteFixture, TablesWithoutRowidsAreWrittenByTheirPrimaryKey) {
    db.ExecSQL("CREATE TABLE stock (shop TEXT, item INTEGER, qty INTEGER NOT NULL, PRIMARY KEY (shop, item)) "
               "WITHOUT ROWID");
    db.ExecSQL("INSERT INTO stock VALUES ('b', 1, 10), ('a', 2, 20), ('a', 1, 30)");
    // Guards the row with qty 30, which is ('a', 1), the first in key order.
    db.ExecSQL("CREATE TRIGGER keep BEFORE DELETE ON stock WHEN old.qty = 30 BEGIN SELECT RAISE(ABORT, 'kept'); END");
    {
        auto t = Table("stock");
        EXPECT_TRUE(t->GetEditable());
        ASSERT_EQ(t->GetRecordCount(), 3);
        EXPECT_EQ(t->FieldByName("qty")->GetAsInteger(), 30); // ('a', 1) first
        // Key order is ('a', 1), ('a', 2), ('b', 1), whatever the order of insertion. This step
        // reaches ('a', 2), and Last below reaches ('b', 1).
        t->Next();
        t->Edit();
        t->FieldByName("qty")->SetAsInteger(21);
        t->Post();
        t->Last();
        t->Edit();
        t->FieldByName("item")->SetAsInteger(7); // a key column: the row moves to its new key in the file
        t->Post();
        EXPECT_EQ(t->FieldByName("item")->GetAsInteger(), 7);
        t->Append();
        t->FieldByName("shop")->SetAsString("c");
        t->FieldByName("item")->SetAsInteger(1);
        t->FieldByName("qty")->SetAsInteger(5);
        t->Post();
        EXPECT_EQ(t->GetRecordCount(), 4);
        // A key taken already: the post fails, the user's values stay, nothing was written.
        t->Append();
        t->FieldByName("shop")->SetAsString("a");
        t->FieldByName("item")->SetAsInteger(2);
        t->FieldByName("qty")->SetAsInteger(99);
        EXPECT_THROW(t->Post(), EDatabaseError);
        EXPECT_EQ(t->GetState(), dsInsert);
        EXPECT_EQ(t->FieldByName("qty")->GetAsInteger(), 99);
        t->Cancel();
        t->First();
        EXPECT_THROW(t->Delete(), EDatabaseError); // the trigger keeps ('a', 1)
        EXPECT_EQ(t->GetRecordCount(), 4);
        // The refused delete left the dataset on the first record, so one step leads to ('a', 2).
        t->Next();
        t->Delete(); // ('a', 2)
        EXPECT_EQ(t->GetRecordCount(), 3);
    }
    db.Close();
    TSQLiteTable again;
    again.SetFileName(file);
    again.SetTableName("stock");
    again.Open();
    std::vector<std::string> rows;
    for (again.First(); !again.GetEOF(); again.Next())
        rows.push_back(again.FieldByName("shop")->GetAsString() + again.FieldByName("item")->GetAsString() + "=" +
                       again.FieldByName("qty")->GetAsString());
    // ('a', 1) was kept by the trigger, ('b', 1) moved to item 7 and ('c', 1) was added. ('a', 2)
    // is gone, and the refused quantity 99 appears nowhere.
    EXPECT_EQ(rows, (std::vector<std::string>{"a1=30", "b7=10", "c1=5"}));
}

// A read-only connection reads everything and refuses every change before it reaches SQLite; it never creates a
// file that is not there.
TEST_F(SQLiteFixture, ReadOnlyConnectionsRefuseChanges) {
    // SetUp opened the connection for writing, and the mode can be changed only while it is
    // closed.
    db.Close();
    db.SetReadOnly(true);
    db.Open();
    EXPECT_THROW(db.SetFileName(dir.File("other.db")), EDatabaseError); // only while closed
    EXPECT_THROW(db.SetReadOnly(false), EDatabaseError);
    auto t = Table();
    EXPECT_FALSE(t->GetEditable());
    EXPECT_FALSE(t->GetCanModify());
    EXPECT_FALSE(t->FieldByName("name")->GetCanModify());
    for (auto op : std::vector<std::function<void()>>{[&] { t->Edit(); }, [&] { t->Append(); }, [&] { t->Delete(); }})
        EXPECT_THROW(op(), EDatabaseError);
    // The refused calls must not leave the dataset half way into an edit or insert.
    EXPECT_EQ(t->GetState(), dsBrowse);
    EXPECT_EQ(t->GetRecordCount(), 50);
    TSQLiteDatabase missing;
    missing.SetReadOnly(true);
    missing.SetFileName(dir.File("missing.db"));
    EXPECT_THROW(missing.Open(), EDatabaseError);
    // Opening a SQLite file for writing may create it; a failed read-only open must leave no empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db")));
}

// Reopening reuses what the connection prepared for the last open; a schema changed in between, by this connection
// or by another one, must show as it is now.
TEST_F(SQLiteFixture, ReopeningAfterTheSchemaChangedShowsTheNewSchema) {
    auto t = Table();
    auto q = Query("SELECT id, name FROM items ORDER BY name DESC");
    t->Close();
    q->Close();
    db.ExecSQL("ALTER TABLE items ADD COLUMN extra INTEGER DEFAULT 7");
    t->Open();
    // The column was added while the dataset was closed. Existing rows report its default, 7,
    // although no value was ever written to them.
    ASSERT_NE(t->FindField("extra"), nullptr);
    EXPECT_EQ(t->FieldByName("extra")->GetAsInteger(), 7);
    EXPECT_EQ(t->GetRecordCount(), 50);

    // Another connection drops the table and makes it again with other rows and columns.
    t->Close();
    {
        TSQLiteDatabase other;
        other.SetFileName(file);
        other.Open();
        // ExecSQL runs several statements from one text, which a query's Open refuses.
        other.ExecSQL("DROP TABLE items; CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, note TEXT); "
                      "INSERT INTO items VALUES (1, 'only', 'n')");
    }
    // The query's own text still fits, because the new table also has id and name; it must return
    // the one new row and not the 50 old ones.
    q->Open();
    EXPECT_EQ(q->GetRecordCount(), 1);
    EXPECT_EQ(q->FieldByName("name")->GetAsString(), "only");
    t->Open();
    // id, name and note: the columns of the table as it is now, with none left over from the
    // earlier one.
    EXPECT_EQ(t->GetFieldCount(), 3);
    EXPECT_EQ(t->FieldByName("note")->GetAsString(), "n");
    t->Close();
    q->Close();
    db.ExecSQL("DROP TABLE items");
    // The table is gone, so opening has to fail even though both datasets opened with the same
    // settings before.
    EXPECT_THROW(t->Open(), EDatabaseError);
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_FALSE(q->GetActive());
}
