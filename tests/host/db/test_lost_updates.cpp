// No lost updates between users of one SQLite file: another process writes the record this dataset is editing,
// and the post (or a delete) is refused with a clear message instead of overwriting what the other user stored.
// The user keeps the edit; a Cancel then shows the record as it is now. A write to other columns than the ones
// edited is no conflict, and both changes stay. Tables with rowids and without, and a keyed query.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/DB.h"
#include "host/db/SQLite.h"
#include "support/DataFixtures.h"

using namespace host;

namespace {

// Runs SQL in a process of its own, on a connection of its own, as another user's program does.
void OtherUserRuns(const std::string& File, const std::string& SQL) {
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        int Code = 0;
        try {
            TSQLiteDatabase Db;
            Db.SetFileName(File);
            Db.Open();
            Db.ExecSQL(SQL);
        } catch (...) {
            Code = 3;
        }
        _exit(Code);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << SQL;
}

struct Kind {
    const char* Name;
    const char* Create; // PEOPLE(ID, NAME, AGE)
    bool Query;         // opened as a keyed query rather than a table
};

class LostUpdates : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        {
            TSQLiteDatabase Db;
            Db.SetFileName(File);
            Db.Open();
            Db.ExecSQL(GetParam().Create);
            Db.ExecSQL("INSERT INTO PEOPLE VALUES (1, 'Ann', 30), (2, 'Bob', 40)");
        }
        if (GetParam().Query) {
            auto* Q = new TSQLiteQuery(&Owner);
            Q->SetFileName(File);
            Q->SetSQLText("SELECT ID, NAME, AGE FROM PEOPLE ORDER BY ID");
            Data = Q;
        } else {
            auto* T = new TSQLiteTable(&Owner);
            T->SetFileName(File);
            T->SetTableName("PEOPLE");
            Data = T;
        }
        Data->Open();
    }
    std::string InFile(const std::string& Column, int Id = 1) const {
        TSQLiteDatabase Db;
        Db.SetFileName(File);
        Db.Open();
        const Variant V = Db.QueryValue("SELECT " + Column + " FROM PEOPLE WHERE ID = ?", {Variant(Id)});
        return V.IsNull() ? "<none>" : V.AsString();
    }
    std::string Field(const std::string& Name) const { return Data->FieldByName(Name)->GetAsString(); }

    class orvtest::TempDir Dir;
    std::string File = Dir.File("people.db");
    TComponent Owner{nullptr};
    TDataSet* Data = nullptr;
};

TEST_P(LostUpdates, APostOverAnotherUsersChangeIsRefusedAndTheEditKept) {
    Data->Edit();
    Data->FieldByName("NAME")->SetAsString("Annie");
    OtherUserRuns(File, "UPDATE PEOPLE SET NAME = 'Anna' WHERE ID = 1");
    try {
        Data->Post();
        FAIL() << "the post overwrote another user's change";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(std::string(E.what()).find("changed by another user"), std::string::npos) << E.what();
    }
    EXPECT_EQ(Data->GetState(), dsEdit);
    EXPECT_EQ(Field("NAME"), "Annie");
    EXPECT_EQ(InFile("NAME"), "Anna");
    // Cancel shows the record as the other user left it; editing it again then posts.
    Data->Cancel();
    EXPECT_EQ(Field("NAME"), "Anna");
    Data->Edit();
    Data->FieldByName("NAME")->SetAsString("Annie");
    Data->Post();
    EXPECT_EQ(InFile("NAME"), "Annie");
}

TEST_P(LostUpdates, AChangeToOtherColumnsIsNoConflictAndBothStay) {
    Data->Edit();
    Data->FieldByName("NAME")->SetAsString("Annie");
    OtherUserRuns(File, "UPDATE PEOPLE SET AGE = 31 WHERE ID = 1");
    Data->Post();
    EXPECT_EQ(InFile("NAME"), "Annie");
    EXPECT_EQ(InFile("AGE"), "31");
}

TEST_P(LostUpdates, APostOrDeleteOfARecordAnotherUserDeletedOrChangedIsRefused) {
    Data->Edit();
    Data->FieldByName("AGE")->SetAsInteger(33);
    OtherUserRuns(File, "DELETE FROM PEOPLE WHERE ID = 1");
    try {
        Data->Post();
        FAIL() << "a post of a deleted record succeeded";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(std::string(E.what()).find("deleted by another user"), std::string::npos) << E.what();
    }
    EXPECT_EQ(Data->GetState(), dsEdit);
    Data->Cancel();

    // A delete of a record changed since it was read is refused too, and the record shows as it is now.
    Data->Last();
    ASSERT_EQ(Field("NAME"), "Bob");
    OtherUserRuns(File, "UPDATE PEOPLE SET AGE = 41 WHERE ID = 2");
    EXPECT_THROW(Data->Delete(), EDatabaseError);
    EXPECT_EQ(InFile("NAME", 2), "Bob");
    EXPECT_EQ(Field("AGE"), "41");
    Data->Delete(); // now it is what the user saw
    EXPECT_EQ(InFile("NAME", 2), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LostUpdates,
                         ::testing::Values(Kind{"Table", "CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME TEXT, AGE INT)",
                                                false},
                                           Kind{"TableWithoutRowids",
                                                "CREATE TABLE PEOPLE (ID INT PRIMARY KEY, NAME TEXT, AGE INT) "
                                                "WITHOUT ROWID",
                                                false},
                                           Kind{"KeyedQuery",
                                                "CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME TEXT, AGE INT)",
                                                true}),
                         [](const ::testing::TestParamInfo<Kind>& Info) { return std::string(Info.param.Name); });

} // namespace
