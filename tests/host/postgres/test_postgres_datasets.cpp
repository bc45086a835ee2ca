// PostgreSQL datasets against a real server: types, key order with and without gaps, bookmarks, posts that reach
// the server, queries with editable SQL, bound values and quoted names, the server's errors, transactions, and
// connections that never show their password.
#include <gtest/gtest.h>

#include "host/DB.h"
#include "host/postgres/PostgresFixture.h"

using namespace host;

namespace {

// Drives tables and queries over one open connection, Db, and compares what a dataset shows with
// what Scalar reads straight from the server. The helpers return datasets that are already open
// and owned by the test body, so they are destroyed before Db, which belongs to the fixture. A
// test that reads items calls MakeItems first, because the schema starts empty. Changes made
// through Db bypass the datasets, and the tests use that to play another user; an open dataset is
// then refreshed, or meets the change when it posts or deletes.
struct PostgresDataSets : orvtest::PostgresTest {
    // The dataset is named "Items" whatever table it opens. That name is the prefix of its error
    // messages, so a refused post on table strict still reads "Items: duplicate key value ...".
    std::unique_ptr<TPostgresTable> Table(const std::string& Name) {
        auto T = std::make_unique<TPostgresTable>();
        T->SetName("Items");
        T->SetDatabase(&Db);
        T->SetTableName(Name);
        T->Open();
        return T;
    }
    // Params fill $1, $2 and so on in order and have to be set before Open, which runs the
    // statement. A failing Open throws out of the helper, so tests of bad SQL build their own
    // query.
    std::unique_ptr<TPostgresQuery> Query(const std::string& SQL, const std::vector<Variant>& Params = {}) {
        auto Q = std::make_unique<TPostgresQuery>();
        Q->SetName("Query");
        Q->SetDatabase(&Db);
        Q->SetSQLText(SQL);
        Q->Params() = Params;
        Q->Open();
        return Q;
    }
    // items(id serial, name, amount, active, born): Rows rows, id = i, name = "Name i", amount = i * 1.5.
    void MakeItems(int Rows) {
        Db.ExecSQL("CREATE TABLE orvtest.items (id serial PRIMARY KEY, name varchar(30) NOT NULL, amount float8, "
                   "active boolean, born date)");
        // Odd ids are active, and born is i - 1 days after 2000-01-01, so row 10 has amount 15,
        // active false and born 2000-01-10. The ids are drawn from the serial's sequence, so the
        // next insert without an id gets Rows + 1.
        Db.ExecSQL("INSERT INTO orvtest.items (name, amount, active, born) SELECT 'Name ' || i, i * 1.5, i % 2 = 1, "
                   "DATE '2000-01-01' + (i - 1) FROM generate_series(1, $1::int) i",
                   {Variant(Rows)});
    }
    // Walks the whole dataset from First and leaves it at the end, so a caller that needs a
    // current record must move again afterwards. Each value is followed by a comma, the last one
    // too: three rows give "5,4,3,".
    std::string Ids(TDataSet* D, const char* Field = "id") {
        std::string S;
        for (D->First(); !D->GetEOF(); D->Next())
            S += D->FieldByName(Field)->GetAsString() + ",";
        return S;
    }
    // Only EDatabaseError is turned into text; an exception of another type escapes and fails the
    // test. When nothing is thrown the result is "<no error>", which makes a search for the
    // expected message fail.
    std::string ErrorOf(const std::function<void()>& Action) {
        try {
            Action();
        } catch (const EDatabaseError& E) {
            return E.what();
        }
        return "<no error>";
    }
};

} // namespace

