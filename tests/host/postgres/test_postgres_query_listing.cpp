// Keyed PostgreSQL queries that list their keys through a cursor on a listing connection: what open lists, record
// numbers, counts and bookmarks against a model of the query's order, writes while the listing runs, what the
// listing sees, statements that must not wait for it, a stopped and a failed listing, and the listing
// connection's life. Also an insert into a table's span not listed yet whose listing is stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/DB.h"
#include "host/postgres/PostgresFixture.h"
#include "support/DataFixtures.h"
#include "support/ListingModel.h"

using namespace host;
using orvtest::CurrentId;
using orvtest::ExpectMatches;

namespace {

constexpr int kRows = 40000;
const char* const kByName = "SELECT * FROM items ORDER BY name";

struct PostgresQueryListing : orvtest::PostgresTest {
    // items(id serial, name) with names in an order of their own (indexed), so that the query's order is no key
    // order; analyzed, so that the planner has an estimate.
    void MakeItems(int Rows) {
        Db.ExecSQL("CREATE TABLE items (id serial PRIMARY KEY, name text NOT NULL)");
        Db.ExecSQL("INSERT INTO items (name) SELECT 'Name ' || lpad(((i * 7919) % $1::int)::text, 6, '0') FROM "
                   "generate_series(1, $1::int) i",
                   {Variant(Rows)});
        Db.ExecSQL("CREATE INDEX items_name ON items (name)");
        Db.ExecSQL("ANALYZE items");
    }
    // The ids of SQL's rows in its order, as the server gives them.
    std::vector<int> ServerOrder(const std::string& SQL) {
        const std::string Ids =
            Db.QueryValue("SELECT string_agg(id::text, ',' ORDER BY n) FROM (SELECT id, row_number() OVER () AS n "
                          "FROM (" + SQL + ") s) t")
                .AsString();
        std::vector<int> Order;
        for (size_t At = 0; At < Ids.size();) {
            const size_t Comma = std::min(Ids.find(',', At), Ids.size());
            Order.push_back(std::stoi(Ids.substr(At, Comma - At)));
            At = Comma + 1;
        }
        return Order;
    }
    // The query shown by a link of one screen, as a grid shows it.
    void Open(TPostgresQuery& Q, const std::string& SQL = kByName) {
        Q.SetName("Items");
        Q.SetDatabase(&Db);
        Q.SetSQLText(SQL);
        Source.SetDataSet(&Q);
        Link.SetBufferCount(30);
        Link.SetDataSource(&Source);
        Q.Open();
    }
    // Sessions of the cluster other than the main connection, in State when one is given. A session closed a
    // moment ago may still be leaving the server: waits (a little) for Want.
    int OtherSessions(const char* State = nullptr, int Want = -1) {
        int Count = SessionsNow(State);
        for (int Try = 0; Try < 100 && Want >= 0 && Count != Want; ++Try) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            Count = SessionsNow(State);
        }
        return Count;
    }
    int SessionsNow(const char* State) {
        return static_cast<int>(
            Db.QueryValue("SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' AND pid <> "
                          "pg_backend_pid() AND ($1::text IS NULL OR state = $1::text)",
                          {State ? Variant(std::string(State)) : Variant()})
                .AsInt64());
    }
    // The dataset's keys in order, which are the ids of a keyed query (every one listed first).
    static std::vector<int> AllIds(TDataSet& D) {
        std::vector<int64_t> Keys;
        D.GetRecordKeys(0, -1, Keys);
        return std::vector<int>(Keys.begin(), Keys.end());
    }

    TDataSource Source;
    orvtest::RecordingLink Link;
};

} // namespace

