// PostgreSQL tables that list their keys as they are needed: what open lists, the estimate and its correction,
// record numbers, counts and bookmarks against a plain model while moves, searches, edits, inserts and deletes
// arrive before the listing is done, a wait for the whole listing stopped by its watcher, and a failing slice.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/DB.h"
#include "host/backends/postgres/PostgresKeys_p.h"
#include "host/postgres/PostgresFixture.h"
#include "support/DataFixtures.h"
#include "support/ListingModel.h"

using namespace host;
using orvtest::CurrentId;
using orvtest::ExpectMatches;

namespace {

struct PostgresListing : orvtest::PostgresTest {
    // items(id serial, name): ids 1..Rows, every Gap-th one deleted when Gap > 0; analyzed when asked, so that
    // the server has an estimate of its size.
    std::vector<int> MakeItems(int Rows, int Gap, bool Analyze) {
        Db.ExecSQL("CREATE TABLE items (id serial PRIMARY KEY, name text NOT NULL)");
        Db.ExecSQL("INSERT INTO items (name) SELECT 'Name ' || i FROM generate_series(1, $1::int) i", {Variant(Rows)});
        if (Gap > 0) Db.ExecSQL("DELETE FROM items WHERE id % $1::int = 0", {Variant(Gap)});
        if (Analyze) Db.ExecSQL("ANALYZE items");
        std::vector<int> Ids;
        for (int Id = 1; Id <= Rows; ++Id)
            if (Gap == 0 || Id % Gap != 0) Ids.push_back(Id);
        return Ids;
    }
    // The table shown by a link of one screen, as a grid shows it.
    void Open(TPostgresTable& T) {
        T.SetName("Items");
        T.SetDatabase(&Db);
        T.SetTableName("items");
        Source.SetDataSet(&T);
        Link.SetBufferCount(30);
        Link.SetDataSource(&Source);
        T.Open();
    }
    static void ListAll(TDataSet& D) {
        while (D.ContinueBackgroundWork(5)) {
        }
    }
    static std::vector<int> AllIds(TDataSet& D) {
        std::vector<int> Ids;
        for (D.First(); !D.GetEOF(); D.Next())
            Ids.push_back(CurrentId(D));
        return Ids;
    }

    TDataSource Source;
    orvtest::RecordingLink Link;
};

} // namespace

// Random moves, searches, edits, inserts and deletes, some before and some after background slices, each checked
// against the model, on a table without gaps (counted spans) and one with gaps (listed keys).
TEST_F(PostgresListing, StaysExactUnderEditsWhileListing) {
    for (const int Gap : {0, 7}) {
        SCOPED_TRACE("gap " + std::to_string(Gap));
        Db.ExecSQL("DROP TABLE IF EXISTS items");
        constexpr int Rows = 40000;
        std::vector<int> Model = MakeItems(Rows, Gap, Gap == 0);
        TPostgresTable T;
        Open(T);
        EXPECT_FALSE(T.GetRecordCountKnown()) << "open listed everything";
        // The server's key comes after every key listed: the record stays where it was inserted.
        orvtest::RunListingModel(T, Model, 20261225 + Gap, 150, [](TDataSet& D) {
            D.FieldByName("name")->SetAsString("New");
            D.Post();
            return CurrentId(D);
        });
        if (HasFatalFailure()) return;
    }
}