TEST_F(PostgresDataSets, TablesMapTheServerTypesAndReadInKeyOrder) {
    Db.ExecSQL("CREATE TABLE kinds (id int8 PRIMARY KEY, s int2, i int4, v varchar(12), c char(3), t text, "
               "f float8, n numeric(10, 2), m money, b boolean, d date, ts timestamp, tz timestamptz, tm time, "
               "raw bytea, pic bytea, j jsonb)");
    // raw and pic are both bytea, yet different field types are expected of them below: pic's
    // value starts with a PNG signature. Its length of 12 is the 8 signature bytes and "rest".
    Db.ExecSQL("INSERT INTO kinds VALUES (7, 2, 3, 'vv', 'ab', 'text', 0.5, 12.25, 9.5, true, '2024-02-29', "
               "'2024-02-29 13:14:15.5', '2024-02-29 13:14:15+00', '01:02:03', '\\x0001', $1, '{\"a\": 1}')",
               {Variant(std::string("\x89PNG\r\n\x1a\nrest", 12))});
    auto K = Table("kinds");
    // One entry for each column of kinds, in the order of the CREATE TABLE; a column added there
    // needs its entry here and a new count in the two lines below.
    const TFieldType Want[] = {ftLargeint, ftSmallint, ftInteger, ftString, ftString, ftString,
                               ftFloat,    ftFloat,    ftCurrency, ftBoolean, ftDate, ftDateTime,
                               ftDateTime, ftTime,     ftBlob,     ftGraphic, ftString};
    ASSERT_EQ(K->GetFieldCount(), 17);
    for (int I = 0; I < 17; ++I)
        EXPECT_EQ(K->GetFields()->Fields(I)->GetDataType(), Want[I]) << K->GetFields()->Fields(I)->GetFieldName();
    EXPECT_EQ(K->FieldByName("v")->GetSize(), 12);
    // The server pads char(3) with blanks, so the stored 'ab' comes back with a trailing space.
    EXPECT_EQ(K->FieldByName("c")->GetAsString(), "ab ");
    EXPECT_DOUBLE_EQ(K->FieldByName("n")->GetAsFloat(), 12.25);
    EXPECT_EQ(K->FieldByName("n")->GetSize(), 2); // the column's scale
    EXPECT_EQ(K->FieldByName("f")->GetSize(), 0);
    // The value is only shown, not posted: with a scale of 2 the display text of 29.2 gets its
    // second decimal, "29.20". Cancel drops the change, so the row on the server keeps 12.25.
    K->Edit();
    K->FieldByName("n")->SetAsFloat(29.2);
    EXPECT_EQ(K->FieldByName("n")->GetDisplayText(), "29.20");
    K->Cancel();
    EXPECT_DOUBLE_EQ(K->FieldByName("m")->GetAsFloat(), 9.5);
    EXPECT_TRUE(K->FieldByName("b")->GetAsBoolean());
    EXPECT_EQ(K->FieldByName("d")->GetAsString(), "2024-02-29");
    EXPECT_EQ(DateTimeToISO(K->FieldByName("ts")->GetAsFloat()), "2024-02-29 13:14:15.500");
    EXPECT_EQ(TimeToISO(K->FieldByName("tm")->GetAsFloat()), "01:02:03");
    // The length is given because a plain C string would end at the first zero byte and compare as
    // empty.
    EXPECT_EQ(K->FieldByName("raw")->GetAsString(), std::string("\0\1", 2));
    EXPECT_EQ(K->FieldByName("j")->GetAsString(), "{\"a\": 1}");
    EXPECT_TRUE(K->GetEditable());

    // The sample: a gapless key is a run; deleting from the middle makes the keys a list.
    TPostgresTable Customers;
    Customers.SetDatabase(&Db);
    Customers.SetTableName("public.customers");
    Customers.Open();
    EXPECT_EQ(Customers.GetRecordCount(), 1000);
    EXPECT_EQ(Customers.FieldByName("name")->GetAsString(), "Customer 1");
    Customers.Last();
    EXPECT_EQ(Customers.FieldByName("id")->GetAsInteger(), 1000);
    EXPECT_EQ(Customers.GetRecNo(), 1000);
    Customers.SetRecNo(500);
    EXPECT_DOUBLE_EQ(Customers.FieldByName("balance")->GetAsFloat(), 625.0);
    MakeItems(300);
    // Every tenth id goes, 30 of the 300, so each block of ten ids holds nine records and record
    // numbers no longer equal ids.
    Db.ExecSQL("DELETE FROM items WHERE id % 10 = 0");
    auto Items = Table("items");
    EXPECT_EQ(Items->GetRecordCount(), 270);
    Items->SetRecNo(100); // ids 1..9, 11..19, ...: record 100 is id 111
    EXPECT_EQ(Items->FieldByName("id")->GetAsInteger(), 111);
    // Ids 111 to 119 are records 100 to 108, so nine steps on is record 109. That is id 121,
    // because 120 was deleted.
    EXPECT_EQ(Items->MoveBy(9), 9);
    EXPECT_EQ(Items->FieldByName("id")->GetAsInteger(), 121);
    EXPECT_TRUE(Items->Locate("name", "Name 299"));
    EXPECT_EQ(Items->GetRecNo(), 270);
    Items->CheckConsistency();
}

