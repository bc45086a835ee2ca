// Every code snippet of the guides builds (the file made by GuideSnippets.cmake) and runs on a real grid and
// dataset without raising; the grid still lays out and paints afterwards.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "GuideWorld.h"
#include "support/DataFixtures.h"

namespace orvguide {

// Gives each guide snippet a fresh world, so no snippet sees the edits of another. The constructor
// fills a sales table in the given file, then opens one query on it, which feeds three grids
// through a shared data source. The test walks Snippets() by index, runs each in a temporary
// directory, paints and checks the main grid.
World::World(const std::string& File) {
    {
        host::TSQLiteDatabase Db;
        Db.SetFileName(File);
        Db.Open();
        Db.ExecSQL("CREATE TABLE IF NOT EXISTS sales (id INTEGER PRIMARY KEY, name TEXT, city TEXT, street TEXT, "
                   "q1 REAL, q2 REAL, q3 REAL)");
        // The table may already exist, so it is emptied first and ends with exactly three rows.
        Db.ExecSQL("DELETE FROM sales");
        Db.ExecSQL("INSERT INTO sales (name, city, street, q1, q2, q3) VALUES ('Ada', 'Oslo', '1 Main St', 1, 2, 3), "
                   "('Ben', 'Rome', '2 High St', 4, 5, 6), ('Cy', 'Lima', '3 Low St', 7, 8, 9)");
    }
    Query = new host::TSQLiteQuery(Form.Form());
    Query->SetFileName(File);
    Query->SetSQLText("SELECT * FROM sales ORDER BY name");
    Query->Open();
    DataSet = Query;
    auto* Source = new host::TDataSource(Form.Form());
    Source->SetDataSet(Query);
    auto AddGrid = [&](int Top) {
        auto* G = Form.Add<orv::TOrvDBGrid>(0, Top, 780, 180);
        G->SetDataSource(Source);
        G->GetColumns()->SetState(orv::csCustomized);
        return G;
    };
    Grid = AddGrid(0);
    ThisYear = AddGrid(200);
    LastYear = AddGrid(400);
    Column = Grid->FindColumn("city");
}

namespace {

class Guides : public ::testing::TestWithParam<size_t> {};

TEST_P(Guides, SnippetRunsOnARealGrid) {
    const Snippet& S = Snippets()[GetParam()];
    SCOPED_TRACE(S.Name);
    class orvtest::TempDir Dir;
    const std::filesystem::path Before = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path()); // snippets that save files write them here
    {
        // The inner block destroys the world, and with it the query on sales.db, before the
        // working directory is restored and Dir ends.
        World W(Dir.File("sales.db"));
        EXPECT_NO_THROW(S.Run(W));
        orvtest::PaintPending();
        EXPECT_NO_THROW(W.Grid->CheckConsistency());
    }
    std::filesystem::current_path(Before);
}

INSTANTIATE_TEST_SUITE_P(Every, Guides, ::testing::Range<size_t>(0, Snippets().size()),
                         [](const ::testing::TestParamInfo<size_t>& Info) {
                             // GoogleTest takes only letters, digits and underscores here, so "a-b
                             // c" becomes "a_b_c". Names that differ only in punctuation would
                             // collide.
                             std::string Name;
                             for (char C : Snippets()[Info.param].Name)
                                 Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                             return Name;
                         });

} // namespace
} // namespace orvguide