// Open lists a screen's worth; the estimate shows meanwhile, and the links hear once when the exact count
// replaces it, with the window and the current record where they were.
TEST_F(PostgresListing, OpenListsLittleAndTheExactCountReplacesTheEstimate) {
    const std::vector<int> Ids = MakeItems(100000, 4, true);
    TPostgresTable T;
    Open(T);
    ASSERT_FALSE(T.GetRecordCountKnown());
    const int Estimate = T.GetRecordCount();
    EXPECT_NEAR(Estimate, 75000, 7500) << "the server's estimate, not the key span of 100,000";
    T.MoveBy(40);
    EXPECT_EQ(T.GetRecNo(), 41);
    EXPECT_EQ(CurrentId(T), Ids[40]);
    const int Row = T.GetActiveRecord();
    Link.Clear();
    int Slices = 0;
    while (T.ContinueBackgroundWork(2))
        ++Slices;
    EXPECT_GT(Slices, 1) << "the listing took more than one slice";
    ASSERT_TRUE(T.GetRecordCountKnown());
    EXPECT_EQ(T.GetRecordCount(), 75000);
    EXPECT_EQ(Link.Joined(), "changed") << "one data set change when the count became exact";
    EXPECT_EQ(T.GetRecNo(), 41);
    EXPECT_EQ(T.GetActiveRecord(), Row) << "the window stayed";
    EXPECT_FALSE(T.ContinueBackgroundWork(2));

    // Refresh starts the listing over; without server statistics the key span is the estimate.
    Db.ExecSQL("CREATE TABLE fresh (id int PRIMARY KEY); INSERT INTO fresh SELECT generate_series(1, 50000)");
    TPostgresTable F;
    F.SetDatabase(&Db);
    F.SetTableName("fresh");
    F.Open();
    ASSERT_FALSE(F.GetRecordCountKnown());
    EXPECT_EQ(F.GetRecordCount(), 50000);
    T.Refresh();
    EXPECT_FALSE(T.GetRecordCountKnown());
    EXPECT_EQ(CurrentId(T), Ids[40]);
    T.Last();
    EXPECT_EQ(T.GetRecordCount(), 75000);
    EXPECT_EQ(CurrentId(T), 99999);
}

// Keys the user writes into the span still to list are listed once, in key order; a key column written keeps the
// record in its place; deletes and edits need no listing at all.
TEST_F(PostgresListing, WrittenKeysAreListedOnce) {
    std::vector<int> Model = MakeItems(60000, 2, true); // odd ids
    TPostgresTable T;
    Open(T);
    ASSERT_FALSE(T.GetRecordCountKnown());
    T.SetRecNo(10);
    T.Delete();
    Model.erase(Model.begin() + 9);
    T.Edit();
    T.FieldByName("name")->SetAsString("Edited");
    T.Post();
    EXPECT_FALSE(T.GetRecordCountKnown()) << "an edit and a delete list nothing more";

    T.Insert();
    T.FieldByName("id")->SetAsInteger(50000); // even: not in the table, in the span not listed yet
    T.FieldByName("name")->SetAsString("Typed key");
    T.Post();
    const auto Place = std::lower_bound(Model.begin(), Model.end(), 50000);
    const int At = static_cast<int>(Place - Model.begin());
    Model.insert(Place, 50000);
    EXPECT_EQ(T.GetRecNo(), At + 1) << "in key order";
    EXPECT_EQ(CurrentId(T), 50000);
    ExpectMatches(T, Model, "typed key");

    T.SetRecNo(3);
    T.Edit();
    T.FieldByName("id")->SetAsInteger(59000); // again into the span not listed
    T.Post();
    Model[2] = 59000;
    EXPECT_EQ(T.GetRecNo(), 3) << "the record keeps its place";
    ExpectMatches(T, Model, "key written");
    ListAll(T);
    EXPECT_EQ(AllIds(T), Model) << "every key once";
}

