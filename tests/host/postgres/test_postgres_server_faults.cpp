// Faults on the server under the PostgreSQL datasets: the server stopped while a post is in flight and while a
// keyed query's listing connection reads, and paused past the connection's statement timeout. Each ends in one
// error of one line that names the connection, writes nothing half, leaves the dataset on what it has, and the
// connection is made again once the server is back.
#include <gtest/gtest.h>

#include <string>

#include "host/DB.h"
#include "host/postgres/PostgresFixture.h"
#include "host/postgres/ServerControl.h"
#include "support/DataFixtures.h"

using namespace host;

namespace {

struct PostgresServerFaults : orvtest::PostgresTest {
    void SetUp() override {
        if (!orvtest::TServerControl::Available()) GTEST_SKIP() << "needs run_with_cluster.sh's server_ctl.sh";
        orvtest::PostgresTest::SetUp();
        if (IsSkipped()) return;
        // The cluster commits without waiting for the disk; a stop as in a crash must not lose what was made.
        Db.ExecSQL("SET synchronous_commit = on");
        // items(id, name), 100 rows. An update of an item writes an audit row first and then, while the table
        // "held" has a row, waits (a post that stays in flight).
        Db.ExecSQL("CREATE TABLE items (id int PRIMARY KEY, name text NOT NULL); "
                   "INSERT INTO items SELECT i, 'Item ' || i FROM generate_series(1, 100) i; "
                   "CREATE TABLE audit (id int, name text); CREATE TABLE held (x int); INSERT INTO held VALUES (1); "
                   "CREATE FUNCTION audit_item() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                   "INSERT INTO audit VALUES (NEW.id, NEW.name); "
                   "IF EXISTS (SELECT 1 FROM held) THEN PERFORM pg_sleep(60); END IF; RETURN NEW; END $$; "
                   "CREATE TRIGGER audit_item BEFORE UPDATE ON items FOR EACH ROW EXECUTE FUNCTION audit_item()");
    }
    // What the server holds now, read over a connection of its own.
    Variant Fresh(const std::string& SQL) {
        TPostgresDatabase Other;
        Other.SetConnectionString(Connection());
        return Other.QueryValue(SQL);
    }
    static void ExpectOneLine(const std::string& Message, const std::string& Has) {
        EXPECT_EQ(Message.find('\n'), std::string::npos) << Message;
        EXPECT_EQ(Message.find("invalid socket"), std::string::npos) << Message;
        EXPECT_NE(Message.find(Has), std::string::npos) << Message;
        EXPECT_NE(Message.find("database \"postgres\" on "), std::string::npos) << Message;
    }
    // The error text of Action, which must raise EDatabaseError.
    template <typename F> static std::string ErrorOf(F&& Action) {
        try {
            Action();
        } catch (const EDatabaseError& E) {
            return E.what();
        }
        ADD_FAILURE() << "no EDatabaseError";
        return "";
    }

    orvtest::TServerControl Server;
};

} // namespace

// The server goes while the post's update runs: the post fails with the lost connection, the edit stays, and
// neither the update nor what its trigger wrote is there when the server is back. Posted again then, it
// connects anew and goes through; the database closed and opened again shows it.
TEST_F(PostgresServerFaults, AStopDuringAPostWritesNothingAndThePostGoesThroughOnceTheServerIsBack) {
    TPostgresTable T;
    T.SetDatabase(&Db);
    T.SetTableName("items");
    T.Open();
    T.SetRecNo(7);
    T.Edit();
    T.FieldByName("name")->SetAsString("Renamed");
    std::thread Stopper = Server.StopAfter(300);
    const std::string Lost = ErrorOf([&] { T.Post(); });
    Stopper.join();
    ExpectOneLine(Lost, "Lost the connection to ");
    EXPECT_NE(Lost.find("server closed the connection unexpectedly This probably means"), std::string::npos) << Lost;
    EXPECT_EQ(T.GetState(), dsEdit);
    EXPECT_EQ(T.FieldByName("name")->GetAsString(), "Renamed");

    // While the server is away, a second try says so in one line.
    const std::string Away = ErrorOf([&] { T.Post(); });
    ExpectOneLine(Away, "could not connect again: ");
    EXPECT_NE(Away.find("No such file or directory Is the server running"), std::string::npos) << Away;
    EXPECT_EQ(T.GetState(), dsEdit);

    Server.Start();
    EXPECT_EQ(Fresh("SELECT name FROM orvtest.items WHERE id = 7").AsString(), "Item 7");
    EXPECT_EQ(Fresh("SELECT count(*) FROM orvtest.audit").AsInt64(), 0);
    Fresh("DELETE FROM orvtest.held");
    T.Post();
    EXPECT_EQ(T.GetState(), dsBrowse);
    EXPECT_EQ(Fresh("SELECT name FROM orvtest.items WHERE id = 7").AsString(), "Renamed");

    Db.Close();
    Db.Open();
    T.Open();
    T.SetRecNo(7);
    EXPECT_EQ(T.FieldByName("name")->GetAsString(), "Renamed");
}