// Open lists a screen's worth and shows the planner's estimate; moves, bookmarks of records not listed yet, Last
// and the count list on demand, the rest comes in slices; with bound values as well.
TEST_F(PostgresQueryListing, OpensOnAScreenAndListsTheRestOnDemandOrInSlices) {
    MakeItems(kRows);
    const std::vector<int> Model = ServerOrder(kByName);
    TBookmark Far;
    {
        TPostgresQuery Q;
        Open(Q);
        ASSERT_FALSE(Q.GetRecordCountKnown()) << "open listed everything";
        EXPECT_NEAR(Q.GetRecordCount(), kRows, kRows / 10) << "the planner's estimate";
        EXPECT_EQ(OtherSessions("idle in transaction"), 1) << "the listing's transaction";
        ExpectMatches(Q, Model, "open");
        Q.SetRecNo(12345);
        ExpectMatches(Q, Model, "SetRecNo");
        EXPECT_FALSE(Q.GetRecordCountKnown());
        Q.MoveBy(-10000);
        ExpectMatches(Q, Model, "MoveBy back");
        ASSERT_TRUE(Q.Locate("id", Model[30000]));
        ExpectMatches(Q, Model, "Locate further on");
        EXPECT_EQ(Q.GetRecNo(), 30001);
        Q.Last();
        EXPECT_TRUE(Q.GetRecordCountKnown());
        ExpectMatches(Q, Model, "Last");
        Q.SetRecNo(39000);
        Far = Q.GetBookmark();
        EXPECT_EQ(OtherSessions("idle in transaction"), 0) << "the listing's transaction ended with it";
    }
    {
        TPostgresQuery Q;
        Open(Q);
        ASSERT_FALSE(Q.GetRecordCountKnown());
        Q.SetBookmark(Far);
        ExpectMatches(Q, Model, "a bookmark of a record not listed yet");
        EXPECT_EQ(Q.GetRecNo(), 39000);
        while (Q.ContinueBackgroundWork(2)) {
        }
        EXPECT_TRUE(Q.GetRecordCountKnown());
        EXPECT_EQ(Q.GetRecNo(), 39000) << "the listing moved nothing";
        EXPECT_EQ(AllIds(Q), Model);
    }
    {
        TPostgresQuery Q;
        Q.Params() = {Variant(int64_t(1000))};
        Open(Q, "SELECT id, name FROM items WHERE id > $1 ORDER BY name DESC");
        const std::vector<int> Wanted = ServerOrder("SELECT id, name FROM items WHERE id > 1000 ORDER BY name DESC");
        ASSERT_FALSE(Q.GetRecordCountKnown());
        ExpectMatches(Q, Wanted, "bound value");
        int Slices = 0;
        while (Q.ContinueBackgroundWork(1))
            ++Slices;
        EXPECT_GT(Slices, 1) << "the background listing took more than one slice";
        EXPECT_EQ(Q.GetRecordCount(), static_cast<int>(Wanted.size()));
        EXPECT_EQ(AllIds(Q), Wanted);
    }
}