// A long wait for the listing (a move far ahead) tells its watcher; a cancel raises EAbort and keeps what was
// listed, and the listing resumes when next needed. A slice the server refuses raises and changes nothing.
TEST_F(PostgresListing, WaitsCanBeStoppedAndFailedSlicesChangeNothing) {
    const std::vector<int> Ids = MakeItems(200000, 0, true);
    TPostgresTable T;
    Open(T);
    int Reports = 0;
    T.OnProgress = [&](TDataSet*, TProgressKind Kind, int Done, int Total, bool& Cancel) {
        EXPECT_EQ(Kind, pkCountRecords);
        EXPECT_LE(Done, Total);
        Cancel = ++Reports == 2;
    };
    EXPECT_THROW(T.SetRecNo(150000), EAbort);
    EXPECT_EQ(Reports, 2);
    EXPECT_FALSE(T.GetRecordCountKnown());
    EXPECT_EQ(T.GetRecNo(), 1);
    T.CheckConsistency();
    T.OnProgress = nullptr;

    Db.ExecSQL("ALTER TABLE items RENAME TO items_gone");
    EXPECT_THROW(T.ContinueBackgroundWork(5), EDatabaseError);
    EXPECT_FALSE(T.GetRecordCountKnown());
    const int Estimate = T.GetRecordCount();
    Db.ExecSQL("ALTER TABLE items_gone RENAME TO items");
    EXPECT_EQ(T.GetRecordCount(), Estimate) << "nothing changed";
    ListAll(T);
    T.Last();
    EXPECT_EQ(T.GetRecordCount(), 200000);
    EXPECT_EQ(CurrentId(T), 200000);
    ExpectMatches(T, Ids, "after the failure");
}

namespace {

// A table whose key source the test reaches, to read from the end as the listing's end window does.
struct ProbedTable : TPostgresTable {
    bool Read(int Skip, int64_t Before, int Count, std::vector<int64_t>& Into) {
        return PGListingLastKeys(*FImpl, Skip, Before, Count, Into);
    }
    std::vector<int64_t> LastKeys(int Skip, int64_t Before, int Count) {
        std::vector<int64_t> Keys;
        EXPECT_TRUE(Read(Skip, Before, Count, Keys)) << "the table's source reads from the end";
        return Keys;
    }
};

std::vector<int64_t> Slice(const std::vector<int>& Ids, size_t From, size_t To) {
    return std::vector<int64_t>(Ids.begin() + static_cast<std::ptrdiff_t>(From),
                                Ids.begin() + static_cast<std::ptrdiff_t>(To));
}

} // namespace

