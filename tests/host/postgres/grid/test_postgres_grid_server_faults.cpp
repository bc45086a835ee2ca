// The grid over a PostgreSQL table when the server stops under it: a cell typed and posted fails with one
// message of the lost connection, the text stays in the record, the rows on the screen stay and move, nothing
// is written; once the server is back a reopen shows the table again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DB.h"
#include "host/Forms.h"
#include "host/postgres/PostgresFixture.h"
#include "host/postgres/ServerControl.h"
#include "runtime/OrvDBGrids.h"
#include "support/Window.h"

using orvtest::PressKey;

namespace {

class PostgresGridServerFaults : public orvtest::PostgresTest {
protected:
    void SetUp() override {
        if (!orvtest::TServerControl::Available()) GTEST_SKIP() << "needs run_with_cluster.sh's server_ctl.sh";
        orvtest::PostgresTest::SetUp();
        if (IsSkipped()) return;
        Db.ExecSQL("SET synchronous_commit = on"); // what is made here outlives a stop as in a crash
        Db.ExecSQL("CREATE TABLE people AS SELECT id, name FROM public.customers; ALTER TABLE people ADD PRIMARY KEY (id)");
        Table = new host::TPostgresTable(Form.Form());
        Table->SetDatabase(&Db);
        Table->SetTableName("people");
        Table->Open();
        Source = new host::TDataSource(Form.Form());
        Source->SetDataSet(Table);
        Grid = Form.Add<orv::TOrvDBGrid>(0, 0, 520, 300);
        Grid->SetDataSource(Source);
        host::Application->OnException = [this](host::TObject*, const std::exception& E) {
            Errors.push_back(E.what());
        };
        orvtest::Focus(Grid);
        orvtest::PaintPending();
    }
    void TearDown() override { host::Application->OnException = nullptr; }

    std::string Name() const { return Table->FieldByName("name")->GetAsString(); }

    orvtest::TServerControl Server;
    orvtest::TestForm Form{540, 320};
    host::TPostgresTable* Table = nullptr;
    host::TDataSource* Source = nullptr;
    orv::TOrvDBGrid* Grid = nullptr;
    std::vector<std::string> Errors;
};

} // namespace

TEST_F(PostgresGridServerFaults, ACellPostedAfterTheServerStoppedFailsOnceAndAReopenShowsTheTable) {
    Grid->SetSelectedIndex(Grid->FindColumn("name")->GetIndex());
    PressKey(host::VK_DOWN);
    Server.Stop();
    orvtest::TypeText("Renamed");
    PressKey(host::VK_RETURN);
    PressKey(host::VK_DOWN); // leaving the row posts it
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].find('\n'), std::string::npos) << Errors[0];
    EXPECT_EQ(Errors[0].rfind("Lost the connection to database \"postgres\" on ", 0), 0u) << Errors[0];
    EXPECT_EQ(Table->GetState(), host::dsEdit);
    EXPECT_EQ(Name(), "Renamed");

    // Given up, the edit goes; the rows on the screen stay and the grid moves through them.
    PressKey(host::VK_ESCAPE);
    PressKey(host::VK_ESCAPE);
    EXPECT_EQ(Table->GetState(), host::dsBrowse);
    EXPECT_EQ(Name(), "Customer 2");
    PressKey(host::VK_DOWN);
    orvtest::PaintPending();
    EXPECT_EQ(Name(), "Customer 3");
    EXPECT_EQ(Errors.size(), 1u);

    Server.Start();
    EXPECT_EQ(Scalar("SELECT name FROM people WHERE id = 2").AsString(), "Customer 2");
    Db.Close();
    Db.Open();
    Table->Open();
    orvtest::PaintPending();
    PressKey(host::VK_END, host::TShiftState{host::ssCtrl});
    EXPECT_EQ(Name(), "Customer 1000");
    EXPECT_EQ(Errors.size(), 1u);
}