TEST_F(PostgresDataSets, PostsInsertsAndDeletesReachTheServerAndBookmarksFollowTheRecords) {
    MakeItems(50);
    {
        auto T = Table("items");
        T->SetRecNo(10);
        // Taken while the record is number 10. Deleting record 5 moves it to number 9, so the
        // bookmark must follow the record and not its position.
        const TBookmark Tenth = T->GetBookmark();
        T->Edit();
        T->FieldByName("name")->SetAsString("Renamed");
        T->FieldByName("born")->SetAsString("2024-02-29");
        T->FieldByName("active")->SetAsBoolean(true);
        T->Post();
        T->SetRecNo(5);
        T->Delete();
        T->Append();
        // The id is left unset, so the server draws it from the sequence: 50 rows were made, so it
        // is 51. With one record deleted and one added the count is 50 again.
        T->FieldByName("name")->SetAsString("New one");
        T->FieldByName("amount")->SetAsFloat(0.25);
        T->Post();
        EXPECT_EQ(T->FieldByName("id")->GetAsInteger(), 51) << "the server's own key came back";
        const TBookmark Added = T->GetBookmark();
        EXPECT_EQ(T->GetRecordCount(), 50);
        T->SetBookmark(Tenth);
        EXPECT_EQ(T->FieldByName("name")->GetAsString(), "Renamed");
        EXPECT_EQ(T->GetRecNo(), 9) << "one record before it was deleted";
        EXPECT_LT(T->CompareBookmarks(Tenth, Added), 0);
        T->CheckConsistency();
    }
    // A dataset with a connection of its own sees what reached the server.
    TPostgresTable Again;
    // Another session sees only committed rows, so these checks also prove that the posts and the
    // delete were committed. Reading over Db could not tell, since a session sees its own
    // uncommitted work.
    Again.SetConnectionString(Connection());
    Again.SetTableName("items");
    Again.Open();
    EXPECT_EQ(Again.GetRecordCount(), 50);
    EXPECT_TRUE(Again.Locate("id", 10));
    EXPECT_EQ(Again.FieldByName("name")->GetAsString(), "Renamed");
    EXPECT_EQ(Again.FieldByName("born")->GetAsString(), "2024-02-29");
    EXPECT_FALSE(Again.Locate("id", 5));
    Again.Last();
    EXPECT_EQ(Again.FieldByName("name")->GetAsString(), "New one");
    EXPECT_DOUBLE_EQ(Again.FieldByName("amount")->GetAsFloat(), 0.25);
    EXPECT_TRUE(Again.FieldByName("born")->IsNull());
    EXPECT_EQ(Scalar("SELECT born::text FROM items WHERE id = 10").AsString(), "2024-02-29");
    EXPECT_EQ(Scalar("SELECT active FROM items WHERE id = 10").AsBoolean(), true);

    // Rows others added or removed show after Refresh; the current record stays.
    Db.ExecSQL("INSERT INTO items (name) VALUES ('Third party'); DELETE FROM items WHERE id = 1");
    Again.SetRecNo(20);
    const int64_t Current = Again.FieldByName("id")->GetAsInteger();
    Again.Refresh();
    // One row came and one went, so the count is 50 before and after. It is the name of the last
    // record, checked below, that shows the rows were read again.
    EXPECT_EQ(Again.GetRecordCount(), 50);
    EXPECT_EQ(Again.FieldByName("id")->GetAsInteger(), Current);
    Again.Last();
    EXPECT_EQ(Again.FieldByName("name")->GetAsString(), "Third party");
}

