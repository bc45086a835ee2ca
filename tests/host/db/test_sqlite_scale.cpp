// SQLite datasets that list their keys as they are needed: what open lists, the estimate and its correction,
// record numbers, counts and bookmarks against a plain model while edits, inserts and deletes arrive before the
// listing is done, and long statements stopped by OnProgress or Interrupt.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/DB.h"
#include "support/DataFixtures.h"
#include "support/ListingModel.h"

using namespace host;
using orvtest::CurrentId;
using orvtest::ExpectMatches;

namespace {

// A table of Rows rows (id 1..Rows, name "Name <id>"); every Gap-th row deleted when Gap > 0; an index on name
// when asked.
std::string MakeTable(const orvtest::TempDir& Dir, const std::string& Name, int Rows, int Gap, bool IndexName = false) {
    const std::string File = orvtest::MakeSQLiteFile(Dir.Path() + "/" + Name, Rows);
    if (Gap > 0 || IndexName) {
        TSQLiteDatabase Db;
        Db.SetFileName(File);
        Db.Open();
        if (Gap > 0) Db.ExecSQL("DELETE FROM items WHERE id % ? = 0", {Variant(Gap)});
        if (IndexName) Db.ExecSQL("CREATE INDEX items_name ON items (name)");
    }
    return File;
}

// A source and a link of one screen (30 records) on D, as a grid shows it.
void Show(TDataSet& D, TDataSource& Source, orvtest::RecordingLink& Link) {
    Source.SetDataSet(&D);
    Link.SetBufferCount(30);
    Link.SetDataSource(&Source);
}

struct ScaleCase {
    const char* Name;
    int Gap;          // rows deleted from the table before it is opened (0: none)
    const char* SQL;  // a query; nullptr: the table itself
    bool Descending;  // the query orders by name, descending
    bool IndexName = false; // an index serves the order by name (then the end is read from the index reversed)
};

class ListingModel : public ::testing::TestWithParam<ScaleCase> {};

// The shared listing model run on tables and queries: random moves, searches, edits, inserts and deletes, some
// before and some after background slices; the listing completes along the way, by demand or in slices.
TEST_P(ListingModel, StaysExactUnderEditsWhileListing) {
    const ScaleCase& C = GetParam();
    constexpr int Rows = 60000;
    orvtest::TempDir Dir;
    const std::string File = MakeTable(Dir, "model.db", Rows, C.Gap, C.IndexName);
    std::vector<int> Model;
    for (int Id = 1; Id <= Rows; ++Id)
        if (C.Gap == 0 || Id % C.Gap != 0) Model.push_back(Id);
    if (C.Descending)
        std::sort(Model.begin(), Model.end(), [](int A, int B) {
            return "Name " + std::to_string(A) > "Name " + std::to_string(B);
        });

    TSQLiteDatabase Db;
    Db.SetFileName(File);
    std::unique_ptr<TSQLiteDataSet> D;
    if (C.SQL) {
        auto* Q = new TSQLiteQuery;
        Q->SetSQLText(C.SQL);
        D.reset(Q);
    } else {
        auto* T = new TSQLiteTable;
        T->SetTableName("items");
        D.reset(T);
    }
    D->SetDatabase(&Db);
    TDataSource Source;
    orvtest::RecordingLink Link;
    Show(*D, Source, Link);
    D->Open();
    EXPECT_FALSE(D->GetRecordCountKnown()) << "open listed everything";
    int NextId = Rows + 1;
    const std::string Order = C.SQL ? C.SQL : "SELECT * FROM items";
    const int Estimated = orvtest::RunListingModel(
        *D, Model, 20261225, 400,
        [&](TDataSet& Ds) {
            Ds.FieldByName("id")->SetAsInteger(NextId);
            Ds.FieldByName("name")->SetAsString("New " + std::to_string(NextId));
            Ds.Post();
            return NextId++;
        },
        [&] {
            // The ids in the order the store reads them now (the same statement, in the same order).
            TSQLiteQuery Q;
            Q.SetDatabase(&Db);
            Q.SetSQLText(Order);
            Q.Open();
            std::vector<int64_t> Keys; // the rowids, which are the ids
            Q.GetRecordKeys(0, -1, Keys);
            return std::vector<int>(Keys.begin(), Keys.end());
        });
    // A table, and an order an index serves, read their last screen from the end: the run meets records
    // numbered from the estimate.
    if (!C.SQL || C.IndexName) {
        EXPECT_GT(Estimated, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Results, ListingModel,
                         ::testing::Values(ScaleCase{"Table", 0, nullptr, false},
                                           ScaleCase{"TableWithGaps", 7, nullptr, false},
                                           ScaleCase{"SortedQuery", 0, "SELECT * FROM items ORDER BY name DESC", true},
                                           ScaleCase{"IndexedSortedQuery", 7, "SELECT * FROM items ORDER BY name DESC",
                                                     true, true},
                                           ScaleCase{"FilteredQuery", 3, "SELECT id, name FROM items WHERE id > 0",
                                                     false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Open lists a screen's worth; the estimate shows meanwhile and the links hear once when the exact count arrives.
TEST(SQLiteListing, OpenListsLittleAndTheExactCountReplacesTheEstimate) {
    orvtest::TempDir Dir;
    const std::string File = MakeTable(Dir, "estimate.db", 100000, 0);
    TSQLiteDatabase Db;
    Db.SetFileName(File);
    TSQLiteTable Table;
    Table.SetDatabase(&Db);
    Table.SetTableName("items");
    TDataSource Source;
    orvtest::RecordingLink Link;
    Show(Table, Source, Link);
    Table.Open();
    ASSERT_FALSE(Table.GetRecordCountKnown());
    EXPECT_EQ(Table.GetRecordCount(), 100000) << "a table without gaps is estimated by its rowid span";
    // A move within what is listed needs no more.
    Table.MoveBy(500);
    EXPECT_EQ(Table.GetRecNo(), 501);
    EXPECT_FALSE(Table.GetRecordCountKnown());
    Link.Clear();
    int Slices = 0;
    while (Table.ContinueBackgroundWork(1))
        ++Slices;
    EXPECT_TRUE(Table.GetRecordCountKnown());
    EXPECT_EQ(Table.GetRecordCount(), 100000);
    EXPECT_EQ(Table.GetRecNo(), 501) << "the current record stays";
    EXPECT_EQ(Link.Joined(), "changed") << "one correction, after " << Slices << " slices";
    EXPECT_FALSE(Table.ContinueBackgroundWork(1));

    // A sorted query: its first screen shows before its listing is done; Last finishes it.
    TSQLiteQuery Query;
    Query.SetDatabase(&Db);
    Query.SetSQLText("SELECT * FROM items ORDER BY amount DESC");
    Query.Open();
    EXPECT_FALSE(Query.GetRecordCountKnown());
    EXPECT_EQ(CurrentId(Query), 100000);
    EXPECT_GE(Query.GetRecordCount(), 100000);
    Query.Last();
    EXPECT_TRUE(Query.GetRecordCountKnown());
    EXPECT_EQ(Query.GetRecNo(), 100000);
    EXPECT_EQ(CurrentId(Query), 1);
}

// A write on the connection while a query's listing holds its statement open: the listing completes first, so the
// write commits at once (another connection sees it).
TEST(SQLiteListing, AWriteCompletesTheListingsOfItsConnection) {
    orvtest::TempDir Dir;
    const std::string File = MakeTable(Dir, "write.db", 30000, 0);
    TSQLiteDatabase Db;
    Db.SetFileName(File);
    TSQLiteQuery Query;
    Query.SetDatabase(&Db);
    Query.SetSQLText("SELECT * FROM items ORDER BY name");
    Query.Open();
    ASSERT_FALSE(Query.GetRecordCountKnown());
    Db.ExecSQL("UPDATE items SET name = 'written' WHERE id = 5");
    EXPECT_TRUE(Query.GetRecordCountKnown());
    EXPECT_EQ(Query.GetRecordCount(), 30000);
    TSQLiteDatabase Other;
    Other.SetFileName(File);
    EXPECT_EQ(Other.QueryValue("SELECT name FROM items WHERE id = 5").AsString(), "written");
}

// A query that cannot be keyed is copied into the temporary schema, which no listing reads: opening it leaves
// the other listings of the connection where they were, and both read their records.
TEST(SQLiteListing, ACopyInTheTemporarySchemaLeavesTheListingsAlone) {
    orvtest::TempDir Dir;
    const std::string File = MakeTable(Dir, "copy.db", 30000, 0);
    TSQLiteDatabase Db;
    Db.SetFileName(File);
    TSQLiteQuery Sorted;
    Sorted.SetDatabase(&Db);
    Sorted.SetSQLText("SELECT * FROM items ORDER BY name DESC");
    Sorted.Open();
    ASSERT_FALSE(Sorted.GetRecordCountKnown());
    const int Listed = Sorted.GetRecordCount();
    TSQLiteQuery Totals;
    Totals.SetDatabase(&Db);
    Totals.SetSQLText("SELECT count(*) AS n, max(id) AS top FROM items");
    Totals.Open();
    EXPECT_FALSE(Totals.GetEditable()) << "an aggregate is read through a copy";
    EXPECT_EQ(Totals.FieldByName("n")->GetAsInteger(), 30000);
    EXPECT_FALSE(Sorted.GetRecordCountKnown()) << "the copy completed the sorted query's listing";
    EXPECT_EQ(Sorted.GetRecordCount(), Listed);
    Sorted.MoveBy(500);
    EXPECT_EQ(Sorted.GetRecNo(), 501);
    Sorted.Last();
    EXPECT_EQ(Sorted.GetRecNo(), 30000);
}

// A sort with ties: the first screen comes from a LIMIT read and the rest from a full sort apart, which may order
// the ties otherwise; every record is listed once, in the order asked for, and the records the first screen
// numbered keep their numbers.
TEST(SQLiteListing, ASortWithTiesListsEveryRecordOnce) {
    orvtest::TempDir Dir;
    constexpr int Rows = 20000;
    const std::string File = MakeTable(Dir, "ties.db", Rows, 0);
    TSQLiteDatabase Db;
    Db.SetFileName(File);
    TSQLiteQuery Q;
    Q.SetDatabase(&Db);
    Q.SetSQLText("SELECT id, name, id % 7 AS grp FROM items ORDER BY id % 7 DESC");
    Q.Open();
    ASSERT_FALSE(Q.GetRecordCountKnown());
    std::vector<int> Shown;
    for (int I = 0; I < 30 && !Q.GetEOF(); ++I, Q.Next())
        Shown.push_back(CurrentId(Q));
    while (Q.ContinueBackgroundWork(5)) {
    }
    ASSERT_EQ(Q.GetRecordCount(), Rows);
    Q.CheckConsistency();
    std::vector<int> Ids;
    int LastGroup = 7;
    for (Q.First(); !Q.GetEOF(); Q.Next()) {
        const int Group = static_cast<int>(Q.FieldByName("grp")->GetAsInteger());
        ASSERT_LE(Group, LastGroup) << "at record " << Q.GetRecNo();
        LastGroup = Group;
        Ids.push_back(CurrentId(Q));
    }
    EXPECT_EQ(std::vector<int>(Ids.begin(), Ids.begin() + 30), Shown);
    std::sort(Ids.begin(), Ids.end());
    EXPECT_EQ(std::adjacent_find(Ids.begin(), Ids.end()), Ids.end()) << "a record listed twice";
    EXPECT_EQ(Ids.front(), 1);
    EXPECT_EQ(Ids.back(), Rows);
}

// A query without end shows its first rows at once; going to its end is stopped by OnProgress or by Interrupt
// from another thread, with a clear error, leaving what was read and the connection usable; a long listing stopped
// later keeps what it listed too.
TEST(SQLiteListing, LongStatementsCanBeStopped) {
    orvtest::TempDir Dir;
    const std::string File = MakeTable(Dir, "stop.db", 30000, 0);
    TSQLiteDatabase Db;
    Db.SetFileName(File);
    Db.Open();
    TSQLiteQuery Endless;
    Endless.SetDatabase(&Db);
    Endless.SetSQLText("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c");
    Endless.Open();
    EXPECT_EQ(Endless.FieldByName("x")->GetAsInteger(), 1);
    EXPECT_FALSE(Endless.GetRecordCountKnown());
    Endless.MoveBy(2000);
    EXPECT_EQ(Endless.FieldByName("x")->GetAsInteger(), 2001);
    EXPECT_TRUE(Endless.ContinueBackgroundWork(2)) << "it never ends";

    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    int Asked = 0;
    Db.OnProgress = [&] {
        ++Asked;
        return std::chrono::steady_clock::now() > Deadline;
    };
    try {
        Endless.Last();
        ADD_FAILURE() << "an endless query reached its end";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(std::string(E.what()).find(SInterrupted), std::string::npos) << E.what();
    }
    Db.OnProgress = nullptr;
    EXPECT_GT(Asked, 0);
    EXPECT_EQ(Endless.FieldByName("x")->GetAsInteger(), 2001) << "the failed move moved nothing";
    EXPECT_TRUE(Endless.GetListingStopped());
    ASSERT_TRUE(Endless.GetRecordCountKnown());
    const int Read = Endless.GetRecordCount();
    Endless.Last();
    EXPECT_EQ(Endless.GetRecNo(), Read);
    EXPECT_EQ(Endless.FieldByName("x")->GetAsInteger(), Read);
    EXPECT_EQ(Db.QueryValue("SELECT count(*) FROM items").AsInt64(), 30000);

    // Interrupt, from another thread, stops a refreshed listing on its way to the end.
    Endless.Close();
    Endless.Open();
    std::atomic<bool> Done{false};
    std::thread Stopper([&] {
        while (!Done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Db.Interrupt();
        }
    });
    EXPECT_THROW(Endless.Last(), EDatabaseError);
    Done = true;
    Stopper.join();
    EXPECT_TRUE(Endless.GetActive());
    EXPECT_TRUE(Endless.GetListingStopped());

    // A query whose listing is stopped after open shows what it has, exactly.
    TSQLiteQuery Sorted;
    Sorted.SetDatabase(&Db);
    Sorted.SetSQLText("SELECT * FROM items ORDER BY name");
    Sorted.Open();
    ASSERT_FALSE(Sorted.GetRecordCountKnown());
    Db.OnProgress = [] { return true; };
    EXPECT_THROW(Sorted.ContinueBackgroundWork(50), EDatabaseError);
    Db.OnProgress = nullptr;
    EXPECT_TRUE(Sorted.GetListingStopped());
    EXPECT_TRUE(Sorted.GetRecordCountKnown());
    const int Shown = Sorted.GetRecordCount();
    EXPECT_GT(Shown, 0);
    EXPECT_LT(Shown, 30000);
    Sorted.Last();
    EXPECT_EQ(Sorted.GetRecNo(), Shown);
    Sorted.Refresh();
    EXPECT_FALSE(Sorted.GetListingStopped()) << "a refresh lists again";
    Sorted.Last();
    EXPECT_EQ(Sorted.GetRecNo(), 30000);
}

} // namespace