// Edits, inserts and deletes arrive while the listing runs: each completes the listing first, so record numbers,
// the count and bookmarks stay exact; the query is opened again after each write to start a new listing.
TEST_F(PostgresQueryListing, StaysExactUnderWritesWhileListing) {
    MakeItems(kRows);
    std::vector<int> Model = ServerOrder(kByName);
    std::mt19937 Rng(20260105);
    TPostgresQuery Q;
    for (int Round = 0; Round < 12; ++Round) {
        Q.Close();
        Open(Q);
        Model = ServerOrder(kByName);
        ASSERT_FALSE(Q.GetRecordCountKnown());
        for (int Step = 0; Step < 4; ++Step) {
            const int Size = static_cast<int>(Model.size());
            const int Kind = static_cast<int>(Rng() % 4);
            if (Kind == 0) Q.SetRecNo(1 + static_cast<int>(Rng() % static_cast<unsigned>(Size / 2)));
            else if (Kind == 1) Q.MoveBy(static_cast<int>(Rng() % 2001));
            else if (Kind == 2) Q.ContinueBackgroundWork(0);
            else ASSERT_TRUE(Q.Locate("id", Model[Rng() % static_cast<unsigned>(Size)]));
            ExpectMatches(Q, Model, "round " + std::to_string(Round) + " move " + std::to_string(Step));
        }
        const int At = Q.GetRecNo() - 1;
        std::string What;
        switch (Round % 3) {
        case 0:
            Q.Edit();
            Q.FieldByName("name")->SetAsString("Edited " + std::to_string(Round)); // keeps its place until reopened
            Q.Post();
            What = "edit";
            break;
        case 1:
            Q.Insert();
            Q.FieldByName("name")->SetAsString("New " + std::to_string(Round));
            Q.Post();
            Model.insert(Model.begin() + At, CurrentId(Q));
            What = "insert";
            break;
        default:
            Q.Delete();
            Model.erase(Model.begin() + At);
            What = "delete";
            break;
        }
        EXPECT_TRUE(Q.GetRecordCountKnown()) << What << " completed the listing first";
        ExpectMatches(Q, Model, "round " + std::to_string(Round) + ": " + What);
        if (HasFatalFailure()) return;
        EXPECT_EQ(AllIds(Q), Model) << What;
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM items").AsInt64(), static_cast<int64_t>(Model.size()));
}

// The shared listing model on a sorted query: moves, searches and slices meet the cursor's listing in progress;
// the first write completes it, and the writes after keep every record where the model has it.
TEST_F(PostgresQueryListing, TheListingModelHolds) {
    MakeItems(kRows);
    std::vector<int> Model = ServerOrder(kByName);
    TPostgresQuery Q;
    Open(Q);
    ASSERT_FALSE(Q.GetRecordCountKnown());
    orvtest::RunListingModel(Q, Model, 20270105, 120, [](TDataSet& D) {
        D.FieldByName("name")->SetAsString("New");
        D.Post();
        return CurrentId(D);
    });
}

// The listing sees the rows as they were at open; a statement that could wait for its locks completes it first
// instead of hanging; inside the application's transaction the query lists everything at open and sees the
// transaction's rows; two listings at once have a connection each.
TEST_F(PostgresQueryListing, ListsTheRowsAsTheyWereAtOpen) {
    MakeItems(kRows);
    const std::vector<int> Model = ServerOrder(kByName);
    TPostgresQuery Q;
    Open(Q);
    ASSERT_FALSE(Q.GetRecordCountKnown());
    Db.ExecSQL("INSERT INTO items (name) VALUES ('Name 099999')"); // sorts last, not listed yet
    TPostgresQuery Other;
    Other.SetDatabase(&Db);
    Other.SetSQLText("SELECT id, name FROM items ORDER BY name DESC");
    Other.Open();
    ASSERT_FALSE(Other.GetRecordCountKnown());
    EXPECT_EQ(OtherSessions("idle in transaction"), 2) << "a listing connection each";
    EXPECT_EQ(CurrentId(Other), kRows + 1) << "the later open sees the new row";

    // ALTER TABLE waits for every read of the table: the listings are completed before it runs.
    Db.ExecSQL("ALTER TABLE items ADD COLUMN note text");
    EXPECT_TRUE(Q.GetRecordCountKnown());
    EXPECT_TRUE(Other.GetRecordCountKnown());
    EXPECT_EQ(OtherSessions("idle in transaction"), 0);
    EXPECT_EQ(AllIds(Q), Model) << "the row inserted after open is not in the listing";
    EXPECT_EQ(Other.GetRecordCount(), kRows + 1);

    Db.StartTransaction();
    Db.ExecSQL("INSERT INTO items (name) VALUES ('Name 000000a')");
    Q.Close();
    Q.Open();
    EXPECT_TRUE(Q.GetRecordCountKnown()) << "inside a transaction everything is listed at open";
    Q.SetRecNo(2);
    EXPECT_EQ(Q.FieldByName("name")->GetAsString(), "Name 000000a");
    Db.Rollback();
}

// A wait stopped by its watcher keeps what was listed, and the listing goes on later; a listing whose connection
// is lost keeps its keys, says so, and leaves the dataset usable and writable; a new open lists again.
TEST_F(PostgresQueryListing, StoppedAndFailedListingsKeepWhatTheyListed) {
    MakeItems(kRows * 5);
    const std::vector<int> Model = ServerOrder(kByName);
    TPostgresQuery Q;
    Open(Q);
    int Reports = 0;
    Q.OnProgress = [&](TDataSet*, TProgressKind Kind, int Done, int Total, bool& Cancel) {
        EXPECT_EQ(Kind, pkCountRecords);
        EXPECT_LE(Done, Total);
        Cancel = ++Reports == 2;
    };
    EXPECT_THROW(Q.Last(), EAbort);
    Q.OnProgress = nullptr;
    EXPECT_FALSE(Q.GetRecordCountKnown());
    EXPECT_FALSE(Q.GetListingStopped());
    ExpectMatches(Q, Model, "after the cancel");
    Q.SetRecNo(150000);
    ExpectMatches(Q, Model, "listing again");

    // The listing connection is the one session idle in its transaction.
    Db.ExecSQL("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE state = 'idle in transaction'");
    EXPECT_THROW(
        {
            while (Q.ContinueBackgroundWork(5)) {
            }
        },
        EDatabaseError);
    EXPECT_TRUE(Q.GetListingStopped());
    ASSERT_TRUE(Q.GetRecordCountKnown());
    const int Listed = Q.GetRecordCount();
    EXPECT_GE(Listed, 150000);
    EXPECT_LT(Listed, static_cast<int>(Model.size()));
    EXPECT_EQ(Q.GetRecNo(), 150000);
    ExpectMatches(Q, std::vector<int>(Model.begin(), Model.begin() + Listed), "after the failure");
    Q.Last();
    EXPECT_EQ(CurrentId(Q), Model[static_cast<size_t>(Listed - 1)]);
    Q.Edit();
    Q.FieldByName("name")->SetAsString("Still writable");
    Q.Post();
    EXPECT_EQ(Scalar("SELECT name FROM items WHERE id = $1", {Variant(int64_t(CurrentId(Q)))}).AsString(), "Still writable");

    Q.Close();
    Q.Open();
    EXPECT_FALSE(Q.GetListingStopped());
    EXPECT_FALSE(Q.GetRecordCountKnown());
    EXPECT_EQ(Q.GetRecordCount(), static_cast<int>(Model.size()));
}

// The listing connection outlives no listing's transaction and goes with the database; a failed open leaves
// nothing behind.
TEST_F(PostgresQueryListing, TheListingConnectionIsLeftIdleAndClosedWithTheDatabase) {
    MakeItems(kRows);
    {
        TPostgresQuery Q;
        Open(Q);
        ASSERT_FALSE(Q.GetRecordCountKnown());
        EXPECT_EQ(OtherSessions(nullptr, 1), 1);
        Q.Close();
        EXPECT_EQ(OtherSessions("idle in transaction"), 0) << "no cursor or snapshot left";
        EXPECT_EQ(OtherSessions("idle"), 1) << "kept for the next listing";
        Q.Open(); // the connection is taken again, not made again
        EXPECT_EQ(OtherSessions(), 1);
        // Fails in the first fetch, as the sort reads every row.
        Q.SetSQLText("SELECT * FROM items ORDER BY name || (1 / (id - 20000))::text");
        EXPECT_THROW(Q.Open(), EDatabaseError);
        EXPECT_FALSE(Q.GetActive());
        EXPECT_EQ(OtherSessions("idle in transaction"), 0);
        Q.SetSQLText(kByName);
        Q.Open();
    } // destroyed while listing
    EXPECT_EQ(OtherSessions("idle in transaction"), 0);
    TPostgresQuery Q;
    Open(Q);
    ASSERT_FALSE(Q.GetRecordCountKnown());
    Db.Close();
    EXPECT_FALSE(Q.GetActive());
    Db.Open();
    EXPECT_EQ(OtherSessions(nullptr, 0), 0) << "every connection the database made is gone";
}

// An insert whose key falls in the span of a table not listed yet is listed before its transaction commits: a
// listing stopped then leaves nothing written and the insert pending; the next post writes and lists it once.
TEST_F(PostgresQueryListing, AnInsertWhoseListingFailsWritesNothing) {
    Db.ExecSQL("CREATE TABLE items (id serial PRIMARY KEY, name text NOT NULL)");
    Db.ExecSQL("INSERT INTO items SELECT i, 'Name ' || i FROM generate_series(1, 200000) i WHERE i % 7 <> 0");
    TPostgresTable T;
    T.SetDatabase(&Db);
    T.SetTableName("items");
    T.Open();
    ASSERT_FALSE(T.GetRecordCountKnown());
    T.Insert();
    T.FieldByName("id")->SetAsInteger(190001); // a gap far beyond what is listed
    T.FieldByName("name")->SetAsString("Typed key");
    T.OnProgress = [](TDataSet*, TProgressKind, int, int, bool& Cancel) { Cancel = true; };
    EXPECT_THROW(T.Post(), EAbort);
    EXPECT_EQ(T.GetState(), dsInsert) << "the insert is still pending";
    EXPECT_EQ(Scalar("SELECT count(*) FROM items WHERE id = 190001").AsInt64(), 0) << "nothing was written";
    T.OnProgress = nullptr;
    T.Post();
    EXPECT_EQ(Scalar("SELECT count(*) FROM items WHERE id = 190001").AsInt64(), 1);
    EXPECT_EQ(CurrentId(T), 190001);
    const int At = T.GetRecNo();
    EXPECT_EQ(At, 190001 - 190001 / 7 + 1) << "in key order";
    while (T.ContinueBackgroundWork(5)) {
    }
    EXPECT_EQ(T.GetRecordCount(), 200000 - 200000 / 7 + 1) << "listed once";
    T.SetRecNo(At);
    EXPECT_EQ(CurrentId(T), 190001);
}