TEST_F(PostgresDataSets, RefusedPostsKeepEditStateAndRefusedDeletesDeleteNothing) {
    Db.ExecSQL("CREATE TABLE strict (id serial PRIMARY KEY, code text NOT NULL UNIQUE)");
    Db.ExecSQL("INSERT INTO strict (code) VALUES ('a'), ('b')");
    // Returning old lets the delete go on, while the exception refuses it for code 'a'. The
    // trigger looks at the row on the server, not at what a dataset holds.
    Db.ExecSQL("CREATE FUNCTION keep_a() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "IF old.code = 'a' THEN RAISE EXCEPTION 'a stays'; END IF; RETURN old; END $$");
    Db.ExecSQL("CREATE TRIGGER keep BEFORE DELETE ON strict FOR EACH ROW EXECUTE FUNCTION keep_a()");
    auto T = Table("strict");
    T->Edit();
    T->FieldByName("code")->SetAsString("b");
    const std::string Unique = ErrorOf([&] { T->Post(); });
    EXPECT_NE(Unique.find("Items: duplicate key value violates unique constraint"), std::string::npos) << Unique;
    EXPECT_EQ(T->GetState(), dsEdit);
    EXPECT_EQ(T->FieldByName("code")->GetAsString(), "b");
    // The refused post left the dataset in edit state, so the value can be corrected and posted
    // without another Edit.
    T->FieldByName("code")->SetAsString("c");
    T->Post();
    EXPECT_EQ(Scalar("SELECT code FROM strict WHERE id = 1").AsString(), "c");
    // Record 1 gets its 'a' back behind the dataset's back, so that the trigger refuses the delete
    // below. Refresh brings the dataset in line first.
    Db.ExecSQL("UPDATE strict SET code = 'a' WHERE id = 1");
    T->Refresh();
    EXPECT_NE(ErrorOf([&] { T->Delete(); }).find("a stays"), std::string::npos);
    EXPECT_EQ(T->GetRecordCount(), 2);
    EXPECT_EQ(Scalar("SELECT count(*) FROM strict").AsInt64(), 2);
    T->Append(); // NOT NULL violated
    EXPECT_NE(ErrorOf([&] { T->Post(); }).find("null value"), std::string::npos);
    EXPECT_EQ(T->GetState(), dsInsert);
    T->Cancel();
    EXPECT_EQ(T->GetRecordCount(), 2);

    // Inside the application's transaction a refused post leaves the transaction usable.
    Db.StartTransaction();
    T->Last();
    T->Edit();
    T->FieldByName("code")->SetAsString("a");
    // Record 2 asks for the 'a' that record 1 holds. PostgreSQL refuses further statements in a
    // transaction after an error until it is rolled back, at least to a savepoint, so the second
    // Post and the Commit work only if the failed post was undone by itself.
    EXPECT_THROW(T->Post(), EDatabaseError);
    T->FieldByName("code")->SetAsString("z");
    T->Post();
    Db.Commit();
    EXPECT_EQ(Scalar("SELECT code FROM strict WHERE id = 2").AsString(), "z");

    // A record another user deleted cannot be posted or deleted, and says so; the dataset then shows the table as
    // it is, and nothing else was deleted.
    Db.ExecSQL("DELETE FROM strict WHERE id = 2");
    T->Edit();
    T->FieldByName("code")->SetAsString("gone");
    EXPECT_NE(ErrorOf([&] { T->Post(); }).find("deleted by another user"), std::string::npos);
    T->Cancel();
    EXPECT_EQ(T->GetRecordCount(), 1);
    Db.ExecSQL("UPDATE strict SET code = 'q' WHERE id = 1"); // the trigger keeps an 'a'
    Db.ExecSQL("DELETE FROM strict WHERE id = 1");
    // The dataset still lists the record that was just deleted on the server. No Refresh follows,
    // so the refused delete itself must bring the record count down to 0.
    EXPECT_NE(ErrorOf([&] { T->Delete(); }).find("deleted by another user"), std::string::npos);
    EXPECT_EQ(T->GetRecordCount(), 0);
}

TEST_F(PostgresDataSets, AQueryOnOneTableIsEditableAndFollowsItsOrder) {
    MakeItems(20);
    // Amount is id * 1.5, so descending amounts give descending ids, and the parameter keeps ids 1
    // to 5. The closing semicolon is part of the test: the text must still open as one editable
    // statement.
    auto Q = Query("SELECT id, name, amount FROM items WHERE id <= $1 ORDER BY amount DESC;", {Variant(5)});
    EXPECT_EQ(Ids(Q.get()), "5,4,3,2,1,");
    EXPECT_TRUE(Q->GetEditable());
    ASSERT_TRUE(Q->Locate("name", "name 2", {loCaseInsensitive}));
    EXPECT_EQ(Q->GetRecNo(), 4);
    const TBookmark Two = Q->GetBookmark();
    Q->Edit();
    Q->FieldByName("name")->SetAsString("Two");
    Q->Post();
    EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 2").AsString(), "Two");
    // The first record is id 5. Without it the order is 4, 3, 2, 1, which puts the bookmarked id 2
    // at record 3 instead of 4.
    Q->First();
    Q->Delete(); // id 5
    EXPECT_EQ(Scalar("SELECT count(*) FROM items").AsInt64(), 19);
    Q->SetBookmark(Two);
    EXPECT_EQ(Q->GetRecNo(), 3);
    EXPECT_TRUE(Q->Locate("name", "Na", {loPartialKey}));
    EXPECT_EQ(Q->FieldByName("id")->GetAsInteger(), 4) << "the first match in the query's order";
    EXPECT_EQ(Q->Lookup("id", Variant(3), "name").AsString(), "Name 3");
    EXPECT_TRUE(Q->Lookup("id", Variant(5), "name").IsNull()) << "deleted";
    EXPECT_EQ(Q->FieldByName("id")->GetAsInteger(), 4) << "Lookup does not move";

    // Writing the key column keeps the record where it is, under its new key.
    Q->Edit();
    // Id 400 no longer meets the query's id <= 5, yet the open dataset keeps the record at number
    // 1. Running the query again would leave it out.
    Q->FieldByName("id")->SetAsInteger(400);
    Q->Post();
    const TBookmark Moved = Q->GetBookmark();
    Q->First();
    Q->SetBookmark(Moved);
    EXPECT_EQ(Q->FieldByName("id")->GetAsInteger(), 400);
    EXPECT_EQ(Q->GetRecNo(), 1);
    EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 400").AsString(), "Name 4");
    Q->CheckConsistency();
}

TEST_F(PostgresDataSets, OtherResultsAreReadOnlyCopiesInTheirOwnOrder) {
    MakeItems(10);
    // Ids holds the expected values in the result's own order. In the case without a key the
    // column called id is really amount, so ids 2 and 3 read as 3 and 4.5. In the aggregate it is
    // a count: of ten items five are active and five are not, hence "5,5,".
    struct Case {
        const char* What;
        const char* SQL;
        const char* Ids;
    } Cases[] = {
        {"an expression", "SELECT id, upper(name) AS big FROM items ORDER BY id DESC LIMIT 3", "10,9,8,"},
        {"a join repeating the key", "SELECT i.id, i.name FROM items i JOIN generate_series(1, 2) g ON true "
                                     "WHERE i.id <= 2 ORDER BY i.id, g",
         "1,1,2,2,"},
        {"no key listed", "SELECT name, amount AS id FROM items WHERE id IN (2, 3) ORDER BY id", "3,4.5,"},
        {"values", "VALUES (3, 'c'), (1, 'a')", "3,1,"},
        {"an aggregate", "WITH g AS (SELECT active, count(*) AS id FROM items GROUP BY active) SELECT * FROM g "
                         "ORDER BY active",
         "5,5,"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        auto Q = Query(C.SQL);
        // PostgreSQL names the columns of a bare VALUES list column1, column2 and so on, so that
        // case has no id to read.
        const char* Key = std::string(C.What) == "values" ? "column1" : "id";
        EXPECT_EQ(Ids(Q.get(), Key), C.Ids);
        EXPECT_FALSE(Q->GetEditable());
        Q->First();
        EXPECT_THROW(Q->Edit(), EDatabaseError);
        EXPECT_EQ(Q->GetState(), dsBrowse);
    }
    auto Q = Query(Cases[0].SQL);
    EXPECT_TRUE(Q->Locate("big", "NAME 9"));
    EXPECT_EQ(Q->GetRecNo(), 2);

    // A table without an integer key reads in the order of its own key, read-only.
    Db.ExecSQL("CREATE TABLE codes (code text PRIMARY KEY, label text); "
               "INSERT INTO codes VALUES ('b', 'second'), ('a', 'first'), ('c', 'third')");
    auto Codes = Table("codes");
    EXPECT_EQ(Ids(Codes.get(), "label"), "first,second,third,");
    EXPECT_FALSE(Codes->GetEditable());
    EXPECT_TRUE(Codes->Locate("code", "c"));
    EXPECT_EQ(Codes->GetRecNo(), 3);
    // Codes and Q are still in scope, so they are closed by hand before the count of leftover
    // tables. The queries of the loop were destroyed at the end of their passes.
    Codes->Close();
    Q->Close();
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_tables WHERE tablename LIKE 'orv$%'").AsInt64(), 0)
        << "the copies went with their datasets";
}

TEST_F(PostgresDataSets, BadTextRaisesTheServersMessageAndLeavesTheDataSetClosedAndUsable) {
    MakeItems(3);
    // One query object goes through all the cases, so each failed Open must leave it able to take
    // a new text and new parameters.
    TPostgresQuery Q;
    Q.SetName("Query");
    Q.SetDatabase(&Db);
    struct Case {
        const char* SQL;
        std::vector<Variant> Params;
        const char* Message;
    } Cases[] = {
        {"SELEC id FROM items", {}, SNoResultSet},
        {"SELECT id FRM items", {}, "syntax error"},
        {"SELECT nothing FROM items", {}, "column \"nothing\" does not exist"},
        {"SELECT * FROM missing", {}, "relation \"missing\" does not exist"},
        {"INSERT INTO items (name) VALUES ('x') RETURNING id", {}, SNoResultSet},
        {"SELECT 1; DELETE FROM items", {}, "syntax error"},
        {"WITH d AS (DELETE FROM items RETURNING id) SELECT * FROM d", {}, "WITH clause containing a data-modifying"},
        {"SELECT * FROM items WHERE id = $1", {}, "1 parameters, 0 values were given"},
        {"SELECT * FROM items WHERE id = $1", {Variant(1), Variant(2)}, "2 values were given"},
        {"SELECT * FROM items WHERE id = $1", {Variant("one")}, "invalid input syntax for type integer"},
        {"  -- nothing\n ;", {}, SNoSQL},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.SQL);
        Q.SetSQLText(C.SQL);
        Q.Params() = C.Params;
        const std::string Message = ErrorOf([&] { Q.Open(); });
        EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
        // Finding the prefix at position 0 means that the message starts with the dataset's name.
        EXPECT_EQ(Message.rfind("Query: ", 0), 0u) << Message;
        EXPECT_FALSE(Q.GetActive());
    }
    // Several of the texts would insert or delete rows if they ran, so three rows left proves that
    // they were refused before they had an effect.
    EXPECT_EQ(Scalar("SELECT count(*) FROM items").AsInt64(), 3) << "nothing ran";
    Q.SetSQLText("SELECT * FROM items WHERE id = $1");
    Q.Params() = {Variant(2)};
    Q.Open();
    EXPECT_EQ(Q.FieldByName("name")->GetAsString(), "Name 2");

    TPostgresTable T;
    T.SetDatabase(&Db);
    T.SetTableName("no such table");
    EXPECT_NE(ErrorOf([&] { T.Open(); }).find("Table 'no such table' not found"), std::string::npos);
    // The table name can be changed only while the dataset is closed, so this call also relies on
    // the failed Open having left T closed.
    T.SetTableName("items");
    T.Open();
    EXPECT_EQ(T.GetRecordCount(), 3);
}

TEST_F(PostgresDataSets, ValuesAreBoundAndNamesQuoted) {
    // In SQL a double quote inside a quoted name is written twice. The dataset below gets the
    // plain name, we"ird; DROP, and has to do the quoting itself.
    Db.ExecSQL("CREATE TABLE \"we\"\"ird; DROP\" (\"the id\" serial PRIMARY KEY, \"it's\" text, \"Mixed\" text)");
    auto T = Table("we\"ird; DROP");
    const std::string Nasty = "O'Hara'); DROP TABLE items; -- \\ $1 \"";
    T->Append();
    T->FieldByName("it's")->SetAsString(Nasty);
    T->FieldByName("Mixed")->SetAsString("x");
    T->Post();
    EXPECT_EQ(Scalar("SELECT \"it's\" FROM \"we\"\"ird; DROP\"").AsString(), Nasty);
    // Reopening reads the value from the server again, so the check does not merely see what the
    // record buffer held after the post.
    T->Close();
    T->Open();
    EXPECT_EQ(T->FieldByName("it's")->GetAsString(), Nasty);
    EXPECT_TRUE(T->Locate("it's", Nasty));
    // Field names are separated by semicolons and the values follow in the same order. Both
    // options apply to both fields: "o'hara" matches the start of the stored text and "X" matches
    // "x".
    EXPECT_TRUE(T->Locate("it's;Mixed", std::vector<Variant>{Variant("o'hara"), Variant("X")},
                          {loCaseInsensitive, loPartialKey}));
    // No record holds this text. It would match every row if it were pasted into the SQL instead
    // of being compared as a value.
    EXPECT_FALSE(T->Locate("it's", "O'Hara' OR 1=1 --"));
    auto Q = Query("SELECT \"the id\", \"it's\" FROM \"we\"\"ird; DROP\" WHERE \"it's\" = $1", {Variant(Nasty)});
    EXPECT_EQ(Q->GetRecordCount(), 1);
    EXPECT_TRUE(Q->GetEditable());
}

TEST_F(PostgresDataSets, TransactionsNestAndRollBack) {
    MakeItems(2);
    auto T = Table("items");
    Db.StartTransaction();
    Db.StartTransaction();
    T->Edit();
    T->FieldByName("name")->SetAsString("inside");
    T->Post();
    // The inner rollback does not end the transaction, it only dooms it. The outer Commit then
    // throws, rolls everything back and leaves no transaction open, so the next StartTransaction
    // begins afresh.
    Db.Rollback(); // inner: the whole transaction goes when the outer one ends
    EXPECT_TRUE(Db.GetInTransaction());
    EXPECT_NE(ErrorOf([&] { Db.Commit(); }).find("rolled back by an inner rollback"), std::string::npos);
    EXPECT_FALSE(Db.GetInTransaction());
    EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 1").AsString(), "Name 1");
    Db.StartTransaction();
    Db.ExecSQL("UPDATE items SET name = $1 WHERE id = $2", {Variant("kept"), Variant(2)});
    Db.Commit();
    EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = 2").AsString(), "kept");
    EXPECT_THROW(Db.Commit(), EDatabaseError);
    EXPECT_THROW(Db.Rollback(), EDatabaseError);
}

TEST_F(PostgresDataSets, ClosedDataSetsListTheirFieldsAndTheDatabaseItsTables) {
    MakeItems(1);
    TPostgresTable T;
    T.SetDatabase(&Db);
    T.SetTableName("items");
    // Reads the column list without opening the dataset; the size of 30 comes from varchar(30).
    T.UpdateFieldDefs();
    EXPECT_FALSE(T.GetActive());
    ASSERT_EQ(T.GetFieldDefs()->Count(), 5);
    EXPECT_EQ(T.GetFieldDefs()->Items(1)->GetName(), "name");
    EXPECT_EQ(T.GetFieldDefs()->Items(1)->GetSize(), 30);
    TStringList Names;
    Db.GetTableNames(&Names);
    // Tables of the first schema on the search path, orvtest, are listed by their bare names.
    // Those of public, which comes second, carry the schema name.
    EXPECT_GE(Names.IndexOf("items"), 0) << "the first schema of the path";
    EXPECT_GE(Names.IndexOf("public.customers"), 0);
    T.Open();
    EXPECT_THROW(T.SetTableName("other"), EDatabaseError);
    EXPECT_THROW(T.SetDatabase(nullptr), EDatabaseError);
}

// Reopens on one connection reuse what earlier opens prepared: each must still see the table as it is now.
TEST_F(PostgresDataSets, ReopensSeeTheTableAsItIsAfterSchemaChanges) {
    MakeItems(2);
    TPostgresTable T;
    T.SetDatabase(&Db);
    T.SetTableName("items");
    TPostgresQuery Q;
    Q.SetDatabase(&Db);
    Q.SetSQLText("SELECT id, name, amount FROM items ORDER BY id DESC");
    // Shows the current record as "name=value " for each field, with nothing after the equals sign
    // for a null. Right after Open that is the first record.
    auto Row = [&](TDataSet& D) {
        std::string S;
        for (int I = 0; I < D.GetFieldCount(); ++I)
            S += D.GetFields()->Fields(I)->GetFieldName() + "=" + D.GetFields()->Fields(I)->GetAsString() + " ";
        return S;
    };
    struct Step {
        const char* SQL;
        const char* TableRow;
        const char* QueryRow;
    };
    // The steps build on each other, so their order matters. TableRow is the first record by key
    // and QueryRow the first by descending id: with ids 10 and 11 the table shows 10 and the query
    // 11. DEALLOCATE ALL drops the session's prepared statements on the server, so a later open
    // cannot count on them.
    const Step Steps[] = {
        {"", "id=1 name=Name 1 amount=1.5 active=True born=2000-01-01 ", "id=2 name=Name 2 amount=3 "},
        {"ALTER TABLE items ADD COLUMN note text DEFAULT 'n'",
         "id=1 name=Name 1 amount=1.5 active=True born=2000-01-01 note=n ", "id=2 name=Name 2 amount=3 "},
        // The same columns and types: the same statements, planned again by the server.
        {"DROP TABLE items; CREATE TABLE items (id int PRIMARY KEY, name varchar(30), amount float8, active boolean, "
         "born date, note text); INSERT INTO items VALUES (10, 'Ten', 2.5, false, '2001-02-03', 'x'), "
         "(11, 'Eleven', NULL, NULL, NULL, NULL)",
         "id=10 name=Ten amount=2.5 active=False born=2001-02-03 note=x ", "id=11 name=Eleven amount= "},
        // The same texts over columns of other types.
        {"ALTER TABLE items ALTER COLUMN amount TYPE text, ALTER COLUMN name TYPE varchar(40)",
         "id=10 name=Ten amount=2.5 active=False born=2001-02-03 note=x ", "id=11 name=Eleven amount= "},
        {"DEALLOCATE ALL", "id=10 name=Ten amount=2.5 active=False born=2001-02-03 note=x ",
         "id=11 name=Eleven amount= "},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.SQL);
        // A step with an empty text runs nothing and only opens both datasets.
        if (*S.SQL) Db.ExecSQL(S.SQL);
        T.Open();
        Q.Open();
        EXPECT_EQ(Row(T), S.TableRow);
        EXPECT_EQ(Row(Q), S.QueryRow);
        T.Close();
        Q.Close();
    }
    T.Open();
    // The row texts of the step that changed the types equal those of the step before it, so only
    // the field's type and size show that the new columns were noticed.
    EXPECT_EQ(T.FieldByName("amount")->GetDataType(), ftString);
    EXPECT_EQ(T.FieldByName("name")->GetSize(), 40);

    // An open dataset whose read the session lost, or whose result changed shape, reads on after a refresh.
    for (const char* SQL : {"DEALLOCATE ALL", "ALTER TABLE items ALTER COLUMN name TYPE varchar(50)"}) {
        SCOPED_TRACE(SQL);
        // T stays open here, unlike in the steps above, so Refresh has to recover the read without
        // a Close and Open.
        Db.ExecSQL(SQL);
        T.Refresh();
        T.Last();
        EXPECT_EQ(T.FieldByName("name")->GetAsString(), "Eleven");
    }
    T.Close();

    // Inside a transaction a changed table is read with a statement of its own: the transaction stays usable.
    Db.StartTransaction();
    // A read that failed on an outdated statement would block the transaction, and the count below
    // would then be refused. Rollback undoes the new column type as well.
    Db.ExecSQL("ALTER TABLE items ALTER COLUMN note TYPE varchar(5)");
    T.Open();
    EXPECT_EQ(T.FieldByName("note")->GetAsString(), "x");
    EXPECT_EQ(T.FieldByName("note")->GetSize(), 5);
    T.Close();
    EXPECT_EQ(Scalar("SELECT count(*) FROM items").AsString(), "2");
    Db.Rollback();
}