// Reads from the end give the last keys in key order, screen by screen below the first key read, within the key
// span the forward listing lists (a key written past it is not read, one written into it is), and the estimate
// counts them: never below the keys listed plus those read at the end, never above one key per key value left,
// whatever the server's statistics say, and exact once the reads reach what is listed. A read just below the last
// comes from the keys read ahead while the forward listing stays; a read the server refuses raises and changes
// nothing.
TEST_F(PostgresListing, ReadsFromTheEndSeeWhatTheListingWillList) {
    std::vector<int> Ids = MakeItems(40000, 7, true);
    ProbedTable T;
    Open(T);
    ASSERT_FALSE(T.GetRecordCountKnown());
    const size_t N = Ids.size();
    const std::vector<int64_t> Last = T.LastKeys(0, INT64_MAX, 30);
    EXPECT_EQ(Last, Slice(Ids, N - 30, N));
    EXPECT_EQ(T.LastKeys(30, Last.front(), 30), Slice(Ids, N - 60, N - 30)) << "the screen before, below its key";
    EXPECT_EQ(T.LastKeys(30, INT64_MAX, 30), Slice(Ids, N - 60, N - 30)) << "the screen before, skipped";

    // Another user's keys: past the maximum at open not in the result, into the span still to list in it.
    Db.ExecSQL("INSERT INTO items (id, name) VALUES (40001, 'Past'), (39998, 'Within')");
    Ids.insert(std::lower_bound(Ids.begin(), Ids.end(), 39998), 39998);
    const std::vector<int64_t> End = T.LastKeys(0, INT64_MAX, 3);
    EXPECT_EQ(End, Slice(Ids, N - 2, N + 1));
    T.CheckConsistency();

    // A refused read raises with nothing appended and the estimate as it was. A read just below the last one
    // comes from the keys read ahead, until the forward listing moves on.
    const int Shown = T.GetRecordCount();
    Db.ExecSQL("ALTER TABLE items RENAME TO items_gone");
    std::vector<int64_t> Into{7};
    EXPECT_THROW(T.Read(0, INT64_MAX, 5, Into), EDatabaseError);
    EXPECT_EQ(Into, std::vector<int64_t>{7});
    EXPECT_EQ(T.GetRecordCount(), Shown);
    const std::vector<int64_t> Below = T.LastKeys(3, End.front(), 30);
    EXPECT_EQ(Below, Slice(Ids, N - 32, N - 2)) << "read ahead";
    EXPECT_THROW(T.ContinueBackgroundWork(5), EDatabaseError);
    EXPECT_THROW(T.Read(33, Below.front(), 5, Into), EDatabaseError) << "the keys read ahead went";
    EXPECT_EQ(Into, std::vector<int64_t>{7});
    Db.ExecSQL("ALTER TABLE items_gone RENAME TO items");
    T.Close();

    // Statistics far off either way: the end read holds the estimate between the keys listed plus the end and one
    // key per key value between them; reads down to the listed keys make it exact.
    Ids.push_back(40001);
    for (const char* Tuples : {"10", "100000000"}) {
        SCOPED_TRACE(Tuples);
        Db.ExecSQL(std::string("UPDATE pg_class SET reltuples = ") + Tuples + " WHERE oid = 'items'::regclass");
        ProbedTable U;
        Open(U);
        ASSERT_FALSE(U.GetRecordCountKnown());
        const int Before = U.GetRecordCount();
        const std::vector<int64_t> Tail = U.LastKeys(0, INT64_MAX, 30);
        ASSERT_EQ(Tail, Slice(Ids, Ids.size() - 30, Ids.size()));
        if (std::string(Tuples) == "10") // Before: the keys listed and one more
            EXPECT_EQ(U.GetRecordCount(), Before + 30) << "the keys listed, the end read and one between";
        else // Before: the keys listed and one per key value left
            EXPECT_EQ(U.GetRecordCount(), Before - static_cast<int>(40001 - Tail.front() + 1) + 30)
                << "one per key value only up to the end read";
        std::vector<int64_t> Rest = U.LastKeys(30, Tail.front(), static_cast<int>(Ids.size()) + 10);
        EXPECT_FALSE(U.GetRecordCountKnown());
        EXPECT_EQ(U.GetRecordCount(), static_cast<int>(Ids.size())) << "exact before the listing is done";
        Rest.insert(Rest.end(), Tail.begin(), Tail.end());
        EXPECT_EQ(Rest, Slice(Ids, 0, Ids.size())) << "to the start: every key";
        U.CheckConsistency();
        ListAll(U);
        EXPECT_EQ(AllIds(U), Ids);
    }
}

// A record inserted among the last records, read from the end before the count, stays where it was inserted, its
// neighbours around it, also once the listing has reached them.
TEST_F(PostgresListing, AnInsertAmongTheLastRecordsStaysWhereItWasMade) {
    std::vector<int> Model = MakeItems(40000, 7, true);
    TPostgresTable T;
    Open(T);
    T.Last();
    ASSERT_FALSE(T.GetRecNoKnown()) << "the end was read before the count";
    T.MoveBy(-5);
    const auto Place = Model.begin() + orvtest::ModelPlace(Model, CurrentId(T));
    T.Insert();
    T.FieldByName("name")->SetAsString("New");
    T.Post();
    Model.insert(Place, CurrentId(T));
    ExpectMatches(T, Model, "inserted");
    T.Prior();
    ExpectMatches(T, Model, "before it");
    T.MoveBy(2);
    ExpectMatches(T, Model, "after it");
    ListAll(T);
    ExpectMatches(T, Model, "listed");
    EXPECT_EQ(AllIds(T), Model);
}
