// No lost updates between users of one PostgreSQL database: a second connection (another user's program) writes
// the record this dataset is editing, and the post or delete is refused with a clear message instead of
// overwriting it; the edit stays and a Cancel shows the record as it is now. Changes to other columns, and
// numbers and dates the server spells its own way, are no conflict. A table and a keyed query; inside an
// application transaction too.
#include <gtest/gtest.h>

#include <string>

#include "host/DB.h"
#include "host/postgres/PostgresFixture.h"

using namespace host;

namespace {

struct PostgresLostUpdates : orvtest::PostgresTest, ::testing::WithParamInterface<bool> {
    TPostgresDatabase Other; // the other user's connection
    std::unique_ptr<TPostgresDataSet> Data;

    void SetUp() override {
        orvtest::PostgresTest::SetUp();
        if (IsSkipped()) return;
        Db.ExecSQL("CREATE TABLE orvtest.people (id serial PRIMARY KEY, name text, age int, balance numeric(10,2), "
                   "born date)");
        Db.ExecSQL("INSERT INTO orvtest.people (name, age, balance, born) VALUES ('Ann', 30, 29.20, '2000-01-02'), "
                   "('Bob', 40, 5.00, '1990-03-04')");
        Other.SetConnectionString(Connection());
        Other.Open();
        if (GetParam()) {
            auto Q = std::make_unique<TPostgresQuery>();
            Q->SetDatabase(&Db);
            Q->SetSQLText("SELECT id, name, age, balance, born FROM orvtest.people ORDER BY id");
            Data = std::move(Q);
        } else {
            auto T = std::make_unique<TPostgresTable>();
            T->SetDatabase(&Db);
            T->SetTableName("people");
            Data = std::move(T);
        }
        Data->Open();
    }
    std::string Stored(const std::string& Column, int Id = 1) {
        const Variant V = Other.QueryValue("SELECT " + Column + "::text FROM orvtest.people WHERE id = $1", {Variant(Id)});
        return V.IsNull() ? "<none>" : V.AsString();
    }
    std::string Field(const std::string& Name) { return Data->FieldByName(Name)->GetAsString(); }
};

TEST_P(PostgresLostUpdates, APostOverAnotherUsersChangeIsRefusedAndTheEditKept) {
    Data->Edit();
    Data->FieldByName("name")->SetAsString("Annie");
    Other.ExecSQL("UPDATE orvtest.people SET name = 'Anna' WHERE id = 1");
    try {
        Data->Post();
        FAIL() << "the post overwrote another user's change";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(std::string(E.what()).find("changed by another user"), std::string::npos) << E.what();
    }
    EXPECT_EQ(Data->GetState(), dsEdit);
    EXPECT_EQ(Field("name"), "Annie");
    EXPECT_EQ(Stored("name"), "Anna");
    Data->Cancel();
    EXPECT_EQ(Field("name"), "Anna");
    Data->Edit();
    Data->FieldByName("name")->SetAsString("Annie");
    Data->Post();
    EXPECT_EQ(Stored("name"), "Annie");
}

TEST_P(PostgresLostUpdates, OtherColumnsAndTheServersOwnSpellingsAreNoConflict) {
    // Numbers with a scale and dates read back as the fields read them: writing them again is no change.
    Data->Edit();
    Data->FieldByName("balance")->SetAsString(Field("balance"));
    Data->FieldByName("born")->SetAsString(Field("born"));
    Data->FieldByName("name")->SetAsString("Annie");
    Other.ExecSQL("UPDATE orvtest.people SET age = 31 WHERE id = 1");
    Data->Post();
    EXPECT_EQ(Stored("name"), "Annie");
    EXPECT_EQ(Stored("age"), "31");
    EXPECT_EQ(Stored("balance"), "29.20");
}

TEST_P(PostgresLostUpdates, DeletedOrChangedRecordsAreNotWrittenOverOrDeleted) {
    Data->Edit();
    Data->FieldByName("age")->SetAsInteger(33);
    Other.ExecSQL("DELETE FROM orvtest.people WHERE id = 1");
    try {
        Data->Post();
        FAIL() << "a post of a deleted record succeeded";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(std::string(E.what()).find("deleted by another user"), std::string::npos) << E.what();
    }
    Data->Cancel();

    Data->Last();
    ASSERT_EQ(Field("name"), "Bob");
    Other.ExecSQL("UPDATE orvtest.people SET age = 41 WHERE id = 2");
    EXPECT_THROW(Data->Delete(), EDatabaseError);
    EXPECT_EQ(Stored("name", 2), "Bob");
    EXPECT_EQ(Field("age"), "41");
    // Inside the application's transaction the refusal leaves the transaction usable.
    Db.StartTransaction();
    Data->Delete();
    Db.Commit();
    EXPECT_EQ(Stored("name", 2), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PostgresLostUpdates, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "KeyedQuery" : "Table");
                         });

} // namespace