// The server goes while a keyed query's listing connection reads its keys: the listing stops with one error of
// the lost connection and keeps the keys it had; the record shown stays. Reopened once the server is back, the
// query lists every key.
TEST_F(PostgresServerFaults, AStopDuringTheListingKeepsWhatWasListedAndAReopenListsAll) {
    const int Rows = 200000;
    Db.ExecSQL("CREATE TABLE many (id int PRIMARY KEY, name text NOT NULL); "
               "INSERT INTO many SELECT i, 'Name ' || lpad(((i * 7919) % 200000)::text, 6, '0') "
               "FROM generate_series(1, 200000) i; CREATE INDEX many_name ON many (name); ANALYZE many");
    TPostgresQuery Q;
    Q.SetDatabase(&Db);
    Q.SetSQLText("SELECT * FROM many ORDER BY name");
    TDataSource Source;
    Source.SetDataSet(&Q);
    orvtest::RecordingLink Link;
    Link.SetBufferCount(30);
    Link.SetDataSource(&Source);
    Q.Open();
    Q.MoveBy(20);
    ASSERT_FALSE(Q.GetRecordCountKnown());
    const std::string Shown = Q.FieldByName("name")->GetAsString();
    const int RecNo = Q.GetRecNo();

    Server.Stop();
    int Errors = 0;
    std::string Message;
    for (int Slice = 0; Slice < 1000; ++Slice) {
        try {
            if (!Q.ContinueBackgroundWork(5)) break;
        } catch (const EDatabaseError& E) {
            ++Errors;
            Message = E.what();
        }
    }
    EXPECT_EQ(Errors, 1);
    ExpectOneLine(Message, "Lost the connection to ");
    EXPECT_TRUE(Q.GetListingStopped());
    EXPECT_TRUE(Q.GetRecordCountKnown());
    EXPECT_LT(Q.GetRecordCount(), Rows);
    EXPECT_GE(Q.GetRecordCount(), RecNo);
    EXPECT_EQ(Q.GetState(), dsBrowse);
    EXPECT_EQ(Q.GetRecNo(), RecNo);
    EXPECT_EQ(Q.FieldByName("name")->GetAsString(), Shown);

    Server.Start();
    Q.Close();
    Db.Close();
    Db.Open();
    Q.Open();
    EXPECT_FALSE(Q.GetListingStopped());
    Q.Last();
    EXPECT_EQ(Q.GetRecordCount(), Rows);
}

// With a statement timeout the server ends a long statement itself and the connection goes on; a paused server
// that does not answer at all is given up a moment after the timeout, a post in flight then written by no one,
// connecting again waits no longer than the bound, and the connection is made again once the server goes on.
TEST_F(PostgresServerFaults, APausedServerIsGivenUpPastTheStatementTimeout) {
    EXPECT_THROW(Db.SetStatementTimeout(500), EDatabaseError); // only while closed
    Db.Close();
    EXPECT_THROW(Db.SetStatementTimeout(-1), EDatabaseError);
    EXPECT_EQ(Db.GetStatementTimeout(), 0);
    Db.SetStatementTimeout(500);
    Db.Open();
    EXPECT_NE(ErrorOf([&] { Db.QueryValue("SELECT pg_sleep(5)"); }).find("statement timeout"), std::string::npos);
    EXPECT_EQ(Db.QueryValue("SELECT 42").AsInt64(), 42);

    Db.ExecSQL("DELETE FROM held");
    TPostgresTable T;
    T.SetDatabase(&Db);
    T.SetTableName("items");
    T.Open();
    T.SetRecNo(3);
    T.Edit();
    T.FieldByName("name")->SetAsString("Paused");
    Server.Pause();
    const std::string GivenUp = ErrorOf([&] { T.Post(); });
    ExpectOneLine(GivenUp, "The server did not answer within 1.5 s: gave up the connection to ");
    EXPECT_EQ(T.GetState(), dsEdit);
    EXPECT_EQ(T.FieldByName("name")->GetAsString(), "Paused");
    ExpectOneLine(ErrorOf([&] { Db.QueryValue("SELECT 1"); }), "could not connect again: ");

    Server.Resume();
    EXPECT_EQ(Fresh("SELECT name FROM orvtest.items WHERE id = 3").AsString(), "Item 3");
    EXPECT_EQ(Fresh("SELECT count(*) FROM orvtest.audit").AsInt64(), 0);
    T.Post();
    EXPECT_EQ(Fresh("SELECT name FROM orvtest.items WHERE id = 3").AsString(), "Paused");
    Db.Close();
    Db.Open();
    T.Open();
    EXPECT_EQ(T.GetRecordCount(), 100);
}

// The application's transaction goes with the session: once the server is back its remaining statements are
// refused instead of being written on their own, and its commit reports the loss instead of a success.
TEST_F(PostgresServerFaults, ATransactionLostWithTheServerIsNeitherContinuedNorCommitted) {
    Db.StartTransaction();
    Db.ExecSQL("INSERT INTO audit VALUES (1, 'first')");
    Server.Stop();
    ExpectOneLine(ErrorOf([&] { Db.ExecSQL("INSERT INTO audit VALUES (2, 'second')"); }), "Lost the connection to ");
    Server.Start();
    ExpectOneLine(ErrorOf([&] { Db.ExecSQL("INSERT INTO audit VALUES (3, 'third')"); }), "transaction was rolled back");
    ExpectOneLine(ErrorOf([&] { Db.Commit(); }), "transaction was rolled back");
    EXPECT_FALSE(Db.GetInTransaction());
    EXPECT_EQ(Db.QueryValue("SELECT count(*) FROM audit").AsInt64(), 0);
}
