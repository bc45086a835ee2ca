// The order text in the application's SQL: ModifyOrderFields and ExtractOrderFields over SQL texts held line by
// line, the separator routines, and a SQLite query that a title click re-sorts through OnOrderChanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SortFixture.h"
#include "host/db/SQLite.h"

using namespace orv;

namespace {

using Lines = std::vector<std::string>;

// The returned pointer owns the list. Callers lend it out with get(), so it stays alive after the
// routine under test returns and can be compared.
std::unique_ptr<host::TStringList> ListOf(const Lines& L) {
    auto List = std::make_unique<host::TStringList>();
    for (const std::string& S : L)
        List->Add(S);
    return List;
}

// Copies the lines out, so that one EXPECT_EQ compares both their number and their text.
Lines LinesOf(const host::TStrings& List) {
    Lines L;
    for (int I = 0; I < List.Count(); ++I)
        L.push_back(List.Get(I));
    return L;
}

} // namespace

// ModifyOrderFields edits the list in place, so every case gets a list of its own and is judged by
// all of its lines, not just the one with the clause.
TEST(ModifyOrderFields, RewritesTheLastOrderByClause) {
    struct Case {
        const char* What;
        Lines In;
        const char* Order;
        Lines Out;
    };
    // A replaced clause leaves the text behind it alone: "order by a" without a semicolon gets
    // none, and "ORDER BY NAME;" keeps its own. A clause appended at the end takes a line of its
    // own that ends in a semicolon, and a semicolon that closed the statement before moves there:
    // "CUSTOMER;" becomes "CUSTOMER" and "ORDER BY NAME;".
    const Case Cases[] = {
        {"a clause on its own line",
         {"SELECT * FROM CUSTOMER", "ORDER BY NAME;"},
         "CITY,NAME DESC",
         {"SELECT * FROM CUSTOMER", "ORDER BY CITY,NAME DESC;"}},
        {"an empty order removes the clause",
         {"SELECT * FROM CUSTOMER", "ORDER BY NAME;"},
         "",
         {"SELECT * FROM CUSTOMER", ";"}},
        {"the suffix alone counts as no order", {"SELECT 1 ORDER BY x"}, " desc ", {"SELECT 1 "}},
        {"appended after the statement, blank lines dropped",
         {"SELECT * FROM CUSTOMER;", "", "   "},
         "NAME",
         {"SELECT * FROM CUSTOMER", "ORDER BY NAME;"}},
        {"in the line's own letter case",
         {"select * from t order by a"},
         "B DESC",
         {"select * from t order by B DESC"}},
        {"the statement's own clause, the subquery's untouched, the whole clause replaced",
         {"SELECT * FROM (SELECT * FROM T ORDER BY A)", "ORDER BY A", "  , B;"},
         "C",
         {"SELECT * FROM (SELECT * FROM T ORDER BY A)", "ORDER BY C;"}},
        {"an empty list gains nothing", {}, "NAME", {}},
        {"blank lines alone are dropped", {"", "  "}, "NAME", {}},
        {"nothing to remove", {"", "  "}, "", {"", "  "}},
        {"a name that is no identifier is quoted",
         {"SELECT * FROM T"},
         "NAME; DROP TABLE T --",
         {"SELECT * FROM T", "ORDER BY \"NAME; DROP TABLE T --\";"}},
        {"quotes inside names are doubled",
         {"SELECT * FROM T ORDER BY ID"},
         "Say \"Hi\" desc,a b, x\"y",
         {"SELECT * FROM T ORDER BY \"Say \"\"Hi\"\"\" DESC,\"a b\",\"x\"\"y\""}},
        {"quoted names stay one name",
         {"SELECT * FROM T ORDER BY ID"},
         "\"a,b\" DESC",
         {"SELECT * FROM T ORDER BY \"a,b\" DESC"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        auto List = ListOf(C.In);
        ModifyOrderFields(List.get(), C.Order);
        EXPECT_EQ(LinesOf(*List), C.Out);
    }
    ModifyOrderFields(nullptr, "NAME"); // nothing to do
}

// The rewritten text is read as SQLite reads it: whatever the old clause, the literals, comments and subqueries
// around it, the result prepares as one statement over the same tables, and returns the same rows.
TEST(ModifyOrderFields, TheResultIsOneStatementWithTheSameConditions) {
    host::TSQLiteDatabase Db;
    Db.SetFileName(":memory:");
    Db.Open();
    // The name "x y" is only valid SQL in quotes, so an order written without them would already
    // fail in Prepare.
    Db.ExecSQL(R"(CREATE TABLE T (A INTEGER, B TEXT, "x y" TEXT))");
    // Row 1 holds the words ORDER BY as data. The condition B <> 'ORDER BY ' therefore keeps two
    // of the three rows, and a rewrite that damaged the literal would show in the count.
    Db.ExecSQL(R"(INSERT INTO T VALUES (1, 'ORDER BY ', 'q'), (2, 'b', 'r'), (3, 'c', 's'))");
    struct Case {
        const char* What;
        Lines In;
        Lines Out;
    };
    // Every case gets the same order, "A desc, x y". Where the words ORDER BY stand only in a
    // literal, a comment, a subquery or a window, they must not be taken for the statement's
    // clause, so a new clause is added behind them.
    const Case Cases[] = {
        {"ORDER BY in a literal", {"SELECT * FROM T WHERE B <> 'ORDER BY '"},
         {"SELECT * FROM T WHERE B <> 'ORDER BY '", "ORDER BY A DESC,\"x y\";"}},
        {"ORDER BY in a line comment", {"SELECT * FROM T -- ORDER BY B"},
         {"SELECT * FROM T -- ORDER BY B", "ORDER BY A DESC,\"x y\";"}},
        {"ORDER BY in a block comment", {"SELECT * FROM T /* ORDER BY B */ WHERE A > 1"},
         {"SELECT * FROM T /* ORDER BY B */ WHERE A > 1", "ORDER BY A DESC,\"x y\";"}},
        {"ORDER BY in a subquery on the same line", {"SELECT * FROM T WHERE A IN (SELECT A FROM T ORDER BY A LIMIT 2) AND A > 1"},
         {"SELECT * FROM T WHERE A IN (SELECT A FROM T ORDER BY A LIMIT 2) AND A > 1", "ORDER BY A DESC,\"x y\";"}},
        {"the LIMIT after the clause stays", {"SELECT * FROM T ORDER BY B LIMIT 2 OFFSET 1;"},
         {"SELECT * FROM T ORDER BY A DESC,\"x y\" LIMIT 2 OFFSET 1;"}},
        {"a clause goes before the LIMIT", {"SELECT * FROM T", "LIMIT 5"},
         {"SELECT * FROM T", "ORDER BY A DESC,\"x y\" LIMIT 5"}},
        {"words parted by a vertical tab or a form feed", {"SELECT * FROM T ORDER \vBY B\f;"},
         {"SELECT * FROM T ORDER \vBY A DESC,\"x y\"\f;"}},
        {"a clause spread over lines", {"SELECT * FROM T ORDER BY", "  B,", "  A DESC", ";"},
         {"SELECT * FROM T ORDER BY A DESC,\"x y\"", ";"}},
        {"a comment after the closing semicolon", {"SELECT * FROM T; -- done"},
         {"SELECT * FROM T", "ORDER BY A DESC,\"x y\"; -- done"}},
        {"a comment before it", {"SELECT * FROM T -- all", ";"},
         {"SELECT * FROM T -- all", "ORDER BY A DESC,\"x y\";"}},
        {"a window's ORDER BY", {"SELECT A, row_number() OVER (ORDER BY B) AS N FROM T"},
         {"SELECT A, row_number() OVER (ORDER BY B) AS N FROM T", "ORDER BY A DESC,\"x y\";"}},
        {"quoted names of every kind", {"SELECT \"A\", [B], `x y` FROM T ORDER BY \"A\"", "-- ORDER BY"},
         {"SELECT \"A\", [B], `x y` FROM T ORDER BY A DESC,\"x y\"", "-- ORDER BY"}},
    };
    // The rows of one statement, counted as a subquery: a second statement or a clause out of place fails here.
    auto Count = [&](const Lines& L) {
        // Each line gets its line feed back, since a "--" comment would otherwise swallow the line
        // after it.
        std::string Sql;
        for (const std::string& Line : L)
            Sql += Line + "\n";
        // A subquery may not contain a semicolon, so the last one is cut off with what follows it:
        // "T; -- done" becomes "T". An earlier semicolon would stay and make the query fail.
        const size_t Semicolon = Sql.rfind(';');
        if (Semicolon != std::string::npos) Sql.erase(Semicolon);
        // group_concat(A) makes the query fail unless the statement still yields a column A. The
        // line feed before the parenthesis keeps a trailing comment from hiding it. Sorting does
        // not alter the count: LIMIT 2 OFFSET 1 gives 2 of the three rows before and after.
        return Db.QueryValue("SELECT count(*), group_concat(A) FROM (" + Sql + "\n)").AsInt64();
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        auto List = ListOf(C.In);
        ModifyOrderFields(List.get(), "A desc, x y");
        EXPECT_EQ(LinesOf(*List), C.Out);
        EXPECT_NO_THROW(Db.Prepare(List->GetText()));
        EXPECT_EQ(Count(LinesOf(*List)), Count(C.In));
    }
}

// Order items written by the application are its SQL: an expression, a qualified name, an ordinal and a NULLS
// placement stay as written and sort the rows as SQLite reads them.
TEST(ModifyOrderFields, TheApplicationsOwnTermsStayAsWritten) {
    host::TSQLiteDatabase Db;
    Db.SetFileName(":memory:");
    Db.Open();
    Db.ExecSQL("CREATE TABLE T (A INTEGER, B TEXT)");
    Db.ExecSQL("INSERT INTO T VALUES (1, 'b'), (2, NULL), (3, 'C'), (4, 'a')");
    struct Case {
        const char* Order;
        const char* Written;
        const char* Rows; // A of each row, in order
    } Cases[] = {
        {"UPPER(B) DESC", "UPPER(B) DESC", "3,1,4,2"},
        {"b nulls last", "b NULLS LAST", "3,4,1,2"},
        {"B DESC NULLS LAST", "B DESC NULLS LAST", "1,4,3,2"},
        {"2 DESC, a", "2 DESC,a", "1,4,3,2"},
        {"t.a desc", "t.a DESC", "4,3,2,1"},
        {"coalesce(B, 'z') COLLATE NOCASE, A", "coalesce(B, 'z') COLLATE NOCASE,A", "4,1,3,2"},
        {"-A", "-A", "4,3,2,1"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Order);
        auto List = ListOf({"SELECT A, B FROM T t"});
        ModifyOrderFields(List.get(), C.Order);
        EXPECT_EQ(LinesOf(*List), (Lines{"SELECT A, B FROM T t", std::string("ORDER BY ") + C.Written + ";"}));
        EXPECT_EQ(Db.QueryValue("SELECT group_concat(A) FROM (" + List->Get(0) + " " +
                                List->Get(1).substr(0, List->Get(1).size() - 1) + ")")
                      .AsString(),
                  C.Rows);
    }
    // What is no term of its own stays one quoted name: never a subquery, a clause, a comment or a second statement.
    const std::pair<const char*, const char*> Names[] = {
        {"(SELECT max(k) FROM u)", "\"(SELECT max(k) FROM u)\""},
        {"A LIMIT 1", "\"A LIMIT 1\""},
        {"A /* c */", "\"A /* c */\""},
        {"A UNION SELECT 1", "\"A UNION SELECT 1\""},
        {"Last Name NULLS FIRST", "\"Last Name\" NULLS FIRST"},
    };
    for (const auto& [Order, Written] : Names) {
        auto List = ListOf({"SELECT A, B FROM T"});
        ModifyOrderFields(List.get(), Order);
        EXPECT_EQ(List->Get(1), std::string("ORDER BY ") + Written + ";") << Order;
    }
}

TEST(ModifyOrderFields, RefusesWhatCannotBecomeOneStatement) {
    // The strings with a NUL are built with an explicit length, 5 and 3 characters, because a
    // string made from the bare literal would end at the NUL.
    const std::pair<const char*, std::string> Names[] = {
        {"a line feed", std::string("\"a\nb\"")},
        {"a carriage return", std::string("\"a\rDROP TABLE T; --\"")},
        {"a NUL", std::string("\"a\0b\"", 5)},
        {"a NUL in a plain name", std::string("a\0b", 3) + " DESC"},
    };
    for (const auto& [What, Order] : Names) {
        SCOPED_TRACE(What);
        auto List = ListOf({"SELECT * FROM T", "ORDER BY A;"});
        // The bad name comes second, after the valid B. The whole order must be checked before the
        // list is touched, or the next check would find a half-rewritten clause.
        EXPECT_THROW(ModifyOrderFields(List.get(), "B, " + Order), host::EInvalidGridOperation);
        EXPECT_EQ(LinesOf(*List), (Lines{"SELECT * FROM T", "ORDER BY A;"})) << "left as it was";
    }
    // In turn: a second statement after the semicolon, a literal that never closes, and a quoted
    // name that never closes and so takes the ORDER BY into itself.
    const Lines Texts[] = {
        {"SELECT * FROM T;", "DROP TABLE T"},
        {"SELECT * FROM T WHERE B = 'open"},
        {"SELECT \"A FROM T ORDER BY A"},
    };
    for (const Lines& In : Texts) {
        auto List = ListOf(In);
        EXPECT_THROW(ModifyOrderFields(List.get(), "A"), host::EInvalidGridOperation) << In[0];
        EXPECT_EQ(LinesOf(*List), In);
    }
}

TEST(ExtractOrderFields, ReadsTheLastClause) {
    // The result leaves out the semicolon and the blank before it, as in "CITY,NAME DESC ;".
    // Keywords match in either letter case, and a line after the clause, like "y", is not part of
    // it.
    const std::pair<Lines, const char*> Cases[] = {
        {{"SELECT *", "ORDER BY CITY,NAME DESC ;"}, "CITY,NAME DESC"},
        {{"SELECT *", "ORDER BY ;"}, ""},
        {{"select 1"}, ""},
        {{"x order by A", "y"}, "A"},
        {{"ORDER BY A", "ORDER BY B;"}, "B"},
        {{}, ""},
    };
    for (const auto& [In, Out] : Cases) {
        auto List = ListOf(In);
        EXPECT_EQ(ExtractOrderFields(List.get()), Out);
    }
    EXPECT_EQ(ExtractOrderFields(nullptr), "");
}

TEST(OrderSeparators, TurnEveryCommaOrSemicolon) {
    EXPECT_EQ(CommaToSemicolon("CITY,NAME DESC"), "CITY;NAME DESC");
    EXPECT_EQ(SemicolonToComma("CITY;NAME DESC"), "CITY,NAME DESC");
    // Empty items survive, but a mix of separators does not: "a;b,,c" turns into "a;b;;c", and
    // turning that back gives "a,b,,c".
    EXPECT_EQ(CommaToSemicolon("a;b,,c"), "a;b;;c");
    EXPECT_EQ(SemicolonToComma("a;b,,c"), "a,b,,c");
    EXPECT_EQ(CommaToSemicolon(""), "");
}

// A grid over a SQLite query whose OnOrderChanged handler rewrites the query's ORDER BY and reopens it, as an
// application does.
class QueryGrid : public ::testing::Test {
protected:
    QueryGrid() : Form(500, 300) {
        const std::string Path = orvtest::TempDir() + "/sorted-staff.db";
        std::remove(Path.c_str()); // a file of the test before
        {
            host::TSQLiteDatabase Db;
            Db.SetFileName(Path);
            Db.Open();
            Db.ExecSQL(R"(CREATE TABLE STAFF (ID INTEGER PRIMARY KEY, "Last Name" TEXT, CITY TEXT))");
            Db.ExecSQL(R"(INSERT INTO STAFF VALUES (1, 'Smith', 'B'), (2, 'Jones', 'A'), (3, 'O''Hara', 'A'))");
        }
        Query = new host::TSQLiteQuery(Form.Form());
        Query->SetFileName(Path);
        Query->GetSQL()->Add(R"(SELECT ID, "Last Name", CITY)");
        Query->GetSQL()->Add("FROM STAFF;");
        Query->Open();
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Query);
        Grid = Form.Add<TOrvDBGrid>();
        Grid->SetDataSource(Source);
        Grid->OnOrderChanged = [this](host::TObject*) {
            ++Changes;
            Query->Close();
            ModifyOrderFields(Query->GetSQL(), Grid->GetOrderFields());
            Query->Open();
        };
        Grid->OnTitleClick = [this](TOrvColumn* Column) { Clicked.push_back(Column->GetFieldName()); };
    }

    // Looks the column up anew at each click, since the handler of the click before may have
    // replaced it. Row 0 is the title row.
    void ClickTitle(const std::string& Name, host::TShiftState Shift = {}) {
        const host::TRect R = Grid->CellRect(Grid->DataToRawColumn(Grid->FindColumn(Name)->GetIndex()), 0);
        orvtest::Click(Grid, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, host::mbLeft, Shift);
    }
    // Walks the query itself, so the result is the order SQLite returned, with a comma after each
    // ID. It leaves the query at its end.
    std::string Ids() {
        std::string S;
        for (Query->First(); !Query->GetEOF(); Query->Next())
            S += Query->FieldByName("ID")->GetAsString() + ",";
        return S;
    }

    orvtest::TestForm Form;
    host::TSQLiteQuery* Query;
    host::TDataSource* Source;
    TOrvDBGrid* Grid;
    int Changes = 0;
    std::vector<std::string> Clicked;
};

// A marker on a column whose field the result lacks: SQLite would read the quoted name as a string and return the
// rows unsorted. Given the result, the rewrite refuses instead; a column's field name never becomes SQL.
TEST_F(QueryGrid, AnOrderOnANameTheResultLacksIsAnError) {
    Grid->GetColumns()->SetState(csCustomized);
    TOrvColumn* Gone = Grid->GetColumns()->Add();
    Gone->SetFieldName("UPPER(CITY)"); // no field of the query: a column file may hold any name
    Grid->OnOrderChanged = nullptr;
    Gone->GetTitle()->SetMarker(tmDescend);
    ASSERT_EQ(Grid->GetOrderFields(), R"x("UPPER(CITY)" DESC)x");
    const Lines Before = LinesOf(*Query->GetSQL());
    EXPECT_THROW(ModifyOrderFieldsFor(Query->GetSQL(), Grid->GetOrderFields(), Query), host::EInvalidGridOperation);
    EXPECT_EQ(LinesOf(*Query->GetSQL()), Before);
    Query->Close(); // the field defs of a closed query still know its names
    EXPECT_THROW(ModifyOrderFieldsFor(Query->GetSQL(), Grid->GetOrderFields(), Query), host::EInvalidGridOperation);
    ModifyOrderFieldsFor(Query->GetSQL(), R"("Last Name" DESC)", Query);
    Query->Open();
    EXPECT_EQ(Ids(), "1,3,2,");
    // A dataset that was never opened knows no names to check against: the database decides.
    host::TSQLiteQuery Fresh;
    host::TStringList Sql;
    Sql.Add("SELECT 1");
    EXPECT_NO_THROW(ModifyOrderFieldsFor(&Sql, R"("x y")", &Fresh));
    EXPECT_EQ(Sql.Get(1), R"(ORDER BY "x y";)");
}

TEST_F(QueryGrid, ATitleClickReopensTheQueryInTheNewOrder) {
    ClickTitle("Last Name");
    EXPECT_EQ(LinesOf(*Query->GetSQL()),
              (Lines{R"(SELECT ID, "Last Name", CITY)", "FROM STAFF", R"(ORDER BY "Last Name";)"}));
    // By last name the rows run Jones (2), O'Hara (3), Smith (1).
    EXPECT_EQ(Ids(), "2,3,1,");
    // The reopened query has new default columns; the stored order gives them their markers silently.
    EXPECT_EQ(Grid->FindColumn("Last Name")->GetTitle()->GetMarkerIndex(), 2);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Clicked, Lines{"Last Name"}) << "the click reaches the new column of the field";

    ClickTitle("Last Name");
    EXPECT_EQ(Ids(), "1,3,2,");
    ClickTitle("CITY", {host::ssCtrl});
    EXPECT_EQ(Grid->GetOrderFields(), R"("Last Name" DESC,CITY)");
    EXPECT_EQ(ExtractOrderFields(Query->GetSQL()), Grid->GetOrderFields());
    // No two last names are equal, so the second key CITY has no ties to break and the rows stay
    // as they were.
    EXPECT_EQ(Ids(), "1,3,2,");
    ClickTitle("CITY"); // a plain click on an ascending column: alone, descending
    EXPECT_EQ(LinesOf(*Query->GetSQL()).back(), "ORDER BY CITY DESC;");
    // Only row 1 has city B. Rows 2 and 3 tie on A and SQL does not fix their sequence, so just
    // the first ID is compared.
    EXPECT_EQ(Ids().substr(0, 2), "1,") << "B before A";
    EXPECT_EQ(Changes, 4);
    EXPECT_EQ(Clicked, (Lines{"Last Name", "Last Name", "CITY", "CITY"}));
}