TEST(PostgresConnections, PasswordsAreMaskedInEveryQuotedConnection) {
    // Shown is always in keyword form, also for a URL. The password is masked whether it stands in
    // the user part of the URL or among its parameters, and a quoted value is hidden whole, with
    // its blank and escaped quote. A text that cannot be split reliably gives an empty string.
    const struct {
        const char* Given;
        const char* Shown;
    } Cases[] = {
        {"host=db password=secret user=me", "host=db user=me password=********"},
        {"password = 'se cr\\'et' dbname=x", "dbname=x password=********"},
        {"postgresql://me:secret@db:5433/app?sslmode=require",
         "host=db port=5433 dbname=app user=me password=******** sslmode=require"},
        {"postgres://me@db/app?password=secret&connect_timeout=1",
         "host=db dbname=app user=me password=******** connect_timeout=1"},
        {"postgresql://me:p@ss@db/app", ""}, // libpq would take "ss@db" for the host
        {"host=db dbname=app", "host=db dbname=app"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(TPostgresDatabase::MaskPassword(C.Given), C.Shown) << C.Given;

    // A failed connection quotes where it tried to go, never the password.
    TPostgresDatabase Db;
    // A host that starts with a slash is a socket directory to libpq. This one does not exist, so
    // Open fails without any server being involved.
    Db.SetConnectionString("host=/nonexistent/socket/dir port=1 user=me password=hunter2 connect_timeout=2");
    try {
        Db.Open();
        FAIL() << "connected";
    } catch (const EDatabaseError& E) {
        const std::string Message = E.what();
        EXPECT_EQ(Message.find("hunter2"), std::string::npos) << Message;
        EXPECT_NE(Message.find("password=********"), std::string::npos) << Message;
    }
    EXPECT_FALSE(Db.GetConnected());
    // The stray equals sign has no setting name before it, so the text is no valid connection
    // string. The error must not quote it as given, because the password stands in it.
    Db.SetConnectionString("host=x password=hunter2 = nonsense");
    try {
        Db.Open();
        FAIL() << "connected";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(std::string(E.what()).find("hunter2"), std::string::npos) << E.what();
    }
}
